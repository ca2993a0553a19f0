/*
 * Names and guards the operator's report files. default_report_path and with_report_extension form
 * the name. in_data_folder and refuse_data_folder_target keep reports out of the data folder.
 * save_report_file applies that check before writing and rewrites a write failure into the
 * operator's message.
 */
#include "core/report/report_file.h"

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
    // "raport" becomes "raport.txt"; "raport.csv" and an empty path stay as they are.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".txt");
}

namespace {

bool in_data_folder(const DataFolder &data, const QString &path)
{
    // Canonical paths resolve links and "..", and are empty for a folder that does not exist,
    // which then counts as outside. The "/" appended to the data folder keeps a sibling such as
    // "dane2" from matching "dane".
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString data_dir = QFileInfo(data.dir).canonicalFilePath();
    return !folder.isEmpty() && !data_dir.isEmpty() &&
           (folder == data_dir || folder.startsWith(data_dir + QLatin1Char('/')));
}

} // namespace

Result refuse_data_folder_target(const DataFolder &data, const QString &path)
{
    if (!in_data_folder(data, path))
        return Result::done();
    return Result::failed(StoreError::of_file(
        path, QString::fromUtf8("Raport nie może być zapisany w folderze danych: %1").arg(path)));
}

Result save_report_file(const DataFolder &data, const QString &path, const QByteArray &bytes)
{
    if (Result refused = refuse_data_folder_target(data, path); !refused.ok())
        return refused;
    Result written = write_file_bytes(path, bytes);
    // The report goes where the operator chose: the file and the system's
    // words tell what to mend.
    if (written.failed()) {
        // The system's detail is kept twice: in the message after the path, and as the error's own
        // detail.
        const QString detail = written.error.detail;
        written.error = StoreError::of_file(
            path, write_error_text() + QLatin1Char('\r') + path + QStringLiteral(": ") + detail,
            detail);
    }
    return written;
}
