/*
 * Reads the site's webhook address file line by line and rejects it as damaged at the first line
 * that is neither blank, a comment, a section header nor a url key with an http or https address.
 * webhooks_wanted reads that file again on each call, and it treats a damaged file like one that
 * names addresses. The secret comes from a separate file whose group and other permission bits
 * must all be clear. Signatures are the hex HMAC-SHA256 of the body behind "sha256=".
 */
#include "core/webhooks/webhook_config.h"

#include "core/store/text_file.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QUrl>

WebhookConfigStatus webhook_config_read(const QString &path, WebhookConfig *config, QString *error)
{
    // Cleared first so a Missing or Damaged result never leaves old addresses behind; the
    // addresses are collected in a local copy and handed over only when every line passed.
    config->urls.clear();
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.status == Result::Missing)
        return WebhookConfigStatus::Missing;
    // Puts the path before the reason, and fills `error` only when the caller gave a pointer.
    auto damaged = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return WebhookConfigStatus::Damaged;
    };
    if (read.status != Result::Done)
        return damaged(read.error.detail);
    WebhookConfig c;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Numbers are 1-based: the file's third line is reported as 3.
        const QString where = QString::fromUtf8("wiersz %1: ").arg(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // `eq <= 0` rejects both a line without '=' (-1) and one starting with '=' (an empty key,
        // 0).
        if (eq <= 0)
            return damaged(where + QString::fromUtf8("brak klucz=wartość"));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // The key is lowercased, so "URL2", "url" and "urlx" all count as addresses.
        if (!key.startsWith(QLatin1String("url")))
            return damaged(where + QString::fromUtf8("nieznany klucz ") + key);
        const QUrl url(value, QUrl::StrictMode);
        // A value with no host, such as "http:path", is refused even when QUrl parses it.
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return damaged(where + QString::fromUtf8("to nie jest adres http ani https: ") + value);
        // Duplicates are compared as exact trimmed text: the second copy is dropped and the first
        // keeps its place, while addresses differing only in case both stay.
        if (!c.urls.contains(value))
            c.urls << value;
    }
    *config = c;
    return WebhookConfigStatus::Loaded;
}

bool webhooks_wanted(const QString &data_dir)
{
    WebhookConfig config;
    switch (
        webhook_config_read(data_dir + QLatin1Char('/') + WebhookConfig::file_name(), &config)) {
    case WebhookConfigStatus::Missing:
        return false;
    case WebhookConfigStatus::Damaged:
        // Damaged counts as wanted, so weighings stored while the file is broken are kept for when
        // it is mended.
        return true;
    case WebhookConfigStatus::Loaded:
        break;
    }
    // A loaded file with only comments or headers has no address, so nothing is kept.
    return !config.urls.isEmpty();
}

QByteArray webhook_secret_read(const QString &path, QString *error)
{
    auto refused = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return QByteArray();
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refused(QString::fromUtf8("nie ma takiego pliku"));
    // Anyone else who can read the secret can sign a weighing of their own.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Any one of the six bits refuses the file: mode 640 fails, mode 600 passes.
    if (info.permissions() & others)
        return refused(QString::fromUtf8("grupa lub inni mogą go czytać lub zmieniać; "
                                         "chmod 600 i trzymać go poza udziałem sieciowym"));
    QByteArray content;
    const Result read = read_file_bytes(path, &content);
    if (!read.ok())
        return refused(read.error.detail.isEmpty() ? QString::fromUtf8("nie można go odczytać")
                                                   : read.error.detail);
    // Only the first line is used, trimmed: content "abc \nrest" gives "abc", and a file holding
    // only a newline gives an empty secret that is refused.
    const qsizetype end = content.indexOf('\n');
    const QByteArray secret = (end < 0 ? content : content.left(end)).trimmed();
    if (secret.isEmpty())
        return refused(QString::fromUtf8("jest pusty"));
    return secret;
}

QByteArray webhook_signature(const QByteArray &body, const QByteArray &secret)
{
    // The 32-byte digest becomes 64 hex characters, so the whole value is 71 bytes.
    return QByteArrayLiteral("sha256=") +
           QMessageAuthenticationCode::hash(body, secret, QCryptographicHash::Sha256).toHex();
}
