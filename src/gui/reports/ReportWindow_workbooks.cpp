// The workbooks of the report window: the list saved for a spreadsheet, and
// the template reports (a summary sheet of daily sums, or a sheet a day).
#include "gui/reports/ReportWindow.h"

#include "core/report/report_file.h"
#include "core/report/report_templates.h"
#include "core/report/report_workbook.h"
#include "core/report/template_report.h"
#include "core/station/station.h"
#include "core/workbooks/office_suite.h"
#include "gui/app/Dialogs.h"
#include "gui/app/WaitCursor.h"
#include "gui/app/folder_check.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Puts the file and its detail on a line of their own below the generic message.
const QChar kCr = QLatin1Char('\r');

// Builds a file dialog's name filter from the format's extension: for example, ".xlsx" gives
// "*.xlsx (*.xlsx)".
QString filter_of(WorkbookFormat format)
{
    const QString pattern = QLatin1Char('*') + workbook_extension(format);
    return pattern + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

} // namespace

// The format's extension is put on the typed name first; a cancel, a target inside the data
// folder, or an existing file the operator won't replace all give an empty string, which callers
// treat as a cancel.
QString ReportWindow::ask_workbook_path(const QString &proposed, WorkbookFormat format)
{
    const QString path = with_workbook_extension(
        // The question about an existing file is asked below, once.
        dialogs_.save_file(this, QStringLiteral("Zapisz raport do pliku Excel"), proposed,
                           filter_of(format), false),
        format);
    if (path.isEmpty())
        return {};
    if (const Result refused = refuse_data_folder_target(station_.data, path); !refused.ok()) {
        dialogs_.error(this, refused.error.message);
        return {};
    }
    // The old file is replaced only by a complete new one, never deleted
    // before it: a failed save keeps it.
    if (QFileInfo::exists(path) &&
        !dialogs_.confirm(this, station_.messages.text("M_FREPORT_OVERWRITE")))
        return {};
    return path;
}

// The shared converter from set_workbook_converter is used when it is set; otherwise the returned
// converter starts the window's own office suite at its first conversion and keeps it in office_
// for later saves. It captures this, so it is only for use while the window lives.
WorkbookConverter ReportWindow::xls_converter()
{
    if (to_xls_)
        return to_xls_;
    return [this](const QString &source, const QString &target) {
        if (!office_)
            office_ = std::make_unique<OfficeSuite>();
        return office_->convert(source, target);
    };
}

// A missing spreadsheet program gets its own message; any other failure gets the generic text,
// with a "file: detail" line when either part is known.
void ReportWindow::say_workbook_failure(const Result &failure)
{
    if (failure.error.key == QLatin1String("M_FREPORT_NOEXCEL_ERROR")) {
        dialogs_.error(this, station_.messages.text("M_FREPORT_NOEXCEL_ERROR"));
        return;
    }
    QString text = QString::fromUtf8("Błąd zapisu do pliku.");
    if (!failure.error.file.isEmpty() || !failure.error.detail.isEmpty())
        text += kCr + failure.error.file + QStringLiteral(": ") + failure.error.detail;
    dialogs_.error(this, text);
}

void ReportWindow::save_excel()
{
    const MessageTable &m = station_.messages;
    if (report_.list_rows() == 0) {
        dialogs_.error(this, m.text("M_FREPORT_REPORT_IS_EMPTY"));
        return;
    }
    // The format comes from Wersja_excel; the reports folder is created first, so the proposed
    // path lies in a folder that exists.
    const WorkbookFormat chosen = workbook_format(station_.settings.Wersja_excel);
    const QString folder = station_.reports_dir();
    QDir().mkpath(folder);
    const QString path = ask_workbook_path(
        QDir(folder).filePath(m.text("M_FREPORT_FILENAME") + workbook_extension(chosen)), chosen);
    if (path.isEmpty())
        return;
    Result saved;
    {
        WaitCursor wait;
        // The format is worked out again from the path chosen in the end together with the
        // setting's format, and any .xls conversion goes through xls_converter.
        saved = save_report_workbook(path, workbook_format_of(path, chosen), report_, words(),
                                     xls_converter());
    }
    if (!saved.ok()) {
        say_workbook_failure(saved);
        return;
    }
    dialogs_.information(this, m.text("M_FREPORT_REPORT_SAVED") + QLatin1Char(' ') + path);
}

void ReportWindow::generate_template_report(const QString &template_name, QDate from, QDate to,
                                            int kind)
{
    const MessageTable &m = station_.messages;
    // The range is checked before anything else, so a reversed range or one that is too long stops
    // before any question is asked.
    switch (check_template_range(from, to)) {
    case TemplateRange::Reversed:
        dialogs_.error(this, m.text("M_FREPORT_DATE_BEG_MUST_BE_EARLIER"));
        return;
    case TemplateRange::TooLong:
        dialogs_.error(this, template_range_too_long_text());
        return;
    case TemplateRange::Valid:
        break;
    }
    if (template_name.isEmpty()) {
        dialogs_.error(this, report_template_texts::not_selected());
        return;
    }
    // Kind 1 gives the day sheets; any other value, 0 or otherwise, gives the summary.
    const TemplateReportKind report_kind =
        kind == 1 ? TemplateReportKind::Detailed : TemplateReportKind::Summary;
    const WorkbookFormat chosen = workbook_format(station_.settings.Wersja_excel);
    const QString path = ask_workbook_path(
        template_report_path(station_.reports_dir(), report_kind, template_name, from, to, chosen),
        chosen);
    // The station's reachability is checked only after the path is chosen; a refusal here writes
    // nothing.
    if (path.isEmpty() || refuse_while_unreachable(station_, dialogs_, this))
        return;

    ReportTemplate found;
    QList<TemplateWeighing> weighings;
    int left_out = 0; // weighings past the report's limit
    // A name without its "@szablon" line still has the clients and
    // materials that lines of its name give.
    Result result = read_report_template(station_.data, template_name, &found);
    // A missing template file has its own message. Any other failed read falls through to the
    // message below, while a read that did not fail goes on to collect the weighings, whose result
    // replaces the read's.
    if (result.status == Result::Missing) {
        dialogs_.error(this, report_template_texts::no_file());
        return;
    }
    if (!result.failed()) {
        WaitCursor wait;
        result = collect_template_weighings(station_.data, found, from, to, &weighings, &left_out);
    }
    if (!result.ok()) {
        dialogs_.error(this, m.text(result.error));
        return;
    }
    // Weighings past the limit are dropped with a warning and the report is built from the rest;
    // with none at all, nothing is written and any file already at the path stays.
    if (left_out > 0)
        dialogs_.warning(this, template_report_cut_text(m, left_out));
    if (weighings.isEmpty()) {
        dialogs_.information(this, QString::fromUtf8("Brak ważeń spełniających kryteria."));
        return;
    }
    {
        WaitCursor wait;
        result = save_template_report(path, workbook_format_of(path, chosen), report_kind, found,
                                      from, to, weighings, xls_converter());
    }
    if (!result.ok()) {
        say_workbook_failure(result);
        return;
    }
    // The closing message names the kind of report and the number of weighings it holds.
    dialogs_.information(this, (report_kind == TemplateReportKind::Summary
                                    ? QStringLiteral("Raport zbiorczy został zapisany.")
                                    : QString::fromUtf8("Raport szczegółowy został zapisany.")) +
                                   kCr + QString::fromUtf8("Ilość ważeń: ") +
                                   QString::number(weighings.size()));
}
