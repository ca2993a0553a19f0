/*
 * Loads a Qt plugin by file name from a fixed list of folders and returns the first instance that
 * loads. Otherwise it returns a message saying where the plugin was looked for, or why each file
 * found failed to load.
 */
#include "core/store/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

QStringList module_paths(const char *file_name)
{
    QStringList dirs;
    // An empty variable counts as unset.
    const QString named = qEnvironmentVariable("WAGA_MODULE_DIR");
    if (!named.isEmpty())
        dirs << named;
    const QString program = QCoreApplication::applicationDirPath();
    dirs << program;
    // Where the package puts it: the library folder of the program's prefix.
    dirs << QDir::cleanPath(program + QStringLiteral("/" WAGA_MODULE_RELATIVE_DIR));
    QStringList paths;
    for (const QString &dir : dirs)
        paths << QDir(dir).filePath(QString::fromLatin1(file_name));
    return paths;
}

} // namespace

ProgramModule load_program_module(const char *file_name, const QString &what)
{
    const QStringList paths = module_paths(file_name);
    QStringList failures;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        if (QObject *instance = loader.instance())
            return {instance, {}};
        failures << loader.errorString();
    }
    if (failures.isEmpty())
        return {nullptr,
                QString::fromUtf8("nie ma modułu %1 %2 (szukano: %3)")
                    .arg(what, QString::fromLatin1(file_name), paths.join(QStringLiteral(", ")))};
    // Here only the load errors are joined; the searched paths are listed only when no file was
    // found at all.
    return {nullptr, QString::fromUtf8("nie można wczytać modułu %1: %2")
                         .arg(what, failures.join(QStringLiteral("; ")))};
}
