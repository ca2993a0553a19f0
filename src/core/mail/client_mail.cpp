#include "core/mail/client_mail.h"

#include "core/operations/operations.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kFileName = QStringLiteral("klient_email.txt");
constexpr int kLockWaitMs = 1000;

bool parse_line(const QString &line, ClientMail *mail)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() < 3 || f[0].isEmpty())
        return false;
    mail->client_code = f[0];
    if (!parse_mail_addresses(f[1], &mail->addresses))
        return false;
    mail->send_documents = f[2].trimmed() == QLatin1String("1");
    return true;
}

QString format_line(const ClientMail &mail)
{
    return mail.client_code + QLatin1Char('\t') + mail.addresses.join(QLatin1Char(';')) +
           QLatin1Char('\t') + (mail.send_documents ? QLatin1Char('1') : QLatin1Char('0'));
}

} // namespace

QString client_mail_path(const QString &data_dir)
{
    return QDir(data_dir).filePath(kFileName);
}

bool parse_mail_addresses(const QString &text, QStringList *addresses, QString *bad)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    // Deliberately loose: the server is the judge of an address; this only
    // keeps out what cannot be one (and any character that would break a
    // mail header).
    static const QRegularExpression form(
        QStringLiteral("^[^@\\s<>\"]+@[^@\\s<>\"]+\\.[^@\\s<>\"]+$"));
    addresses->clear();
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        if (!form.match(part).hasMatch()) {
            if (bad)
                *bad = part;
            return false;
        }
        addresses->append(part);
    }
    return true;
}

Result read_client_mails(const QString &data_dir, QList<ClientMail> *mails)
{
    mails->clear();
    QStringList lines;
    if (const Result r = read_lines_if_any(client_mail_path(data_dir), &lines); !r.ok())
        return r;
    for (const QString &line : std::as_const(lines)) {
        ClientMail mail;
        if (parse_line(line, &mail))
            mails->append(mail);
    }
    return Result::done(int(mails->size()));
}

Result client_mail_of(const QString &data_dir, const QString &client_code, ClientMail *mail)
{
    *mail = ClientMail{client_code, {}, false};
    if (client_code.isEmpty())
        return Result::done(0);
    QList<ClientMail> mails;
    if (const Result r = read_client_mails(data_dir, &mails); !r.ok())
        return r;
    for (const ClientMail &m : std::as_const(mails))
        if (m.client_code == client_code) {
            *mail = m;
            return Result::done(1);
        }
    return Result::done(0);
}

Result save_client_mail(const QString &data_dir, const ClientMail &mail)
{
    return run_data_operation(
        data_dir, QStringLiteral("klient_email"), DataChange::OneFile,
        [&] {
            QStringList lines;
            if (const Result r = read_lines_if_any(client_mail_path(data_dir), &lines); !r.ok())
                return r;
            QStringList kept;
            bool placed = false;
            const bool keep = !mail.addresses.isEmpty() || mail.send_documents;
            for (const QString &line : std::as_const(lines)) {
                if (line.section(QLatin1Char('\t'), 0, 0) != mail.client_code) {
                    kept << line;
                } else if (keep && !placed) {
                    kept << format_line(mail);
                    placed = true;
                }
            }
            if (keep && !placed)
                kept << format_line(mail);
            if (kept == lines)
                return Result::done(0);
            return write_lines(client_mail_path(data_dir), kept);
        },
        kLockWaitMs);
}
