/*
 * Runs the `bdo status` and `bdo resend` commands on a data folder without a display. status only
 * reads this host's outbox files and says why sending could not happen. resend checks the station
 * file and BDO settings, moves set-aside rows back into the outbox, starts a BdoLink and waits up
 * to two minutes for it. Both end by printing the counts, the confirmations of unknown outcome and
 * the set-aside words.
 */
#include "core/bdo/bdo_cli.h"

#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_outbox.h"
#include "core/bdo/bdo_settings.h"
#include "core/operations/operations.h"
#include "core/settings/station_file.h"
#include "core/store/data_folder.h"
#include "core/store/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

const char kUsage[] =
    "Użycie: waga bdo status|resend [--data FOLDER]\n"
    "  status            potwierdzenia kart przekazania tego stanowiska: czekające\n"
    "                    (w tym niepewne: wysłane bez odpowiedzi BDO), wysłane,\n"
    "                    odłożone (z odpowiedzią BDO)\n"
    "  resend            odłożone potwierdzenia z powrotem do wysłania i próba\n"
    "                    wysłania wszystkich czekających\n"
    "  --data FOLDER     folder danych (domyślnie dane/ katalogu bieżącego)\n";

void write(QIODevice &to, const QString &text)
{
    // Writes UTF-8 bytes straight to the device, with no text codec in between.
    to.write(text.toUtf8());
}

void write_counts(QIODevice &out, const BdoCounts &c)
{
    write(out, QString::fromUtf8("czekające: %1\nniepewne: %2\nwysłane: %3\nodłożone: %4\n")
                   .arg(c.waiting)
                   .arg(c.unknown)
                   .arg(c.sent)
                   .arg(c.set_aside));
}

