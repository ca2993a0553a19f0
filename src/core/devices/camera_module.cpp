#include "core/devices/camera_module.h"

#include "core/devices/snapshot_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

constexpr char kFileName[] = "libwaga_cameras.so";

QStringList module_paths()
{
    QStringList dirs;
    const QString named = qEnvironmentVariable("WAGA_MODULE_DIR");
    if (!named.isEmpty())
        dirs << named;
    const QString program = QCoreApplication::applicationDirPath();
    dirs << program;
    // Where the package puts it: the library folder of the program's prefix.
    dirs << QDir::cleanPath(program + QStringLiteral("/" WAGA_MODULE_RELATIVE_DIR));
    QStringList paths;
    for (const QString &dir : dirs)
        paths << QDir(dir).filePath(QString::fromLatin1(kFileName));
    return paths;
}

struct Loaded
{
    QObject *instance = nullptr;
    QString why;
};

Loaded load()
{
    QStringList failures;
    for (const QString &path : module_paths()) {
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        if (QObject *instance = loader.instance())
            return {instance, {}};
        failures << loader.errorString();
    }
    if (failures.isEmpty())
        return {nullptr, QString::fromUtf8("nie ma modułu kamer %1 (szukano: %2)")
                             .arg(QString::fromLatin1(kFileName),
                                  module_paths().join(QStringLiteral(", ")))};
    return {nullptr, QString::fromUtf8("nie można wczytać modułu kamer: %1")
                         .arg(failures.join(QStringLiteral("; ")))};
}

} // namespace

QObject *camera_module(QString *why)
{
    // Once per run: a module that failed to load will not load later either,
    // and every camera then says why.
    static const Loaded loaded = load();
    if (why)
        *why = loaded.why;
    return loaded.instance;
}

SnapshotClient *snapshot_client(QString *why)
{
    return qobject_cast<SnapshotClient *>(camera_module(why));
}
