#pragma once

#include "core/wastecards/waste_cards.h"

#include <QSet>
#include <QWidget>

#include <memory>

namespace Ui {
class TransferCardPage;
}

class CardBatchRun;
class Dialogs;
class QTreeWidgetItem;
struct Station;

// The page "Karty przekazania odpadu" of the report window: a transfer card
// of the chosen month for each material of each chosen client, numbered per
// client and year.
class TransferCardPage : public QWidget
{
    Q_OBJECT
public:
    TransferCardPage(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TransferCardPage() override;

    // Each opening of the report window: the current month, its clients, none
    // chosen.
    void activate();
    void generate();        // BBreport4_generate
    void set_next_number(); // SBreport4_set_num
    CardBatchRun &batch() const { return *run_; }
    // The chosen client codes; they survive searches.
    const QSet<QString> &chosen() const { return chosen_; }

private:
    void period_changed();
    // Reads the month's clients again, then lists them.
    void reload();
    // Lists the clients that the search leaves, the chosen ones checked.
    void rebuild();
    void check_all();
    void item_changed(QTreeWidgetItem *item, int column);
    void count_checked();

    std::unique_ptr<Ui::TransferCardPage> ui;
    Station &station_;
    Dialogs &dialogs_;
    CardBatchRun *run_;
    QList<CardClient> clients_; // of the month as last read, before the search
    QSet<QString> chosen_;
};
