/*
 * Edits one material. The constructor fills the VAT list, sets the unit labels and makes Enter
 * move through the fields to OK. The gross price is recomputed from the net price and rate
 * whenever the net price is typed, the rate changes or the dialog is shown, and leaving the net
 * field normalizes it. set_form and form move a MaterialForm into and out of the widgets. accept()
 * runs check_material on the form: on success it stores material_ and closes, otherwise it shows
 * the message and focuses the offending field.
 */
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/app/EscapeGuard.h"

#include "ui_MaterialEditDialog.h"

#include "core/masterdata/word_lists.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/masterdata/editor_fields.h"

#include <QEvent>

namespace {

// Typing limits of the fields that hold numbers.
constexpr int kPriceLimit = 6;
constexpr int kMassLimit = 6;
constexpr int kCardLimit = 4;

} // namespace

MaterialEditDialog::MaterialEditDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MaterialEditDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    new EscapeGuard(this, dialogs_);
    // A read failure was already reported inside read_vat_rates, so only a missing file is warned
    // about here.
    if (read_vat_rates() == Result::Missing)
        dialogs_.warning(this, vat_missing_text());
    ui->Lmin_unit->setText(station_.settings.mass_unit());
    ui->Lstock_unit->setText(station_.settings.mass_unit());

    move_focus_on_enter(this,
                        {ui->Ematerial_code, ui->Ematerial_name, ui->Eprice_net, ui->CBvat,
                         ui->Emin, ui->Estock, ui->CBmaterial_obs, ui->Ecard_code},
                        ui->BBok);
    ui->Eprice_net->installEventFilter(this);
    // Typing passes false, so an emptied price stays empty; a rate change passes true and fills it
    // with 0.00.
    connect(ui->Eprice_net, &QLineEdit::textEdited, this, [this] { recompute_gross(false); });
    connect(ui->CBvat, &QComboBox::currentIndexChanged, this, [this] { recompute_gross(true); });
    connect(ui->SBhelp, &QToolButton::clicked, this, &MaterialEditDialog::show_help);
    // Enter must not press OK or Cancel on its own.
    ui->BBok->setAutoDefault(false);
    ui->BBcancel->setAutoDefault(false);
    connect(ui->BBok, &QPushButton::clicked, this, &MaterialEditDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &MaterialEditDialog::reject);
}

MaterialEditDialog::~MaterialEditDialog() = default;

Result::Status MaterialEditDialog::read_vat_rates()
{
    const Result read = vat_choices(station_, &vat_list_);
    if (read.failed())
        dialogs_.error(parentWidget(), station_.messages.text(read.error));
    // Signals are blocked so that refilling the list does not trigger recompute_gross through
    // currentIndexChanged.
    ui->CBvat->blockSignals(true);
    ui->CBvat->clear();
    // The list is refilled even after a failed read, with whatever vat_choices left in vat_list_.
    ui->CBvat->addItems(vat_list_);
    ui->CBvat->blockSignals(false);
    return read.status;
}

void MaterialEditDialog::set_card_reader_shown(bool shown)
{
    ui->Pcard->setVisible(shown);
    card_reader_shown_ = shown;
}

void MaterialEditDialog::set_form(const MaterialForm &f)
{
    ui->Ematerial_code->setText(f.code);
    ui->Ematerial_name->setText(f.name);
    set_stored_text(ui->Eprice_net, f.price_net, kPriceLimit);
    const int vat = ui->CBvat->findText(f.vat);
    // Blocked so that setting the rate does not recompute; the gross price is cleared below and
    // computed in showEvent.
    ui->CBvat->blockSignals(true);
    ui->CBvat->setCurrentIndex(vat >= 0 ? vat : 0);
    ui->CBvat->blockSignals(false);
    set_stored_text(ui->Emin, f.minimum, kMassLimit);
    set_stored_text(ui->Estock, f.stock, kMassLimit);
    ui->CBmaterial_obs->setChecked(f.observed);
    set_stored_text(ui->Ecard_code, f.card_code, kCardLimit);
    ui->Eprice_gross->clear();
    ui->Ematerial_code->setFocus();
}

