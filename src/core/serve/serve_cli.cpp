/*
 * Parses the serve command's arguments, then prepares the data folder, the access tokens and
 * either the remote database or the local folder's routes. It then binds the API server and runs
 * the Qt event loop. Bad arguments return kServeBadUsage, and a folder, token, database,
 * certificate or address that cannot be used returns kServeFailed, each after one line on stderr.
 * The caches, the remote reader, the site view and the webhook sender live in this function's
 * frame for the whole event loop, so the routes can hold pointers to them.
 */
#include "core/serve/serve_cli.h"

#include "core/app/command_options.h"
#include "core/app/startup_checks.h"
#include "core/remotelog/remote_config.h"
#include "core/report/report_month_cache.h"
#include "core/serve/api_server.h"
#include "core/serve/remote_weighings.h"
#include "core/serve/report_cache.h"
#include "core/serve/serve_routes.h"
#include "core/serve/site_view.h"
#include "core/serve/tls_files.h"
#include "core/serve/webhook_delivery.h"
#include "core/station/clock.h"
#include "core/store/data_folder.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Printed on stdout for --help; it should match the names that take and valued accept.
const char kHelp[] =
    "Użycie: waga serve [opcje]\n"
    "Ważenia folderu danych przez HTTP (JSON, CSV) dla biura i księgowości; tylko odczyt.\n"
    "\n"
    "  --data FOLDER            folder danych (domyślnie dane/ katalogu bieżącego)\n"
    "  --listen ADRES:PORT      adres nasłuchu (domyślnie 127.0.0.1:8470; port 0: wolny)\n"
    "  --tokens PLIK            klucze dostępu, jeden w wierszu, plik tylko dla\n"
    "                           właściciela (domyślnie waga-serve.tokens)\n"
    "  --cert PLIK --key PLIK   certyfikat i klucz PEM: HTTPS zamiast HTTP\n"
    "  --rate N                 zapytań na sekundę jednego klienta (domyślnie 20)\n"
    "  --webhook-secret PLIK    sekret podpisu webhooków (plik tylko dla właściciela);\n"
    "                           potrzebny, gdy webhooki.ini folderu danych podaje adresy\n"
    "  --remote                 ważenia wszystkich zakładów z bazy zdalnego logu\n"
    "                           (połączenie z zdalny_log.ini folderu danych)\n"
    "  --help                   ta pomoc\n"
    "\n"
    "Kod wyjścia: 1 nie można użyć folderu danych, kluczy, certyfikatu lub adresu,\n"
    "2 błędne argumenty.\n";

struct Command
{
    QString data_dir;
    QString listen = QStringLiteral("127.0.0.1:8470");
    QString tokens = QStringLiteral("waga-serve.tokens");
    QString cert;
    QString key;
    QString webhook_secret;
    // Requests per second for each client; RateLimit also gets a burst of twice this, at least 1.
    double rate = 20;
    bool remote = false;
    bool help = false;
};

void say(const QString &text)
{
    // Each message is one stderr line with the command's prefix; the server's log uses the same
    // function.
    std::fprintf(stderr, "waga serve: %s\n", text.toUtf8().constData());
}

bool parse_listen(const QString &text, QHostAddress *address, quint16 *port)
{
    // The last colon splits host from port, so a bracketed IPv6 address such as [::1]:8470 keeps
    // its inner colons. Text with no colon, or one that starts with a colon, is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // An empty or non-numeric port fails toUInt. Port 0 passes here, and the port actually bound
    // is printed later.
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return false;
    // The name localhost is mapped to the IPv4 loopback, since setAddress takes only literal
    // addresses.
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    if (!address->setAddress(host))
        return false;
    *port = quint16(p);
    return true;
}

} // namespace

