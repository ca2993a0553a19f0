#pragma once

#include "core/bdo/bdo_outbox.h"
#include "core/bdo/card_matching.h"

#include <QDateTime>
#include <QString>

struct w_record;
struct ReportRow;
struct Settings;

// What a weighing brings to the receive confirmation of a transfer card.
struct WasteReceipt
{
    QString document;
    QDateTime weighed;   // the second weighing's time
    qint64 net_kg = 0;   // |net| in kilograms, whatever unit the station weighs in
    bool issued = false; // goods left the site: a loading
    QString waste_code;  // the material's code
};

WasteReceipt waste_receipt(const w_record &record, const Settings &settings);
WasteReceipt waste_receipt(const ReportRow &row, const Settings &settings);
// |net| in the station's unit as whole kilograms.
qint64 net_kilograms(double net, const Settings &settings);

// Why no card can be confirmed with this weighing, in the operator's words;
// empty when one can. A receive confirmation is the receiver's: the database
// refuses it for goods the site issued, for a material that is no waste
// (no waste code) and for a mass of nothing. The weighing document and the
// report window refuse picking a card with these words, and BdoLink queues
// no confirmation they refuse.
QString card_refusal(const WasteReceipt &weighing);

// The confirmation of `card` with the weighing's net mass, document and time.
PendingConfirmation confirmation_for(const WasteReceipt &weighing, const BdoCard &card);
