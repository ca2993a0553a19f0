#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// `waga mail status` and `waga mail resend`: the clients' mailed documents
// without a display.

constexpr int kMailDone = 0;
constexpr int kMailFailed = 1;   // nothing to resend, or a file failed
constexpr int kMailBadUsage = 2; // the arguments are wrong

// `arguments` are those after "mail"; `host` names the outbox a resend goes to.
int run_mail_command(const QStringList &arguments, const QString &working_directory,
                     const QString &host, QIODevice &out, QIODevice &err);

int mail_command_main(const QStringList &arguments);
