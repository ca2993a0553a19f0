// The net mass, the money values and the tare of a single weighing, as the
// operator types; the rules themselves are in core (weighing_values).
#include "gui/weighing/WeighingDocumentDialog.h"

#include "ui_WeighingDocumentDialog.h"

#include "core/masterdata/vehicle_tare.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_values.h"
#include "gui/app/Dialogs.h"
#include "gui/app/folder_check.h"

// --- net and money -----------------------------------------------------------

void WeighingDocumentDialog::recompute_net()
{
    // With no second mass there is no net yet. Only the money is recomputed, and it is given no
    // net.
    if (!has_second_) {
        recompute_money();
        return;
    }
    const Settings &s = station_.settings;
    const bool single = request_.mode == WeighingMode::Single;
    // In Single mode the stored or entered tare stands in for the first mass. The deduction fields
    // go to core as raw text, and core parses them.
    const NetResult r =
        compute_net({single ? tare_ : first_mass_, current_weight_, s.Typ_korekty_masy,
                     ui->Eweight_dirty->text(), ui->Eweight_dirty_prc->text()});
    // Both parse errors show the same message. The last character of the bad field is removed on
    // the view that the last key made it non-numeric. An empty text is chopped by 0, because
    // chopped needs a count no larger than the length.
    if (r.error != NetResult::None) {
        QLineEdit *bad =
            r.error == NetResult::PercentNotNumber ? ui->Eweight_dirty_prc : ui->Eweight_dirty;
        dialogs_.error(this, station_.messages.text("M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC"));
        bad->setText(bad->text().chopped(bad->text().isEmpty() ? 0 : 1));
        bad->setFocus();
        return;
    }
    // With correction type 1 the deduction computed by core is written back into the mass
    // deduction field.
    if (s.Typ_korekty_masy == 1)
        ui->Eweight_dirty->setText(mass(r.deduction));
    // net_ is kept for recompute_money, which reads it only while has_second_ is set.
    net_ = r.net;
    ui->Lmasanetto2->setText(mass(r.net));
    recompute_money();
    match_bdo_card();
}

void WeighingDocumentDialog::recompute_money()
{
    // With no second mass, compute_money is given no net, so no totals can be derived from a mass.
    const std::optional<double> net = has_second_ ? std::optional<double>(net_) : std::nullopt;
    const MoneyResult r = compute_money(ui->Eprice_net->text(), ui->CBvat->currentText(), net);
    // NoPrice clears the gross price and shows zero in all three totals.
    const QString zero = money_text(0);
    switch (r.status) {
    case MoneyResult::NoPrice:
        ui->Eprice_gross->clear();
        ui->Ltotal_price_net->setText(zero);
        ui->Ltotal_vat->setText(zero);
        ui->Ltotal_price_gross->setText(zero);
        return;
    case MoneyResult::PriceNotNumber:
        dialogs_.error(this, station_.messages.text("M_FWEIGHT_PRICE_NOT_NUMERIC"));
        // Removes the last typed character and returns focus to the price, so the operator can go
        // on typing.
        ui->Eprice_net->setText(ui->Eprice_net->text().chopped(1));
        ui->Eprice_net->setFocus();
        return;
    case MoneyResult::Computed:
        ui->Eprice_gross->setText(money_text(r.price_gross));
        ui->Ltotal_price_net->setText(money_text(r.total_net));
        ui->Ltotal_vat->setText(money_text(r.total_vat));
        ui->Ltotal_price_gross->setText(money_text(r.total_gross));
        return;
    }
}

void WeighingDocumentDialog::price_left()
{
    double price = 0;
    // An empty price becomes 0 and the whole chain (net, money, BDO card) runs again. A number is
    // only reformatted here. A text that does not parse is left as it is.
    if (ui->Eprice_net->text().isEmpty()) {
        ui->Eprice_net->setText(money_text(0));
        recompute_net();
    } else if (parse_number(ui->Eprice_net->text(), &price)) {
        ui->Eprice_net->setText(money_text(price));
    }
}

void WeighingDocumentDialog::deduction_left()
{
    // An empty deduction becomes a formatted zero. Nothing is recomputed here.
    if (ui->Eweight_dirty->text().isEmpty())
        ui->Eweight_dirty->setText(mass(0));
}

// --- tare of a single weighing -------------------------------------------------

void WeighingDocumentDialog::set_tare(double tare)
{
    // Setting a tare counts as having the second mass, so recompute_net from here on uses tare_ as
    // the first mass.
    tare_ = tare;
    has_second_ = true;
    ui->Lmasaout2->setText(mass(tare));
    double deduction = 0;
    // A deduction that does not parse leaves 0. Example: weight 12000, tare 4000, deduction 150
    // gives a net of 7850. The percent field and the correction type are not used here, unlike
    // compute_net.
    parse_number(ui->Eweight_dirty->text(), &deduction);
    // Signed on purpose: a tare above the mass shows as a negative net until
    // the next key in the price or deduction field recomputes it.
    net_ = current_weight_ - tare - deduction;
    ui->Lmasanetto2->setText(mass(net_));
    recompute_money();
    match_bdo_card();
}

void WeighingDocumentDialog::change_tare()
{
    // The prompt opens with the tare now shown, so confirming it unchanged sets the same value
    // again.
    Dialogs::Prompt prompt{station_.messages.text("M_FWEIGHT_CHANGE_TARE"),
                           station_.messages.text("M_FWEIGHT_ENTER_TARE"), ui->Lmasaout2->text(),
                           false};
    if (!dialogs_.input(this, prompt))
        return;
    double tare = 0;
    // A text that is not a number keeps the previous tare; set_tare is not called.
    if (!parse_number(prompt.text, &tare)) {
        dialogs_.error(this, station_.messages.text("M_FWEIGHT_WRONG_WEIGHT"));
        return;
    }
    set_tare(tare);
}

void WeighingDocumentDialog::take_vehicle_tare()
{
    // When refuse_while_unreachable returns true, nothing is read and the tare stays as it was.
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    double tare = 0;
    // The stored tare is read for the registration and the trailer, both in capitals. A failed
    // read shows its message and leaves the tare unchanged.
    if (const Result read = stored_tare(station_, polish_upper(ui->CBregistry->currentText()),
                                        polish_upper(ui->CBregistry2->currentText()), &tare);
        !read.ok()) {
        dialogs_.error(this, station_.messages.text(read.error));
        return;
    }
    set_tare(tare);
}
