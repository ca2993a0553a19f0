/*
 * A modal editor for one vehicle. set_vehicle fills the fields from a VehicleForm, vehicle() reads
 * them back, and accept() closes the dialog only when check_vehicle returns no message, otherwise
 * focusing the field it names. The client fields can be filled from the ClientListWindow given to
 * set_client_picker. take_card puts a number from the card reader into the card field while the
 * read toggle is down.
 */
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/app/EscapeGuard.h"

#include "ui_VehicleEditDialog.h"

#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/SuggestionList.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/editor_fields.h"

namespace {

// Typing limits; stored texts are shown whole (see set_stored_text).
constexpr int kRegistryLimit = 10;
constexpr int kDriverLimit = 40;
constexpr int kClientCodeLimit = 10;
constexpr int kNipLimit = 13;
constexpr int kShortnameLimit = 15;
constexpr int kRegonLimit = 20;
// A number from take_card is cut to this length, unlike a stored card, which set_stored_text keeps
// whole.
constexpr int kCardLimit = 50;

} // namespace

VehicleEditDialog::VehicleEditDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::VehicleEditDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    // Created with the dialog as its parent, so the dialog owns it.
    new EscapeGuard(this, dialogs_);
    // Enter moves from registration to driver to card; in the last field that is visible and
    // enabled (driver when the card field is hidden) Enter presses OK.
    move_focus_on_enter(this, {ui->Eregistry, ui->Edriver, ui->Ecard}, ui->BBok);
    // Capitals as they are typed; leaving the field makes sure of them for
    // a text put there otherwise (pasted with the mouse, say).
    type_in_capitals(ui->Eregistry, registration_capitals);
    connect(ui->Eregistry, &QLineEdit::editingFinished, this,
            &VehicleEditDialog::registration_left);
    connect(ui->BBclient, &QPushButton::clicked, this, &VehicleEditDialog::pick_client);
    // Only pressing the toggle shows the hint; releasing it does nothing.
    connect(ui->SBread_card, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            dialogs_.information(this, QString::fromUtf8("Naciśnij OK i zbliż kartę do czytnika, "
                                                         "aby ją odczytać."));
    });
    // With auto-default off, focusing one of these buttons does not make it the default, so Enter
    // keeps going to OK, which move_focus_on_enter made the default.
    for (QPushButton *b : {ui->BBok, ui->BBcancel, ui->BBclient})
        b->setAutoDefault(false);
    // OK runs the accept override, so the checks are made before the dialog closes.
    connect(ui->BBok, &QPushButton::clicked, this, &VehicleEditDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &VehicleEditDialog::reject);
}

VehicleEditDialog::~VehicleEditDialog() = default;

void VehicleEditDialog::set_card_reader_shown(bool shown)
{
    ui->SBread_card->setVisible(shown);
}

bool VehicleEditDialog::take_card(const QString &number)
{
    // The number is taken only while the dialog is shown and the toggle is down; otherwise false
    // lets the caller use it elsewhere.
    if (!isVisible() || !ui->SBread_card->isChecked())
        return false;
    ui->Ecard->setText(number.left(kCardLimit));
    // Signals are blocked so that releasing the toggle does not emit toggled.
    ui->SBread_card->blockSignals(true);
    ui->SBread_card->setChecked(false);
    ui->SBread_card->blockSignals(false);
    return true;
}

void VehicleEditDialog::set_vehicle(const VehicleForm &v)
{
    // set_stored_text keeps texts longer than the typing limit whole; name and address are set
    // directly, with no limit set here.
    set_stored_text(ui->Eregistry, v.registry, kRegistryLimit);
    set_stored_text(ui->Edriver, v.driver, kDriverLimit);
    ui->Eclient_name->setText(v.client_name);
    ui->Eclient_address->setText(v.client_address);
    set_stored_text(ui->Eclient_code, v.client_code, kClientCodeLimit);
    set_stored_text(ui->Eclient_nip, v.client_nip, kNipLimit);
    set_stored_text(ui->Eclient_shortname, v.client_shortname, kShortnameLimit);
    set_stored_text(ui->Eclient_regon, v.client_regon, kRegonLimit);
    set_stored_text(ui->Ecard, v.card, kCardLimit);
    ui->SBread_card->blockSignals(true);
    ui->SBread_card->setChecked(false);
    ui->SBread_card->blockSignals(false);
    ui->Eregistry->setFocus();
}

VehicleForm VehicleEditDialog::vehicle() const
{
    VehicleForm v;
    // The registration is passed through registration_capitals again, so text typed but not yet
    // left still comes out in capitals.
    v.registry = registration_capitals(ui->Eregistry->text());
    v.driver = ui->Edriver->text();
    v.client_name = ui->Eclient_name->text();
    v.client_address = ui->Eclient_address->text();
    v.client_code = ui->Eclient_code->text();
    v.client_nip = ui->Eclient_nip->text();
    v.client_shortname = ui->Eclient_shortname->text();
    v.client_regon = ui->Eclient_regon->text();
    v.card = ui->Ecard->text();
    return v;
}

void VehicleEditDialog::registration_left()
{
    const QString capitals = registration_capitals(ui->Eregistry->text());
    // setText runs only when the text differs, because it resets the cursor and the undo history.
    if (capitals != ui->Eregistry->text())
        ui->Eregistry->setText(capitals);
}

void VehicleEditDialog::pick_client()
{
    // With no picker set, or when pick() returns false, the fields stay as they are.
    if (!clients_ || !clients_->pick())
        return;
    // The vehicle keeps its own copy of the client; the telephone is not
    // part of it.
    const client_record c = clients_->picked();
    set_stored_text(ui->Eclient_code, c.code, kClientCodeLimit);
    set_stored_text(ui->Eclient_shortname, c.shortname, kShortnameLimit);
    ui->Eclient_name->setText(c.name);
    ui->Eclient_address->setText(c.address);
    set_stored_text(ui->Eclient_nip, c.nip, kNipLimit);
    set_stored_text(ui->Eclient_regon, c.regon, kRegonLimit);
}

void VehicleEditDialog::accept()
{
    // Capitals are applied first, so the check and the text left in the field see the same
    // registration.
    registration_left();
    const VehicleCheck check = check_vehicle(vehicle(), station_.messages);
    // An empty message means every check passed.
    if (check.message.isEmpty()) {
        QDialog::accept();
        return;
    }
    dialogs_.error(this, check.message);
    switch (check.focus) {
    case VehicleField::Registry:
        ui->Eregistry->setFocus();
        break;
    case VehicleField::Driver:
        ui->Edriver->setFocus();
        break;
    case VehicleField::ClientCode:
        ui->Eclient_code->setFocus();
        break;
    // With no field named, only the error is shown and the focus stays where it was.
    case VehicleField::None:
        break;
    }
}
