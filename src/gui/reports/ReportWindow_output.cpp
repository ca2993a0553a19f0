// What the report window makes of its list: the printed report and its PDF
// file, the saved text report, the clipboard copy, and the document or ticket of one weighing
// printed again.
#include "gui/reports/ReportWindow.h"

#include "ui_ReportWindow.h"

#include "core/report/report_clipboard.h"
#include "core/report/report_file.h"
#include "core/report/report_reprint.h"
#include "core/report/report_text.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/app/WaitCursor.h"
#include "gui/app/folder_check.h"
#include "gui/print/LinePrinter.h"
#include "gui/print/PrintPreviewDialog.h"
#include "gui/print/PrintState.h"
#include "gui/print/TicketPrintDialog.h"
#include "gui/print/document_print.h"
#include "gui/print/pdf_file.h"
#include "gui/weighing/finished_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>

namespace {

// Joins two message texts as separate lines of one dialog.
const QChar kCr = QLatin1Char('\r');

} // namespace

// An empty list is refused before the confirmation question; the clock is read once, so the job
// title and the printed lines carry the same moment.
void ReportWindow::print_report()
{
    const MessageTable &m = station_.messages;
    if (report_.list_rows() == 0) {
        dialogs_.error(this, m.text("M_FREPORT_REPORT_IS_EMPTY"));
        return;
    }
    if (!dialogs_.confirm(this, m.text("M_FREPORT_CONFIRM_PRINTING_REPORT")))
        return;
    const QDateTime now = station_.clock->now();
    QString error;
    bool printed = false;
    {
        // The wait cursor lives only in this block, so it is gone before the error or information
        // dialog opens.
        WaitCursor wait;
        QPrinter printer(QPrinter::HighResolution);
        // The settings' printer name passes through printer_to_use together with the platform
        // before it is set.
        printer.setPrinterName(printer_to_use(station_.settings.Nazwa_drukarki, platform_));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setDocName(report_job_title(m.text("M_FREPORT_PRINTER_TITLE"), now));
        printed = print_lines(printer, report_paper_lines(report_, words(), now), kReportFontSize,
                              &error);
    }
    if (!printed) {
        dialogs_.error(this, error);
        return;
    }
    dialogs_.information(this, m.text("M_FREPORT_REPORT_PRINTED"));
}

void ReportWindow::save_text()
{
    const MessageTable &m = station_.messages;
    if (report_.list_rows() == 0) {
        dialogs_.error(this, m.text("M_FREPORT_REPORT_IS_EMPTY"));
        return;
    }
    // The proposed path joins the reports folder and the message table's file name; the chosen
    // path then gets the report extension, and an empty path means the dialog was cancelled.
    const QString proposed =
        default_report_path(station_.reports_dir(), m.text("M_FREPORT_FILENAME"));
    const QString path = with_report_extension(
        // An existing file is replaced without a question.
        dialogs_.save_file(this, QString::fromUtf8("Zapisz raport do pliku tekstowego"), proposed,
                           QStringLiteral("*.txt (*.txt)"), false));
    if (path.isEmpty())
        return;
    Result saved;
    {
        WaitCursor wait;
        // The bytes are built at the moment of saving, with the clock's current time, and the
        // station's data goes along with the path.
        saved = save_report_file(station_.data, path,
                                 report_file_bytes(report_, words(), station_.clock->now()));
    }
    if (!saved.ok()) {
        dialogs_.error(this, station_.messages.text(saved.error));
        return;
    }
    dialogs_.information(this, m.text("M_FREPORT_REPORT_SAVED") + QLatin1Char(' ') + path);
}

void ReportWindow::save_pdf()
{
    const MessageTable &m = station_.messages;
    if (report_.list_rows() == 0) {
        dialogs_.error(this, m.text("M_FREPORT_REPORT_IS_EMPTY"));
        return;
    }
    const QString path =
        choose_pdf_file(dialogs_, this, QString::fromUtf8("Zapisz wydruk raportu do pliku PDF"),
                        station_.reports_dir(), m.text("M_FREPORT_FILENAME"));
    if (path.isEmpty())
        return;
    const QDateTime now = station_.clock->now();
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        // Draws the same lines, in the same font size as print_report, into the printer that the
        // free save_pdf sets up, so the file matches the paper printout; the leading :: reaches
        // the free function that this member's name hides.
        saved = ::save_pdf(
            path, QPageLayout::Landscape, report_job_title(m.text("M_FREPORT_PRINTER_TITLE"), now),
            [&](QPrinter &printer, QString *failure) {
                return print_lines(printer, report_paper_lines(report_, words(), now),
                                   kReportFontSize, failure);
            },
            &error);
    }
    if (!saved) {
        dialogs_.error(this, error);
        return;
    }
    dialogs_.information(this, m.text("M_FREPORT_REPORT_SAVED") + QLatin1Char(' ') + path);
}

