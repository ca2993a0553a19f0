#include "core/masterdata/master_file.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"

#include <algorithm>

namespace {

// Field of the code in klient.txt and material.txt, for the code proposals.
constexpr int kClientCodeField = 5;
constexpr int kMaterialCodeField = 8;

// One change of the data folder: `change` runs under the lock, and what it
// staged is written only when it came to Done. Anything else drops the
// staged writes with the operation, so Gone, Missing and Failed leave every
// file as it was.
template <typename Change>
OpResult in_operation(const Station &station, const QString &what, Change change)
{
    DataOperation op(station.data.dir, what);
    if (!op.ready())
        return OpResult::failed(op.error());
    const OpResult result = change();
    if (!result.ok())
        return result;
    StoreError error;
    if (!op.commit(&error))
        return OpResult::failed(error);
    return result;
}

OpResult read_failed(const QString &path, const QString &error)
{
    return OpResult::failed(StoreError::of_file(path, error, error));
}

// The file's lines; a missing file reads as none when `missing_is_empty`.
OpResult read_file(const QString &path, QStringList *lines, bool missing_is_empty)
{
    QString error;
    switch (read_lines(path, lines, &error)) {
    case ReadStatus::Ok:
        return OpResult::done();
    case ReadStatus::Missing:
        return missing_is_empty ? OpResult::done() : OpResult::missing(path);
    case ReadStatus::Failed:
        break;
    }
    return read_failed(path, error);
}

// Every line that passes the test is replaced (or dropped); none left is
// Gone, and then the operation writes nothing.
OpResult rewrite(const QString &path, const MasterLineTest &test,
                 const std::optional<QString> &replacement)
{
    StoreError error;
    int affected = 0;
    switch (master_rewrite(path, test, replacement, &error, &affected)) {
    case MasterStatus::Ok:
        return affected > 0 ? OpResult::done(affected) : OpResult::gone();
    case MasterStatus::Missing:
        return OpResult::missing(path);
    case MasterStatus::Failed:
        break;
    }
    return OpResult::failed(error);
}

OpResult append(const QString &path, const QString &line)
{
    QString error;
    if (!master_append_line(path, line, &error))
        return read_failed(path, error);
    return OpResult::done(1);
}

// The code proposed to the operator is one more than the greatest code
// when the editor opened. If another station stored a record with it
// since, the next free code replaces it here, under the lock, so the two
// records do not share a code. A code the operator typed is theirs to keep.
template <typename CodeOf>
OpResult free_code(const QString &path, int code_field, const QString &proposed, QString *code,
                   CodeOf code_of)
{
    if (proposed.isEmpty() || *code != proposed)
        return OpResult::done();
    QStringList lines;
    if (OpResult r = read_file(path, &lines, true); !r.ok())
        return r;
    const bool taken = std::any_of(lines.cbegin(), lines.cend(),
                                   [&](const QString &line) { return code_of(line) == proposed; });
    if (!taken)
        return OpResult::done();
    QString error;
    const qint64 next = master_next_code(path, code_field, &error);
    if (!error.isEmpty())
        return read_failed(path, error);
    *code = QString::number(next);
    return OpResult::done();
}

// The first line whose record `matches`, as a list row showed it (codes and
// names compared as read, that is cut to their widths).
template <typename Parse, typename Matches>
OpResult find_record(const QString &path, Parse parse, Matches matches)
{
    QStringList lines;
    if (OpResult r = read_file(path, &lines, false); !r.ok())
        return r;
    for (const QString &line : lines) {
        if (matches(parse(line)))
            return OpResult::done();
    }
    return OpResult::gone();
}

client_record client_of(const QString &line)
{
    return client_line_parse(line);
}

m_record material_of(const QString &line)
{
    m_record m;
    material_line_parse(line, &m);
    return m;
}

int decimals_of(const Station &station)
{
    return station.settings.Ilosc_miejsc_dziesietnych;
}

} // namespace

// --- clients ------------------------------------------------------------------

QString client_next_code(const Station &station)
{
    return QString::number(master_next_code(station.data.klient(), kClientCodeField));
}

OpResult client_add(const Station &station, client_record *client, const QString &proposed_code)
{
    const QString path = station.data.klient();
    return in_operation(station, QStringLiteral("dodanie kontrahenta"), [&] {
        const OpResult code = free_code(path, kClientCodeField, proposed_code, &client->code,
                                        [](const QString &line) { return client_of(line).code; });
        if (!code.ok())
            return code;
        const QString line = client_line_format(*client);
        *client = client_of(line);
        return append(path, line);
    });
}

