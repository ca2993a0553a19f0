/*
 * Turns a stored weighing into a line of this station's mail outbox when its client wants mail.
 * stage finds the client code, reads that client's mail wish and builds a MailItem carrying an id,
 * the addresses and the formatted record, then hands it to MailOutbox::stage. resend copies an
 * item under a fresh id and appends it. Ids are what the worker keeps its marks by, so each path
 * makes an id of its own.
 */
#include "core/mail/mail_queue.h"

#include "core/mail/client_mail.h"
#include "core/masterdata/client_record.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QRegularExpression>

QString mail_id(const QString &host_stem, const w_record &record)
{
    QString doc = record.weight_doc;
    // Any character other than a letter, digit, underscore, dot or hyphen becomes an underscore,
    // so a document "W 12/3" gives "W_12_3". Both times are 14-digit stamps, giving an id of the
    // form stem-stamp-stamp-W_12_3.
    doc.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString format = QStringLiteral("yyyyMMddhhmmss");
    return QStringLiteral("%1-%2-%3-%4")
        .arg(host_stem, record.time_in.toString(format), record.time_out.toString(format), doc);
}

Result mail_client_code(const QString &data_dir, const w_record &record, QString *code)
{
    *code = record.client_code;
    // A code already on the record wins. With no code and no client name there is nothing to look
    // up, and the code stays empty.
    if (!code->isEmpty() || record.client_name.isEmpty())
        return Result::done();
    QStringList lines;
    if (const Result r =
            read_lines_if_any(QDir(data_dir).filePath(QStringLiteral("klient.txt")), &lines);
        !r.ok())
        return r;
    // The first line whose name equals the weighing's client name gives the code. With no match
    // the code stays empty and the call still succeeds.
    for (const QString &line : std::as_const(lines)) {
        const client_record client = client_line_parse(line);
        if (client.name == record.client_name) {
            *code = client.code;
            break;
        }
    }
    return Result::done();
}

MailQueue::MailQueue(Station &station, const QString &host)
    : station_(station), outbox_(station.data.dir, host)
{
}

Result MailQueue::stage(const w_record &record, bool correction)
{
    ClientMail wish;
    QString code;
    // A file that cannot be read stores nothing: the weighing would
    // otherwise be stored without the mail its client asked for.
    if (const Result r = mail_client_code(station_.data.dir, record, &code); !r.ok())
        return r;
    if (const Result r = client_mail_of(station_.data.dir, code, &wish); !r.ok())
        return r;
    if (!wish.mails())
        return Result::done(0);
    MailItem item;
    item.id = mail_id(outbox_.host_stem(), record);
    // A correction gets a suffix with the current time, so its id differs from the first mail's
    // and from earlier corrections.
    if (correction)
        item.id +=
            QStringLiteral("-K") + station_.clock->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    item.correction = correction;
    item.document = record.weight_doc;
    item.weighing = mail_weighing_key(record.weight_doc, record.time_in);
    item.client_code = code;
    item.addresses = wish.addresses;
    item.record = format_record(record, station_.settings.Ilosc_miejsc_dziesietnych);
    const Result staged = outbox_.stage(item);
    if (!staged.ok())
        qWarning().noquote() << "waga: poczta:" << staged.error.text();
    // Done(1) counts the one staged line. A failed stage returns its error to the caller's
    // operation after logging it.
    return staged.ok() ? Result::done(1) : staged;
}

Result MailQueue::resend(const MailItem &item)
{
    MailItem again = item;
    again.id = item.id + QStringLiteral("-P") +
               station_.clock->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    return outbox_.append(again);
}