// A list longer than kReportClipboardRows gets a warning and a question about the first row to
// copy; a value that report_clipboard_first_row rejects ends the copy with an error, while a
// cancelled question copies from row 0.
void ReportWindow::copy_report()
{
    const int rows = report_.list_rows();
    int first = 0;
    if (rows > kReportClipboardRows) {
        dialogs_.warning(this, report_clipboard_warning(rows));
        Dialogs::Prompt prompt{QStringLiteral("Wiersz początkowy"),
                               QStringLiteral("Podaj numer pierwszego kopiowanego wiersza:"),
                               QString(), false};
        // Cancelled, the copy starts at the first row.
        if (dialogs_.input(this, prompt)) {
            const std::optional<int> typed = report_clipboard_first_row(prompt.text, rows);
            if (!typed) {
                dialogs_.error(this, QString::fromUtf8("Błędna wartość!"));
                return;
            }
            first = *typed;
        }
    }
    {
        WaitCursor wait;
        // Numbers are written with the station's decimal separator.
        QGuiApplication::clipboard()->setText(
            report_clipboard_text(report_, words(), first, station_.decimal_separator));
    }
    dialogs_.information(this, QStringLiteral("Raport skopiowano do schowka."));
}

void ReportWindow::reprint()
{
    const MessageTable &m = station_.messages;
    const int row = selected_row();
    // Only a missing selection is checked here; whether the row is a weighing, and where its
    // record is, is left to find_weighing_to_reprint.
    if (row < 0) {
        dialogs_.error(this, m.text("M_FREPORT_WEIGHTING_NOT_SELECTED1") + kCr +
                                 m.text("M_FREPORT_WEIGHTING_NOT_SELECTED2"));
        return;
    }
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    ReprintWeighing found;
    const Result looked = find_weighing_to_reprint(station_.data, report_, row, &found);
    if (looked.failed()) {
        dialogs_.error(this, station_.messages.text(looked.error));
        return;
    }
    // Not failed but not ok: the lookup ran without error but found no weighing for the row.
    if (!looked.ok()) {
        dialogs_.error(this, QString::fromUtf8("Błąd! Nie znaleziono raportu ważenia !?!?"));
        return;
    }
    // Without the print record, preview and ticket window from set_reprint, the reprint ends with
    // no message.
    if (!reprint_.state || !reprint_.preview || !reprint_.ticket)
        return;
    // The files keep no axle data: the reprint's axle table shows no axles,
    // never those of the weighing printed before.
    reprint_.state->fill(station_.data, found.record, found.entries);
    const Settings &s = station_.settings;
    // The A4 document is offered unless Drukowanie_dok_wazenia is 3; when the preview's run
    // returns false, the ticket is skipped as well.
    if (s.Drukowanie_dok_wazenia != 3 &&
        dialogs_.confirm(this, m.text("M_FREPORT_CONFIRM_PRINT_A4_PRINTER")) &&
        !reprint_.preview->run(false))
        return; // " Powrót": no ticket either
    // The ticket is offered unless Drukowanie_dok_wazenia_lumo is 3; it goes to the device that
    // the port function returns, or to null when no function is set.
    if (s.Drukowanie_dok_wazenia_lumo != 3 &&
        dialogs_.confirm(this, m.text("M_FREPORT_CONFIRM_PRINT_THERMAL_PRINTER")))
        reprint_.ticket->run(false, reprint_.ticket_port ? reprint_.ticket_port() : nullptr);
}

void ReportWindow::correct()
{
    const MessageTable &m = station_.messages;
    const int row = selected_row();
    if (!report_.is_weighing(row)) {
        dialogs_.error(this, m.text("M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED1") + kCr +
                                 m.text("M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED2"));
        return;
    }
    const ReportRow &r = report_.rows[row];
    // The finished weighing is named by its document, its registration and both of its times as
    // text; the request is stamped with the current time.
    const FinishedWeighingKey key{r.weight_doc, r.registry, datetime_text(r.time_in),
                                  datetime_text(r.time_out)};
    WeighingRequest request;
    request.weighing_time = datetime_text(station_.clock->now());
    // ask_to_edit_finished may refuse the edit, and without an editor from set_editor nothing
    // happens either.
    if (!ask_to_edit_finished(station_, dialogs_, this, key,
                              mass_text(r.weight_out, report_.decimals), &request) ||
        !edit_)
        return;
    // Only a document stored with OK makes the list generate again.
    if (!edit_(request))
        return;
    generate();
    // The same row index is selected after generation if the list is still that long; when the
    // list has changed, that index may hold another weighing.
    if (row < report_.list_rows()) {
        ui->LVreport->selectRow(row);
        ui->LVreport->setFocus();
    }
}
