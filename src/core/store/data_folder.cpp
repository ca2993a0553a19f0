/*
 * Resolves the data folder to an absolute, cleaned path ending in "/", either the working
 * directory's dane/ or a folder named relative to it, and gives the operator's text for an
 * unreachable shared folder.
 */
#include "core/store/data_folder.h"

#include <QDir>
#include <QFileInfo>

DataFolder DataFolder::in_working_directory(const QString &working_directory)
{
    DataFolder f;
    f.dir = QDir(QFileInfo(working_directory).absoluteFilePath()).filePath(QStringLiteral("dane"));
    f.dir = QDir::cleanPath(f.dir) + QLatin1Char('/');
    return f;
}

DataFolder DataFolder::for_command(const QString &working_directory, const QString &data_option)
{
    if (data_option.isEmpty())
        return in_working_directory(working_directory);
    DataFolder f;
    // An absolute --data is kept as given; a relative one resolves against the working directory,
    // e.g. "/w" with "../x" gives "/x/".
    f.dir =
        QDir::cleanPath(QDir(working_directory).absoluteFilePath(data_option)) + QLatin1Char('/');
    return f;
}

bool DataFolder::exists() const
{
    // False both when nothing is there and when a plain file has the name.
    return QFileInfo(dir).isDir();
}

QString folder_unreachable_text()
{
    return QStringLiteral("Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!");
}
