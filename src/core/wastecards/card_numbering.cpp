/*
 * Keeps a per-year file of waste transfer card numbers, one tab-separated line per month, client
 * and material with the number given to that card. Reservation, release and hand-setting all go
 * through change_numbers, which reads the file and hands it to a change inside one data operation
 * under the folder lock, and each change rewrites the whole file. Numbers count per client across
 * the year: the next one is the client's largest so far plus one. Lines that cannot be parsed are
 * kept as they stand on every rewrite.
 */
#include "core/wastecards/card_numbering.h"

#include "core/operations/operations.h"

#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <functional>

namespace {

// Material code of the line set_next_card_number writes, so the line cannot match a real card's
// material.
const QString kHandSet = QStringLiteral("zmiana_num");
// Where a failed rewrite of the numbering file stopped.
constexpr WriteSteps kSteps{30, 31};

// Needs at least four tab-separated fields with integers in the first and fourth; any fields past
// the fourth are ignored.
bool parse_line(const QString &text, CardNumberLine *line)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() < 4)
        return false;
    if (!parse_int(fields[0], &line->month) || !parse_int(fields[3], &line->number))
        return false;
    line->client_code = fields[1];
    line->material_code = fields[2];
    return true;
}

QString format_line(const CardNumberLine &line)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(line.month)
        .arg(line.client_code, line.material_code)
        .arg(line.number);
}

bool same_card(const CardNumberLine &line, int month, const QString &client,
               const QString &material)
{
    return line.month == month && line.client_code == client && line.material_code == material;
}

// Rewrites the file without the lines that `drop` takes and with `added`
// after them, all under the lock the caller holds. A missing file is
// created.
Result rewrite_numbers(const QString &path, const QStringList &text_lines,
                       const std::function<bool(const CardNumberLine &)> &drop,
                       const QStringList &added)
{
    QStringList kept;
    for (const QString &text : text_lines) {
        CardNumberLine line;
        // An unparseable line is never dropped, since `drop` only sees parsed lines.
        if (parse_line(text, &line) && drop(line))
            continue;
        kept.append(text);
    }
    kept += added;
    return write_lines(path, kept, kSteps);
}

// The file's lines as text, and those that can be read.
Result read_both(const QString &path, QStringList *texts, QList<CardNumberLine> *lines)
{
    lines->clear();
    const Result read = read_lines(path, texts);
    if (read.failed())
        return read;
    for (const QString &text : std::as_const(*texts)) {
        CardNumberLine line;
        if (parse_line(text, &line))
            lines->append(line);
    }
    // Passed on as read, so the caller can tell a file that was read from one that was not there.
    return read;
}

const QString kLockPurpose = QString::fromUtf8("numer karty przekazania odpadu");

// The year's numbering as read under the folder lock, in both forms: the
// lines as they stand (rewritten unchanged) and as parsed.
struct NumberFile
{
    QString path;
    QStringList texts;
    QList<CardNumberLine> lines;
    // False when the read neither failed nor came back ok; change_numbers sets it from that
    // result.
    bool exists = true;
};

// Every change of the numbering reads and rewrites it under one hold of
// the lock, so two stations never give one number twice.
template <typename Change> Result change_numbers(const DataFolder &data, int year, Change change)
{
    // One file replaced whole: the lock alone keeps it so.
    return run_data_operation(data.dir, kLockPurpose, DataChange::OneFile, [&] {
        NumberFile file{card_numbering_path(data, year), {}, {}};
        const Result read = read_both(file.path, &file.texts, &file.lines);
        if (read.failed())
            return read;
        // Set before the change runs, so release_card_number can skip a year with no numbering
        // file.
        file.exists = read.ok();
        return change(file);
    });
}

} // namespace

QString card_numbering_path(const DataFolder &data, int year)
{
    return data.file(QStringLiteral("%1_kpo_num.txt").arg(year));
}

Result read_card_numbers(const QString &path, QList<CardNumberLine> *lines)
{
    QStringList texts;
    return read_both(path, &texts, lines);
}

std::optional<int> stored_card_number(const QList<CardNumberLine> &lines, int month,
                                      const QString &client_code, const QString &material_code)
{
    // The first matching line wins, should a card appear twice.
    for (const CardNumberLine &line : lines) {
        if (same_card(line, month, client_code, material_code))
            return line.number;
    }
    return std::nullopt;
}

// Counts every month and material of the client: with numbers 3 and 7 it gives 8, and 1 for a
// client with none.
int next_card_number(const QList<CardNumberLine> &lines, const QString &client_code)
{
    int largest = 0;
    for (const CardNumberLine &line : lines) {
        if (line.client_code == client_code)
            largest = std::max(largest, line.number);
    }
    return largest + 1;
}

Result reserve_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                           const QString &material_code, int *number, bool *fresh)
{
    *fresh = false;
    // A card already numbered keeps its number and leaves `fresh` false, so asking twice gives the
    // same number.
    return change_numbers(data, year, [&](const NumberFile &file) {
        if (const std::optional<int> stored =
                stored_card_number(file.lines, month, client_code, material_code)) {
            *number = *stored;
            return Result::done();
        }
        const CardNumberLine taken{month, client_code, material_code,
                                   next_card_number(file.lines, client_code)};
        const Result written =
            rewrite_numbers(file.path, file.texts,
                            [&](const CardNumberLine &line) {
                                return same_card(line, month, client_code, material_code);
                            },
                            {format_line(taken)});
        if (!written.ok())
            return written;
        *number = taken.number;
        *fresh = true;
        // Done with 1, not plain done, only when a new line was written.
        return Result::done(1);
    });
}

Result release_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                           const QString &material_code, int number)
{
    return change_numbers(data, year, [&](const NumberFile &file) {
        // Only the exact card with that number is removed; a card holding another number, or none,
        // leaves the file untouched.
        if (!file.exists ||
            stored_card_number(file.lines, month, client_code, material_code) != number)
            return Result::done();
        return rewrite_numbers(file.path, file.texts,
                               [&](const CardNumberLine &line) {
                                   return same_card(line, month, client_code, material_code) &&
                                          line.number == number;
                               },
                               {});
    });
}

Result client_next_card_number(const DataFolder &data, int year, const QString &client_code,
                               int *number)
{
    QList<CardNumberLine> lines;
    // Read outside the lock, so reserve_card_number may still come to a different number if
    // another station takes one first.
    const Result read = read_card_numbers(card_numbering_path(data, year), &lines);
    if (read.failed())
        return read;
    *number = next_card_number(lines, client_code);
    return Result::done();
}

Result set_next_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                            int next)
{
    return change_numbers(data, year, [&](const NumberFile &file) {
        // Drops the client's lines from `month` on and stores next − 1, so next_card_number gives
        // `next`: with next = 50 the line holds 49 and the next card gets 50, unless an earlier
        // month already holds 60, which gives 61.
        return rewrite_numbers(file.path, file.texts,
                               [&](const CardNumberLine &line) {
                                   return line.client_code == client_code && line.month >= month;
                               },
                               {format_line({month, client_code, kHandSet, next - 1})});
    });
}
