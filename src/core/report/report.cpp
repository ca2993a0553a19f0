/*
 * Builds the weighing report from the monthly record files and formats its cells. generate_report
 * finds the month files in the filter's range and reads each month into its own MonthPart, spread
 * over cores. There, every record that passes the ReportTest becomes a ReportRow, and its masses
 * and money are added to the totals as integer units. The parts are then joined in month order,
 * and the first failed month aborts the report. report_cell shows the rows and one final row with
 * the totals or the no-results text, using mass_units and units_text, so each total equals the sum
 * of the cells shown.
 */
#include "core/report/report.h"

#include "core/report/report_month_cache.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/store/on_every_core.h"
#include "core/store/record_file.h"
#include "core/store/record_scan.h"
#include "core/store/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Shown in the TimeOut column of the totals row.
const QString kTotalsCaption = QStringLiteral("RAZEM:");

// The text fields a row shows (and those the entries are found by).
constexpr RecordFields kRowTexts = record_field_bit(1) | record_field_bit(2) | record_field_bit(3) |
                                   record_field_bit(4) | record_field_bit(5) | record_field_bit(6) |
                                   record_field_bit(22) | record_field_bit(30) |
                                   record_field_bit(33);

// 10 to the power exponent by repeated multiplication; mass_units bounds the exponent to 9, so the
// result fits.
qint64 power_of_ten(int exponent)
{
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// The units of a text mass_text wrote: digits without the point. A number
// too long for them (only a damaged file holds one) stops at the largest,
// where adding up further digits would overflow.
qint64 units_of_text(const QString &text)
{
    // The guard holds because units*10+d stays within the maximum exactly when units <=
    // (max-d)/10.
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    qint64 units = 0;
    // Every non-digit is skipped: "12.34" gives 1234, and "-0.50" gives 50 before its sign is
    // applied.
    for (QChar c : text) {
        if (!c.isDigit())
            continue;
        if (units > (kMost - c.digitValue()) / 10) {
            units = kMost;
            break;
        }
        units = units * 10 + c.digitValue();
    }
    // Only a leading minus makes the value negative.
    return text.startsWith(QLatin1Char('-')) ? -units : units;
}

qint64 money_units(double value)
{
    // Money always has two decimals, whatever the mass decimals are.
    return mass_units(value, 2);
}

// What mass_text writes, without its general way through the decimal
// expansion of every number: a report writes six of them a row.
QString mass_cell(double value, int decimals)
{
    return units_text(mass_units(value, decimals), decimals);
}

QString optional_mass(double value, int decimals)
{
    // The kNone marker gives an empty cell, so an absent value is told apart from zero.
    return value == w_record::kNone ? QString() : mass_cell(value, decimals);
}

QString optional_money(double value)
{
    return optional_mass(value, 2);
}

// The rows and totals of one month, read on its own.
struct MonthPart
{
    QList<ReportRow> rows;
    ReportTotals totals;
    bool failed = false;
    StoreError error;
};

void add_row(MonthPart *part, int decimals, const w_record &record, int month)
{
    ReportRow row = ReportRow::of(record, month);
    // The totals add what the cells show, so that they agree with the
    // list to the last digit.
    ReportTotals &t = part->totals;
    const int d = decimals;
    const qint64 in = mass_units(row.weight_in, d);
    const qint64 out = mass_units(row.weight_out, d);
    t.weight_in += in;
    t.weight_out += out;
    // Goods received add, goods issued (and equal masses) take away.
    const int sign = in > out ? 1 : -1;
    // Tare and total price are summed only when present, whereas in, out and net are always
    // summed.
    if (row.weight_dirty != w_record::kNone)
        t.weight_dirty += sign * mass_units(row.weight_dirty, d);
    t.weight_net += sign * mass_units(row.weight_net, d);
    if (row.total_price_gross != w_record::kNone)
        t.total_gross += sign * money_units(row.total_price_gross);
    part->rows.append(std::move(row));
}

void read_month(const DataFolder &data, const QDate &first_day, const ReportFilter &filter,
                const ReportTest &test, int decimals, ReportMonthCache *cache, MonthPart *part)
{
    // The file is found from the month's first day at midnight UTC.
    const QString path = month_file_path(data, QDateTime(first_day, QTime(0, 0), Qt::UTC));
    // For example, 2024-03-01 gives 202403.
    const int month = first_day.year() * 100 + first_day.month();
    // The cache is used only when entries are not asked for, because entries must always be read
    // fresh.
    if (cache && !filter.entries) {
        ReportMonthCache::Records records;
        const Result read = cache->records(path, kRowTexts, &records);
        if (read.failed()) {
            part->error = read.error;
            part->failed = true;
            return;
        }
        for (const w_record &record : *records) {
            if (test.passes(record))
                add_row(part, decimals, record, month);
        }
        return;
    }
    // The entry file is read once per month, and only for a month that has
    // weighings.
    EntryIndex entries;
    bool entries_read = false;
    const Result read = scan_records(
        path,
        [&](const w_record &record) {
            if (filter.entries) {
                // The entry index is read lazily at the first record, so a month without records
                // never opens it. On failure, returning false stops the scan.
                if (!entries_read) {
                    if (const Result index = read_entry_index(path, &entries, kRowTexts);
                        !index.ok()) {
                        part->error = index.error;
                        part->failed = true;
                        return false;
                    }
                }
                entries_read = true;
                Entries found;
                // Entries are looked up by document number and registry. When some are found, they
                // replace the record itself in the report; when none are found, the record is
                // tested on its own.
                if (const Result one = entries.find(record.weight_doc, record.registry, &found);
                    !one.ok()) {
                    part->error = one.error;
                    part->failed = true;
                    return false;
                }
                if (found.count > 0) {
                    for (const w_record &entry : std::as_const(found.entries)) {
                        if (test.passes(entry))
                            add_row(part, decimals, entry, month);
                    }
                    return true;
                }
            }
            if (test.passes(record))
                add_row(part, decimals, record, month);
            return true;
        },
        kRowTexts);
    // The scan's own error is recorded only if the callback has not already recorded one, so the
    // earlier, more precise error is kept.
    if (read.failed() && !part->failed) {
        part->error = read.error;
        part->failed = true;
    }
}

} // namespace

