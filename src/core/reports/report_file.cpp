#include "core/reports/report_file.h"

#include "core/store/text_file.h"

#include <QDir>
#include <QFileInfo>

QString reports_folder(const QString &working_directory)
{
    const QString folder = QDir(working_directory).filePath(QStringLiteral("raporty"));
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

QString default_report_path(const QString &working_directory, const QString &name)
{
    QString folder = reports_folder(working_directory);
    if (folder.isEmpty())
        folder = working_directory;
    return QDir(folder).filePath(name + QStringLiteral(".txt"));
}

QString with_report_extension(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".txt");
}

bool save_report_file(const QString &path, const QByteArray &bytes, QString *error)
{
    QString detail;
    if (write_file_bytes(path, bytes, &detail))
        return true;
    if (error)
        *error = write_error_text() + QLatin1Char('\r') + path + QStringLiteral(": ") + detail;
    return false;
}
