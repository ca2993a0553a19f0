#include "core/lane/lane_module.h"

#include "core/lane/lane_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

constexpr char kFileName[] = "libwaga_lane.so";

QStringList module_paths()
{
    QStringList dirs;
    const QString named = qEnvironmentVariable("WAGA_MODULE_DIR");
    if (!named.isEmpty())
        dirs << named;
    const QString program = QCoreApplication::applicationDirPath();
    dirs << program;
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
        return {nullptr, QString::fromUtf8("nie ma modułu stanowiska bezobsługowego %1 "
                                           "(szukano: %2)")
                             .arg(QString::fromLatin1(kFileName),
                                  module_paths().join(QStringLiteral(", ")))};
    return {nullptr, QString::fromUtf8("nie można wczytać modułu stanowiska bezobsługowego: %1")
                         .arg(failures.join(QStringLiteral("; ")))};
}

} // namespace

QObject *lane_module(QString *why)
{
    static const Loaded loaded = load();
    if (why)
        *why = loaded.why;
    return loaded.instance;
}

LaneIoModule *lane_io_module(QString *why)
{
    return qobject_cast<LaneIoModule *>(lane_module(why));
}
