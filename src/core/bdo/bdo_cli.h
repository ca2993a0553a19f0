#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// `waga bdo status` and `waga bdo resend`: the station's transfer-card
// confirmations without a display.

constexpr int kBdoDone = 0;
constexpr int kBdoFailed = 1;   // something waits or is set aside after resend, or a file failed
constexpr int kBdoBadUsage = 2; // the arguments are wrong

// `arguments` are those after "bdo"; `host` names the station's outbox.
int run_bdo_command(const QStringList &arguments, const QString &working_directory,
                    const QString &host, QIODevice &out, QIODevice &err);

// The same on the process's standard output and error, for this host.
int bdo_command_main(const QStringList &arguments);
