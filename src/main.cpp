#include "core/reports/report_cli.h"
#include "gui/app/startup.h"
#include "waga_version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The command-line forms run without a display: they are chosen before
    // anything of the windows is created.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("waga %s\n", WAGA_VERSION);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        QCoreApplication app(argc, argv);
        return report_command_main(QCoreApplication::arguments().mid(2));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Waga"));
    QApplication::setApplicationVersion(QStringLiteral(WAGA_VERSION));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return run_waga(arguments);
}
