#pragma once

#include "core/bdo/bdo_client.h"

#include <QDate>
#include <QList>
#include <QString>

// What a weighing at the weigh-out says about the card it belongs to.
struct CardQuery
{
    QString sender;     // the client's name as the weighing has it
    QString sender_nip; // may be empty
    QString registration;
    QString waste_code; // of the material
    QDate date;         // of the weighing
};

// The cards a weighing may belong to, best first. A card must carry the
// weighing's waste code and registration (spaces and case aside), be planned
// within a day of the weighing, and come from its sender (same NIP when both
// are known, else the same name, case and spacing aside).
QList<BdoCard> matching_cards(const QList<BdoCard> &cards, const CardQuery &query);

// The operator's words for what matching found.
QString matching_text(const QList<BdoCard> &matches);

// The digits of a waste code: "17 01 01*" and "170101*" are the same code.
QString waste_code_key(const QString &code);
