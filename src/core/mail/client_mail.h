#pragma once

#include "core/store/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// Who receives the weighing documents of a client: klient_email.txt beside
// klient.txt in the data folder, one line per client that has an address,
// keyed by the client's code, so the client file keeps its own format:
//
//   <code><TAB><address>[;<address>...]<TAB><1: each final or single
//   weighing's document is mailed | 0: none>
//
// Windows-1250 and CR LF like every data file; read fresh at each use and
// written anew under the data folder's lock, since stations share it.
struct ClientMail
{
    QString client_code;
    QStringList addresses;
    bool send_documents = false;

    bool mails() const { return send_documents && !addresses.isEmpty(); }
    bool operator==(const ClientMail &) const = default;
};

QString client_mail_path(const QString &data_dir);

// Every client's line; a missing file holds none. Lines that cannot be read
// are skipped, never a reason to store no weighing.
Result read_client_mails(const QString &data_dir, QList<ClientMail> *mails);
// The line of `client_code`; a default (no mail) when it has none.
Result client_mail_of(const QString &data_dir, const QString &client_code, ClientMail *mail);
// Replaces the line of mail.client_code (removes it when it has no address
// and sends nothing), under the lock.
Result save_client_mail(const QString &data_dir, const ClientMail &mail);

// An address list as typed: separated by ";", "," or blanks. False (with
// the first address that is no address) when one is not of the form
// name@domain.
bool parse_mail_addresses(const QString &text, QStringList *addresses, QString *bad = nullptr);
