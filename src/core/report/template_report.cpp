/*
 * Builds the template reports: the finished weighings of a template's clients and materials over a
 * date range, laid out as workbook sheets and saved. collect_template_weighings scans the monthly
 * file of each month in the range, keeps matching weighings up to a cap, counts the rest and sorts
 * what it kept by the second weighing's time. template_columns turns those weighings into client,
 * registration and material columns. summary_sheet sums net masses per day and column on one
 * sheet, and detailed_sheets lists each day's masses on a sheet of its own; both share put_heads
 * and add up in millionths. save_template_report picks the sheets by kind and writes them through
 * save_workbook.
 */
#include "core/report/template_report.h"

#include "core/settings/messages.h"

#include "core/report/report_filter.h"
#include "core/store/record_file.h"
#include "core/store/record_scan.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// from and to are turned into day text with this form, and days are compared as text; in this
// form, text order is date order.
const QString kDayForm = QStringLiteral("yyyy-MM-dd");
// The heads fill rows 5 to 8: client, registration, material, then the row caption in kHeaderRow +
// 3.
constexpr int kHeaderRow = 5; // client, then registration, material, the row caption
// Data starts right below the caption row 8.
constexpr int kFirstDataRow = 9;
// A day with 3 masses is still numbered 1 to 20, so its totals go to row 29.
constexpr int kNumberedRows = 20; // a day sheet numbers at least this many rows

// registry, material_code, client_shortname
constexpr RecordFields kTexts = record_field_bit(1) | record_field_bit(22) | record_field_bit(23);

// Sums are kept in millionths, so that masses read with a few decimals add
// up to what they show.
qint64 micro_units(double value)
{
    // Rounded to the nearest millionth; 12.345 becomes 12345000, and integer sums do not drift.
    return std::llround(value * 1e6);
}

double of_micro_units(qint64 units)
{
    return double(units) / 1e6;
}

CellStyle bold()
{
    // Bold, with no number format.
    return {true, {}};
}

CellStyle sum_style(bool is_bold = false)
{
    // The format of every mass and sum; the totals row passes true for bold.
    return {is_bold, template_sum_format()};
}

void put_text(SheetData &sheet, int row, int column, const QString &text,
              const CellStyle &style = {})
{
    // An empty text sets no cell, so a template without header lines leaves those cells empty.
    if (!text.isEmpty())
        sheet.set_text(row, column, text, style);
}

// The rows above the data: the header lines, the column heads and the
// captions of column 1 down to `row_caption` in row 8.
void put_heads(SheetData &sheet, const ReportTemplate &t, const QString &title,
               const QList<TemplateColumn> &columns, const QString &row_caption)
{
    // The template's two header lines and the title stand in column 2 of rows 1 to 3.
    put_text(sheet, 1, 2, t.header1);
    put_text(sheet, 2, 2, t.header2);
    put_text(sheet, 3, 2, title);
    put_text(sheet, kHeaderRow, 1, QStringLiteral("Klient:"), bold());
    put_text(sheet, kHeaderRow + 1, 1, QStringLiteral("Nr. rej.:"));
    put_text(sheet, kHeaderRow + 2, 1, QString::fromUtf8("Materiał:"));
    put_text(sheet, kHeaderRow + 3, 1, row_caption);
    for (int i = 0; i < columns.size(); ++i) {
        const TemplateColumn &col = columns[i];
        // Column 1 holds the captions, so column i of the list goes to sheet column i + 2.
        const int c = i + 2;
        // A run of columns of one client or vehicle names it once.
        if (i == 0 || col.client_shortname != columns[i - 1].client_shortname)
            put_text(sheet, kHeaderRow, c, col.client_shortname, bold());
        // The comparison is with the left neighbour only.
        if (i == 0 || col.registry != columns[i - 1].registry)
            put_text(sheet, kHeaderRow + 1, c, col.registry);
        // The material code is written over every column.
        put_text(sheet, kHeaderRow + 2, c, col.material_code);
    }
}

} // namespace

TemplateRange check_template_range(const QDate &from, const QDate &to)
{
    // A reversed range is reported before its length is checked.
    if (from > to)
        return TemplateRange::Reversed;
    // The last day may be exactly kTemplateReportMaxDays after the first; one day more is too
    // long.
    if (to > from.addDays(kTemplateReportMaxDays))
        return TemplateRange::TooLong;
    return TemplateRange::Valid;
}

QString template_range_too_long_text()
{
    return QString::fromUtf8("Raport może być wygenerowany za okres maksymalnie za 62 dni.");
}

