/*
 * Runs a waste-card batch on the window's thread, from asking for a folder to reporting how the
 * batch ended. run owns an office suite for that one batch and hands the batch a writer and three
 * callbacks. The progress bar and cancel button are shown only while the batch runs; the cancel
 * button sets a flag and disables itself, and the batch reads the flag through the cancelled
 * callback.
 */
#include "gui/reports/CardBatchRun.h"

#include "gui/app/Dialogs.h"
#include "gui/app/WaitCursor.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <optional>

CardBatchRun::CardBatchRun(QWidget *page, Dialogs &dialogs, QProgressBar *progress,
                           QPushButton *cancel)
    : QObject(page), page_(page), dialogs_(dialogs), progress_(progress), cancel_(cancel)
{
    progress_->hide();
    cancel_->hide();
    // Disabling the button makes further clicks during the same batch do nothing; run enables it
    // again at the next start.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
}

void CardBatchRun::run(const QString &start_folder, const Batch &batch, const QString &done_text)
{
    // A second call that arrives while processEvents runs inside a batch is ignored here, for
    // example when a button is pressed again.
    if (running_)
        return;
    const QString folder =
        dialogs_.choose_folder(page_, QString::fromUtf8("Wskaż katalog docelowy:"), start_folder);
    if (folder.isEmpty())
        return;
    running_ = true;
    cancelled_ = false;
    // The suite lives for this batch only: LibreOffice is not kept running
    // while nobody writes cards.
    std::optional<OfficeSuite> suite(std::in_place);
    const CardWriter writer = CardWriter::of(*suite);
    CardBatchEvents events;
    events.progress = [this](int done, int total) {
        // The value is the percentage done: 3 of 8 cards gives 37, and an empty batch shows 100.
        progress_->setValue(total > 0 ? done * 100 / total : 100);
    };
    events.cancelled = [this] {
        // Between two cards the window answers: the cancel button among others.
        QCoreApplication::processEvents();
        return cancelled_;
    };
    events.skipped = [this](const QString &text) { dialogs_.error(page_, text); };

    progress_->setValue(0);
    progress_->show();
    cancel_->setEnabled(true);
    cancel_->show();
    CardBatchOutcome outcome;
    {
        WaitCursor wait;
        outcome = batch(folder, writer, events);
        // The suite is ended while the wait cursor is still shown, before the window is handed
        // back to the operator.
        suite.reset();
    }
    progress_->hide();
    cancel_->hide();
    running_ = false;
    // Warnings come before the final error or completion message.
    for (const QString &cut : std::as_const(outcome.warnings))
        dialogs_.warning(page_, cut);
    if (!outcome.ok())
        dialogs_.error(page_, outcome.error);
    else if (!outcome.cancelled)
        dialogs_.information(page_, done_text);
}

int checked_rows(const QTreeWidget *list, int column)
{
    int checked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checked += list->topLevelItem(i)->checkState(column) == Qt::Checked;
    return checked;
}
