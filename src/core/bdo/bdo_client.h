#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// A transfer card addressed to the site, as the search gives it.
struct BdoCard
{
    QString id;     // the card's id in the database (what a confirmation names)
    QString number; // the card's number as people read it
    QString sender; // the sender's name
    QString sender_nip;
    QString registration; // the vehicle's registration
    QString waste_code;   // "17 01 01" or "170101": compared by digits
    QDate planned;        // the planned transport date
    bool operator==(const BdoCard &) const = default;
};

// The receive confirmation of one card.
struct BdoConfirmation
{
    QString card_id;
    double mass_mg = 0; // megagrams, as the interface takes the mass
    QString remarks;
};

// How an exchange with the database ended.
struct BdoAnswer
{
    enum Kind
    {
        Done,
        Refused,      // the database will not take it as it is: its words say why
        Unauthorised, // the token expired or was refused: a new one may help
        Unreachable,  // no answer, or a server error: try again later
    };
    Kind kind = Unreachable;
    QString words; // the database's words, or what failed
    QList<BdoCard> cards;
    QString token; // of a token request
};

// Speaks the database's REST interface over HTTP. Implemented by the module
// libwaga_bdo.so (bdo_client()), which alone links the network library: the
// program links none and a station without the database never loads it.
//
// Every call blocks for at most `timeout_ms` and is made on a worker thread
// only (each thread that calls gets its own connections).
class BdoClient
{
public:
    virtual ~BdoClient() = default;

    virtual BdoAnswer token(const QUrl &root, const QString &client_id, const QString &secret,
                            const QString &place_id, int timeout_ms) = 0;
    // The cards addressed to the site that wait for the receive confirmation.
    virtual BdoAnswer awaiting_receipt(const QUrl &root, const QString &token, int timeout_ms) = 0;
    virtual BdoAnswer confirm(const QUrl &root, const QString &token,
                              const BdoConfirmation &confirmation, int timeout_ms) = 0;
};

#define WAGA_BDO_CLIENT_IID "pl.waga.BdoClient/1"
Q_DECLARE_INTERFACE(BdoClient, WAGA_BDO_CLIENT_IID)
