#pragma once

#include "core/store/record.h"
#include "core/store/result.h"

#include <QString>

// The subject and body of a weighing document's mail, as the administrator
// words them in the settings: poczta_szablon.txt in the data folder, its
// first line the subject, the rest the body. Fields in braces are filled
// from the weighing: {numer} {data} {rejestracja} {towar} {klient} {netto}
// {kod} (the check code printed on the document). A correction's subject
// and body say so before the administrator's words.
struct MailTemplate
{
    QString subject;
    QString body;

    bool operator==(const MailTemplate &) const = default;
};

MailTemplate default_mail_template();
QString mail_template_path(const QString &data_dir);
// The default when the file is missing.
Result read_mail_template(const QString &data_dir, MailTemplate *mail);
Result save_mail_template(const QString &data_dir, const MailTemplate &mail);

struct FilledMail
{
    QString subject;
    QString body;
};
FilledMail fill_mail_template(const MailTemplate &mail, const w_record &record, int decimals,
                              const QString &unit, bool correction);
