#pragma once

#include "core/wastecards/waste_cards.h"
#include "core/workbooks/office_suite.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct Station;

// Writing a batch of waste cards: one office suite serves all of them, each
// card is written whole under its final name or not at all, and the
// operator may stop the batch between two cards (those written stay).

// What the cards are written with: the office suite in the program, a
// recorder in the tests.
struct CardWriter
{
    std::function<Result()> start; // Failed: the suite cannot be started
    std::function<Result(const OfficeFill &)> fill;

    static CardWriter of(OfficeSuite &suite);
};

struct CardBatchEvents
{
    std::function<void(int done, int total)> progress; // before each card and at the end
    std::function<bool()> cancelled;                   // asked before each card
    // A card that could not be created; the batch goes on with the next one.
    std::function<void(const QString &text)> skipped;
};

struct CardBatchOutcome
{
    QStringList written; // the files, in order
    bool cancelled = false;
    QString error;        // what stopped the batch; empty when it came to its end or was cancelled
    QStringList warnings; // months the limit cut: their cards are short

    bool ok() const { return error.isEmpty(); }
};

// The error for a missing form, or empty when it is there.
QString card_template_problem(const QString &template_path);

struct RecordCardBatch
{
    int year = 0;
    QList<RecordCard> materials; // code and name, in the list's order
    QString target_folder;
};
CardBatchOutcome write_record_cards(const Station &station, const RecordCardBatch &batch,
                                    const CardWriter &writer, const CardBatchEvents &events);

struct TransferCardBatch
{
    int year = 0;
    int month = 0;
    bool aggregated = false;
    QList<CardClient> clients; // the chosen ones, in the list's order
    QString target_folder;
};
CardBatchOutcome write_transfer_cards(const Station &station, const TransferCardBatch &batch,
                                      const CardWriter &writer, const CardBatchEvents &events);
