#pragma once

#include <QString>
#include <QStringList>

class Clock;
class QIODevice;

// `waga report`: the weighing report without a display, for cron jobs and
// accounting exports. It reads the data as the report window does and its
// text form is the window's text file, byte for byte but for the time it
// was made.

// Exit codes.
constexpr int kReportDone = 0;
constexpr int kReportFailed = 1;   // the data could not be read or the output written
constexpr int kReportBadUsage = 2; // the arguments are wrong

// `arguments` are those after "report". The report goes to `out` unless
// --output names a file; a failure is one line on `err`, and --help the
// list of options on `out`.
int run_report_command(const QStringList &arguments, const QString &working_directory,
                       const Clock &clock, QIODevice &out, QIODevice &err);

// The same on the process's standard output and error.
int report_command_main(const QStringList &arguments);
