#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// A transfer card addressed to the site, as the search gives it.
struct BdoCard
{
    // The database keeps the two kinds apart: each has its own search and its
    // own receive confirmation, and a card's id is known to its kind's only.
    enum Kind
    {
        Kpo,  // a transfer card of waste in general
        Kpok, // a transfer card of municipal waste
    };
    Kind kind = Kpok;
    QString id;           // the card's id in the database (what a confirmation names)
    QString number;       // the card's number as people read it
    QString sender;       // the sender's name (the search gives no NIP)
    QString registration; // the vehicle's registration
    QString waste_code;   // "17 01 01" or "170101": compared by digits
    QDate planned;        // the planned transport date
    QString status;       // the card's state code name ("CONFIRMATION_GENERATED" awaits receipt)
    bool operator==(const BdoCard &) const = default;
};

// The state code name of a card that awaits the receive confirmation
// ("Potwierdzenie wygenerowane"); the confirmation moves it on.
inline constexpr char kBdoAwaitingReceipt[] = "CONFIRMATION_GENERATED";

// The receive confirmation of one card.
struct BdoConfirmation
{
    BdoCard::Kind kind = BdoCard::Kpok;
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
        Refused,      // the database will not take it as it is (a 4xx): its words say why
        Unauthorised, // 401: the token expired or was refused: a new one may help
        Forbidden,    // 403: not this client's to do; a new token may or may not mend it
        Unreachable,  // nothing reached the database, or it said it did nothing: try later
        NoAnswer,     // it may have been done: no answer in time, the connection closed
                      // before one, a server error; ask before doing it again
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
    // The cards of both kinds addressed to the site that wait for the
    // receive confirmation.
    virtual BdoAnswer awaiting_receipt(const QUrl &root, const QString &token, int timeout_ms) = 0;
    // Through the receive confirmation of the card's own kind, sent once:
    // never repeated by the client itself, since a confirmation whose answer
    // was lost may have been taken.
    virtual BdoAnswer confirm(const QUrl &root, const QString &token,
                              const BdoConfirmation &confirmation, int timeout_ms) = 0;
    // The card `card_id` of `kind` as the search as the receiver lists it, in
    // whatever state (its `status`): Done with the card in `cards`, or with
    // none when the search does not list it.
    virtual BdoAnswer card(const QUrl &root, const QString &token, BdoCard::Kind kind,
                           const QString &card_id, int timeout_ms) = 0;
};

#define WAGA_BDO_CLIENT_IID "pl.waga.BdoClient/3"
Q_DECLARE_INTERFACE(BdoClient, WAGA_BDO_CLIENT_IID)
