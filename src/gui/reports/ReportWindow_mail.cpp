// The report window's part of the clients' mailed documents.
#include "gui/reports/ReportWindow.h"

#include "ui_ReportWindow.h"

#include "core/mail/client_mail.h"
#include "core/mail/mail_queue.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The filter's choices, in the combo's order.
enum MailFilter
{
    // Waiting also stands for documents that are being sent (see mail_filter).
    All,
    Waiting,
    Sent,
    Refused,
    Unknown,
    NotMailed,
};

// True when any client's mail entry says it mails, or when the data folder holds any outbox; it is
// asked only once, in set_mail.
bool site_mails(const QString &data_dir)
{
    QList<ClientMail> mails;
    read_client_mails(data_dir, &mails);
    return std::any_of(mails.cbegin(), mails.cend(),
                       [](const ClientMail &m) { return m.mails(); }) ||
           !MailOutbox::outboxes_in(data_dir).isEmpty();
}

} // namespace

// Stores the queue and the wake on every call, but adds the column, combo and button only once,
// and only when there is a queue and the site mails at that moment.
void ReportWindow::set_mail(MailQueue *queue, std::function<void()> wake)
{
    mail_ = queue;
    mail_wake_ = std::move(wake);
    if (!mail_ || mail_filter_ || !site_mails(station_.data.dir))
        return;
    // Taken before add_column, so it is the new column's index; without the column it stays -1,
    // which is how mail_cell knows to show nothing.
    mail_column_ = model_->columnCount();
    model_->add_column(QStringLiteral("Poczta"));
    ui->LVreport->setColumnWidth(mail_column_, 260);
    mail_filter_ = new QComboBox(ui->GBother_filters);
    mail_filter_->setObjectName(QStringLiteral("CBmail"));
    mail_filter_->addItems({QString::fromUtf8("wszystkie"), QString::fromUtf8("czekające"),
                            QString::fromUtf8("wysłane"), QString::fromUtf8("odrzucone"),
                            QString::fromUtf8("bez odpowiedzi serwera"),
                            QString::fromUtf8("niewysyłane")});
    mail_button_ = new QPushButton(QString::fromUtf8("Wyślij ponownie"), ui->GBother_filters);
    mail_button_->setObjectName(QStringLiteral("BBmail_resend"));
    mail_button_->setAutoDefault(false);
    auto *label = new QLabel(QString::fromUtf8("Poczta:"), ui->GBother_filters);
    label->setObjectName(QStringLiteral("Lmail_filter"));
    label->setBuddy(mail_filter_);
    // Laid out like the waste card's row: the label in column 0, the combo over columns 1 and 2,
    // the button over columns 3 to 5, below the rows already there.
    const int row = ui->Gfilters->rowCount();
    ui->Gfilters->addWidget(label, row, 0);
    ui->Gfilters->addWidget(mail_filter_, row, 1, 1, 2);
    ui->Gfilters->addWidget(mail_button_, row, 3, 1, 3);
    connect(mail_button_, &QPushButton::clicked, this, &ReportWindow::resend_mail);
}

// Looks up the status read at generation by the key made from the document and the entry time, so
// weighings that share a document number keep separate states; a correction's state is prefixed
// with "korekta ".
QString ReportWindow::mail_cell(int row) const
{
    if (mail_column_ < 0 || !report_.is_weighing(row))
        return {};
    const ReportRow &r = report_.rows[row];
    const auto it = mail_status_.constFind(mail_weighing_key(r.weight_doc, r.time_in));
    if (it == mail_status_.constEnd())
        return {};
    return (it->item.correction ? QString::fromUtf8("korekta ") : QString()) +
           mail_state_text(it->outcome);
}

void ReportWindow::mail_filter(ReportFilter *filter) const
{
    if (!mail_filter_ || mail_filter_->currentIndex() == All)
        return;
    // Reads the statuses afresh and gathers the documents whose latest state matches the choice;
    // "niewysyłane" gathers every mailed document and then excludes them.
    const int wanted = mail_filter_->currentIndex();
    QHash<QString, MailStatus> status;
    read_mail_status(station_.data.dir, &status);
    QSet<QString> documents;
    for (const MailStatus &s : std::as_const(status)) {
        const MailState state = s.outcome.state;
        const bool match =
            wanted == NotMailed || (wanted == Sent && state == MailState::Sent) ||
            (wanted == Refused && state == MailState::Refused) ||
            (wanted == Unknown && state == MailState::Unknown) ||
            (wanted == Waiting && (state == MailState::Waiting || state == MailState::Sending));
        if (match)
            documents.insert(s.item.document);
    }
    // With the waste card's filter on too, a weighing passes both.
    if (filter->documents && !filter->documents_excluded && wanted != NotMailed)
        documents &= *filter->documents;
    else if (filter->documents)
        return; // one list of documents per report: the card's filter stands
    // Reached with no card list, or with the intersection: for example, card choice "potwierdzone"
    // giving {A, B} and mail choice "wysłane" giving {B, C} leave {B}. The combining needs
    // bdo_filter to have filled the filter before this call.
    filter->documents = documents;
    filter->documents_excluded = wanted == NotMailed;
}

// With no queue or no weighing selected, it shows the not-selected message; the statuses are read
// afresh, so a state that has changed since generation is seen.
void ReportWindow::resend_mail()
{
    const int row = selected_row();
    if (!mail_ || !report_.is_weighing(row)) {
        dialogs_.error(this, station_.messages.text("M_FREPORT_WEIGHTING_NOT_SELECTED1"));
        return;
    }
    const ReportRow &r = report_.rows[row];
    QHash<QString, MailStatus> status;
    if (const Result read = read_mail_status(station_.data.dir, &status); !read.ok()) {
        dialogs_.error(this, station_.messages.text(read.error));
        return;
    }
    const auto it = status.constFind(mail_weighing_key(r.weight_doc, r.time_in));
    if (it == status.constEnd()) {
        dialogs_.error(this,
                       QString::fromUtf8("Dokument %1 nie był wysyłany pocztą.").arg(r.weight_doc));
        return;
    }
    // A waiting or sending document is already in the queue, so it is not queued again.
    if (it->outcome.state == MailState::Waiting || it->outcome.state == MailState::Sending) {
        dialogs_.information(this,
                             QString::fromUtf8("Dokument %1 czeka na wysłanie.").arg(r.weight_doc));
        return;
    }
    // Sent, refused or unknown: the operator decides to send it once more,
    // knowing the client may get it twice.
    if (!dialogs_.confirm(this,
                          QString::fromUtf8("Wysłać dokument %1 ponownie do: %2?")
                              .arg(r.weight_doc, it->item.addresses.join(QStringLiteral(", ")))))
        return;
    // Queues the same item again, to its stored addresses; the wake lets the station's sender
    // start on it, and generate() refreshes the list so the new state shows.
    if (const Result queued = mail_->resend(it->item); !queued.ok()) {
        dialogs_.error(this, station_.messages.text(queued.error));
        return;
    }
    if (mail_wake_)
        mail_wake_();
    generate();
}
