#pragma once

#include "core/wastecards/waste_card_batch.h"

#include <QObject>

#include <functional>

class Dialogs;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

// Runs a batch of waste cards on the window's thread, keeping the window
// alive between cards: the progress bar moves, and the cancel button stops
// the batch before its next card. A card that could not be created is told
// at once and the batch goes on.
class CardBatchRun : public QObject
{
    Q_OBJECT
public:
    CardBatchRun(QWidget *page, Dialogs &dialogs, QProgressBar *progress, QPushButton *cancel);

    using Batch = std::function<CardBatchOutcome(const QString &folder, const CardWriter &,
                                                 const CardBatchEvents &)>;
    // Asks for the folder the cards go to, writes them there with an office
    // suite started for the batch and ended afterwards, and tells how the
    // batch ended (done_text when every card was written). Nothing happens
    // while a batch runs or when no folder was chosen.
    void run(const QString &start_folder, const Batch &batch, const QString &done_text);
    bool running() const { return running_; }

private:
    QWidget *page_;
    Dialogs &dialogs_;
    QProgressBar *progress_;
    QPushButton *cancel_;
    bool running_ = false;
    bool cancelled_ = false;
};

// The rows of a card page's list that are checked now, for its count label.
int checked_rows(const QTreeWidget *list, int column);
