// The registration and trailer fields of the weighing document: typing in
// capitals, the lists of known registrations, and the look-up on leaving.
#include "gui/weighing/TFwazenie.h"

#include "ui_TFwazenie.h"

#include "core/masterdata/vehicle_lookup.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/vehicle_lists.h"
#include "gui/weighing/combo_text.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

// --- registrations -----------------------------------------------------------

void TFwazenie::fill_registration_list(const QString &prefix)
{
    // Known registrations that start with what is typed; the box keeps the typed text while its
    // items change.
    const QStringList regs = known_registrations(station_.data, prefix);
    set_items_keep_text(ui->CBregistry, regs);
    // The completer shows the same list; this cast relies on the registration box's completer
    // model being a QStringListModel.
    static_cast<QStringListModel *>(ui->CBregistry->completer()->model())->setStringList(regs);
}

void TFwazenie::fill_trailer_list(const QString &prefix)
{
    // Trailers are offered for the registration in the main field, put in capitals first as
    // registrations are.
    const QStringList trailers =
        known_trailers(station_.data, polish_upper(ui->CBregistry->currentText()), prefix);
    set_items_keep_text(ui->CBregistry2, trailers);
    static_cast<QStringListModel *>(ui->CBregistry2->completer()->model())->setStringList(trailers);
}

void TFwazenie::registration_typed(QComboBox *box, bool trailer)
{
    QLineEdit *edit = box->lineEdit();
    const QString text = polish_upper(edit->text());
    // The text is set again only when capitals changed it, then the cursor goes to the end so
    // typing continues where it was.
    if (edit->text() != text)
        edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    if (trailer)
        fill_trailer_list(text);
    else
        fill_registration_list(text);
    QCompleter *c = box->completer();
    // With nothing typed or no match the popup is hidden; otherwise the prefix is cleared because
    // the list is already filtered, and every item is offered.
    if (text.isEmpty() || box->count() == 0) {
        c->popup()->hide();
    } else {
        c->setCompletionPrefix(QString());
        c->complete();
    }
}

void TFwazenie::registration_left()
{
    QLineEdit *edit = ui->CBregistry->lineEdit();
    // Capitals are forced on leaving as well, for text that arrived without the key filter.
    edit->setText(polish_upper(edit->text()));
    const QString reg = edit->text();
    // An empty registration looks nothing up and leaves the trailer list and tare alone.
    if (reg.isEmpty())
        return;
    const WeighingMode m = request_.mode;
    // A new document takes the vehicle's client and drivers over what is there; a stored one only
    // fills fields that are empty.
    const bool new_document = m == WeighingMode::Initial || m == WeighingMode::Single;
    const VehicleLookup v = known_vehicle(station_, reg);
    if (v.found) {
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
            // The last driver of the vehicle becomes current; with no drivers the index is -1 and
            // the field stays empty.
            ui->CBkierowca->setCurrentIndex(int(v.drivers.size()) - 1);
        }
    }
    // The trailer list is refilled for the registration now in the field; an empty trailer field
    // takes the last known trailer.
    fill_trailer_list({});
    if (ui->CBregistry2->currentText().isEmpty() && ui->CBregistry2->count() > 0)
        ui->CBregistry2->setCurrentIndex(ui->CBregistry2->count() - 1);
    // Only a single weighing with the automatic vehicle tare setting takes the tare on leaving.
    if (m == WeighingMode::Single && station_.settings.Automatyczna_tara_pojazdu)
        take_vehicle_tare();
}

void TFwazenie::trailer_left()
{
    QLineEdit *edit = ui->CBregistry2->lineEdit();
    edit->setText(polish_upper(edit->text()));
    if (request_.mode == WeighingMode::Single && station_.settings.Automatyczna_tara_pojazdu)
        take_vehicle_tare();
}

bool TFwazenie::eventFilter(QObject *watched, QEvent *event)
{
    const bool registry = watched == ui->CBregistry || watched == ui->CBregistry->lineEdit();
    const bool trailer = watched == ui->CBregistry2 || watched == ui->CBregistry2->lineEdit();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in either registration field acts as leaving it, then moves focus on; the event is
        // consumed so the dialog sees no Enter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (registry)
                registration_left();
            else if (trailer)
                trailer_left();
            focusNextChild();
            return true;
        }
        // Escape in the registration field clears it and its list and is consumed, so the dialog
        // is not cancelled by it.
        if (key->key() == Qt::Key_Escape && registry) {
            set_combo_text(ui->CBregistry, {});
            ui->CBregistry->completer()->popup()->hide();
            fill_registration_list({});
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && (registry || trailer)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // Keys that move in the popup do not refresh it; in the trailer field Tab and Enter count
        // as moves as well.
        const bool moves =
            k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Escape ||
            (trailer && (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter));
        // Any key that produced text, or Backspace or Delete, refreshes the list for what is now
        // typed.
        if ((!moves && !key->text().isEmpty()) || k == Qt::Key_Backspace || k == Qt::Key_Delete)
            registration_typed(registry ? ui->CBregistry : ui->CBregistry2, trailer);
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving also drives the price and deduction fields, whose events reach this filter as
        // well.
        if (watched == ui->CBregistry->lineEdit())
            registration_left();
        else if (watched == ui->CBregistry2->lineEdit())
            trailer_left();
        else if (watched == ui->Eprice_net)
            price_left();
        else if (watched == ui->Eweight_dirty || watched == ui->Eweight_dirty_prc)
            deduction_left();
    }
    // Every event not consumed above still goes on to the dialog's own filtering.
    return QDialog::eventFilter(watched, event);
}