MaterialForm MaterialEditDialog::form() const
{
    MaterialForm f;
    f.code = ui->Ematerial_code->text();
    f.name = ui->Ematerial_name->text();
    f.price_net = ui->Eprice_net->text();
    f.vat = ui->CBvat->currentText();
    f.minimum = ui->Emin->text();
    f.stock = ui->Estock->text();
    f.observed = ui->CBmaterial_obs->isChecked();
    f.card_code = ui->Ecard_code->text();
    return f;
}

void MaterialEditDialog::recompute_gross(bool fill_empty_net)
{
    // While typing, an emptied price stays empty (and counts as 0): writing
    // "0.00" under the caret would end up in front of the next digit typed.
    if (fill_empty_net && ui->Eprice_net->text().isEmpty())
        ui->Eprice_net->setText(money_text(0));
    const GrossPrice gross =
        gross_price(ui->Eprice_net->text(), ui->CBvat->currentText(), station_.messages);
    // While gross_price reports the input unfinished, the gross field is simply emptied, with no
    // message.
    if (gross.unfinished) {
        ui->Eprice_gross->clear();
        return;
    }
    if (!gross.ok) {
        // A refused price is explained and the focus goes back to the net price.
        dialogs_.error(this, gross.refusal);
        ui->Eprice_net->setFocus();
        return;
    }
    ui->Eprice_gross->setText(gross.text);
}

void MaterialEditDialog::show_help()
{
    dialogs_.information(this, station_.messages.text("M_FNEW_MAT_STOCK_MIN_HELP1") +
                                   QLatin1Char('\r') +
                                   station_.messages.text("M_FNEW_MAT_STOCK_MIN_HELP2"));
}

void MaterialEditDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    recompute_gross(true);
}

bool MaterialEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Eprice_net && event->type() == QEvent::FocusOut) {
        // On leaving the net price: an empty one becomes 0.00 with its gross, a number is
        // rewritten through money_text, and unparsable text stays as typed.
        double price = 0;
        const QString text = ui->Eprice_net->text();
        if (text.isEmpty())
            recompute_gross(true); // the price left empty while typing is 0.00
        else if (parse_number(text, &price))
            ui->Eprice_net->setText(money_text(price));
    }
    // The event is not consumed, so the line edit still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void MaterialEditDialog::accept()
{
    const bool reachable = station_.folder_reachable;
    // The check depends on whether the data folder is reachable, whether the card code is shown
    // and the configured number of decimal places.
    const MaterialCheck check =
        check_material(form(), reachable, card_reader_shown_,
                       station_.settings.Ilosc_miejsc_dziesietnych, station_.messages);
    if (check.message.isEmpty()) {
        // On success, the fields take the check's normalized values, and the gross field shows the
        // checked material's price.
        set_stored_text(ui->Eprice_net, check.form.price_net, kPriceLimit);
        set_stored_text(ui->Emin, check.form.minimum, kMassLimit);
        set_stored_text(ui->Estock, check.form.stock, kMassLimit);
        ui->Eprice_gross->setText(money_text(check.material.price_gross));
        material_ = check.material;
        QDialog::accept();
        return;
    }
    // Masses left empty read as 0 from here on, as the check took them.
    ui->Emin->setText(check.form.minimum);
    ui->Estock->setText(check.form.stock);
    dialogs_.error(this, check.message);
    QLineEdit *focus = nullptr;
    // None leaves the focus where it was.
    switch (check.focus) {
    case MaterialField::Code:
        focus = ui->Ematerial_code;
        break;
    case MaterialField::Name:
        focus = ui->Ematerial_name;
        break;
    case MaterialField::Minimum:
        focus = ui->Emin;
        break;
    case MaterialField::Stock:
        focus = ui->Estock;
        break;
    case MaterialField::PriceNet:
        focus = ui->Eprice_net;
        break;
    case MaterialField::CardCode:
        focus = ui->Ecard_code;
        break;
    case MaterialField::None:
        break;
    }
    if (focus)
        focus->setFocus();
}
