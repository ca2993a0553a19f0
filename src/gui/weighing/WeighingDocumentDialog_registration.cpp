// The registration and trailer fields of the weighing document: typing in
// capitals, the lists of known registrations, and the look-up on leaving.
#include "gui/weighing/WeighingDocumentDialog.h"

#include "ui_WeighingDocumentDialog.h"

#include "core/masterdata/vehicle_lookup.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/vehicle_lists.h"
#include "gui/app/Dialogs.h"
#include "gui/app/SuggestionList.h"
#include "gui/weighing/combo_text.h"

#include <QKeyEvent>

// --- registrations -----------------------------------------------------------

void WeighingDocumentDialog::fill_registration_list(const QString &prefix)
{
    // Replaces the registration items with the known registrations that match `prefix`.
    // set_items_keep_text keeps the typed text and blocks the combo's signals while the items
    // change.
    set_items_keep_text(ui->CBregistry, known_registrations(station_.data, prefix));
}

void WeighingDocumentDialog::fill_trailer_list(const QString &prefix)
{
    // The trailer list depends on the registration currently typed, in capitals, and is narrowed
    // by `prefix`, so a new registration needs this to run again.
    set_items_keep_text(
        ui->CBregistry2,
        known_trailers(station_.data, polish_upper(ui->CBregistry->currentText()), prefix));
}

void WeighingDocumentDialog::registration_left()
{
    QLineEdit *edit = ui->CBregistry->lineEdit();
    // The text is put in capitals before the comparison below, so "ab123" and "AB123" count as one
    // registration and one look-up.
    edit->setText(polish_upper(edit->text()));
    const QString reg = edit->text();
    registry_list_->hide();
    // Enter calls this and then moves focus, and the focus-out calls it again. looked_up_ turns
    // that second call, and any later leave with the same text, into a no-op.
    if (reg.isEmpty() || reg == looked_up_)
        return;
    looked_up_ = reg;
    const WeighingMode m = request_.mode;
    // On a new document (Initial or Single) a found vehicle overwrites the client and driver. In
    // the other modes it only fills them when they are empty.
    const bool new_document = m == WeighingMode::Initial || m == WeighingMode::Single;
    const VehicleLookup v = known_vehicle(station_, reg);
    // A failed read is shown, but the steps below still run: the trailer list and the automatic
    // tare.
    if (v.read.failed()) {
        looked_up_.clear(); // leaving the field again asks again
        dialogs_.error(this, station_.messages.text(v.read.error));
    }
    if (v.found) {
        // The client counts as empty only when name, code and short name are all empty. Address,
        // NIP and REGON are not looked at.
        const bool client_empty = ui->Eclient_name->text().isEmpty() &&
                                  ui->Eclient_code->text().isEmpty() &&
                                  ui->Eclient_shortname->text().isEmpty();
        if (client_empty || new_document) {
            ui->Eclient_code->setText(v.client_code);
            ui->Eclient_name->setText(v.client_name);
            ui->Eclient_address->setText(v.client_address);
            ui->Eclient_nip->setText(v.client_nip);
            ui->Eclient_shortname->setText(v.client_shortname);
            ui->Eclient_regon->setText(v.client_regon);
        }
        if (ui->CBkierowca->currentText().isEmpty() || new_document) {
            ui->CBkierowca->clear();
            ui->CBkierowca->addItems(v.drivers);
            // The last driver of the list is chosen. An empty list gives index -1, which leaves no
            // driver selected.
            ui->CBkierowca->setCurrentIndex(int(v.drivers.size()) - 1);
        }
    }
    // The trailer list is refilled for this registration with no prefix. If no trailer is typed,
    // the last known one is taken.
    fill_trailer_list({});
    if (ui->CBregistry2->currentText().isEmpty() && ui->CBregistry2->count() > 0)
        ui->CBregistry2->setCurrentIndex(ui->CBregistry2->count() - 1);
    // Runs after the trailer is chosen, because the stored tare is read for the registration and
    // trailer together.
    if (m == WeighingMode::Single && station_.settings.Automatyczna_tara_pojazdu)
        take_vehicle_tare();
}

void WeighingDocumentDialog::trailer_left()
{
    QLineEdit *edit = ui->CBregistry2->lineEdit();
    edit->setText(polish_upper(edit->text()));
    trailer_list_->hide();
    if (request_.mode == WeighingMode::Single && station_.settings.Automatyczna_tara_pojazdu)
        take_vehicle_tare();
}

bool WeighingDocumentDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A key or focus event can come from the combo itself or from its line edit. Both count as
    // that field.
    const bool registry = watched == ui->CBregistry || watched == ui->CBregistry->lineEdit();
    const bool trailer = watched == ui->CBregistry2 || watched == ui->CBregistry2->lineEdit();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter is consumed and moves focus to the next widget from any watched widget. Only the
        // two registration fields run their leave handler first.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (registry)
                registration_left();
            else if (trailer)
                trailer_left();
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A focus-out is handled only from the line edits and the price and deduction fields. A
        // focus-out from the combos themselves passes through.
        if (watched == ui->CBregistry->lineEdit())
            registration_left();
        else if (watched == ui->CBregistry2->lineEdit())
            trailer_left();
        else if (watched == ui->Eprice_net)
            price_left();
        else if (watched == ui->Eweight_dirty || watched == ui->Eweight_dirty_prc)
            deduction_left();
    }
    // Every event not consumed above goes on to QDialog, including focus-outs after their handler
    // ran.
    return QDialog::eventFilter(watched, event);
}
