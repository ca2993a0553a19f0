#include "core/bdo/bdo_module.h"

#include "core/bdo/bdo_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

constexpr char kFileName[] = "libwaga_bdo.so";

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
        return {nullptr, QString::fromUtf8("nie ma modułu BDO %1 (szukano: %2)")
                             .arg(QString::fromLatin1(kFileName),
                                  module_paths().join(QStringLiteral(", ")))};
    return {nullptr, QString::fromUtf8("nie można wczytać modułu BDO: %1")
                         .arg(failures.join(QStringLiteral("; ")))};
}

} // namespace

BdoClient *bdo_client(QString *why)
{
    // Once per run: a module that failed to load will not load later either.
    static const Loaded loaded = load();
    if (why)
        *why = loaded.why;
    return qobject_cast<BdoClient *>(loaded.instance);
}