// The confirmations sent whose answer did not come: the running program
// asks BDO for each card's state before it sends anything more for it.
void write_unknown(QIODevice &out, const BdoOutbox &outbox)
{
    QList<PendingConfirmation> rows;
    QHash<QString, QDateTime> since;
    // If either read fails, nothing is printed rather than a partial list.
    if (!outbox.waiting(&rows).ok() || !outbox.unknown(&since).ok())
        return;
    for (const PendingConfirmation &c : std::as_const(rows))
        if (since.contains(c.id))
            write(out, QString::fromUtf8("  niepewne: karta %1, ważenie %2: wysłane %3 bez "
                                         "odpowiedzi BDO; stan karty do sprawdzenia w BDO\n")
                           .arg(c.card_number, c.document,
                                since.value(c.id).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
}

// The set-aside confirmations with what BDO said of each.
void write_set_aside(QIODevice &out, const BdoOutbox &outbox)
{
    QStringList lines;
    if (!read_lines(outbox.set_aside_path(), &lines).ok())
        return;
    for (const QString &line : std::as_const(lines))
        if (line.startsWith(QLatin1String("# ")))
            write(out, QStringLiteral("  %1\n").arg(line.mid(2)));
}

// Sends what waits, for at most `wait_ms`: the counts of the first round that
// ends with nothing waiting, or of the last one.
BdoCounts send_now(BdoLink &link, int wait_ms, QString *error)
{
    // Starts from the counts on disk, so a link that never signals within wait_ms still reports
    // the outbox as it stands.
    BdoCounts last = link.outbox().counts();
    QEventLoop loop;
    QObject::connect(&link, &BdoLink::counts_changed, &loop,
                     [&](const BdoCounts &counts, const QString &e) {
                         last = counts;
                         *error = e;
                         // An error ends the wait at once, as does an empty queue. Otherwise the
                         // timer below is the only way out.
                         if (counts.waiting == 0 || !e.isEmpty())
                             loop.quit();
                     });
    // Both the timer and the connection have the loop as their context, so neither fires after the
    // loop is gone.
    QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
    loop.exec();
    return last;
}

} // namespace

int run_bdo_command(const QStringList &arguments, const QString &working_directory,
                    const QString &host, QIODevice &out, QIODevice &err)
{
    QString verb, data;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // `--data` with nothing after it falls to the usage branch. A second verb does too, so
        // `status resend` returns kBdoBadUsage.
        if (a == QLatin1String("--data") && i + 1 < arguments.size())
            data = arguments[++i];
        else if (verb.isEmpty() && (a == QLatin1String("status") || a == QLatin1String("resend")))
            verb = a;
        else {
            write(err, QString::fromUtf8(kUsage));
            return kBdoBadUsage;
        }
    }
    if (verb.isEmpty()) {
        write(err, QString::fromUtf8(kUsage));
        return kBdoBadUsage;
    }
    // DataFolder::for_command resolves `data` against the working directory; with no --data, the
    // usage text names dane/ as the default.
    const QString data_dir = DataFolder::for_command(working_directory, data).dir;
    if (!QDir(data_dir).exists()) {
        write(err, QString::fromUtf8("waga bdo: brak folderu danych „%1”\n").arg(data_dir));
        return kBdoFailed;
    }
    BdoOutbox outbox(data_dir, host);
    if (verb == QLatin1String("status")) {
        const BdoCounts counts = outbox.counts();
        write_counts(out, counts);
        write_unknown(out, outbox);
        write_set_aside(out, outbox);
        // What waits would wait for ever on a station that cannot send.
        BdoSite site;
        StationFile station;
        // status does not fail on these: an unreadable station file or incomplete BDO settings
        // print a 'nie wyśle' line, and the command still returns kBdoDone.
        if (const Result r = StationFile::read(StationFile::default_path(), &station); !r.ok())
            write(out, QString::fromUtf8("nie wyśle: %1\n").arg(r.error.text()));
        else if (load_bdo_site(data_dir, station.bdo_client_secret, &site).ok() &&
                 !site.configured())
            write(out,
                  QString::fromUtf8("nie wyśle: %1\n")
                      .arg(site.missing(bdo_site_path(data_dir), StationFile::default_path())));
        return kBdoDone;
    }

    // Settings that cannot send move nothing back.
    BdoSite site;
    StationFile station;
    if (const Result r = StationFile::read(StationFile::default_path(), &station); !r.ok()) {
        // Its client secret must not be taken for none.
        write(err, QStringLiteral("waga bdo: %1\n").arg(r.error.text()));
        return kBdoFailed;
    }
    if (const Result r = load_bdo_site(data_dir, station.bdo_client_secret, &site); !r.ok()) {
        // A missing BDO settings file gets a message naming that file; any other read error prints
        // the store's text.
        write(err, r.status == Result::Missing
                       ? QString::fromUtf8("waga bdo: brak ustawień BDO w %1\n")
                             .arg(bdo_site_path(data_dir))
                       : QStringLiteral("waga bdo: %1\n").arg(r.error.text()));
        return kBdoFailed;
    }
    if (!site.configured()) {
        write(err, QString::fromUtf8("waga bdo: niepełne ustawienia BDO: %1\n")
                       .arg(site.missing(bdo_site_path(data_dir), StationFile::default_path())));
        return kBdoFailed;
    }
    int moved = 0;
    // Set-aside rows move back before the module is loaded, so a link that then fails to start
    // leaves them waiting in the outbox.
    if (const Result r = outbox.resend(&moved); !r.ok()) {
        write(err, QStringLiteral("waga bdo: %1\n").arg(r.error.text()));
        return kBdoFailed;
    }
    write(out, QString::fromUtf8("z powrotem do wysłania: %1\n").arg(moved));
    BdoLink link(site, data_dir, host);
    QString why;
    if (!link.start(&why)) {
        write(err, QStringLiteral("waga bdo: %1\n").arg(why));
        return kBdoFailed;
    }
    QString error;
    // Waits at most 120000 ms, which is two minutes.
    const BdoCounts counts = send_now(link, 120000, &error);
    write_counts(out, counts);
    write_unknown(out, outbox);
    write_set_aside(out, outbox);
    if (!error.isEmpty())
        write(err, QStringLiteral("waga bdo: %1\n").arg(error));
    // Success only when the outbox is empty and the set-aside file holds no rows. For example, one
    // row refused by BDO during the wait gives kBdoFailed even with no error text.
    return counts.waiting == 0 && counts.set_aside == 0 ? kBdoDone : kBdoFailed;
}

int bdo_command_main(const QStringList &arguments)
{
    QFile out, err;
    // Wraps the process's stdout and stderr as QFile devices. If either cannot be opened, the
    // command ends with kBdoFailed before doing anything.
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kBdoFailed;
    return run_bdo_command(arguments, QDir::currentPath(), station_host_name(), out, err);
}