Result collect_template_weighings(const DataFolder &data, const ReportTemplate &report_template,
                                  const QDate &from, const QDate &to,
                                  QList<TemplateWeighing> *weighings, int *left_out)
{
    // On a failed read the function returns before the assignment below, so the list stays empty.
    weighings->clear();
    int beyond = 0;
    // Sets for lookup: a code or short name listed twice in the template counts once.
    const QSet<QString> clients(report_template.client_shortnames.cbegin(),
                                report_template.client_shortnames.cend());
    const QSet<QString> materials(report_template.material_codes.cbegin(),
                                  report_template.material_codes.cend());
    QList<TemplateWeighing> taken;
    // Past the limit the rest is only counted, so that a short report says
    // how short it is.
    for (const QDate &month : report_months(from, to)) {
        // Each month's file is found by midnight UTC of that month.
        const QString path = month_file_path(data, QDateTime(month, QTime(0, 0), Qt::UTC));
        const Result read = scan_records(
            path,
            [&](const w_record &r) {
                // A weighing belongs to the day of its second weighing; both ends of the range are
                // included.
                const QDate day = r.time_out.date();
                if (day < from || day > to || !clients.contains(r.client_shortname) ||
                    !materials.contains(r.material_code))
                    return true;
                // Months are scanned in order and records in file order, so the weighings kept are
                // the first ones met; matches past the cap are only counted.
                if (taken.size() >= kTemplateReportMaxWeighings) {
                    ++beyond;
                    return true;
                }
                // Only the fields the sheets use are kept.
                taken.append({r.time_out, r.weight_type, r.weight_net, r.registry,
                              r.client_shortname, r.material_code});
                return true;
            },
            kTexts);
        // One unreadable month fails the whole collection.
        if (read.failed())
            return read;
    }
    // The sort is stable, so weighings with equal times keep their file order.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const TemplateWeighing &a, const TemplateWeighing &b) {
                         return a.time_out < b.time_out;
                     });
    *weighings = std::move(taken);
    // left_out may be null when the caller does not need the count.
    if (left_out)
        *left_out = beyond;
    return Result::done(int(weighings->size()));
}

QString template_report_cut_text(const MessageTable &messages, int left_out)
{
    // Nothing left out: no text at all.
    if (left_out == 0)
        return {};
    // The message gets the cap first, then the number left out.
    return messages.text("M_FREPORT_TEMPLATE_REPORT_CUT")
        .arg(kTemplateReportMaxWeighings)
        .arg(left_out);
}

QList<TemplateColumn> template_columns(const QList<TemplateWeighing> &weighings,
                                       const QString &first, const QString &last)
{
    QList<TemplateColumn> columns;
    // Columns are taken in the order first met. Once the cap is reached, the first new combination
    // ends the loop, so later combinations are dropped.
    for (const TemplateWeighing &w : weighings) {
        const QString day = w.day();
        if (day < first || day > last)
            continue;
        const TemplateColumn column{w.client_shortname, w.registry, w.material_code};
        if (columns.contains(column))
            continue;
        if (columns.size() == kTemplateReportMaxColumns)
            break;
        columns.append(column);
    }
    // Sorted by client, then registration, then material, so a client's columns stand side by
    // side. No two columns share all three keys.
    std::sort(columns.begin(), columns.end(), [](const TemplateColumn &a, const TemplateColumn &b) {
        if (a.client_shortname != b.client_shortname)
            return a.client_shortname < b.client_shortname;
        if (a.registry != b.registry)
            return a.registry < b.registry;
        return a.material_code < b.material_code;
    });
    return columns;
}

const QString &template_sum_format()
{
    // Built once and shared by every sum cell.
    static const QString format = QStringLiteral("#,##0.00");
    return format;
}

SheetData summary_sheet(const ReportTemplate &report_template, const QDate &from, const QDate &to,
                        const QList<TemplateWeighing> &weighings)
{
    SheetData sheet;
    sheet.name = QStringLiteral("Raport_zbiorczy");
    sheet.column_widths.insert(1, 10.71);
    const QString first = from.toString(kDayForm);
    const QString last = to.toString(kDayForm);
    // Only weighings from first to last give columns.
    const QList<TemplateColumn> columns = template_columns(weighings, first, last);
    put_heads(sheet, report_template, QStringLiteral("Raport za okres: ") + first + " - " + last,
              columns, QStringLiteral("Data"));

    // Each day met gets the next row, starting at row 9. The weighings come sorted by time, so the
    // days ascend.
    QHash<QString, int> day_rows;
    int next_row = kFirstDataRow;
    for (const TemplateWeighing &w : weighings) {
        const QString day = w.day();
        if (!day_rows.contains(day)) {
            day_rows.insert(day, next_row);
            sheet.set_text(next_row, 1, day);
            ++next_row;
        }
    }
    // The totals row sits right below the last day: days in rows 9 to 11 put it at row 12.
    const int totals_row = next_row;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = i + 2;
        // Sums are keyed by row. Every weighing's day got a row above, so value() finds it.
        QHash<int, qint64> sums; // day row → sum
        qint64 total = 0;
        for (const TemplateWeighing &w : weighings) {
            if (!columns[i].holds(w))
                continue;
            const qint64 units = micro_units(w.weight_net);
            sums[day_rows.value(w.day())] += units;
            total += units;
        }
        // Only days with a weighing in this column get a cell; the others stay empty.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            sheet.set_number(it.key(), c, of_micro_units(it.value()), sum_style());
        sheet.set_number(totals_row, c, of_micro_units(total), sum_style(true));
    }
    sheet.set_text(totals_row, 1, QStringLiteral("Razem:"), bold());
    return sheet;
}

