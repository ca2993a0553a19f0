// The tabs "Drukarka A4" and "Drukarka term." (without its port groups).

#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/mail/mail_template.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/settings/combo_mapping.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The installed printers, the configured one chosen, or the system's
// current printer when the configured one is not installed.
void fill_printers(QComboBox *box, const QStringList &printers, const QString &configured,
                   const QString &fallback)
{
    // Take printers {"HP", "Zebra"}. A configured "zebra" chooses 1, because this match ignores
    // case. Configured "Brother" with fallback "HP" chooses 0, and with fallback "Canon" nothing
    // matches, so item 0 is chosen. The fallback match (indexOf) is exact, unlike the configured
    // one. With no printers the index stays -1.
    box->clear();
    box->addItems(printers);
    int index = -1;
    // The `index < 0` test stops the loop at the first name that matches.
    for (int i = 0; i < printers.size() && index < 0; ++i) {
        if (printers[i].compare(configured, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0)
        index = int(printers.indexOf(fallback));
    box->setCurrentIndex(index < 0 && !printers.isEmpty() ? 0 : index);
}

// With no printers listed, the stored name is kept, so OK on a computer without printers does not
// blank it.
QString taken_printer(const QComboBox *box, const QString &current)
{
    return box->count() == 0 ? current : box->currentText();
}

} // namespace

void SettingsDialog::load_printers()
{
    const Settings &s = station_.settings;
    // The printer list and the system's current printer are asked for once and used for both
    // printer lists.
    const QStringList printers = platform_.installed_printers();
    const QString fallback = platform_.default_printer();
    fill_printers(ui->CBprinter_name, printers, s.Nazwa_drukarki, fallback);
    show_in_combo(ui->CBprint_condition, ComboMapping::Position, s.Drukowanie_dok_wazenia);
    ui->Eprint_header->setText(s.Nazwa_wydruku);
    ui->Eprint_footer1->setText(s.Stopka_wydruku_linia1);
    ui->Eprint_footer2->setText(s.Stopka_wydruku_linia2);
    // The three default-print lists use PositionPlusOne, and take_printers must use the same
    // mapping for each of them.
    show_in_combo(ui->CBdefault_print_prices, ComboMapping::PositionPlusOne,
                  s.Domyslny_wydruk_ceny);
    show_in_combo(ui->CBdefault_print_wheels, ComboMapping::PositionPlusOne, s.Domyslny_wydruk_osi);
    show_in_combo(ui->CBdefault_print_2in1, ComboMapping::PositionPlusOne,
                  s.Domyslny_wydruk_2na1kartce);
    ui->CBprint_material_code->setChecked(s.Drukuj_kod_materialu);
    ui->CBprint_record_code->setChecked(s.Drukuj_kod_kontrolny);
    ui->CBprint_client_code->setChecked(s.Drukuj_kod_kontrahenta);

    show_in_combo(ui->CBprint_condition_comport, ComboMapping::Position,
                  s.Drukowanie_dok_wazenia_lumo);
    fill_printers(ui->CBcomportprinter_name, printers, s.Nazwa_drukarki_term, fallback);
    ui->SEcomportprinter_pause->setValue(s.Drukarka_term_pauza);
}

void SettingsDialog::take_printers(Settings &s) const
{
    // `s` starts as the station's settings, so these `current` arguments are the stored values,
    // kept when a list is empty or has nothing chosen.
    s.Nazwa_drukarki = taken_printer(ui->CBprinter_name, s.Nazwa_drukarki);
    s.Drukowanie_dok_wazenia =
        taken_from_combo(ui->CBprint_condition, ComboMapping::Position, s.Drukowanie_dok_wazenia);
    s.Nazwa_wydruku = ui->Eprint_header->text();
    s.Stopka_wydruku_linia1 = ui->Eprint_footer1->text();
    s.Stopka_wydruku_linia2 = ui->Eprint_footer2->text();
    s.Domyslny_wydruk_ceny = taken_from_combo(
        ui->CBdefault_print_prices, ComboMapping::PositionPlusOne, s.Domyslny_wydruk_ceny);
    s.Domyslny_wydruk_osi = taken_from_combo(ui->CBdefault_print_wheels,
                                             ComboMapping::PositionPlusOne, s.Domyslny_wydruk_osi);
    s.Domyslny_wydruk_2na1kartce = taken_from_combo(
        ui->CBdefault_print_2in1, ComboMapping::PositionPlusOne, s.Domyslny_wydruk_2na1kartce);
    s.Drukuj_kod_materialu = ui->CBprint_material_code->isChecked();
    s.Drukuj_kod_kontrolny = ui->CBprint_record_code->isChecked();
    s.Drukuj_kod_kontrahenta = ui->CBprint_client_code->isChecked();

    s.Drukowanie_dok_wazenia_lumo = taken_from_combo(
        ui->CBprint_condition_comport, ComboMapping::Position, s.Drukowanie_dok_wazenia_lumo);
    s.Nazwa_drukarki_term = taken_printer(ui->CBcomportprinter_name, s.Nazwa_drukarki_term);
    s.Drukarka_term_pauza = ui->SEcomportprinter_pause->value();
}

// The template is read from the data folder first; on a read error its message is shown and no
// window opens.
void SettingsDialog::edit_mail_template()
{
    MailTemplate words;
    if (const Result r = read_mail_template(station_.data.dir, &words); !r.ok()) {
        dialogs_.error(this, station_.messages.text(r.error));
        return;
    }
    // A local modal window. Every widget below has it as parent and goes with it when the method
    // ends, after the subject and body have been read.
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("TFmail_template"));
    ask.setWindowTitle(QString::fromUtf8("Wiadomość z dokumentem ważenia"));
    auto *layout = new QVBoxLayout(&ask);
    layout->addWidget(new QLabel(QString::fromUtf8("Temat:"), &ask));
    auto *subject = new QLineEdit(words.subject, &ask);
    subject->setObjectName(QStringLiteral("Email_subject"));
    layout->addWidget(subject);
    layout->addWidget(new QLabel(QString::fromUtf8("Treść:"), &ask));
    auto *body = new QPlainTextEdit(words.body, &ask);
    body->setObjectName(QStringLiteral("Mmail_body"));
    layout->addWidget(body);
    // The label lists the fields the subject and body may use; it only shows them, and nothing
    // here checks the text against them.
    layout->addWidget(new QLabel(
        QString::fromUtf8("Pola: {numer} {data} {rejestracja} {towar} {klient} {netto} {kod}"),
        &ask));
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &ask);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // Restore only fills the two fields with the default template. Nothing is written until OK, so
    // Cancel afterwards leaves the file unchanged.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, &ask,
            [subject, body] {
                const MailTemplate fresh = default_mail_template();
                subject->setText(fresh.subject);
                body->setPlainText(fresh.body);
            });
    ask.resize(560, 420);
    // Cancel, or closing the window, saves nothing.
    if (ask.exec() != QDialog::Accepted)
        return;
    // The file is written at once, whatever then becomes of the settings window. A failed write
    // shows its error and the edited text is lost.
    const Result saved =
        save_mail_template(station_.data.dir, {subject->text(), body->toPlainText()});
    if (!saved.ok())
        dialogs_.error(this, station_.messages.text(saved.error));
}
