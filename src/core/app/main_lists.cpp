/*
 * Builds the main window's three lists from the data files: open weighings from plac.txt, finished
 * weighings from the monthly record files counted back from today, and observed materials from the
 * material file. Each reader turns lines into rows of display text, and for the first two lists
 * also a key naming the weighing. It then orders the rows with sort_rows by the column and
 * direction the station's settings choose. Clipboard text and column widths serve the same lists.
 */
#include "core/app/main_lists.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Result read_open_rows(const Station &station, QList<OpenRow> *rows)
{
    QStringList lines;
    const Result read = read_lines(station.data.plac(), &lines);
    if (read.failed())
        return read;
    // The rows are cleared only after a successful read, so a failed read leaves the list as it
    // was.
    rows->clear();
    // Field numbers of a plac.txt line, in the order of the OpenColumn cells.
    static const int fields[] = {2, 1, 8, 10, 6, 5, 16, 17, 18, 3, 4};
    for (const QString &line : lines) {
        double mass = 0;
        // The first line whose field 10 is not a number ends the list; the rows read before it
        // stay.
        if (!parse_number(field(line, 10), &mass))
            break;
        OpenRow row;
        for (int f : fields)
            row.cells << field(line, f);
        row.key = {field(line, int(RecordField::WeightDoc)),
                   field(line, int(RecordField::Registry)), field(line, int(RecordField::TimeIn))};
        rows->append(row);
    }
    // Sorted by first time, newest first when the setting is 1.
    sort_rows(*rows, int(OpenColumn::TimeIn),
              station.settings.Sortowanie_tabeli_wazen_poczatkowych == 1);
    return Result::done(int(rows->size()));
}

namespace {

// Picks the icon from the record: equal times give Single, a first mass above the second gives
// Unloading (12000 then 4000), a first mass below the second gives Loading, and equal masses at
// different times give no icon.
FinishedRow finished_row(const w_record &r, int decimals, const QString &file)
{
    FinishedRow row;
    // A price equal to kNone shows as an empty cell.
    auto optional_money = [](double v) { return v == w_record::kNone ? QString() : money_text(v); };
    row.cells << r.weight_doc << r.registry << datetime_text(r.time_in) << datetime_text(r.time_out)
              << mass_text(r.weight_in, decimals) << mass_text(r.weight_out, decimals)
              << mass_text(r.weight_net, decimals) << r.client_name << r.material_name
              << optional_money(r.price_gross) << optional_money(r.total_price_gross) << r.driver
              << r.info << r.update_info;
    row.key = {r.weight_doc, r.registry, datetime_text(r.time_in), datetime_text(r.time_out)};
    if (r.time_in == r.time_out)
        row.icon = FinishedRow::Single;
    else if (r.weight_in > r.weight_out)
        row.icon = FinishedRow::Unloading;
    else if (r.weight_in < r.weight_out)
        row.icon = FinishedRow::Loading;
    row.month_file = file;
    return row;
}

} // namespace

namespace {

// Whether field `number` of a line begins with `prefix`: the field is found
// by its tabs alone, so a line that is passed over is neither split nor
// decoded.
bool field_starts_with(QByteArrayView line, int number, QByteArrayView prefix)
{
    // Field `number` begins after `number - 1` tabs: for field 8, seven tabs are skipped, and a
    // line with fewer tabs does not match.
    const char *p = line.data();
    const char *const end = p + line.size();
    for (int n = 1; n < number; ++n) {
        const void *tab = std::memchr(p, '\t', size_t(end - p));
        if (!tab)
            return false;
        p = static_cast<const char *>(tab) + 1;
    }
    // The prefix holds no tab, so it cannot run past the field's end.
    return end - p >= prefix.size() && std::memcmp(p, prefix.data(), size_t(prefix.size())) == 0;
}

// The text fields a row shows.
constexpr RecordFields kShownTexts =
    record_field_bit(1) | record_field_bit(2) | record_field_bit(3) | record_field_bit(4) |
    record_field_bit(5) | record_field_bit(6) | record_field_bit(33);

} // namespace

