/*
 * Proposes, completes and writes the path of a saved report file, giving it a .txt extension by
 * default.
 */
#include "core/reports/report_file.h"

#include "core/store/text_file.h"

#include <QDir>
#include <QFileInfo>

QString default_report_path(const QString &reports_folder, const QString &name)
{
    // A folder that cannot be made only leaves the dialog to start elsewhere.
    QDir().mkpath(reports_folder);
    return QDir(reports_folder).filePath(name + QStringLiteral(".txt"));
}

QString with_report_extension(const QString &path)
{
    // Only a non-empty path with no suffix gets .txt, so a name typed as report.csv stays as it
    // is.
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
