/*
 * Makes the picture's folder, then hands the bytes to file_io::write_whole_file. It gives done
 * with a count of one, or failed naming the folder or the file.
 */
#include "core/store/picture_file.h"

#include "core/store/file_io.h"

#include <QDir>
#include <QFileInfo>

Result write_picture(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Result::failed(
            StoreError::of_file(folder, QStringLiteral("nie można utworzyć folderu")));
    QString error;
    if (!file_io::write_whole_file(path, bytes, &error))
        return Result::failed(StoreError::of_file(path, error));
    return Result::done(1);
}