FinishedList read_finished_rows(const Station &station, const QDate &today)
{
    FinishedList list;
    const Settings &s = station.settings;
    const int limit = s.Ilosc_wazen_zakonczonych;
    // The date as "yyyy-MM-dd", compared with the start of field 8.
    const QByteArray today_prefix = today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    // Clients, materials and drivers repeat from line to line and month to month.
    RecordTextPool pool;
    w_record r;
    QString reason;
    QDate month(today.year(), today.month(), 1);
    // Visits at most 25 months, newest first, and stops early once the list is full. The month
    // always starts on day 1, so addMonths(-1) never clamps the day.
    for (int visited = 0; visited < 25 && list.rows.size() < limit;
         ++visited, month = month.addMonths(-1)) {
        const QString path = month_file_path(station.data, QDateTime(month, QTime(), Qt::UTC));
        QByteArray content;
        const Result read = read_file_bytes(path, &content);
        // A missing month is passed over but still counts toward the 25.
        if (read.status == Result::Missing)
            continue;
        // Any other read failure marks the list incomplete, and older months are not read.
        if (read.failed()) {
            list.complete = false;
            break;
        }
        const QList<QByteArrayView> lines = line_views(content);
        const qsizetype weighings = std::count_if(lines.cbegin(), lines.cend(),
                                                  [](QByteArrayView l) { return !l.isEmpty(); });
        // The oldest lines that would push the list past its limit.
        qsizetype skipped = std::max<qsizetype>(0, list.rows.size() + weighings - limit);
        StoreError problem;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArrayView raw = lines[i];
            if (raw.isEmpty())
                continue;
            if (skipped > 0) {
                --skipped;
                continue;
            }
            if (s.Wazenia_zakonczone_tylko_dzisiejsze && !field_starts_with(raw, 8, today_prefix))
                continue;
            // One StoreError per file: the first bad line with its 1-based number, and every later
            // one counted in further_lines.
            if (!parse_record_bytes(raw, &r, &reason, &pool, kShownTexts)) {
                if (problem.ok())
                    problem = StoreError::at_line(path, int(i + 1), reason);
                else
                    ++problem.further_lines;
                continue;
            }
            list.rows.append(finished_row(r, s.Ilosc_miejsc_dziesietnych, path));
        }
        if (!problem.ok())
            list.problems.append(problem);
    }
    const int order = s.Sortowanie_tabeli_wazen_zakonczonych;
    // Setting 0 sorts by time in ascending, 1 by time in descending, 2 by time out ascending and 3
    // by time out descending; values above 3 sort by time out ascending.
    sort_rows(list.rows, order >= 2 ? int(FinishedColumn::TimeOut) : int(FinishedColumn::TimeIn),
              order == 1 || order == 3);
    return list;
}

Result read_observed_rows(const Station &station, QList<ObservedRow> *rows)
{
    // The rows are emptied before reading, so a result that is not ok leaves the list empty.
    rows->clear();
    QStringList lines;
    const Result read = read_lines(station.data.material(), &lines);
    if (!read.ok())
        return read;
    for (const QString &line : lines) {
        // Only materials whose field 4 is "T" are listed.
        if (field(line, 4) != QLatin1String("T"))
            continue;
        ObservedRow row;
        row.cells << QString() << field(line, 1) << field(line, 5) << field(line, 6)
                  << field(line, 7) << field(line, 3) << field(line, 2);
        double stock = 0, minimum = 0;
        const bool stock_ok = parse_number(field(line, 3), &stock);
        const bool min_ok = parse_number(field(line, 2), &minimum);
        // Below zero wins over the minimum: a stock of -2 with a minimum of 5 gives BelowZero, 5
        // with 5 gives AtMinimum, and a stock that does not parse leaves the row Normal.
        if (stock_ok && stock < 0)
            row.state = ObservedRow::BelowZero;
        else if (stock_ok && min_ok && stock <= minimum)
            row.state = ObservedRow::AtMinimum;
        rows->append(row);
    }
    // Ascending by name, the second cell.
    sort_rows(*rows, 1, false);
    return Result::done(int(rows->size()));
}

template <typename Row> void sort_rows(QList<Row> &rows, int column, bool descending)
{
    // The stable sort keeps file order among equal cells; a missing cell compares as an empty
    // string.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int c = list_text_compare(a.cells.value(column), b.cells.value(column));
        return descending ? c > 0 : c < 0;
    });
}
// The template body lives in this file, so each row type used elsewhere is instantiated here.
template void sort_rows<OpenRow>(QList<OpenRow> &, int, bool);
template void sort_rows<FinishedRow>(QList<FinishedRow> &, int, bool);
template void sort_rows<ObservedRow>(QList<ObservedRow> &, int, bool);

QString open_rows_clipboard_text(const QList<OpenRow> &rows, int first, QChar decimal_separator)
{
    QString text;
    // At most kMaxCopiedRows rows from `first`: with 3000 rows and a `first` of 2500, rows 2500 to
    // 2999 are copied.
    const int end = std::min<int>(rows.size(), first + kMaxCopiedRows);
    for (int i = std::max(0, first); i < end; ++i) {
        QStringList cells = rows[i].cells;
        // These cells are indexed directly, so each row must hold at least the OpenColumn cells.
        for (OpenColumn c : {OpenColumn::WeightIn, OpenColumn::PriceNet, OpenColumn::PriceGross})
            cells[int(c)] = with_decimal_separator(cells[int(c)], decimal_separator);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

int list_column_width(int base_width, int font_size)
{
    // Each point of font above 8 adds 9% of the base, truncated toward zero: a base of 100 gives
    // 136 at size 12 and 82 at size 6.
    return base_width + int(std::trunc(base_width * (font_size - 8) * 0.09));
}