ReportRow ReportRow::of(const w_record &r, int month)
{
    ReportRow row;
    row.weight_doc = r.weight_doc;
    row.registry = r.registry;
    row.client_name = r.client_name;
    row.material_code = r.material_code;
    row.material_name = r.material_name;
    row.driver = r.driver;
    row.info = r.info;
    row.box_name = r.box_name;
    row.update_info = r.update_info;
    row.time_in = r.time_in;
    row.time_out = r.time_out;
    row.weight_in = r.weight_in;
    row.weight_out = r.weight_out;
    row.weight_net = r.weight_net;
    row.weight_dirty = r.weight_dirty;
    row.price_gross = r.price_gross;
    row.total_price_gross = r.total_price_gross;
    row.month = month;
    return row;
}

ReportRow::Icon ReportRow::icon() const
{
    // Equal times mean a single weighing. Otherwise, the heavier second weighing means loading and
    // the heavier first means unloading. Equal masses with different times get no icon.
    if (time_in == time_out)
        return Single;
    if (weight_in < weight_out)
        return Loading;
    if (weight_in > weight_out)
        return Unloading;
    return NoIcon;
}

Result generate_report(const DataFolder &data, const ReportFilter &filter, int decimals,
                       Report *report, ReportMonthCache *cache)
{
    *report = Report();
    // The date order is checked before any file is touched. The report has already been reset, so
    // every failure leaves it empty and not generated.
    if (!report_dates_in_order(filter))
        return Result::failed(StoreError::of_file({}, QStringLiteral("Błędny zakres dat.")));
    if (!data.exists()) {
        return Result::failed(StoreError::of_file(
            data.dir, QStringLiteral("Brak folderu danych „%1”.").arg(data.dir)));
    }
    // The months are read side by side, each on its own, and joined in
    // their order: a year of them takes the time of half a year on two
    // cores. All months before one that fails are read, so the error
    // named is always that of the first failing month. Only the months
    // whose file is there: a range of centuries costs one look at the
    // folder, not one per month.
    const QList<QDate> months = month_files_present(data, filter.from, filter.to);
    // The test is built once from the filter and used for every month.
    const ReportTest test(filter);
    std::vector<MonthPart> parts(size_t(months.size()));
    // Each call writes only its own parts[i], so the months need no shared state; the lambda's
    // false reports that month's failure.
    on_every_core(int(months.size()), 4, [&](int i) {
        read_month(data, months[i], filter, test, decimals, cache, &parts[size_t(i)]);
        return !parts[size_t(i)].failed;
    });

    Report built;
    built.filter = filter;
    built.decimals = decimals;
    // Rows are counted first so that the list is allocated once before the moves.
    qsizetype count = 0;
    for (const MonthPart &part : parts)
        count += part.rows.size();
    built.rows.reserve(count);
    for (MonthPart &part : parts) {
        // Parts are checked in month order, so the first failing month's error is returned; the
        // report stays the empty one set at the start.
        if (part.failed)
            return Result::failed(part.error);
        built.rows.append(std::move(part.rows));
        // Resets the moved-from list so that the part holds no rows.
        part.rows = QList<ReportRow>();
        ReportTotals &t = built.totals;
        t.weight_in += part.totals.weight_in;
        t.weight_out += part.totals.weight_out;
        t.weight_dirty += part.totals.weight_dirty;
        t.weight_net += part.totals.weight_net;
        t.total_gross += part.totals.total_gross;
    }
    // Set only after every part has been joined, so a report is marked generated only when it is
    // complete.
    built.generated = true;
    *report = std::move(built);
    // Done, with the number of rows listed.
    return Result::done(int(report->rows.size()));
}

