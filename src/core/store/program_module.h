#pragma once

#include <QString>

class QObject;

// A module of the program: a library of its own (libwaga_cameras.so,
// libwaga_lane.so) that the program loads at its first use rather than
// links, so that its libraries cost only the stations that use it. It is
// looked for in $WAGA_MODULE_DIR when set, beside the program (a build
// folder), and in the installed program's library folder.
struct ProgramModule
{
    QObject *instance = nullptr;
    QString why; // what was tried and what failed, when there is no instance
};

// Loads `file_name`; `what` names the module in the words of a failure
// ("kamer": "nie ma modułu kamer …").
ProgramModule load_program_module(const char *file_name, const QString &what);
