// The "Wybierz" buttons of the weighing document: client, carrier and
// material are taken from the master data windows.
#include "gui/weighing/WeighingDocumentDialog.h"

#include "ui_WeighingDocumentDialog.h"

#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/vehicle_lists.h"
#include "gui/app/Dialogs.h"
#include "gui/app/folder_check.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/masterdata/editor_fields.h"
#include "gui/weighing/MaterialTableDialog.h"

namespace {

constexpr int kPriceLimit = 6; // characters typed into the price

} // namespace

// Qt::UniqueConnection keeps a repeated set_pickers from connecting a button twice, which would
// open the window twice per click. A null window leaves its buttons doing nothing, because each
// pick_* returns early on it.
void WeighingDocumentDialog::set_pickers(ClientListWindow *clients, MaterialListWindow *materials)
{
    clients_ = clients;
    materials_ = materials;
    connect(ui->BBclient, &QPushButton::clicked, this, &WeighingDocumentDialog::pick_client,
            Qt::UniqueConnection);
    connect(ui->BBtransport, &QPushButton::clicked, this, &WeighingDocumentDialog::pick_transport,
            Qt::UniqueConnection);
    connect(ui->BBmaterial, &QPushButton::clicked, this, &WeighingDocumentDialog::pick_material,
            Qt::UniqueConnection);
}

void WeighingDocumentDialog::pick_client()
{
    // This returns when there is no client window or when refuse_while_unreachable reports true.
    if (!clients_ || refuse_while_unreachable(station_, dialogs_, this))
        return;
    if (clients_->pick()) {
        const client_record c = clients_->picked();
        ui->Eclient_code->setText(c.code);
        ui->Eclient_shortname->setText(c.shortname);
        ui->Eclient_name->setText(c.name);
        ui->Eclient_address->setText(c.address);
        ui->Eclient_nip->setText(c.nip);
        ui->Eclient_regon->setText(c.regon);
    }
    // This runs even when the pick was cancelled, so a client code already in the document can
    // still fill the vehicles.
    fill_client_vehicles();
}

void WeighingDocumentDialog::fill_client_vehicles()
{
    // An empty code would offer every vehicle stored without a client and
    // put one of them into the document.
    const QString code = ui->Eclient_code->text();
    // Vehicles are filled only while the registration is empty and a client code is present.
    if (!ui->CBregistry->currentText().isEmpty() || code.isEmpty())
        return;
    const ClientVehicles vehicles = client_vehicles(station_.data, code);

    QComboBox *reg = ui->CBregistry;
    // With signals blocked, replacing the items and the selection reaches no slot connected to the
    // box. The last registration is selected; an empty list gives index -1, so nothing is
    // selected.
    reg->blockSignals(true);
    reg->clear();
    reg->addItems(vehicles.registrations);
    reg->setCurrentIndex(int(vehicles.registrations.size()) - 1);
    reg->blockSignals(false);

    QComboBox *drivers = ui->CBkierowca;
    const QString typed = drivers->currentText();
    drivers->blockSignals(true);
    // Each of the client's drivers is moved to the end without duplicates. For example, [B, A]
    // with drivers [B] becomes [A, B].
    for (const QString &d : vehicles.drivers) {
        const int at = drivers->findText(d, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            drivers->removeItem(at);
        drivers->addItem(d);
    }
    // When nothing was typed, the last driver is selected. A typed driver stays selected, and is
    // appended first if the list lacks it.
    if (typed.isEmpty()) {
        drivers->setCurrentIndex(drivers->count() - 1);
    } else {
        int at = drivers->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at < 0) {
            drivers->addItem(typed);
            at = drivers->count() - 1;
        }
        drivers->setCurrentIndex(at);
    }
    drivers->blockSignals(false);

    // In a single weighing, the vehicle's tare is taken automatically once a registration has been
    // filled, if the setting asks for it.
    if (request_.mode == WeighingMode::Single && station_.settings.Automatyczna_tara_pojazdu &&
        !reg->currentText().isEmpty())
        take_vehicle_tare();
}