Report report_of_records(const QList<w_record> &records, const ReportFilter &filter, int decimals)
{
    const ReportTest test(filter);
    MonthPart part;
    for (const w_record &record : records) {
        if (test.passes(record)) {
            const QDate d = record.time_out.date();
            // The month stamp comes from the weighing's time_out date.
            add_row(&part, decimals, record, d.year() * 100 + d.month());
        }
    }
    Report report;
    report.filter = filter;
    report.decimals = decimals;
    report.rows = std::move(part.rows);
    report.totals = part.totals;
    report.generated = true;
    return report;
}

ReportWords::ReportWords(const MessageTable &messages)
    : columns(report_column_captions()), title(messages.text("M_FREPORT_TITLE")),
      no_results(messages.text("M_FREPORT_NO_RESULTS"))
{
}

QStringList report_column_captions()
{
    return {QStringLiteral("Nr dok."),
            QStringLiteral("Nr rej."),
            QString::fromUtf8("Ważenie pocz."),
            QString::fromUtf8("Ważenie końc."),
            QStringLiteral("Masa1"),
            QStringLiteral("Masa2"),
            QStringLiteral("Opak."),
            QStringLiteral("Netto"),
            QStringLiteral("Kontrahent"),
            QStringLiteral("Kod mat."),
            QString::fromUtf8("Materiał"),
            QStringLiteral("Cena b"),
            QString::fromUtf8("Wartość b"),
            QStringLiteral("Kierowca"),
            QStringLiteral("Uwagi"),
            QStringLiteral("Naz. opak."),
            QStringLiteral("Korekta masy")};
}

void translate_report_words(const InterfaceTexts &texts, ReportWords *words)
{
    const QString section = QStringLiteral("Freport");
    // Each caption is looked up under "LVreport.Columns[c]"; when the translation has no such key,
    // the current caption is the default.
    for (int c = 0; c < words->columns.size(); ++c) {
        const QString key = QStringLiteral("LVreport.Columns[%1]").arg(c);
        words->columns[c] = texts.text(section, key, words->columns[c]);
    }
    // Pairs each label's key in the translation with the field it fills; the current word stays
    // when the key is missing.
    const struct
    {
        const char *key;
        QString *word;
    } labels[] = {
        {"GBother_filters", &words->filters}, {"Lclient", &words->client},
        {"Lmaterial", &words->material},      {"Lregistry", &words->registration},
        {"Ldriver", &words->driver},
    };
    for (const auto &l : labels)
        *l.word = texts.text(section, QString::fromLatin1(l.key), *l.word);
}

