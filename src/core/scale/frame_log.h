#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QString>

// The optional frame log `log.txt`: one line per text given to the weight
// parser, "yyyy-mm-dd hh:nn0", a TAB and the text. The header line does not
// describe the lines; both are kept as earlier versions wrote them, since
// sites read these files with their own tools.
inline const QString kFrameLogHeader = QStringLiteral("hh:mm;ss,sss;gprotocol;strdisp");

QString frame_log_line(const QDateTime &now, const QString &text);

// Appends one line, writing the header first when the file does not exist.
// Fails when the file could not be written; the caller goes on as if
// it had been (a frame is never lost for want of its log line).
Result frame_log_append(const QString &path, const QDateTime &now, const QString &text);
