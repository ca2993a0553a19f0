#include "core/store/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <unordered_map>

namespace {

// The tables are taken once from ICU's converter, so the mapping itself is
// the well-kept one; the per-byte lookups keep reading 50,000-line monthly
// files cheap.
struct Cp1250Tables
{
    // Every character of the code page lies below U+2200 (the last is
    // U+2122); a direct table keeps encoding sort keys and lines cheap.
    static constexpr char16_t kEncodable = 0x2200;

    std::array<char16_t, 256> to_unicode{};
    std::array<qint16, kEncodable> from_unicode; // the byte, or -1
    std::unordered_map<char16_t, char> beyond;   // should a converter map past it

    Cp1250Tables()
    {
        from_unicode.fill(-1);
        QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s =
                decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            char16_t u = char16_t(b);
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                u = s[0].unicode();
            to_unicode[b] = u;
            // The first byte of a character wins, as it did in a map.
            if (u >= kEncodable)
                beyond.emplace(u, byte);
            else if (from_unicode[u] < 0)
                from_unicode[u] = qint16(static_cast<unsigned char>(byte));
        }
    }
};

const Cp1250Tables &tables()
{
    static const Cp1250Tables t;
    return t;
}

} // namespace

void cp1250_decode_into(const char *data, qsizetype size, QChar *out)
{
    // Most of a data file is ASCII, which is its own code: eight bytes at a
    // time are widened without the table until one is not.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 bytes;
        std::memcpy(&bytes, data + i, sizeof bytes);
        if (bytes & 0x8080808080808080ULL)
            break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = QChar(char16_t(static_cast<unsigned char>(data[i + k])));
    }
    const auto &map = tables().to_unicode;
    for (; i < size; ++i)
        out[i] = QChar(map[static_cast<unsigned char>(data[i])]);
}

QString cp1250_decode(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    cp1250_decode_into(data, size, out.data());
    return out;
}

QByteArray cp1250_encode(const QString &text)
{
    const auto &map = tables().from_unicode;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i].unicode();
        if (u < 0x80) {
            dst[i] = char(u);
            continue;
        }
        if (u < Cp1250Tables::kEncodable) {
            const qint16 b = map[u];
            dst[i] = b < 0 ? '?' : char(b);
            continue;
        }
        const auto it = tables().beyond.find(u);
        dst[i] = it == tables().beyond.end() ? '?' : it->second;
    }
    return out;
}
