#pragma once

#include "core/report/report_template.h"
#include "core/store/data_folder.h"
#include "core/store/result.h"
#include "core/workbooks/sheet_data.h"
#include "core/workbooks/workbook_file.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class MessageTable;

// The template reports: the finished weighings of a template's clients and
// materials over a range of days, as one summary sheet of daily sums or as
// one sheet of single weighings per day.

enum class TemplateReportKind
{
    Summary = 0,  // "Raport zbiorczy (1 arkusz; sumy dzienne)"
    Detailed = 1, // "Raport szczegółowy (arkusze dzienne)"
};

constexpr int kTemplateReportMaxWeighings = 5000;
constexpr int kTemplateReportMaxDays = 62; // the end at most this many days after the start
constexpr int kTemplateReportMaxColumns = 200;
constexpr int kTemplateReportMaxSheets = 62;

// What a template report keeps of a weighing.
struct TemplateWeighing
{
    QDateTime time_out;
    int weight_type = 0;
    double weight_net = 0;
    QString registry;
    QString client_shortname;
    QString material_code;

    QString day() const { return time_out.date().toString(QStringLiteral("yyyy-MM-dd")); }
};

enum class TemplateRange
{
    Valid,
    Reversed, // the start after the end
    TooLong,  // the end more than kTemplateReportMaxDays after the start
};
TemplateRange check_template_range(const QDate &from, const QDate &to);
// The operator's words for a refused range ("" for a valid one); the
// reversed one is a message of the table (M_FREPORT_DATE_BEG_MUST_BE_EARLIER).
QString template_range_too_long_text();

// Reads the monthly files of the range, each fresh, and takes the weighings
// of the range's days whose client short name and material code the
// template lists, at most kTemplateReportMaxWeighings, sorted by the time
// of the second weighing. A missing month has none; Failed when a file or
// one of its lines cannot be read.
// At most kTemplateReportMaxWeighings are collected; `left_out` (when given)
// gets how many more weighings the template would have taken.
// What the operator is told then; empty when none was left out.
QString template_report_cut_text(const MessageTable &messages, int left_out);
Result collect_template_weighings(const DataFolder &data, const ReportTemplate &report_template,
                                  const QDate &from, const QDate &to,
                                  QList<TemplateWeighing> *weighings, int *left_out = nullptr);

// One column of a template report: a client, vehicle and material.
struct TemplateColumn
{
    QString client_shortname;
    QString registry;
    QString material_code;

    bool operator==(const TemplateColumn &) const = default;
    bool holds(const TemplateWeighing &w) const
    {
        return w.client_shortname == client_shortname && w.registry == registry &&
               w.material_code == material_code;
    }
};

// The distinct combinations among the weighings of the days `first` to
// `last` (yyyy-mm-dd, both included): the first kTemplateReportMaxColumns
// met, ordered by client, registration and material.
QList<TemplateColumn> template_columns(const QList<TemplateWeighing> &weighings,
                                       const QString &first, const QString &last);

// The number format of the sums, "# ##0,00" in a Polish spreadsheet.
const QString &template_sum_format();

// The summary sheet "Raport_zbiorczy": a row per day, a column per
// combination, each cell the day's net sum.
SheetData summary_sheet(const ReportTemplate &report_template, const QDate &from, const QDate &to,
                        const QList<TemplateWeighing> &weighings);
// The day sheets of the detailed report, the first kTemplateReportMaxSheets
// days: per combination the single net masses, numbered, and their total.
QList<SheetData> detailed_sheets(const ReportTemplate &report_template,
                                 const QList<TemplateWeighing> &weighings);

// The name the save dialog proposes: "zbio_" or "szcz_", the template's
// name and "_" when one is chosen, the dates, the format's extension, in
// the reports folder.
QString template_report_path(const QString &reports_folder, TemplateReportKind kind,
                             const QString &template_name, const QDate &from, const QDate &to,
                             WorkbookFormat format);

// Writes the report's workbook as `path`.
Result save_template_report(const QString &path, WorkbookFormat format, TemplateReportKind kind,
                            const ReportTemplate &report_template, const QDate &from,
                            const QDate &to, const QList<TemplateWeighing> &weighings,
                            const WorkbookConverter &to_xls);
