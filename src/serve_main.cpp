// waga-serve: the program that `waga serve` runs (src/main.cpp), the same
// arguments after "serve". Apart from the window program so that the
// network libraries it needs are not loaded by every start of that one.
#include "core/serve/serve_cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return serve_command_main(QCoreApplication::arguments().mid(1));
}
