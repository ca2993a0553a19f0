/*
 * Shows the BDO transfer cards for a weighing in a label and a list, and lets the operator pick
 * one. look_up clears the state and asks BdoLink for the cards. Its callback stores them and then
 * matches against a query that match() kept, or simply refills the list. fill() draws each state
 * in turn: a refusal, the wait, an error or the cards.
 */
#include "gui/weighing/BdoCardPanel.h"

#include "core/bdo/bdo_link.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

QString card_entry_text(const BdoCard &card)
{
    return QStringLiteral("%1 — %2, %3, %4, %5")
        .arg(card.number, card.sender, card.registration, card.waste_code,
             card.planned.toString(QStringLiteral("yyyy-MM-dd")));
}

BdoCardPanel::BdoCardPanel(QWidget *parent)
    : QWidget(parent), label_(new QLabel(this)), box_(new QComboBox(this))
{
    label_->setObjectName(QStringLiteral("LBbdo_card"));
    box_->setObjectName(QStringLiteral("CBbdo_card"));
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(30);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 1);
    layout->addWidget(box_, 2);
    // QComboBox::activated fires only on the operator's own choice, never on setCurrentIndex, so
    // only a pick by hand sets the flag.
    connect(box_, &QComboBox::activated, this, [this] { picked_by_hand_ = true; });
}

void BdoCardPanel::look_up(BdoLink &link)
{
    cards_.clear();
    matches_.clear();
    answered_ = false;
    picked_by_hand_ = false;
    error_.clear();
    fill();
    // query_ is not cleared in look_up, so a query given before the answer arrives is matched as
    // soon as the cards come in.
    link.find_cards(this, [this](const QList<BdoCard> &cards, const QString &error) {
        answered_ = true;
        error_ = error;
        cards_ = cards;
        if (query_)
            match(*query_);
        else
            fill();
    });
}

void BdoCardPanel::match(const CardQuery &query)
{
    query_ = query;
    if (!answered_)
        return;
    // The card is taken before fill() clears the list, because chosen() reads the list's current
    // item.
    const std::optional<BdoCard> kept = picked_by_hand_ ? chosen() : std::nullopt;
    matches_ = matching_cards(cards_, query);
    fill();
    if (kept)
        for (int i = 0; i < box_->count(); ++i)
            if (box_->itemData(i).toString() == kept->id)
                box_->setCurrentIndex(i);
}

void BdoCardPanel::set_refusal(const QString &refusal)
{
    if (refusal == refusal_)
        return;
    refusal_ = refusal;
    picked_by_hand_ = false;
    fill();
}

// Item 0, "(bez karty)" with an empty id, is always present. The matching cards come next, then a
// separator only when some cards do not match, and then the rest of the cards.
void BdoCardPanel::fill()
{
    box_->clear();
    box_->addItem(QString::fromUtf8("(bez karty)"), QString());
    if (!refusal_.isEmpty()) {
        label_->setText(refusal_);
        box_->setEnabled(false);
        return;
    }
    if (!answered_) {
        label_->setText(QString::fromUtf8("Szukanie karty przekazania w BDO…"));
        box_->setEnabled(false);
        return;
    }
    box_->setEnabled(true);
    if (!error_.isEmpty()) {
        label_->setText(QString::fromUtf8("Nie można pobrać kart z BDO: %1").arg(error_));
        return;
    }
    label_->setText(matching_text(matches_));
    QStringList listed;
    for (const BdoCard &card : std::as_const(matches_)) {
        box_->addItem(card_entry_text(card), card.id);
        listed << card.id;
    }
    if (!cards_.isEmpty() && matches_.size() < cards_.size())
        box_->insertSeparator(box_->count());
    for (const BdoCard &card : std::as_const(cards_))
        if (!listed.contains(card.id))
            box_->addItem(card_entry_text(card), card.id);
    // One card that fits is proposed; of several, which one is the
    // operator's to say, as the label asks, and a wrong one confirmed in BDO
    // cannot be taken back.
    box_->setCurrentIndex(matches_.size() == 1 ? 1 : 0);
}

// The id is looked up in all the cards, not only the matches, so a card picked from the rest
// counts. Item 0 and the separator carry no id and give nullopt.
std::optional<BdoCard> BdoCardPanel::chosen() const
{
    if (!refusal_.isEmpty())
        return std::nullopt;
    const QString id = box_->currentData().toString();
    for (const BdoCard &card : cards_)
        if (!id.isEmpty() && card.id == id)
            return card;
    return std::nullopt;
}
