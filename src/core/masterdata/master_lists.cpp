/*
 * Reads the master files into list rows, sorts them, and produces the texts the list columns show.
 * Each reader clears the rows, reads and filters the lines, parses them, sorts by a list_sort_key,
 * and returns the read status. Vehicle rows also join the stored-tares file: for each registration
 * without a trailer, they take its first numeric tare and the time of its first line.
 */
#include "core/masterdata/master_lists.h"

#include "core/masterdata/master_file.h"
#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// Keys are computed once per row instead of in every comparison. The stable sort runs over
// indices, so rows with equal keys keep their file order, and the rows are then moved into place.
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

Result read_matching(const QString &path, const QString &filter, QStringList *lines)
{
    const Result status = read_lines(path, lines);
    // An empty filter keeps every line, and a failed read returns before filtering.
    if (!status.ok() || filter.isEmpty())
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
// vehicle_tare_get and vehicle_tare_time_get; a missing file holds none.
Result tares_without_trailer(const QString &path, int decimals, QHash<QString, StoredTare> *out)
{
    QHash<QString, StoredTare> &tares = *out;
    QStringList lines;
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    for (const QString &line : lines) {
        // Lines with a trailer in field 2 are skipped.
        if (!field(line, 2).isEmpty())
            continue;
        const QString registry = field(line, 1);
        auto it = tares.find(registry);
        // The first line of a registration fixes the time even when its tare is not a number. A
        // later line can still supply the tare: lines "AB1, no trailer, x, t1" then "AB1, no
        // trailer, 1500, t2" give tare 1500 with time t1.
        if (it == tares.end())
            it = tares.insert(registry, {QString(), field(line, 4)});
        double tare = 0;
        if (it->tare.isEmpty() && parse_number(field(line, 3), &tare))
            it->tare = mass_text(tare, decimals);
    }
    return Result::done();
}

} // namespace

QByteArray list_sort_key(const QString &text)
{
    // Only ASCII letters are folded to capitals. Polish letters keep their CP1250 byte and are not
    // ordered next to their base letters.
    QByteArray key = cp1250_encode(text);
    for (char &c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

Result read_client_rows(const QString &path, const QString &filter, QList<ClientRow> *rows)
{
    rows->clear();
    QStringList lines;
    const Result status = read_matching(path, filter, &lines);
    rows->reserve(lines.size());
    for (const QString &line : lines)
        rows->append({client_line_parse(line), line});
    // Clients sort by full name; equal names keep their file order.
    sort_by_key(rows, [](const ClientRow &r) { return r.client.name; });
    return status;
}

QString client_cell(const client_record &c, int column)
{
    // Columns 0 to 6 are code, short name, name, address, phone, NIP and REGON, the clipboard
    // heading's order. Any other column gives an empty text.
    switch (column) {
    case 0:
        return c.code;
    case 1:
        return c.shortname;
    case 2:
        return c.name;
    case 3:
        return c.address;
    case 4:
        return c.phone;
    case 5:
        return c.nip;
    case 6:
        return c.regon;
    }
    return {};
}

QStringList client_cells(const client_record &c)
{
    QStringList cells;
    for (int column = 0; column < kClientColumns; ++column)
        cells << client_cell(c, column);
    return cells;
}

StockState stock_state(const m_record &m)
{
    // BelowZero is checked first, and a stock equal to the minimum already counts as AtMinimum.
    // Example: with a minimum of 10, a stock of 10 or 0 is AtMinimum, and -1 is BelowZero.
    if (m.stock < 0)
        return StockState::BelowZero;
    if (m.stock <= m.min_stock)
        return StockState::AtMinimum;
    return StockState::Normal;
}

Result read_material_rows(const QString &path, const QString &filter, QList<MaterialRow> *rows,
                          QList<StoreError> *problems)
{
    rows->clear();
    QStringList lines;
    // The filter is applied here rather than through read_matching, so each problem's line number
    // counts every line of the file, filtered or not.
    const Result status = read_lines(path, &lines);
    rows->reserve(lines.size());
    QString problem;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!master_filter_match(line, filter))
            continue;
        MaterialRow row;
        // A line that fails to parse is still listed with whatever the parse filled in. Its
        // problem is collected only when problems is given.
        if (!material_line_parse(line, &row.material, &problem) && problems)
            problems->append(StoreError::at_line(path, i + 1, problem));
        row.state = stock_state(row.material);
        row.line = line;
        rows->append(std::move(row));
    }
    sort_by_key(rows, [](const MaterialRow &r) { return r.material.name; });
    return status;
}

