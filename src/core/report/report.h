#pragma once

#include "core/report/report_filter.h"
#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class InterfaceTexts;
class MessageTable;
class ReportMonthCache;

// The weighing report: the finished weighings (or their portions) that a
// filter chose, in the order the monthly files hold them, and their totals.
// The window, its printout, its files and the command line all show it
// through the functions below, so that they agree to the last digit.

// The columns of the list, in order.
enum class ReportColumn
{
    Doc = 0,
    Registry,
    TimeIn,
    TimeOut,
    WeightIn,
    WeightOut,
    WeightDirty,
    WeightNet,
    Client,
    MaterialCode,
    Material,
    PriceGross,
    TotalGross,
    Driver,
    Info,
    BoxName,
    UpdateInfo,
    Count
};
constexpr int kReportColumns = int(ReportColumn::Count);

// One listed weighing: what the columns show, kept as read.
struct ReportRow
{
    enum Icon
    {
        NoIcon = -1,
        Loading = 0,
        Unloading = 1,
        Single = 4
    };

    QString weight_doc;
    QString registry;
    QString client_name;
    QString material_code;
    QString material_name;
    QString driver;
    QString info;
    QString box_name;
    QString update_info;
    QDateTime time_in;
    QDateTime time_out;
    double weight_in = 0;
    double weight_out = 0;
    double weight_net = 0;
    double weight_dirty = w_record::kNone;
    double price_gross = w_record::kNone;
    double total_price_gross = w_record::kNone;
    int month = 0; // yyyymm of the monthly file it was read from

    static ReportRow of(const w_record &record, int month);
    Icon icon() const;
};
// A year of rows grows the list by moving them as bytes.
Q_DECLARE_TYPEINFO(ReportRow, Q_RELOCATABLE_TYPE);

// Sums in whole units of the cells' last decimal: masses in 10^-decimals,
// money in 0.01. Integers, so that a year of rows adds up exactly.
struct ReportTotals
{
    qint64 weight_in = 0;
    qint64 weight_out = 0;
    qint64 weight_dirty = 0;
    qint64 weight_net = 0;
    qint64 total_gross = 0;
};

struct Report
{
    ReportFilter filter; // what the rows were chosen by
    int decimals = 0;    // of the mass cells
    QList<ReportRow> rows;
    ReportTotals totals;
    bool generated = false; // false before the first generation: the list has no rows at all

    // The rows of the list: the weighings and, after a generation, one last
    // row with the totals or the "no weighings" text.
    int list_rows() const { return generated ? int(rows.size()) + 1 : 0; }
    bool is_weighing(int row) const { return row >= 0 && row < rows.size(); }
};

// Reads the monthly files of the filter's range, each fresh, and keeps what
// passes. Failed when the data folder is missing, a file cannot be read or
// one of its lines cannot (the error names the file and the line); the
// report is then empty (not generated), so that nothing of a half-read month
// is ever listed or summed. The filter's dates must be in order. With a
// cache, months unchanged since an earlier report are not read again (the
// entries are always read fresh).
Result generate_report(const DataFolder &data, const ReportFilter &filter, int decimals,
                       Report *report, ReportMonthCache *cache = nullptr);

// The same for records read elsewhere (the weighing rows of the remote
// log's database), kept in their order: the rows and totals the report
// gives for the filter.
Report report_of_records(const QList<w_record> &records, const ReportFilter &filter, int decimals);

// The words of a report that the window's controls and the message table
// give: the column captions, the filter labels and the report's texts.
struct ReportWords
{
    QStringList columns;
    QString filters = QStringLiteral("Inne ograniczenia ");
    QString client = QStringLiteral("Kontrahent:");
    QString material = QString::fromUtf8("Materiał:");
    QString registration = QStringLiteral("Nr rej.:");
    QString driver = QStringLiteral("Kierowca:");
    QString title;      // before the dates of the text report
    QString no_results; // the last row when nothing qualified

    ReportWords() = default;
    explicit ReportWords(const MessageTable &messages);
};

// The built-in column captions.
QStringList report_column_captions();

// The column captions and filter labels that the interface translation gives
// the report window, for reports made without it.
void translate_report_words(const InterfaceTexts &texts, ReportWords *words);

// The text of one cell as the list shows it; `row` counts the list's rows
// from 0, the last one included.
QString report_cell(const Report &report, const ReportWords &words, int row, ReportColumn column);
QStringList report_row_cells(const Report &report, const ReportWords &words, int row);

// Whether a column holds masses or money (the ones a spreadsheet reads as
// numbers).
bool report_numeric_column(ReportColumn column);

// The value a mass cell shows, in whole units of its last decimal: what
// mass_text(value, decimals) writes, read back without its point.
qint64 mass_units(double value, int decimals);
// Units written with `decimals` places and every digit, however many.
QString units_text(qint64 units, int decimals);
