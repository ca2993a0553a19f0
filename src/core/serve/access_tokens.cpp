/*
 * Loads the tokens file into a list of SHA-256 digests, each with a name, and tells which name a
 * presented token belongs to. load checks that the file exists and is private before reading it,
 * then refuses the whole file at the first bad line or when no token is left. holder only looks at
 * what the last load appended: it hashes the presented token once and compares that digest with
 * every stored one.
 */
#include "core/serve/access_tokens.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Only digests are kept and compared, so every stored entry is 32 bytes whatever the token's
// length.
QByteArray digest_of(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

// Every byte pair is XORed and ORed into one flag with no early exit, so the time does not depend
// on where two digests differ. All digests here are 32 bytes, so the size check returns early only
// for other input.
bool same_digest(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// What a client can send as "Authorization: Bearer <token>" (RFC 6750):
// a token with other characters could never be used.
bool sendable(const QByteArray &token)
{
    // Trailing '=' padding is stepped over first, so '=' passes only at the end: "abc==" checks
    // "abc", while "a=b" fails on its '='.
    qsizetype end = token.size();
    while (end > 0 && token[end - 1] == '=')
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = token[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArrayView("-._~+/").contains(c);
        if (!ok)
            return false;
    }
    // An empty token, or one of nothing but '=', leaves end at 0 and is refused.
    return end > 0;
}

} // namespace

QString AccessTokens::load(const QString &path)
{
    // Cleared first, so a second load does not keep the tokens of an earlier file.
    entries_.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return QString::fromUtf8("brak pliku kluczy dostępu %1").arg(path);
    const QFile::Permissions open_to_others = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
    // Any group or other bit, even execute, refuses the file: mode 600 or 400 passes, 640 or 604
    // does not.
    if (info.permissions() & open_to_others) {
        return QString::fromUtf8("plik kluczy dostępu %1 mogą czytać lub zmieniać inni niż "
                                 "jego właściciel; zostaw dostęp tylko jemu: chmod 600 %1")
            .arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString::fromUtf8("nie można odczytać pliku kluczy dostępu %1: %2")
            .arg(path, file.errorString());
    int number = 0;
    while (!file.atEnd()) {
        // Counted before the skip, so the number in messages and default names is the line's place
        // in the file, blanks and comments included.
        ++number;
        // Trimming drops the line end (LF or CR LF) and any surrounding blanks, so an indented
        // line is read too.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The token ends at the first blank or tab, whichever comes first;
        // the name is the rest, after any run of them.
        qsizetype blank = 0;
        // With no blank or tab the token is the whole line and the name comes out empty.
        while (blank < line.size() && line[blank] != ' ' && line[blank] != '\t')
            ++blank;
        const QByteArray token = line.left(blank);
        if (!sendable(token)) {
            return QString::fromUtf8("klucz w wierszu %1 pliku %2 ma znak, którego nie można "
                                     "wysłać w nagłówku Authorization (dozwolone: litery, "
                                     "cyfry i -._~+/, na końcu =)")
                .arg(number)
                .arg(path);
        }
        // The length counts trailing '=' as well: 16 characters pass, 15 are refused.
        if (token.size() < kShortest) {
            return QString::fromUtf8("klucz w wierszu %1 pliku %2 jest krótszy niż %3 znaków")
                .arg(number)
                .arg(path)
                .arg(kShortest);
        }
        // "tokenvalue   front desk" gives the name "front desk"; a line with only a token is named
        // by its line number.
        QString name = QString::fromUtf8(line.mid(blank).trimmed());
        if (name.isEmpty())
            name = QStringLiteral("wiersz %1").arg(number);
        // A token listed twice is kept twice; holder answers with the earlier line's name.
        entries_.append({digest_of(token), name});
    }
    // A file of only comments and blank lines is refused like an empty one.
    if (entries_.isEmpty())
        return QString::fromUtf8("plik kluczy dostępu %1 nie zawiera żadnego klucza").arg(path);
    return {};
}

QString AccessTokens::holder(const QByteArray &token) const
{
    // An empty token is never hashed and has no holder.
    if (token.isEmpty())
        return {};
    const QByteArray digest = digest_of(token);
    QString found;
    // Every entry is compared, so the time taken tells nothing of which.
    for (const Entry &e : entries_) {
        // The isEmpty test keeps the first match while the loop still visits every entry.
        if (same_digest(e.digest, digest) && found.isEmpty())
            found = e.name;
    }
    return found;
}