QString material_cell(const m_record &m, MaterialColumn column, int decimals)
{
    switch (column) {
    case MaterialColumn::Observed:
        return m.observed ? QStringLiteral("T") : QStringLiteral("N");
    case MaterialColumn::Code:
        return m.code;
    case MaterialColumn::Name:
        return m.name;
    case MaterialColumn::PriceNet:
        return money_text(m.price_net);
    case MaterialColumn::Vat:
        return m.vat;
    case MaterialColumn::PriceGross:
        return money_text(m.price_gross);
    case MaterialColumn::Minimum:
        return mass_text(m.min_stock, decimals);
    case MaterialColumn::Stock:
        return mass_text(m.stock, decimals);
    case MaterialColumn::CardCode:
        return QString::number(m.card_code);
    // Icon has no text of its own: the clipboard text puts a marker in its place.
    case MaterialColumn::Icon:
    case MaterialColumn::Count:
        break;
    }
    return {};
}

QStringList material_cells(const m_record &m, int decimals)
{
    QStringList cells;
    for (int c = 0; c < int(MaterialColumn::Count); ++c)
        cells << material_cell(m, MaterialColumn(c), decimals);
    return cells;
}

QString VehicleRow::cell(VehicleColumn column) const
{
    // Field numbers of pojazdy.txt in the order of the list's columns.
    static const int kFields[] = {1, 2, 5, 7, 3, 4, 6, 8};
    // Tare, tare time and card are answered before indexing. The default indexes kFields by the
    // column's value, so those columns must keep values 0 to 7.
    switch (column) {
    case VehicleColumn::Tare:
        return tare;
    case VehicleColumn::TareTime:
        return tare_time;
    case VehicleColumn::Card:
        return field(line, 9);
    case VehicleColumn::Count:
        return {};
    default:
        return field(line, kFields[int(column)]);
    }
}

QStringList VehicleRow::cells() const
{
    QStringList out;
    for (int c = 0; c < int(VehicleColumn::Count); ++c)
        out << cell(VehicleColumn(c));
    return out;
}

Result read_vehicle_rows(const DataFolder &data, const QString &filter, int decimals,
                         QList<VehicleRow> *rows)
{
    rows->clear();
    QStringList lines;
    const Result status = read_matching(data.pojazdy(), filter, &lines);
    // With no vehicle lines the tares file is not read at all, so it cannot fail an empty list.
    if (lines.isEmpty())
        return status;
    // A list of tares of 0 would be taken for vehicles without one.
    QHash<QString, StoredTare> tares;
    // A failing tares file fails the whole read, and rows stay empty.
    if (const Result read = tares_without_trailer(data.pojazdy_tara(), decimals, &tares);
        !read.ok())
        return read;
    const QString no_tare = mass_text(0, decimals);
    rows->reserve(lines.size());
    for (QString &line : lines) {
        VehicleRow row;
        const StoredTare stored = tares.value(field(line, 1));
        // A registration missing from tares shows a zero mass and an empty time. One present
        // without a numeric tare shows a zero mass but the time of its first line.
        row.tare = stored.tare.isEmpty() ? no_tare : stored.tare;
        row.tare_time = stored.time;
        // The line is moved out of lines, which is not read again.
        row.line = std::move(line);
        rows->append(std::move(row));
    }
    // Vehicles sort by registration, field 1.
    sort_by_key(rows, [](const VehicleRow &r) { return field(r.line, 1); });
    return status;
}
