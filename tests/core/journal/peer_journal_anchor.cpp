// The journal's chain heads sent to the remote log's database (the real
// MariaDB server of scripts/mariadb.sh) and `waga verify --remote` checking
// the folder against them.
#include "support/core/remote_server.h"
#include "support/core/station_fixture.h"

#include "core/journal/verify_cli.h"
#include "core/remotelog/remote_log.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

// Needs the real remote server: initTestCase fails the run when the server cannot be started, and
// the test then runs once per tamper row.
class PeerJournalAnchor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sent_heads_catch_what_the_folder_hides_data();
    void sent_heads_catch_what_the_folder_hides();
};

void PeerJournalAnchor::initTestCase()
{
    // ensure_running returns an empty string when the server is up; otherwise it returns the
    // reason, which becomes the failure message.
    const QString why = remote_server::ensure_running();
    if (!why.isEmpty())
        QFAIL(qPrintable(why));
}

// An empty tamper leaves the folder as written. Each other row changes the folder in a way plain
// verify does not catch, which only the heads already sent can expose.
void PeerJournalAnchor::sent_heads_catch_what_the_folder_hides_data()
{
    QTest::addColumn<QString>("tamper");
    QTest::newRow("untouched") << "";
    QTest::newRow("newest record deleted with its journal line") << "newest";
    QTest::newRow("journal tail cut off with its records") << "tail";
    QTest::newRow("record changed, its hash and the chain recomputed") << "rechain";
}

void PeerJournalAnchor::sent_heads_catch_what_the_folder_hides()
{
    QFETCH(QString, tamper);
    OdbcConnection admin;
    QString error;
    QVERIFY2(admin.connect(remote_connection_string(remote_server::admin_config()), 10, &error),
             qPrintable(error));
    // The heads table is emptied first, so the count of six below counts only this run's rows.
    QVERIFY2(admin.execute({"truncate table WAGA_JOURNAL_HEAD", {}}, &error), qPrintable(error));
    StationFixture f;
    const QString data = f.station.data.dir;
    // The station's remote config points at the test server's port, so RemoteLog sends its rows
    // there.
    QVERIFY(remote_server::write_config(data + RemoteConfig::file_name(),
                                        remote_server::station_config(remote_server::port()))
                .ok());
    // Single weighings over two months, each row sent by the remote log
    // with the station's head after it.
    const QString host = file_io::host_name();
    {
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        for (int i = 0; i < 6; ++i) {
            // i / 3 puts the first three weighings on 3 November and the next three on 3 December,
            // at 08:00 to 13:00. The December file therefore holds d3, d4 and d5.
            const QDateTime at = make_datetime(2026, 11 + i / 3, 3, 8 + i, 0, 0);
            w_record r;
            r.registry = QString("PK %1").arg(i);
            r.weight_doc = QString("d%1").arg(i);
            r.time_in = r.time_out = at;
            r.weight_in = 30000;
            r.weight_out = 14000;
            r.weight_net = 16000;
            r.weight_type = 3;
            {
                // The record is appended inside a DataOperation under a JournalScope, so
                // committing it journals the record. Only then is the row handed to the remote
                // log.
                JournalScope scope(host, "Ola", QString::fromUtf8("ważenie jednorazowe"), at);
                DataOperation op(data, "zapis");
                QVERIFY(append_record(r, data + at.toString("yyyyMM") + ".txt", 0).ok());
                QVERIFY(op.commit().ok());
            }
            log.remote_log_weighing(r);
        }
        QList<QStringList> sent;
        // Waits up to 20 s until all six heads are in the database, then until the log has no rows
        // left waiting.
        QTRY_VERIFY_WITH_TIMEOUT(
            admin.query({"select count(*) from WAGA_JOURNAL_HEAD", {}}, &sent, &error) &&
                sent.value(0).value(0) == "6",
            20000);
        QTRY_COMPARE(log.status().rows_waiting, 0);
    }
    const QString journal =
        data + "dziennik/202612_" + weighing_journal::station_file_part(host) + ".txt";
    const QString december = data + "202612.txt";
    // Drops the last n lines of a file and writes the rest back joined with CRLF.
    const auto cut_last = [](const QString &path, int n) {
        QList<QByteArray> lines;
        QVERIFY(read_raw_lines(path, &lines).ok());
        lines = lines.mid(0, lines.size() - n);
        QVERIFY(write_file_bytes(path, lines.join("\r\n") + "\r\n").ok());
    };
    if (tamper == "newest" || tamper == "tail") {
        // newest removes d5 and its journal line; tail removes d4 and d5 with theirs. Either way
        // the remaining chain still holds on its own.
        const int n = tamper == "newest" ? 1 : 2;
        cut_last(december, n);
        cut_last(journal, n);
    } else if (tamper == "rechain") {
        QList<QByteArray> records, lines;
        QVERIFY(read_raw_lines(december, &records).ok());
        // The first December record, d3, gets a net of 19000 instead of 16000. Its journal line's
        // hash (field 9, found by document in field 6) is then recomputed to match.
        records[0].replace("\t16000\t", "\t19000\t");
        QVERIFY(write_file_bytes(december, records.join("\r\n") + "\r\n").ok());
        QVERIFY(read_raw_lines(journal, &lines).ok());
        // The previous file's end, as the first line was chained from.
        QList<QByteArray> november;
        QVERIFY(read_raw_lines(data + "dziennik/202611_" +
                                   weighing_journal::station_file_part(host) + ".txt",
                               &november)
                    .ok());
        // A line's chain value is its last tab field. December's first line chains from November's
        // last value, so the rechaining starts there.
        QByteArray chain = november.last().mid(november.last().lastIndexOf('\t') + 1);
        for (QByteArray &line : lines) {
            QList<QByteArray> f = line.split('\t');
            if (f[6] == "d3")
                f[9] = weighing_journal::record_hash(records[0]);
            // The old chain value is dropped and the head kept with its trailing tab; each line's
            // new value is chained from the one before.
            f.removeLast();
            const QByteArray head = f.join('\t') + '\t';
            chain = weighing_journal::chain_value(chain, head);
            line = head + chain;
        }
        QVERIFY(write_file_bytes(journal, lines.join("\r\n") + "\r\n").ok());
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // Plain verify must hold on every row, showing the tampering is invisible in the folder alone.
    // --remote must then fail on every row but the untouched one.
    const int plain = run_verify_command({"--data", data}, f.station.working_directory, out, err);
    QVERIFY2(plain == kVerifyHolds, out.data() + err.data());
    QBuffer out2, err2;
    out2.open(QIODevice::WriteOnly);
    err2.open(QIODevice::WriteOnly);
    const int remote =
        run_verify_command({"--data", data, "--remote"}, f.station.working_directory, out2, err2);
    QVERIFY2(remote == (tamper.isEmpty() ? kVerifyHolds : kVerifyFailed),
             out2.data() + err2.data());
}

QTEST_GUILESS_MAIN(PeerJournalAnchor)
#include "peer_journal_anchor.moc"
