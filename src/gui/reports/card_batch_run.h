#pragma once

#include "core/reports/waste_card_batch.h"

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

    using Batch = std::function<CardBatchOutcome(const CardWriter &, const CardBatchEvents &)>;
    // Starts an office suite for the batch and ends it afterwards. False
    // when the batch was already running (nothing is done then).
    bool run(const Batch &batch, CardBatchOutcome *outcome);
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
