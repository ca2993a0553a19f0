// The transfer card of the waste database under the weighing document.
#include "core/bdo/bdo_weighing.h"
#include "core/station/station.h"
#include "gui/weighing/BdoCardPanel.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "ui_WeighingDocumentDialog.h"

#include <QComboBox>
#include <QLineEdit>

std::optional<BdoCard> WeighingDocumentDialog::bdo_card() const
{
    if (!bdo_panel_ || !bdo_panel_->isVisibleTo(this))
        return std::nullopt;
    return bdo_panel_->chosen();
}

void WeighingDocumentDialog::prepare_bdo_card()
{
    const WeighingMode m = request_.mode;
    const bool shown = bdo_ && (m == WeighingMode::Final || m == WeighingMode::Single);
    if (!shown) {
        if (bdo_panel_)
            bdo_panel_->hide();
        return;
    }
    if (!bdo_panel_) {
        bdo_panel_ = new BdoCardPanel(this);
        ui->mainLayout->insertWidget(ui->mainLayout->count() - 1, bdo_panel_);
        // What the card is matched by may change while the document is open.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            if (!bdo_panel_->isAncestorOf(e))
                connect(e, &QLineEdit::textChanged, this, &WeighingDocumentDialog::match_bdo_card);
    }
    bdo_panel_->show();
    bdo_panel_->look_up(*bdo_);
    match_bdo_card();
}

void WeighingDocumentDialog::match_bdo_card()
{
    if (!bdo_panel_ || !bdo_panel_->isVisibleTo(this))
        return;
    const WeighingForm f = form();
    const QString when =
        f.time_out.isEmpty() || f.time_out.startsWith(QLatin1Char('<')) ? f.time_in : f.time_out;
    QDate day = QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        day = QDate::currentDate();
    // What the database would refuse is refused here, before a card is picked.
    // A single weighing has no net until its tare is known.
    WasteReceipt weighing;
    weighing.waste_code = f.material_code;
    weighing.net_kg = has_second_ ? net_kilograms(net_, station_.settings) : 0;
    weighing.issued = request_.mode == WeighingMode::Final && first_mass_ < current_weight_;
    bdo_panel_->set_refusal(card_refusal(weighing));
    bdo_panel_->match({f.client_name, f.registry, f.material_code, day});
}