OpResult client_find(const Station &station, const QString &code, const QString &name,
                     client_record *found)
{
    return in_operation(station, QStringLiteral("odczyt kontrahenta"), [&] {
        return find_record(station.data.klient(), client_of, [&](const client_record &c) {
            if (c.code != code || c.name != name)
                return false;
            *found = c;
            return true;
        });
    });
}

OpResult client_change(const Station &station, const client_record &old,
                       const client_record &changed)
{
    return in_operation(station, QStringLiteral("zmiana kontrahenta"), [&] {
        return rewrite(station.data.klient(), client_test(old), client_line_format(changed));
    });
}

OpResult client_remove(const Station &station, const client_record &old)
{
    return in_operation(station, QStringLiteral("usunięcie kontrahenta"), [&] {
        return rewrite(station.data.klient(), client_test(old), std::nullopt);
    });
}

// --- materials ----------------------------------------------------------------

QString material_next_code(const Station &station)
{
    return QString::number(master_next_code(station.data.material(), kMaterialCodeField));
}

OpResult material_add(const Station &station, m_record *material, const QString &proposed_code)
{
    const QString path = station.data.material();
    return in_operation(station, QStringLiteral("dodanie materiału"), [&] {
        const OpResult code = free_code(path, kMaterialCodeField, proposed_code, &material->code,
                                        [](const QString &line) { return material_of(line).code; });
        if (!code.ok())
            return code;
        const QString line = material_line_format(*material, decimals_of(station));
        *material = material_of(line);
        return append(path, line);
    });
}

OpResult material_find(const Station &station, const QString &code, const QString &name,
                       m_record *found)
{
    return in_operation(station, QStringLiteral("odczyt materiału"), [&] {
        return find_record(station.data.material(), material_of, [&](const m_record &m) {
            if (m.code != code || m.name != name)
                return false;
            *found = m;
            return true;
        });
    });
}

OpResult material_change(const Station &station, const m_record &old, const m_record &changed)
{
    return in_operation(station, QStringLiteral("zmiana materiału"), [&] {
        return rewrite(station.data.material(), material_test(old),
                       material_line_format(changed, decimals_of(station)));
    });
}

OpResult material_remove(const Station &station, const m_record &old)
{
    return in_operation(station, QStringLiteral("usunięcie materiału"), [&] {
        return rewrite(station.data.material(), material_test(old), std::nullopt);
    });
}

// --- vehicles -----------------------------------------------------------------

OpResult vehicle_add(const Station &station, const QString &line)
{
    return in_operation(station, QStringLiteral("dodanie pojazdu"),
                        [&] { return append(station.data.pojazdy(), line); });
}

OpResult vehicle_change(const Station &station, const QString &old_line, const QString &line)
{
    return in_operation(station, QStringLiteral("zmiana pojazdu"), [&] {
        return rewrite(station.data.pojazdy(), vehicle_test(old_line), line);
    });
}

OpResult vehicle_remove(const Station &station, const QString &old_line)
{
    return in_operation(station, QStringLiteral("usunięcie pojazdu"), [&] {
        return rewrite(station.data.pojazdy(), vehicle_test(old_line), std::nullopt);
    });
}

// --- word lists ---------------------------------------------------------------

OpResult word_add(const Station &station, WordList list, const QString &word)
{
    const QString path = word_list_file(station, list);
    return in_operation(station, QStringLiteral("dopisanie do listy słów"), [&] {
        QString error;
        if (!dictionary_add(path, word, &error))
            return read_failed(path, error);
        return OpResult::done();
    });
}

OpResult word_remove(const Station &station, WordList list, const QString &word)
{
    const QString path = word_list_file(station, list);
    return in_operation(station, QStringLiteral("usunięcie z listy słów"), [&] {
        // A missing list holds no word either: both are Gone, not an error,
        // as the operator only asked for the word not to be offered.
        QStringList lines;
        if (OpResult r = read_file(path, &lines, true); !r.ok())
            return r;
        const auto count = std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return field(line, 1) == word;
        });
        if (count == 0)
            return OpResult::gone();
        QString error;
        if (!dictionary_remove(path, word, &error))
            return read_failed(path, error);
        return OpResult::done(int(count));
    });
}
