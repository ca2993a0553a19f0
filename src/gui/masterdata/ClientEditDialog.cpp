/*
 * Edits one client's seven text fields plus its e-mail addresses and its send-documents flag. The
 * mail controls are added in code below the form's grid. client() and mail() read the fields back
 * separately; mail() takes the client code from the code field. accept() checks the addresses
 * first, then the send flag, then the client record via check_client. Only a record with no error
 * message, and either no question or a confirmed one, closes the dialog. Otherwise focus moves to
 * the field the check names.
 */
#include "gui/masterdata/ClientEditDialog.h"
#include "gui/app/EscapeGuard.h"

#include "ui_ClientEditDialog.h"

#include "core/masterdata/master_forms.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/masterdata/editor_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

ClientEditDialog::ClientEditDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ClientEditDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    // The mail fields are kept apart from the client file's seven texts:
    // beneath them, in the same grid.
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("Eclient_email"));
    email_->setPlaceholderText(QString::fromUtf8("adres@firma.pl; ksiegowosc@firma.pl"));
    send_documents_ = new QCheckBox(QString::fromUtf8("Wysyłaj dokumenty ważenia e-mailem"), this);
    send_documents_->setObjectName(QStringLiteral("CBclient_send_documents"));
    auto *label = new QLabel(QString::fromUtf8("E-mail:"), this);
    label->setObjectName(QStringLiteral("Lclient_email"));
    label->setBuddy(email_);
    // The mail row goes one row past the grid's last row, and the checkbox goes one row further.
    // Both span from column 1 to the grid's last column.
    const int row = ui->Gfields->rowCount();
    ui->Gfields->addWidget(label, row, 0);
    ui->Gfields->addWidget(email_, row, 1, 1, ui->Gfields->columnCount() - 1);
    ui->Gfields->addWidget(send_documents_, row + 1, 1, 1, ui->Gfields->columnCount() - 1);
    new EscapeGuard(this, dialogs_);
    // Enter moves through the seven text fields in this order and, after the last, on to BBok.
    move_focus_on_enter(this,
                        {ui->Eclient_code, ui->Eclient_shortname, ui->Eclient_name,
                         ui->Eclient_address, ui->Eclient_nip, ui->Eclient_regon,
                         ui->Eclient_phone},
                        ui->BBok);
    // Without auto-default, Enter in a field cannot press OK or Cancel; the focus chain decides
    // what Enter does.
    ui->BBok->setAutoDefault(false);
    ui->BBcancel->setAutoDefault(false);
    connect(ui->BBok, &QPushButton::clicked, this, &ClientEditDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &ClientEditDialog::reject);
}

ClientEditDialog::~ClientEditDialog() = default;

void ClientEditDialog::set_client(const client_record &c)
{
    ui->Eclient_code->setText(c.code);
    ui->Eclient_shortname->setText(c.shortname);
    ui->Eclient_name->setText(c.name);
    ui->Eclient_address->setText(c.address);
    ui->Eclient_nip->setText(c.nip);
    ui->Eclient_regon->setText(c.regon);
    ui->Eclient_phone->setText(c.phone);
    // Only the seven texts are filled here; the mail fields are set separately by set_mail.
    ui->Eclient_code->setFocus();
}

client_record ClientEditDialog::client() const
{
    client_record c;
    c.code = ui->Eclient_code->text();
    c.shortname = ui->Eclient_shortname->text();
    c.name = ui->Eclient_name->text();
    c.address = ui->Eclient_address->text();
    c.nip = ui->Eclient_nip->text();
    c.regon = ui->Eclient_regon->text();
    c.phone = ui->Eclient_phone->text();
    // The returned record has been passed through fit_client_texts, so it can differ from the raw
    // field texts.
    fit_client_texts(&c);
    return c;
}

void ClientEditDialog::set_mail(const ClientMail &mail)
{
    email_->setText(mail.addresses.join(QStringLiteral("; ")));
    send_documents_->setChecked(mail.send_documents);
}

ClientMail ClientEditDialog::mail() const
{
    ClientMail mail;
    mail.client_code = ui->Eclient_code->text();
    // The parse result is ignored here; accept() has already refused text that does not parse.
    parse_mail_addresses(email_->text(), &mail.addresses);
    mail.send_documents = send_documents_->isChecked();
    return mail;
}

void ClientEditDialog::accept()
{
    QStringList addresses;
    QString bad;
    // A bad address stops the accept, names the offending text and moves focus to the e-mail
    // field.
    if (!parse_mail_addresses(email_->text(), &addresses, &bad)) {
        dialogs_.error(this, QString::fromUtf8("Nieprawidłowy adres e-mail: %1").arg(bad));
        email_->setFocus();
        return;
    }
    // Sending documents with no address is refused, even though an empty address field parses.
    if (send_documents_->isChecked() && addresses.isEmpty()) {
        dialogs_.error(this, QString::fromUtf8("Podaj adres e-mail, na który wysyłać dokumenty."));
        email_->setFocus();
        return;
    }
    const bool reachable = station_.folder_reachable;
    const ClientCheck check = check_client(client(), reachable, station_.messages);
    // When the question is declined and there is no message, no error is shown; only the focus
    // moves below.
    const bool stored = check.message.isEmpty() &&
                        (check.question.isEmpty() || dialogs_.confirm(this, check.question));
    if (stored) {
        QDialog::accept();
        return;
    }
    if (!check.message.isEmpty())
        dialogs_.error(this, check.message);
    // ClientField::None leaves focus where it is.
    switch (check.focus) {
    case ClientField::Code:
        ui->Eclient_code->setFocus();
        break;
    case ClientField::Shortname:
        ui->Eclient_shortname->setFocus();
        break;
    case ClientField::Name:
        ui->Eclient_name->setFocus();
        break;
    case ClientField::Nip:
        ui->Eclient_nip->setFocus();
        break;
    case ClientField::None:
        break;
    }
}
