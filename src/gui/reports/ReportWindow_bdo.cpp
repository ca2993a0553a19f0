// The report window's part of the waste database's transfer cards.
#include "gui/reports/ReportWindow.h"

#include "ui_ReportWindow.h"

#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_outbox.h"
#include "core/bdo/bdo_weighing.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"
#include "gui/weighing/BdoCardPanel.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The filter's choices, in the combo's order: each is compared directly with currentIndex(), so
// the items added in set_bdo must keep this order.
enum BdoFilter
{
    All,
    Sent,
    Refused,
    NoCard,
};

} // namespace

// Keeps the link on every call, but builds the column, combo and button only once, on the first
// call with a link; a later call with null leaves them in place, and bdo_cell and pick_bdo_card
// then show and do nothing.
void ReportWindow::set_bdo(BdoLink *link)
{
    bdo_ = link;
    if (!bdo_ || bdo_filter_)
        return;
    model_->add_column(QStringLiteral("Karta BDO"));
    // The width goes to the column at index kReportColumns, which is this column only when it is
    // the first one added after the report's own, that is, when set_bdo adds its column before
    // set_mail adds its own.
    ui->LVreport->setColumnWidth(kReportColumns, 260);
    bdo_filter_ = new QComboBox(ui->GBother_filters);
    bdo_filter_->setObjectName(QStringLiteral("CBbdo"));
    bdo_filter_->addItems({QString::fromUtf8("wszystkie"), QString::fromUtf8("potwierdzone"),
                           QString::fromUtf8("odrzucone"), QString::fromUtf8("bez karty")});
    bdo_button_ = new QPushButton(QString::fromUtf8("Karta BDO…"), ui->GBother_filters);
    bdo_button_->setObjectName(QStringLiteral("BBbdo_card"));
    bdo_button_->setAutoDefault(false);
    // Laid out as the weighing kind's row above: a label in the labels'
    // column, so the columns of the rows above keep their widths.
    auto *label = new QLabel(QString::fromUtf8("Karta BDO:"), ui->GBother_filters);
    label->setObjectName(QStringLiteral("Lbdo_filter"));
    label->setBuddy(bdo_filter_);
    // A new row below the grid's last one: the label in column 0, the combo over columns 1 and 2,
    // the button over columns 3 to 5.
    const int row = ui->Gfilters->rowCount();
    ui->Gfilters->addWidget(label, row, 0);
    ui->Gfilters->addWidget(bdo_filter_, row, 1, 1, 2);
    ui->Gfilters->addWidget(bdo_button_, row, 3, 1, 3);
    connect(bdo_button_, &QPushButton::clicked, this, &ReportWindow::pick_bdo_card);
}

// Uses the outcomes read at generation, found by the row's weight document: a sent one shows its
// card number and "potwierdzona", and a refused one also shows the database's words; rows that are
// not weighings, or that have no outcome, stay empty.
QString ReportWindow::bdo_cell(int row) const
{
    if (!bdo_ || !report_.is_weighing(row))
        return {};
    const auto it = bdo_outcomes_.constFind(report_.rows[row].weight_doc);
    if (it == bdo_outcomes_.constEnd())
        return {};
    if (it->sent)
        return QString::fromUtf8("%1 potwierdzona").arg(it->card_number);
    return QString::fromUtf8("%1 odrzucona: %2").arg(it->card_number, it->words);
}

void ReportWindow::bdo_filter(ReportFilter *filter) const
{
    if (!bdo_filter_ || bdo_filter_->currentIndex() == All)
        return;
    // Reads the outcomes again from the data folder instead of using the cached ones. For index 2
    // the test is (2 == Sent) == o.sent, which keeps the documents with sent false; for NoCard
    // every document with any outcome is gathered and then excluded.
    const int wanted = bdo_filter_->currentIndex();
    QList<BdoOutcome> outcomes;
    read_bdo_outcomes(station_.data.dir, &outcomes);
    QSet<QString> documents;
    for (const BdoOutcome &o : std::as_const(outcomes))
        if (wanted == NoCard || (wanted == Sent) == o.sent)
            documents.insert(o.document);
    filter->documents = documents;
    filter->documents_excluded = wanted == NoCard;
}

void ReportWindow::pick_bdo_card()
{
    const int row = selected_row();
    if (!bdo_ || !report_.is_weighing(row))
        return;
    const ReportRow r = report_.rows[row];
    // A non-empty refusal from no_card_now is shown and the dialog never opens for this weighing.
    const WasteReceipt weighing = waste_receipt(r, station_.settings);
    if (const QString refusal = bdo_->no_card_now(weighing); !refusal.isEmpty()) {
        dialogs_.error(this, refusal);
        return;
    }
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("TFbdo_card"));
    ask.setWindowTitle(QString::fromUtf8("Karta przekazania w BDO"));
    auto *layout = new QVBoxLayout(&ask);
    layout->addWidget(new QLabel(
        QString::fromUtf8("Dokument %1, %2, %3").arg(r.weight_doc, r.registry, r.client_name),
        &ask));
    auto *panel = new BdoCardPanel(&ask);
    layout->addWidget(panel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // The panel looks cards up through the link, then is pointed at those matching the weighing's
    // client, registration, material code and exit date.
    panel->look_up(*bdo_);
    panel->match({r.client_name, r.registry, r.material_code, r.time_out.date()});
    if (ask.exec() != QDialog::Accepted)
        return;
    const std::optional<BdoCard> card = panel->chosen();
    if (!card)
        return;
    // The chosen card goes to confirm; the list is not generated again here, so the cell keeps the
    // old outcome until the next generation.
    const Result queued = bdo_->confirm(weighing, *card);
    if (!queued.ok())
        dialogs_.error(this, station_.messages.text(queued.error));
}
