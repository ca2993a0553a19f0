#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// `waga verify`: the weighing journals replayed against the record files,
// for an auditor or a cron job, without a display.

// Exit codes.
constexpr int kVerifyHolds = 0;    // every record stands as journalled, every chain unbroken
constexpr int kVerifyFailed = 1;   // a difference, a break, an unknown code or a file unread
constexpr int kVerifyBadUsage = 2; // the arguments are wrong

// `arguments` are those after "verify"; the findings go to `out`, a failure
// of the command itself to `err`.
int run_verify_command(const QStringList &arguments, const QString &working_directory,
                       QIODevice &out, QIODevice &err);

// The same on the process's standard output and error.
int verify_command_main(const QStringList &arguments);
