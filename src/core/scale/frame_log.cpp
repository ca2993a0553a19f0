#include "core/scale/frame_log.h"

#include "core/store/text_file.h"

#include <QFileInfo>

QString frame_log_line(const QDateTime &now, const QString &text)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QLatin1Char('0') + QLatin1Char('\t') +
           text;
}

Result frame_log_append(const QString &path, const QDateTime &now, const QString &text)
{
    const QString line = frame_log_line(now, text);
    // Header and first line in one append, so a station sharing the folder
    // never sees a header without its line.
    if (!QFileInfo::exists(path))
        return append_log_lines(path, QStringList{kFrameLogHeader, line});
    return append_log_lines(path, QStringList{line});
}
