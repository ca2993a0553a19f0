#include "core/mail/mail_cli.h"

#include "core/mail/mail_outbox.h"
#include "core/mail/mail_queue.h"
#include "core/operations/operations.h"
#include "core/station/station.h"
#include "core/store/data_folder.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const char kUsage[] =
    "Użycie: waga mail status [DOKUMENT] [--data FOLDER]\n"
    "       waga mail resend DOKUMENT [--data FOLDER]\n"
    "  status            stan wysyłki dokumentów ważenia do klientów: czeka, wysłany\n"
    "                    (z czasem), odrzucony (ze słowami serwera), nie wiadomo,\n"
    "                    czy doszedł (połączenie zerwane przed odpowiedzią serwera)\n"
    "  resend DOKUMENT   wyślij dokument ponownie (wyśle go program stanowiska)\n"
    "  --data FOLDER     folder danych (domyślnie dane/ katalogu bieżącego)\n";

void write(QIODevice &to, const QString &text)
{
    to.write(text.toUtf8());
}

} // namespace

int run_mail_command(const QStringList &arguments, const QString &working_directory,
                     const QString &host, QIODevice &out, QIODevice &err)
{
    QString verb, data, document;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--data") && i + 1 < arguments.size())
            data = arguments[++i];
        else if (verb.isEmpty() && (a == QLatin1String("status") || a == QLatin1String("resend")))
            verb = a;
        else if (!verb.isEmpty() && document.isEmpty() && !a.startsWith(QLatin1String("--")))
            document = a;
        else {
            write(err, QString::fromUtf8(kUsage));
            return kMailBadUsage;
        }
    }
    if (verb.isEmpty() || (verb == QLatin1String("resend") && document.isEmpty())) {
        write(err, QString::fromUtf8(kUsage));
        return kMailBadUsage;
    }
    const QString data_dir = DataFolder::for_command(working_directory, data).dir;
    if (!QDir(data_dir).exists()) {
        write(err, QString::fromUtf8("waga mail: brak folderu danych „%1”\n").arg(data_dir));
        return kMailFailed;
    }
    QHash<QString, MailStatus> status;
    if (const Result r = read_mail_status(data_dir, &status); !r.ok()) {
        write(err, QStringLiteral("waga mail: %1\n").arg(r.error.text()));
        return kMailFailed;
    }
    QList<MailStatus> rows = status.values();
    std::sort(rows.begin(), rows.end(), [](const MailStatus &a, const MailStatus &b) {
        return a.item.weighing < b.item.weighing;
    });
    if (verb == QLatin1String("status")) {
        for (const MailStatus &s : std::as_const(rows)) {
            if (!document.isEmpty() && s.item.document != document)
                continue;
            write(out,
                  QStringLiteral("%1\t%2%3\t%4\n")
                      .arg(s.item.document,
                           s.item.correction ? QString::fromUtf8("korekta, ") : QString(),
                           s.item.addresses.join(QLatin1Char(';')), mail_state_text(s.outcome)));
        }
        return kMailDone;
    }
    int queued = 0;
    for (const MailStatus &s : std::as_const(rows)) {
        if (s.item.document != document)
            continue;
        if (s.outcome.state == MailState::Waiting || s.outcome.state == MailState::Sending) {
            write(out, QString::fromUtf8("%1: już czeka na wysłanie\n").arg(document));
            continue;
        }
        Station station;
        station.working_directory = working_directory;
        station.data.dir = data_dir;
        MailQueue queue(station, host);
        if (const Result r = queue.resend(s.item); !r.ok()) {
            write(err, QStringLiteral("waga mail: %1\n").arg(r.error.text()));
            return kMailFailed;
        }
        ++queued;
        write(out,
              QString::fromUtf8("%1: w kolejce do ponownego wysłania (wyśle program stanowiska)\n")
                  .arg(document));
    }
    if (queued == 0 && std::none_of(rows.cbegin(), rows.cend(), [&](const MailStatus &s) {
            return s.item.document == document;
        })) {
        write(err,
              QString::fromUtf8("waga mail: dokument %1 nie był wysyłany pocztą\n").arg(document));
        return kMailFailed;
    }
    return kMailDone;
}

int mail_command_main(const QStringList &arguments)
{
    QFile out, err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kMailFailed;
    return run_mail_command(arguments, QDir::currentPath(), station_host_name(), out, err);
}
