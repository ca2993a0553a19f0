#include "gui/app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Waga"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return run_waga(arguments);
}
