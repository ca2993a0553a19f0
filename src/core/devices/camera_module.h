#pragma once

#include <QString>

class QObject;
class SnapshotClient;

// The camera module: the code of local and network cameras, with the
// multimedia and network libraries it needs, in a library of its own
// (libwaga_cameras.so). It is loaded at the first use of a camera, so the
// start of a station without cameras does not pay for those libraries.
//
// It is looked for in $WAGA_MODULE_DIR when set, beside the program (a build
// folder), and in the installed program's library folder. Null when it
// cannot be loaded; `why` then says what was tried and what failed.
QObject *camera_module(QString *why = nullptr);

// The module as the pictures of network cameras use it.
SnapshotClient *snapshot_client(QString *why = nullptr);
