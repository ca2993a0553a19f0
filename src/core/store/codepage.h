#pragma once

#include <QByteArray>
#include <QString>

// Every data file is Windows-1250, one byte per character.
//
// Decoding never fails: the five bytes that the code page leaves undefined
// (0x81 0x83 0x88 0x90 0x98) become the C1 control characters of the same
// value, so a line read and written back keeps its bytes. Encoding turns a
// character the code page cannot hold into "?".
QString cp1250_decode(const char *data, qsizetype size);
inline QString cp1250_decode(const QByteArray &bytes)
{
    return cp1250_decode(bytes.constData(), bytes.size());
}
// The same into `size` characters at `out`.
void cp1250_decode_into(const char *data, qsizetype size, QChar *out);
QByteArray cp1250_encode(const QString &text);