void WeighingDocumentDialog::pick_transport()
{
    // The carrier comes from the same client window, but only name, address, NIP and REGON are
    // copied.
    if (!clients_ || refuse_while_unreachable(station_, dialogs_, this) || !clients_->pick())
        return;
    const client_record c = clients_->picked();
    ui->Etransport_name->setText(c.name);
    ui->Etransport_address->setText(c.address);
    ui->Etransport_nip->setText(c.nip);
    ui->Etransport_regon->setText(c.regon);
}

void WeighingDocumentDialog::pick_material()
{
    if (!materials_ || refuse_while_unreachable(station_, dialogs_, this) || !materials_->pick())
        return;
    const m_record m = materials_->picked();
    ui->Ematerial_code->setText(m.code);
    ui->Ematerial_name->setText(m.name);
    set_stored_text(ui->Eprice_net, money_text(m.price_net), kPriceLimit);
    // An unknown VAT text falls back to the first entry, or to -1 when the box is empty. Signals
    // stay blocked, so the money is recomputed once, explicitly, after the price and VAT are set.
    const int vat = ui->CBvat->findText(m.vat);
    ui->CBvat->blockSignals(true);
    ui->CBvat->setCurrentIndex(vat >= 0 ? vat : (ui->CBvat->count() ? 0 : -1));
    ui->CBvat->blockSignals(false);
    recompute_money();
}

// --- several materials -----------------------------------------------------------

void WeighingDocumentDialog::show_material_table(bool shown)
{
    // While the table is shown, these single-material controls are hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Lmaterial_code, ui->Lmaterial_code_star, ui->Ematerial_code, ui->BBmaterial,
             ui->Lmaterial_name, ui->Lmaterial_name_star, ui->Ematerial_name, ui->Lprice_net,
             ui->Eprice_net, ui->Lvat, ui->CBvat, ui->Lprice_gross, ui->Eprice_gross})
        w->setVisible(!shown);
    if (!shown) {
        // When the single material returns, its stars follow Blad_gdy_brak_material instead of
        // being shown unconditionally.
        ui->Lmaterial_code_star->setVisible(station_.settings.Blad_gdy_brak_material);
        ui->Lmaterial_name_star->setVisible(station_.settings.Blad_gdy_brak_material);
    }
    ui->Lmaterial_multi->setVisible(shown);
    ui->BBmaterial_multi_clear->setVisible(shown);
}

void WeighingDocumentDialog::open_material_table()
{
    // The table dialog is created once and kept. Its picker checks the material window in the same
    // way as pick_material.
    if (!material_multi_) {
        material_multi_ = new MaterialTableDialog(station_, dialogs_, this);
        material_multi_->set_picker([this](m_record *picked) {
            if (!materials_ || refuse_while_unreachable(station_, dialogs_, this) ||
                !materials_->pick())
                return false;
            *picked = materials_->picked();
            return true;
        });
    }
    double net = 0;
    // net starts at 0, and the table gets the net shown in Lmasanetto2.
    parse_number(ui->Lmasanetto2->text(), &net);
    material_multi_->prepare(material_table_, net);
    // Rows are taken only on acceptance; a cancelled table leaves the previous rows and the
    // display as they were.
    if (material_multi_->exec() != QDialog::Accepted)
        return;
    material_table_ = material_multi_->rows();
    show_material_table(true);
}

void WeighingDocumentDialog::clear_material_table()
{
    if (!dialogs_.confirm(this, QString::fromUtf8("Czy napewno wyczyścić tabelę materiałów z tego "
                                                  "ważenia (i powrócić do poj. materiału)?")))
        return;
    // An empty table means one material again, so the single-material controls come back.
    material_table_.clear();
    show_material_table(false);
}
