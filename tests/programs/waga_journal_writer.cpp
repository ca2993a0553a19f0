// A station storing single weighings as fast as the data-folder lock lets
// it, each in an operation of its own with its journal line, so that two of
// them running together interleave their appends.
//
//   waga_journal_writer <data dir> <station> <count>
//
// The weighings carry the process id in their registration, so two writers
// never store the same record. Exits 1 at the first store that fails.
#include "core/store/data_operation.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("waga_journal_writer <data dir> <station> <count>\n", stderr);
        return 2;
    }
    const QString dir = args[1];
    const QString station = args[2];
    const int count = args[3].toInt();
    const qint64 pid = QCoreApplication::applicationPid();
    for (int i = 0; i < count; ++i) {
        const QDateTime now = wall_clock(QDateTime::currentDateTime());
        w_record r;
        r.registry = QStringLiteral("P%1 %2").arg(pid).arg(i);
        r.weight_doc = QStringLiteral("dw-%1/%2").arg(i).arg(pid);
        r.time_in = r.time_out = now;
        r.weight_in = 30000 + i;
        r.weight_out = 14000;
        r.weight_net = r.weight_in - r.weight_out;
        r.weight_type = 3;
        JournalScope journal(station, QStringLiteral("test"), QStringLiteral("ważenie jednorazowe"),
                             now);
        DataOperation op(dir, QStringLiteral("zapis ważenia"), 20000);
        if (!op.ready()) {
            std::fprintf(stderr, "%s\n", qPrintable(op.error().message));
            return 1;
        }
        const Result stored = append_record(r, month_file_path(DataFolder{dir + '/'}, now), 0);
        const Result committed = stored.ok() ? op.commit() : stored;
        if (!committed.ok()) {
            std::fprintf(stderr, "%s %s\n", qPrintable(committed.error.file),
                         qPrintable(committed.error.detail));
            return 1;
        }
    }
    return 0;
}
