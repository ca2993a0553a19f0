#include "core/devices/camera_module.h"

#include "core/devices/snapshot_client.h"
#include "core/store/program_module.h"

QObject *camera_module(QString *why)
{
    // Once per run: a module that failed to load will not load later either,
    // and every camera then says why.
    static const ProgramModule loaded =
        load_program_module("libwaga_cameras.so", QString::fromUtf8("kamer"));
    if (why)
        *why = loaded.why;
    return loaded.instance;
}

SnapshotClient *snapshot_client(QString *why)
{
    return qobject_cast<SnapshotClient *>(camera_module(why));
}