QList<SheetData> detailed_sheets(const ReportTemplate &report_template,
                                 const QList<TemplateWeighing> &weighings)
{
    // The weighings of each day, days in the order first met.
    QStringList days;
    QList<QList<TemplateWeighing>> of_day;
    QHash<QString, qsizetype> day_index;
    for (const TemplateWeighing &w : weighings) {
        const QString day = w.day();
        auto known = day_index.constFind(day);
        if (known == day_index.cend()) {
            // Days past kTemplateReportMaxSheets get no sheet, and their weighings are dropped.
            if (days.size() == kTemplateReportMaxSheets)
                continue;
            known = day_index.insert(day, days.size());
            days.append(day);
            of_day.append(QList<TemplateWeighing>());
        }
        of_day[*known].append(w);
    }

    QList<SheetData> sheets;
    for (qsizetype d = 0; d < days.size(); ++d) {
        const QString &day = days[d];
        SheetData sheet;
        sheet.name = day;
        // Each day sheet has its own columns, built from that day's weighings only.
        const QList<TemplateColumn> columns = template_columns(of_day[d], day, day);
        put_heads(sheet, report_template, QStringLiteral("Raport za dzień: ") + day, columns,
                  QStringLiteral("Lp."));
        QList<QList<double>> masses(columns.size());
        for (const TemplateWeighing &w : of_day[d]) {
            // -1 when the column cap left out this combination; its mass is then not shown.
            const qsizetype i =
                columns.indexOf(TemplateColumn{w.client_shortname, w.registry, w.material_code});
            if (i >= 0)
                masses[i].append(w.weight_net);
        }
        // The numbered rows reach the day's longest column, so that the
        // totals always stand below the last mass.
        int longest = kNumberedRows;
        for (const QList<double> &column : std::as_const(masses))
            longest = std::max(longest, int(column.size()));
        // With 25 masses in the longest column, rows 9 to 33 are numbered 1 to 25 and the totals
        // go to row 34.
        const int totals_row = kFirstDataRow + longest;
        for (int n = 1; n <= longest; ++n)
            sheet.set_number(kFirstDataRow + n - 1, 1, n);
        for (int i = 0; i < columns.size(); ++i) {
            qint64 total = 0;
            for (int k = 0; k < masses[i].size(); ++k) {
                // Each mass is written as it is; only the total is added up in millionths.
                sheet.set_number(kFirstDataRow + k, i + 2, masses[i][k], sum_style());
                total += micro_units(masses[i][k]);
            }
            sheet.set_number(totals_row, i + 2, of_micro_units(total), sum_style(true));
        }
        sheet.set_text(totals_row, 1, QStringLiteral("Razem:"), bold());
        sheets.append(std::move(sheet));
    }
    return sheets;
}

QString template_report_path(const QString &reports_folder, TemplateReportKind kind,
                             const QString &template_name, const QDate &from, const QDate &to,
                             WorkbookFormat format)
{
    // A folder that cannot be made only leaves the dialog to start elsewhere.
    QDir().mkpath(reports_folder);
    // The name is zbio_ or szcz_, the template name and an underscore, then the two days joined by
    // a double underscore and the workbook extension.
    QString name =
        kind == TemplateReportKind::Summary ? QStringLiteral("zbio_") : QStringLiteral("szcz_");
    // An empty template name leaves out its part and its underscore.
    if (!template_name.isEmpty())
        name += template_name + QLatin1Char('_');
    name += from.toString(kDayForm) + QStringLiteral("__") + to.toString(kDayForm) +
            workbook_extension(format);
    return QDir(reports_folder).filePath(name);
}

Result save_template_report(const QString &path, WorkbookFormat format, TemplateReportKind kind,
                            const ReportTemplate &report_template, const QDate &from,
                            const QDate &to, const QList<TemplateWeighing> &weighings,
                            const WorkbookConverter &to_xls)
{
    // All sheets are built before the book is opened; a summary is one sheet.
    const QList<SheetData> sheets =
        kind == TemplateReportKind::Summary
            ? QList<SheetData>{summary_sheet(report_template, from, to, weighings)}
            : detailed_sheets(report_template, weighings);
    return save_workbook(
        path, format,
        [&](XlsxBook &book) {
            // The first sheet the book refuses stops the save and returns its failure.
            for (const SheetData &sheet : sheets) {
                if (Result written = book.write_sheet(sheet); !written.ok())
                    return written;
            }
            return Result::done();
        },
        to_xls);
}
