#include "core/masterdata/master_lists.h"

#include "core/masterdata/master_file.h"
#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

template <typename Row, typename KeyOf> void sort_by_key(QList<Row> *rows, KeyOf key_of)
{
    QList<QByteArray> keys;
    keys.reserve(rows->size());
    for (const Row &r : *rows)
        keys.append(list_sort_key(key_of(r)));
    QList<qsizetype> order(rows->size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QList<Row> sorted;
    sorted.reserve(rows->size());
    for (qsizetype i : order)
        sorted.append(std::move((*rows)[i]));
    *rows = std::move(sorted);
}

ReadStatus read_matching(const QString &path, const QString &filter, QStringList *lines,
                         QString *error)
{
    const ReadStatus status = read_lines(path, lines, error);
    if (status != ReadStatus::Ok || filter.isEmpty())
        return status;
    lines->removeIf([&](const QString &line) { return !master_filter_match(line, filter); });
    return status;
}

struct StoredTare
{
    QString tare; // mass text, "" until a line of the vehicle holds a number
    QString time; // of the first line of the vehicle
};

// The stored tares of vehicles without a trailer, by the rules of
// vehicle_tare_get and vehicle_tare_time_get.
QHash<QString, StoredTare> tares_without_trailer(const QString &path, int decimals)
{
    QHash<QString, StoredTare> tares;
    QStringList lines;
    read_lines(path, &lines);
    for (const QString &line : lines) {
        if (!field(line, 2).isEmpty())
            continue;
        const QString registry = field(line, 1);
        auto it = tares.find(registry);
        if (it == tares.end())
            it = tares.insert(registry, {QString(), field(line, 4)});
        double tare = 0;
        if (it->tare.isEmpty() && parse_number(field(line, 3), &tare))
            it->tare = mass_text(tare, decimals);
    }
    return tares;
}

} // namespace

QByteArray list_sort_key(const QString &text)
{
    QByteArray key = cp1250_encode(text);
    for (char &c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

ReadStatus read_client_rows(const QString &path, const QString &filter, QList<ClientRow> *rows,
                            QString *error)
{
    rows->clear();
    QStringList lines;
    const ReadStatus status = read_matching(path, filter, &lines, error);
    rows->reserve(lines.size());
    for (const QString &line : lines)
        rows->append({client_line_parse(line), line});
    sort_by_key(rows, [](const ClientRow &r) { return r.client.name; });
    return status;
}

QStringList client_cells(const client_record &c)
{
    return {c.code, c.shortname, c.name, c.address, c.phone, c.nip, c.regon};
}

StockState stock_state(const m_record &m)
{
    if (m.stock < 0)
        return StockState::BelowZero;
    if (m.stock <= m.min_stock)
        return StockState::AtMinimum;
    return StockState::Normal;
}

ReadStatus read_material_rows(const QString &path, const QString &filter, QList<MaterialRow> *rows,
                              QList<StoreError> *problems, QString *error)
{
    rows->clear();
    QStringList lines;
    const ReadStatus status = read_lines(path, &lines, error);
    rows->reserve(lines.size());
    QString problem;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!master_filter_match(line, filter))
            continue;
        MaterialRow row;
        if (!material_line_parse(line, &row.material, &problem) && problems)
            problems->append(StoreError::at_line(path, i + 1, problem));
        row.state = stock_state(row.material);
        row.line = line;
        rows->append(std::move(row));
    }
    sort_by_key(rows, [](const MaterialRow &r) { return r.material.name; });
    return status;
}

QStringList material_cells(const m_record &m, int decimals)
{
    return {QString(),
            m.observed ? QStringLiteral("T") : QStringLiteral("N"),
            m.code,
            m.name,
            money_text(m.price_net),
            m.vat,
            money_text(m.price_gross),
            mass_text(m.min_stock, decimals),
            mass_text(m.stock, decimals),
            QString::number(m.card_code)};
}

ReadStatus read_vehicle_rows(const DataFolder &data, const QString &filter, int decimals,
                             QList<VehicleRow> *rows, QString *error)
{
    rows->clear();
    QStringList lines;
    const ReadStatus status = read_matching(data.pojazdy(), filter, &lines, error);
    if (lines.isEmpty())
        return status;
    const QHash<QString, StoredTare> tares = tares_without_trailer(data.pojazdy_tara(), decimals);
    const QString no_tare = mass_text(0, decimals);
    rows->reserve(lines.size());
    for (const QString &line : lines) {
        const QStringList f = split_fields(line);
        auto at = [&](int number) { return number <= f.size() ? f[number - 1] : QString(); };
        const StoredTare stored = tares.value(at(1));
        rows->append({{at(1), at(2), at(5), at(7), at(3), at(4), at(6), at(8),
                       stored.tare.isEmpty() ? no_tare : stored.tare, stored.time, at(9)},
                      line});
    }
    sort_by_key(rows, [](const VehicleRow &r) { return r.cells[0]; });
    return status;
}
