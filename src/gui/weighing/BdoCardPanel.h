#pragma once

#include "core/bdo/bdo_client.h"
#include "core/bdo/card_matching.h"

#include <QWidget>

#include <optional>

class BdoLink;
class QComboBox;
class QLabel;

// The transfer card of a weighing at the weigh-out, under the weighing
// document: what matching found said in words (`LBbdo_card`) and the card to
// confirm (`CBbdo_card`): the one match chosen, several listed with the
// first chosen, none chosen when nothing matches; every other card awaiting
// receipt at the site follows, for the operator to pick by hand. The cards
// arrive from the worker thread: the document never waits for them.
class BdoCardPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BdoCardPanel(QWidget *parent = nullptr);

    // Asks the database for the site's cards; match() then chooses.
    void look_up(BdoLink &link);
    // Chooses again for the weighing's current fields, keeping a card the
    // operator picked by hand.
    void match(const CardQuery &query);
    std::optional<BdoCard> chosen() const;

private:
    void fill();

    QLabel *label_;
    QComboBox *box_;
    QList<BdoCard> cards_;
    QList<BdoCard> matches_;
    std::optional<CardQuery> query_;
    bool answered_ = false;
    bool picked_by_hand_ = false;
    QString error_;
};

// The card list's entry for a card: number, sender, registration, code.
QString card_entry_text(const BdoCard &card);
