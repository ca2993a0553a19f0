// Runs one change of the data folder from the operation catalogue and is
// killed (SIGKILL) at the given file call, as a station that dies in the
// middle of its work. Exit code 0: the change completed before that call.
//
//   waga_op_probe <working directory> <operation> <call to be killed at>
//   waga_op_probe <working directory> hold <milliseconds>
//     holds the data-folder lock that long, as a busy station does

#include "support/core/operation_catalogue.h"

#include "core/store/file_io.h"

#include "core/store/data_lock.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[2] == QLatin1String("hold")) {
        DataLock lock(args[1] + QStringLiteral("/dane"), QStringLiteral("próba"));
        if (!lock.held())
            return 3;
        QTextStream(stdout) << "held" << Qt::endl;
        QThread::msleep(args[3].toULong());
        return 0;
    }
    if (args.size() != 4 || !catalogue::operations().contains(args[2])) {
        QTextStream(stderr) << "usage: waga_op_probe <working directory> <operation> <call>\n";
        return 64;
    }
    catalogue::Probe probe(args[1]);
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Kill;
    plan.at_call = args[3].toInt();
    file_io::set_fault_plan(plan);
    const bool done = catalogue::operations().value(args[2])(probe.station);
    return done ? 0 : 2;
}
