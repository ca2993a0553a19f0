#pragma once

#include "core/settings/station_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

// One message with one attachment, handed to the station's mail server by
// libcurl (opened at its first use, like the other C libraries), over
// STARTTLS or TLS and with the account's login.
struct MailMessage
{
    QString from;
    QStringList to;
    QString subject;
    QString body; // plain text
    QString attachment_name;
    QByteArray attachment; // a PDF
    QString message_id;    // without the angle brackets
};

struct SmtpOutcome
{
    enum Kind
    {
        Sent,    // the server took it for delivery
        Refused, // the server refused this message (a recipient, its content): not tried again
        Failed,  // not taken, nothing to show it was: try again later
        Unknown, // the whole message went and no answer came: it may have been taken
    };
    Kind kind = Failed;
    QString words; // the server's last answer, or what went wrong on the way
};

// The message as it travels (RFC 5322 with a MIME multipart), dated `date`.
QByteArray mime_message(const MailMessage &message, const QDateTime &date);

// Sends it. Each exchange is bounded by the account's time-out; `stop`, when
// set, ends a transfer early (the program closes), which counts as Failed
// unless the whole message already went.
SmtpOutcome send_mail(const MailAccount &account, const MailMessage &message,
                      const std::atomic_bool *stop = nullptr);
