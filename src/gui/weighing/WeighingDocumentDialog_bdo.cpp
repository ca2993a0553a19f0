// The transfer card of the waste database under the weighing document.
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
    bdo_panel_->match({f.client_name, f.client_nip, f.registry, f.material_code, day});
}
