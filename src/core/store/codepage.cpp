#include "core/store/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <unordered_map>

namespace {

// The tables are taken once from ICU's converter, so the mapping itself is
// the well-kept one; the per-byte lookups keep reading 50,000-line monthly
// files cheap.
struct Cp1250Tables
{
    std::array<char16_t, 256> to_unicode{};
    std::unordered_map<char16_t, char> from_unicode;

    Cp1250Tables()
    {
        QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s =
                decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            char16_t u = char16_t(b);
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                u = s[0].unicode();
            to_unicode[b] = u;
            from_unicode.emplace(u, byte);
        }
    }
};

const Cp1250Tables &tables()
{
    static const Cp1250Tables t;
    return t;
}

} // namespace

QString cp1250_decode(const char *data, qsizetype size)
{
    const auto &map = tables().to_unicode;
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = QChar(map[static_cast<unsigned char>(data[i])]);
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
        const auto it = map.find(u);
        dst[i] = it == map.end() ? '?' : it->second;
    }
    return out;
}
