#include "core/masterdata/master_file.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/store/fields.h"

#include <algorithm>

namespace {

// Field of the code in klient.txt and material.txt, for the code proposals.
constexpr int kClientCodeField = 5;
constexpr int kMaterialCodeField = 8;

// One change of the data folder: `change` runs under the lock, and what it
// staged is written only when it came to Done. Anything else drops the
// staged writes with the operation, so Gone, Missing and Failed leave every
// file as it was. The windows showing `kinds` hear of what was written.
template <typename Change>
Result in_operation(const Station &station, DataKinds kinds, const QString &what, Change change)
{
    return announced(station, kinds,
                     run_data_operation(station.data.dir, what, DataChange::Whole, change));
}

// A look-up under the lock changes nothing; only when the line a list showed
// is gone do the windows showing `kinds` hear of it, as their lists are out
// of date.
template <typename Change>
Result in_lookup(const Station &station, DataKinds kinds, const QString &what, Change change)
{
    const Result found = run_data_operation(station.data.dir, what, DataChange::Whole, change);
    return found.status == Result::Gone ? announced(station, kinds, found) : found;
}

// The file's lines; a missing file reads as none when `missing_is_empty`.
Result read_file(const QString &path, QStringList *lines, bool missing_is_empty)
{
    Result read = read_lines(path, lines);
    if (read.status == Result::Missing)
        return missing_is_empty ? Result::done() : Result::missing(path);
    return read;
}

// Every line the match takes is replaced (or dropped); none left is Gone,
// and then the operation writes nothing.
Result rewrite(const QString &path, const LineMatch &match,
               const std::optional<QString> &replacement)
{
    Result changed = replace_lines(path, match, replacement);
    if (changed.ok() && changed.affected == 0)
        return Result::gone();
    if (changed.status == Result::Missing)
        return Result::missing(path);
    return changed;
}

// The code proposed to the operator is one more than the greatest code
// when the editor opened. If another station stored a record with it
// since, the next free code replaces it here, under the lock, so the two
// records do not share a code. A code the operator typed is theirs to keep.
template <typename CodeOf>
Result free_code(const QString &path, int code_field, const QString &proposed, QString *code,
                 CodeOf code_of)
{
    if (proposed.isEmpty() || *code != proposed)
        return Result::done();
    QStringList lines;
    if (Result r = read_file(path, &lines, true); !r.ok())
        return r;
    const bool taken = std::any_of(lines.cbegin(), lines.cend(),
                                   [&](const QString &line) { return code_of(line) == proposed; });
    if (!taken)
        return Result::done();
    Result read;
    const qint64 next = master_next_code(path, code_field, &read);
    if (!read.ok())
        return read;
    *code = QString::number(next);
    return Result::done();
}

// The first line whose record `matches`, as a list row showed it (codes and
// names compared as read, that is cut to their widths).
template <typename Parse, typename Matches>
Result find_record(const QString &path, Parse parse, Matches matches)
{
    QStringList lines;
    if (Result r = read_file(path, &lines, false); !r.ok())
        return r;
    for (const QString &line : lines) {
        if (matches(parse(line)))
            return Result::done();
    }
    return Result::gone();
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

Result client_add(const Station &station, client_record *client, const QString &proposed_code)
{
    const QString path = station.data.klient();
    return in_operation(station, DataKind::Clients, QStringLiteral("dodanie kontrahenta"), [&] {
        const Result code = free_code(path, kClientCodeField, proposed_code, &client->code,
                                      [](const QString &line) { return client_of(line).code; });
        if (!code.ok())
            return code;
        const QString line = client_line_format(*client);
        *client = client_of(line);
        return append_line(path, line);
    });
}

Result client_find(const Station &station, const QString &code, const QString &name,
                   client_record *found)
{
    return in_lookup(station, DataKind::Clients, QStringLiteral("odczyt kontrahenta"), [&] {
        return find_record(station.data.klient(), client_of, [&](const client_record &c) {
            if (c.code != code || c.name != name)
                return false;
            *found = c;
            return true;
        });
    });
}

Result client_change(const Station &station, const client_record &old, const client_record &changed)
{
    return in_operation(station, DataKind::Clients, QStringLiteral("zmiana kontrahenta"), [&] {
        return rewrite(station.data.klient(), client_match(old), client_line_format(changed));
    });
}

Result client_remove(const Station &station, const client_record &old)
{
    return in_operation(station, DataKind::Clients, QStringLiteral("usunięcie kontrahenta"), [&] {
        return rewrite(station.data.klient(), client_match(old), std::nullopt);
    });
}

// --- materials ----------------------------------------------------------------

QString material_next_code(const Station &station)
{
    return QString::number(master_next_code(station.data.material(), kMaterialCodeField));
}

Result material_add(const Station &station, m_record *material, const QString &proposed_code)
{
    const QString path = station.data.material();
    return in_operation(station, DataKind::Materials, QStringLiteral("dodanie materiału"), [&] {
        const Result code = free_code(path, kMaterialCodeField, proposed_code, &material->code,
                                      [](const QString &line) { return material_of(line).code; });
        if (!code.ok())
            return code;
        const QString line = material_line_format(*material, decimals_of(station));
        *material = material_of(line);
        return append_line(path, line);
    });
}

Result material_find(const Station &station, const QString &code, const QString &name,
                     m_record *found)
{
    return in_lookup(station, DataKind::Materials, QStringLiteral("odczyt materiału"), [&] {
        return find_record(station.data.material(), material_of, [&](const m_record &m) {
            if (m.code != code || m.name != name)
                return false;
            *found = m;
            return true;
        });
    });
}

Result material_change(const Station &station, const m_record &old, const m_record &changed)
{
    return in_operation(station, DataKind::Materials, QStringLiteral("zmiana materiału"), [&] {
        return rewrite(station.data.material(), material_match(old),
                       material_line_format(changed, decimals_of(station)));
    });
}

Result material_remove(const Station &station, const m_record &old)
{
    return in_operation(station, DataKind::Materials, QStringLiteral("usunięcie materiału"), [&] {
        return rewrite(station.data.material(), material_match(old), std::nullopt);
    });
}

// --- vehicles -----------------------------------------------------------------

Result vehicle_add(const Station &station, const QString &line)
{
    return in_operation(station, DataKind::Vehicles, QStringLiteral("dodanie pojazdu"),
                        [&] { return append_line(station.data.pojazdy(), line); });
}

Result vehicle_change(const Station &station, const QString &old_line, const QString &line)
{
    return in_operation(station, DataKind::Vehicles, QStringLiteral("zmiana pojazdu"), [&] {
        return rewrite(station.data.pojazdy(), vehicle_match(old_line), line);
    });
}

Result vehicle_remove(const Station &station, const QString &old_line)
{
    return in_operation(station, DataKind::Vehicles, QStringLiteral("usunięcie pojazdu"), [&] {
        return rewrite(station.data.pojazdy(), vehicle_match(old_line), std::nullopt);
    });
}

// --- word lists ---------------------------------------------------------------

Result word_add(const Station &station, WordList list, const QString &word)
{
    const QString path = word_list_file(station, list);
    return in_operation(station, DataKind::Words, QStringLiteral("dopisanie do listy słów"),
                        [&] { return dictionary_add(path, word); });
}

Result word_remove(const Station &station, WordList list, const QString &word)
{
    const QString path = word_list_file(station, list);
    return in_operation(station, DataKind::Words, QStringLiteral("usunięcie z listy słów"), [&] {
        // A missing list holds no word either: both are Gone, not an error,
        // as the operator only asked for the word not to be offered.
        QStringList lines;
        if (Result r = read_file(path, &lines, true); !r.ok())
            return r;
        const auto count = std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return field(line, 1) == word;
        });
        if (count == 0)
            return Result::gone();
        Result removed = dictionary_remove(path, word);
        if (removed.ok())
            removed.affected = int(count);
        return removed;
    });
}
