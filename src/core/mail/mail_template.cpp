/*
 * Keeps the administrator's mail wording in one file of the data folder and fills it for a
 * weighing. read_mail_template splits the file into subject and body, and falls back to built-in
 * text only when the file is missing. save_mail_template writes the same layout inside a data
 * operation, so what it saves reads back the same. fill_mail_template replaces the brace fields
 * with the weighing's values and puts correction wording in front when asked.
 */
#include "core/mail/mail_template.h"

#include "core/operations/operations.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QRegularExpression>

MailTemplate default_mail_template()
{
    return {QString::fromUtf8("Dokument ważenia nr {numer}"),
            QString::fromUtf8("Dzień dobry,\n\n"
                              "w załączeniu przesyłamy dokument ważenia nr {numer} z dnia {data}\n"
                              "(pojazd {rejestracja}, towar {towar}, netto {netto}).\n\n"
                              "Kod kontrolny dokumentu: {kod}\n\n"
                              "Wiadomość wysłana automatycznie, prosimy na nią nie odpowiadać.")};
}

QString mail_template_path(const QString &data_dir)
{
    return QDir(data_dir).filePath(QStringLiteral("poczta_szablon.txt"));
}

Result read_mail_template(const QString &data_dir, MailTemplate *mail)
{
    QStringList lines;
    const Result r = read_lines(mail_template_path(data_dir), &lines);
    // Only a missing file yields the default, as done(0); any other read failure is passed on. A
    // file that exists, even an empty one, gives its own subject and body with done(1).
    if (r.status == Result::Missing) {
        *mail = default_mail_template();
        return Result::done(0);
    }
    if (!r.ok())
        return r;
    // value(0) gives an empty subject for an empty file, and mid(1) of a one-line file gives an
    // empty body.
    mail->subject = lines.value(0);
    mail->body = lines.mid(1).join(QLatin1Char('\n'));
    return Result::done(1);
}

Result save_mail_template(const QString &data_dir, const MailTemplate &mail)
{
    QString subject = mail.subject;
    // Line breaks in the subject collapse to one space, since the subject must stay the file's
    // first line: "A\r\nB" is saved as "A B".
    subject.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    QString body = mail.body;
    // CRLF is turned into LF before splitting, so no body line keeps a trailing carriage return.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = QStringList{subject} + body.split(QLatin1Char('\n'));
    return run_data_operation(data_dir, QStringLiteral("poczta_szablon"), DataChange::OneFile,
                              [&] { return write_lines(mail_template_path(data_dir), lines); });
}

FilledMail fill_mail_template(const MailTemplate &mail, const w_record &record, int decimals,
                              const QString &unit, bool correction)
{
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("{numer}"), record.weight_doc},
        {QStringLiteral("{data}"), (record.time_out.isValid() ? record.time_out : record.time_in)
                                       .toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("{rejestracja}"), record.registry},
        {QStringLiteral("{towar}"), record.material_name},
        {QStringLiteral("{klient}"), record.client_name},
        {QStringLiteral("{netto}"),
         mass_text(record.weight_net, decimals) + QLatin1Char(' ') + unit},
        {QStringLiteral("{kod}"), weighing_journal::check_code(record, decimals)},
    };
    FilledMail out{mail.subject, mail.body};
    for (const auto &[field, value] : fields) {
        out.subject.replace(field, value);
        out.body.replace(field, value);
    }
    // The correction wording is added after the fields are filled, so it is never searched for
    // fields.
    if (correction) {
        out.subject = QString::fromUtf8("KOREKTA: ") + out.subject;
        out.body = QString::fromUtf8("To jest korekta wcześniej przesłanego dokumentu ważenia; "
                                     "zastępuje on poprzednią wersję.\n\n") +
                   out.body;
    }
    return out;
}