int serve_command_main(const QStringList &arguments)
{
    Command c;
    QString error;
    // Options that take a value; the two plain flags are passed separately to
    // read_command_options.
    const QStringList valued = {"--data", "--listen", "--tokens",        "--cert",
                                "--key",  "--rate",   "--webhook-secret"};
    const auto take = [&c](const CommandOption &o, QString *why) {
        if (o.name == QLatin1String("--help"))
            c.help = true;
        else if (o.name == QLatin1String("--remote"))
            c.remote = true;
        else if (o.name == QLatin1String("--data"))
            c.data_dir = o.value;
        else if (o.name == QLatin1String("--listen"))
            c.listen = o.value;
        else if (o.name == QLatin1String("--tokens"))
            c.tokens = o.value;
        else if (o.name == QLatin1String("--cert"))
            c.cert = o.value;
        else if (o.name == QLatin1String("--key"))
            c.key = o.value;
        else if (o.name == QLatin1String("--webhook-secret"))
            c.webhook_secret = o.value;
        else {
            // The remaining valued name is --rate. A value such as "0", "-5" or "abc" is refused
            // as bad usage.
            bool ok = false;
            c.rate = o.value.toDouble(&ok);
            if (!ok || c.rate <= 0) {
                *why = QString::fromUtf8("błędna liczba zapytań na sekundę „%1”").arg(o.value);
                return false;
            }
        }
        return true;
    };
    if (!read_command_options(arguments, {"--help", "--remote"}, valued, take, &error)) {
        say(error);
        return kServeBadUsage;
    }
    // Help is checked after parsing, so a malformed argument is still reported even next to
    // --help.
    if (c.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    QHostAddress address;
    quint16 port = 0;
    if (!parse_listen(c.listen, &address, &port)) {
        say(QString::fromUtf8("błędny adres nasłuchu „%1” (ADRES:PORT, np. 127.0.0.1:8470)")
                .arg(c.listen));
        return kServeBadUsage;
    }
    // HTTPS needs both files and plain HTTP needs neither; a single one is refused.
    if (c.cert.isEmpty() != c.key.isEmpty()) {
        say(QString::fromUtf8("HTTPS wymaga obu: --cert i --key"));
        return kServeBadUsage;
    }
    const QString here = QDir::currentPath();
    DataFolder data = DataFolder::in_working_directory(here);
    // A relative --data path is resolved against the working directory, cleaned, and given a
    // trailing slash.
    if (!c.data_dir.isEmpty())
        data.dir = QDir::cleanPath(QDir(here).absoluteFilePath(c.data_dir)) + '/';
    if (!data.exists()) {
        say(QString::fromUtf8("brak folderu danych %1").arg(data.dir));
        return kServeFailed;
    }

    AccessTokens tokens;
    // The tokens path is also taken relative to the working directory; a non-empty message means
    // the file was refused.
    if (const QString refused = tokens.load(QDir(here).absoluteFilePath(c.tokens));
        !refused.isEmpty()) {
        say(refused);
        return kServeFailed;
    }

    ReportMonthCache months;
    ReportCache reports;
    std::unique_ptr<RemoteWeighings> remote;
    std::unique_ptr<SiteView> site_view;
    std::unique_ptr<WebhookDelivery> webhooks;
    // With the default rate of 20 the burst is 40; with a rate of 0.25 the burst is raised to 1.
    ApiServer server(tokens, RateLimit{c.rate, std::max(1.0, 2 * c.rate)});
    if (c.remote) {
        RemoteConfig config;
        const QString path = data.file(RemoteConfig::file_name());
        if (remote_config_read(path, &config, &error) != RemoteConfigStatus::Loaded) {
            say(error.isEmpty() ? QString::fromUtf8("brak pliku %1: --remote czyta bazę, którą on "
                                                    "wskazuje")
                                      .arg(path)
                                : error);
            return kServeFailed;
        }
        remote = std::make_unique<RemoteWeighings>(remote_connection_string(config));
        QStringList sites;
        // The database is queried once at startup, so a bad connection stops the command instead
        // of failing on the first request.
        if (!remote->sites(&sites, &error)) {
            say(QString::fromUtf8("baza zdalnego logu nie odpowiada: %1").arg(error));
            return kServeFailed;
        }
        // In remote mode none of the local folder's routes, webhook delivery or site view is set
        // up.
        add_remote_serve_routes(server, remote.get(), &system_clock());
    } else {
        // The webhooks' sender changes the folder under its lock, as a
        // station does: on a share whose locks stay on this machine that
        // lock keeps no station out, and the folder is refused as the
        // window's start refuses it.
        Station station;
        station.working_directory = here;
        station.data = data;
        // A station file that is there but cannot be read is refused, not
        // taken for none: it may be the one that allows the share.
        if (const Result read = load_station_file(station, StationFile::default_path());
            read.failed()) {
            say(read.error.text());
            return kServeFailed;
        }
        if (const Result share = check_data_folder_share(station); share.failed()) {
            say(share.error.text());
            return kServeFailed;
        }
        // Each stored weighing to the site's receivers, from the stations'
        // outboxes; none configured, none started.
        if (!c.webhook_secret.isEmpty())
            c.webhook_secret = QDir(here).absoluteFilePath(c.webhook_secret);
        QString refused;
        webhooks = start_webhook_delivery(data.dir, c.webhook_secret, &refused);
        // Any refusal text means failure, whether or not a sender was returned.
        if (!refused.isEmpty()) {
            say(refused);
            return kServeFailed;
        }
        // ServeData holds pointers to months and reports, which stay alive because they live until
        // this function returns.
        add_serve_routes(server, ServeData{data, &system_clock(), &months, &reports});
        // The manager's page and the live weight, for a site's own folder.
        if (const Result made = SiteView::create(server, data, &site_view); !made.ok()) {
            say(made.error.text());
            return kServeFailed;
        }
    }

    std::optional<QSslConfiguration> tls;
    if (!c.cert.isEmpty()) {
        QSslConfiguration config;
        if (!load_tls_files(c.cert, c.key, &config, &error)) {
            say(error);
            return kServeFailed;
        }
        tls = config;
    }
    server.set_log(say);
    // listen returns the port actually bound, which differs from port when port is 0; 0 means it
    // failed.
    const quint16 bound = server.listen(address, port, tls);
    if (bound == 0) {
        say(QString::fromUtf8("nie można nasłuchiwać na %1").arg(c.listen));
        return kServeFailed;
    }
    const QString scheme = c.cert.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // An IPv6 host is bracketed so the printed URL can be parsed.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    // The one line a supervisor or a test reads to find the port.
    std::printf("waga serve: %s://%s:%u/ folder %s\n", scheme.toUtf8().constData(),
                host.toUtf8().constData(), unsigned(bound), data.dir.toUtf8().constData());
    std::fflush(stdout);
    // The event loop runs until the application quits, and its result becomes the command's exit
    // code.
    return QCoreApplication::exec();
}
