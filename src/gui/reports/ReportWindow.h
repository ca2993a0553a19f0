#pragma once

#include "core/weighing/weighing_form.h"

#include "core/mail/mail_outbox.h"
#include "core/report/report.h"
#include "core/workbooks/workbook_file.h"

#include <QDialog>
#include <QHash>
#include <QIcon>

#include <functional>
#include <memory>

namespace Ui {
class ReportWindow;
}

class Dialogs;
class TableModel;
class OfficeSuite;
class QIODevice;
class QLineEdit;
class RecordCardPage;
class ReportTemplatePage;
class DatePickerDialog;
class ClientListWindow;
class MaterialListWindow;
class TicketPrintDialog;
class PrintPreviewDialog;
class TransferCardPage;
class WeighingPicturesView;
class QPushButton;
class QComboBox;
class BdoLink;
class MailQueue;
struct BdoOutcome;
struct Platform;
struct PrintState;
struct Station;

// The weighing report window: finished weighings of a range of days,
// narrowed by client, material, registration, driver and kind, with their
// totals; printed, copied, saved as text, and any listed weighing's
// document or ticket printed again. Created once for the run: its filters
// and its list stay as they were left until the next generation.
class ReportWindow : public QDialog
{
    Q_OBJECT
public:
    ReportWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                 QWidget *parent = nullptr);
    ~ReportWindow() override;

    // The client and material windows, opened to pick a filter.
    void set_pickers(ClientListWindow *clients, MaterialListWindow *materials);

    // What a reprint uses: the run's print record, the preview, the ticket
    // window and the ticket printer's port (null when there is none).
    struct Reprint
    {
        PrintState *state = nullptr;
        PrintPreviewDialog *preview = nullptr;
        TicketPrintDialog *ticket = nullptr;
        std::function<QIODevice *()> ticket_port;
    };
    void set_reprint(Reprint reprint);
    // Opens the weighing document for a request and tells whether it was
    // stored with OK (the main window's document, for corrections).
    void set_editor(std::function<bool(const WeighingRequest &)> edit) { edit_ = std::move(edit); }
    // The edit of the selected weighing, as the operator's rights allow: it
    // is the main window's edit by another road.
    void set_edit_allowed(bool allowed);
    // The station's link to the waste database: the list then shows each
    // weighing's transfer card and its outcome (`Karta BDO`), filters by it
    // (`CBbdo`) and lets the card of the selected weighing be picked or
    // changed by hand (`BBbdo_card`). Null: none of that.
    void set_bdo(BdoLink *link);
    void pick_bdo_card(); // BBbdo_card
    // The station's queue of the clients' mailed documents: when the site
    // mails documents (klient_email.txt names a client who gets them, or a
    // station queued some), the list shows each weighing's mail state
    // (`Poczta`), filters by it (`CBmail`) and sends the selected weighing's
    // document again (`BBmail_resend`); `wake` tells the station's sender.
    void set_mail(MailQueue *queue, std::function<void()> wake);
    void resend_mail(); // BBmail_resend

    // The list as generated, and the words its printouts and files use.
    const Report &report() const { return report_; }
    ReportWords words() const;
    // The filter the fields hold now.
    ReportFilter filter() const;
    DatePickerDialog &calendar() const { return *calendar_; }
    ReportTemplatePage &template_page() const { return *template_page_; }
    TransferCardPage &transfer_cards() const { return *transfer_cards_; }
    RecordCardPage &record_cards() const { return *record_cards_; }

    void generate();     // BBreport_refresh
    void print_report(); // BBreport_print
    void copy_report();  // BBreport_copy
    void save_text();    // BBreport_generate_txt
    // The printout of print_report as a PDF file whose text can be searched.
    void save_pdf();   // BBreport_generate_pdf
    void save_excel(); // BBreport_generate_xls

    // A template report of the days `from` to `to` (kind 0 the summary, 1
    // the day sheets) of the template named so, with the questions, the
    // save dialog and the messages of its button.
    void generate_template_report(const QString &template_name, QDate from, QDate to, int kind);
    // Saves an .xlsx in the old .xls format: the run's office suite, shared
    // with the other windows that need it. Unset, the window starts a suite
    // of its own the first time it saves an .xls.
    void set_workbook_converter(WorkbookConverter convert) { to_xls_ = std::move(convert); }
    void reprint(); // BBprint_weight_doc
    void correct(); // SBedit_last

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void set_today();
    void set_current_month();
    void pick_date(bool from);
    void pick_client();
    void pick_material();
    void show_report();
    void layout_page();
    void show_list_controls();
    int selected_row() const;
    QString ask_workbook_path(const QString &proposed, WorkbookFormat format);
    void say_workbook_failure(const Result &failure);
    WorkbookConverter xls_converter();
    QVariant cell(int row, int column, int role) const;
    QString bdo_cell(int row) const;
    void bdo_filter(ReportFilter *filter) const;
    QString mail_cell(int row) const;
    void mail_filter(ReportFilter *filter) const;

    std::unique_ptr<Ui::ReportWindow> ui;
    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;
    DatePickerDialog *calendar_;
    ReportTemplatePage *template_page_;
    TransferCardPage *transfer_cards_;
    RecordCardPage *record_cards_;
    ClientListWindow *clients_ = nullptr;
    MaterialListWindow *materials_ = nullptr;
    Reprint reprint_;
    std::function<bool(const WeighingRequest &)> edit_;
    WorkbookConverter to_xls_;
    std::unique_ptr<OfficeSuite> office_;
    TableModel *model_;
    Report report_;
    WeighingPicturesView *pictures_ = nullptr;
    QPushButton *pictures_button_ = nullptr;
    ReportWords words_;
    QIcon loading_;
    QIcon unloading_;
    QIcon single_;
    BdoLink *bdo_ = nullptr;
    QComboBox *bdo_filter_ = nullptr;
    QPushButton *bdo_button_ = nullptr;
    // What the waste database did with each document, read at generation.
    QHash<QString, BdoOutcome> bdo_outcomes_;
    MailQueue *mail_ = nullptr;
    std::function<void()> mail_wake_;
    QComboBox *mail_filter_ = nullptr;
    QPushButton *mail_button_ = nullptr;
    int mail_column_ = -1;
    // Each weighing's latest mail, by weighing key, read at generation.
    QHash<QString, MailStatus> mail_status_;
};
