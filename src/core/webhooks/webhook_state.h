#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the webhooks' sender knows of each address, kept by it in the data
// folder (webhooki_stan.txt, rewritten whole by the one sender of the
// folder) so that whoever looks finds the same account: the API's route, the
// manager's page and every station's technical panel, whichever machine
// sends.
//
//   #webhooki_stan<TAB>1<TAB><written>
//   <url><TAB><waiting><TAB><delivered><TAB><set aside><TAB><last delivery>
//        <TAB><last error time><TAB><failing since><TAB><stopped at>
//        <TAB><last error><TAB><why stopped>
//
// Times are RFC 3339 with their offset, empty when none; texts hold no tab
// or line end.
struct WebhookAddressState
{
    QString url;
    int waiting = 0;      // bodies of every station not yet taken by it
    qint64 delivered = 0; // taken (2xx), since the file was first written
    qint64 set_aside = 0; // bodies it refused for good, kept aside
    QDateTime last_delivery;
    QString last_error;
    QDateTime last_error_time;
    // The first of an unbroken run of answers that say the address is wrong
    // (a redirect, 404): none since the last delivery when invalid.
    QDateTime failing_since;
    // Set aside as an address: nothing more is sent to it (its bodies wait)
    // until webhooki.ini is saved anew.
    QDateTime stopped_at;
    QString stopped_reason;

    bool stopped() const { return stopped_at.isValid(); }
    bool operator==(const WebhookAddressState &) const = default;
};

struct WebhookStates
{
    QDateTime written; // when the sender last wrote the file
    QList<WebhookAddressState> addresses;
};

QString webhook_state_path(const QString &data_dir);
// Missing when no sender has written it yet.
Result webhook_states_read(const QString &data_dir, WebhookStates *states);
Result webhook_states_write(const QString &data_dir, const WebhookStates &states);

// One line per address for the technical panel.
QString webhook_states_text(const WebhookStates &states);