namespace {

QString weighing_cell(const ReportRow &r, int decimals, ReportColumn column)
{
    switch (column) {
    case ReportColumn::Doc:
        return r.weight_doc;
    case ReportColumn::Registry:
        return r.registry;
    case ReportColumn::TimeIn:
        return datetime_text(r.time_in);
    case ReportColumn::TimeOut:
        return datetime_text(r.time_out);
    case ReportColumn::WeightIn:
        return mass_cell(r.weight_in, decimals);
    case ReportColumn::WeightOut:
        return mass_cell(r.weight_out, decimals);
    case ReportColumn::WeightDirty:
        return optional_mass(r.weight_dirty, decimals);
    case ReportColumn::WeightNet:
        return mass_cell(r.weight_net, decimals);
    case ReportColumn::Client:
        return r.client_name;
    case ReportColumn::MaterialCode:
        return r.material_code;
    case ReportColumn::Material:
        return r.material_name;
    case ReportColumn::PriceGross:
        return optional_money(r.price_gross);
    case ReportColumn::TotalGross:
        return optional_money(r.total_price_gross);
    case ReportColumn::Driver:
        return r.driver;
    case ReportColumn::Info:
        return r.info;
    case ReportColumn::BoxName:
        return r.box_name;
    case ReportColumn::UpdateInfo:
        return r.update_info;
    // Count is not a column, so it falls through to an empty text.
    case ReportColumn::Count:
        break;
    }
    return {};
}

// The totals are written with every digit: a year of weighings outgrows
// the eight significant digits of a single mass, and an accountant checks
// the last one.
QString totals_cell(const Report &report, ReportColumn column)
{
    const ReportTotals &t = report.totals;
    const int d = report.decimals;
    switch (column) {
    case ReportColumn::TimeOut:
        return kTotalsCaption;
    case ReportColumn::WeightIn:
        return units_text(t.weight_in, d);
    case ReportColumn::WeightOut:
        return units_text(t.weight_out, d);
    case ReportColumn::WeightDirty:
        return units_text(t.weight_dirty, d);
    case ReportColumn::WeightNet:
        return units_text(t.weight_net, d);
    case ReportColumn::TotalGross:
        return units_text(t.total_gross, 2);
    default:
        return {};
    }
}

} // namespace

QString report_cell(const Report &report, const ReportWords &words, int row, ReportColumn column)
{
    if (report.is_weighing(row))
        return weighing_cell(report.rows[row], report.decimals, column);
    // Rows past the totals row, and any row before a generation, are empty.
    if (row != report.rows.size() || !report.generated)
        return {};
    // With no weighings, the last row shows the no-results text in the document column only.
    if (report.rows.isEmpty())
        return column == ReportColumn::Doc ? words.no_results : QString();
    return totals_cell(report, column);
}

QStringList report_row_cells(const Report &report, const ReportWords &words, int row)
{
    QStringList cells;
    cells.reserve(kReportColumns);
    for (int c = 0; c < kReportColumns; ++c)
        cells << report_cell(report, words, row, ReportColumn(c));
    return cells;
}

bool report_numeric_column(ReportColumn column)
{
    switch (column) {
    case ReportColumn::WeightIn:
    case ReportColumn::WeightOut:
    case ReportColumn::WeightDirty:
    case ReportColumn::WeightNet:
    case ReportColumn::PriceGross:
    case ReportColumn::TotalGross:
        return true;
    default:
        return false;
    }
}

qint64 mass_units(double value, int decimals)
{
    // Clamping keeps 10^decimals within 10^9.
    decimals = qBound(0, decimals, 9);
    // A number read from a file written with these decimals lies within a
    // rounding error of a whole number of units; below eight digits
    // mass_text writes exactly that number, so the text need not be made.
    const double scaled = value * double(power_of_ten(decimals));
    // Fast path: 15000.00 at 2 decimals scales to 1500000, which is whole within 1e-6, and is
    // returned directly. A value like 12.345 scales to 1234.5, so it takes the text path. The 1e8
    // bound matches mass_text's eight significant digits.
    if (std::isfinite(scaled) && std::fabs(scaled) < 1e8) {
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) <= 1e-6)
            return qint64(whole);
    }
    // The slow path writes the text and reads its digits back, so the result always agrees with
    // what the cell shows.
    return units_of_text(mass_text(value, decimals));
}

QString units_text(qint64 units, int decimals)
{
    // 32 places hold the 20 digits of the largest magnitude plus the point, a leading zero and the
    // minus sign.
    char16_t text[32];
    qsizetype at = std::size(text);
    // Negation is done in unsigned arithmetic so that the most negative qint64 also yields its
    // magnitude.
    quint64 left = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    int written = 0;
    // Digits are written from the right, and the point goes in after exactly `decimals` of them.
    // The loop continues until the value is spent and one digit stands left of the point: units 5
    // at 2 decimals give "0.05". With 0 decimals, no point is written.
    do {
        text[--at] = char16_t(u'0' + left % 10);
        left /= 10;
        if (++written == decimals)
            text[--at] = u'.';
    } while (left > 0 || written <= decimals);
    // The sign is written in front of the digits.
    if (units < 0)
        text[--at] = u'-';
    // The text is built from the filled tail of the buffer.
    return QString(reinterpret_cast<const QChar *>(text + at), std::size(text) - at);
}
