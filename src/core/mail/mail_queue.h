#pragma once

#include "core/mail/mail_outbox.h"
#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"

// What a station does for the clients who want their weighing documents by
// mail: each final or single weighing of such a client, and each edit of
// one, goes as a line to this station's mail outbox inside the weighing's
// own operation, where the station's mail worker finds it once committed.
// The client's wish is read from klient_email.txt afresh each time.
class MailQueue
{
public:
    MailQueue(Station &station, const QString &host);

    // Inside the operation that stores the weighing (`correction`: an edit
    // of a finished one). Done(0) when its client is mailed nothing.
    Result stage(const w_record &record, bool correction);

    // The same mail once more, on request (the report window, `waga mail
    // resend`): a new line under a lock of its own, with an id of its own.
    Result resend(const MailItem &item);

    const MailOutbox &outbox() const { return outbox_; }

private:
    Station &station_;
    MailOutbox outbox_;
};

// The id of a weighing's first mail: the station and the weighing's own key,
// so a receiver (and a person) can tell its mails apart.
QString mail_id(const QString &host_stem, const w_record &record);

// The client code a weighing's mail is chosen by: its own, else that of the
// client of its name in klient.txt. A client file that cannot be read fails:
// the weighing is not stored without the mail its client may want.
Result mail_client_code(const QString &data_dir, const w_record &record, QString *code);
