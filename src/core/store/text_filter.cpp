#include "core/store/text_filter.h"

QString filter_key(const QString &text)
{
    // Ł has no decomposition into L and a mark, unlike the other letters.
    static const QString marked = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString plain = QStringLiteral("ACELNOSZZACELNOSZZ");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128) {
            out += u >= 'a' && u <= 'z' ? QChar(char16_t(u - 'a' + 'A')) : c;
        } else if (const qsizetype i = marked.indexOf(c); i >= 0) {
            out += plain[i];
        } else {
            // Other letters of other languages: the base letter, its marks dropped.
            for (const QChar d : QString(c).normalized(QString::NormalizationForm_D))
                if (!d.isMark())
                    out += d.toUpper();
        }
    }
    return out;
}

bool text_filter_match(const QString &text, const QString &filter)
{
    return filter.isEmpty() || filter_key(text).contains(filter_key(filter));
}
