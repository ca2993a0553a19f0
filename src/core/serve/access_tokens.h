#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The read-only tokens of `waga serve`: a file of ours, one token a line
// (a name for the log may follow after blanks or tabs; lines starting with #
// are comments). A token is what a Bearer header can carry (letters,
// digits, -._~+/ and = at its end); another character refuses the file. A token reads every
// weighing of the site, so the file must be as private as a key: the server refuses to start when
// anyone but its owner may read or write it, as ssh refuses a private key.
class AccessTokens
{
public:
    // Empty when the file was read; otherwise the reason, for the command
    // line. A file without a token, or with a token too short to be safe,
    // is refused too.
    QString load(const QString &path);

    // The name given to the token (or its line number), empty when the
    // token is not one of the file's.
    QString holder(const QByteArray &token) const;

    static constexpr int kShortest = 16;

private:
    struct Entry
    {
        QByteArray digest; // SHA-256: compared in constant time, never the token itself
        QString name;
    };
    QList<Entry> entries_;
};
