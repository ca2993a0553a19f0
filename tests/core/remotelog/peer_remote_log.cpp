// The remote log against a real MariaDB server through unixODBC and the
// MariaDB driver registered as "MySQL ODBC 3.51 Driver". A relay in front of
// the server stands for a server that is down or slow.

#include "core/remotelog/remote_log.h"
#include "core/remotelog/remote_log_worker.h"
#include "core/remotelog/remote_statements.h"
#include "support/core/delaying_proxy.h"
#include "support/core/remote_server.h"
#include "support/core/station_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a finished weighing: type 2, both times, and masses whose net is 40200 - 14200 = 26000.
// Only the document number and the driver text change between calls.
w_record weighing(const QString &doc, const QString &text = QStringLiteral("Kierowca"))
{
    w_record r;
    r.weight_doc = doc;
    r.registry = QStringLiteral("GD 12345");
    r.weight_type = 2;
    r.time_in = make_datetime(2026, 12, 8, 10, 5, 0);
    r.time_out = make_datetime(2026, 12, 8, 10, 20, 5);
    r.weight_in = 40200;
    r.weight_out = 14200;
    r.weight_net = 26000;
    r.driver = text;
    r.client_code = QStringLiteral("12");
    r.client_name = QStringLiteral("Firma");
    r.material_code = QStringLiteral("3");
    r.material_name = QStringLiteral("Piasek");
    r.operator_name = QStringLiteral("ADMINISTRATOR");
    return r;
}

QString set_aside_path(const StationFixture &f)
{
    // The file of rows the server refused, kept per station in the data folder.
    return f.station.data.file(QStringLiteral("zdalny_log_stacja1_odlozone.txt"));
}

QString hex_utf8(const QString &text)
{
    // The text is given as upper-case hex of its UTF-8 bytes, the same form the server's hex()
    // returns, so the comparison is byte for byte.
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

} // namespace

class PeerRemoteLog : public QObject
{
    Q_OBJECT

    OdbcConnection admin_;

    QList<QStringList> rows(const QString &sql)
    {
        // On a failed query this only warns and returns an empty list, so a QTRY_ comparison keeps
        // polling instead of ending the test.
        QList<QStringList> result;
        QString error;
        // The admin connection is made again if it has dropped.
        if (!admin_.connected())
            admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error);
        if (!admin_.query({sql, {}}, &result, &error))
            qWarning() << error;
        return result;
    }
    void exec(const QString &sql)
    {
        QString error;
        if (!admin_.connected())
            admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error);
        // Unlike rows(), a failed statement fails the current test.
        QVERIFY2(admin_.execute({sql, {}}, &error), qPrintable(error));
    }
    static void configure(StationFixture &f, const RemoteConfig &c)
    {
        // Writes the station's remote configuration into its data folder. This must happen before
        // remote_config_load reads it.
        QVERIFY(
            remote_server::write_config(f.station.data.file(RemoteConfig::file_name()), c).ok());
    }

private slots:
    void initTestCase()
    {
        // An empty text means the server is up; anything else describes the problem.
        const QString problem = remote_server::ensure_running();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QString error;
        QVERIFY2(admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error),
                 qPrintable(error));
    }

    void init()
    {
        QString error;
        if (!admin_.connected())
            admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error);
        // QTest calls init before every test function and before each of its data rows, so each
        // one starts from fresh tables.
        QVERIFY2(remote_server::reset_tables(admin_, &error), qPrintable(error));
    }

    // A site named in zdalny_log.ini writes its own tables and marks its
    // rows in the shared ones with its name; the default site's stay empty.
    void a_site_writes_its_own_tables()
    {
        // The site's own tables are made as copies of the default site's tables, and the end of
        // the test drops them again.
        for (const char *kind : {"EVENT", "WEIGHT"}) {
            const QString table = QStringLiteral("QX_LOG_%1_GDANSK_2").arg(kind);
            exec("drop table if exists " + table);
            exec(QStringLiteral("create table %1 like QX_LOG_%2_NORDKLIENT").arg(table, kind));
        }
        StationFixture f;
        RemoteConfig config = remote_server::station_config(remote_server::port());
        config.site = QStringLiteral("GDANSK_2");
        configure(f, config);
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        // Delivery happens off the calling thread, so every check of the server tables below polls
        // with QTRY_.
        log.remote_config_load();
        log.remote_log_event(21, QStringLiteral("dw-12/2026"), 15000);
        log.remote_log_weighing(weighing(QStringLiteral("dw-12/2026")));
        QTRY_COMPARE(rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_GDANSK_2")),
                     (QList<QStringList>{{"dw-12/2026"}}));
        QTRY_COMPARE(rows(QStringLiteral("select EVENT_ID from QX_LOG_EVENT_GDANSK_2")),
                     (QList<QStringList>{{"21"}}));
        // Delivered rows are recorded in WAGA_WEIGHT_SENT under the site's name.
        QCOMPARE(rows(QStringLiteral("select SITE, count(*) from WAGA_WEIGHT_SENT group by SITE")),
                 (QList<QStringList>{{"GDANSK_2", "1"}}));
        // Nothing goes to the default site's tables when a site is configured.
        QCOMPARE(rows(QStringLiteral("select (select count(*) from QX_LOG_WEIGHT_NORDKLIENT) + "
                                     "(select count(*) from QX_LOG_EVENT_NORDKLIENT)")),
                 (QList<QStringList>{{"0"}}));
        for (const char *kind : {"EVENT", "WEIGHT"})
            exec(QStringLiteral("drop table QX_LOG_%1_GDANSK_2").arg(kind));
    }

    void statements_give_their_rows()
    {
        // The period for current-weight updates is read from the server's QX_CONFIG after the
        // configuration is loaded.
        exec(QStringLiteral("update QX_CONFIG set log_current_weight = 7"));
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        // The period is fetched asynchronously, so the test waits for it before logging.
        QTRY_COMPARE(log.current_weight_period(), 7);
        log.remote_log_event(1, login_event_info(QStringLiteral("ADMINISTRATOR")), 0);
        log.remote_log_event(21, QStringLiteral("dw-12/2026 GD 12345 10:20"), 15000);
        log.remote_log_weighing(weighing(QStringLiteral("dw-12/2026")));
        log.remote_log_current_weight(QStringLiteral("  26000 kg"));

        QTRY_COMPARE(rows(QStringLiteral("select count(*) from QX_LOG_EVENT_NORDKLIENT")),
                     (QList<QStringList>{{QStringLiteral("2")}}));
        // In stored texts a colon arrives as a dot ("10:20" becomes "10.20"), values have two
        // decimals, and the login event's info also holds a version in parentheses.
        QCOMPARE(
            rows(QStringLiteral(
                "select DATETIME,EVENT_ID,VALUE,INFO from QX_LOG_EVENT_NORDKLIENT order by ID")),
            (QList<QStringList>{
                {"2026-12-12, 10.00.05", "1", "0.00", "ADMINISTRATOR (4.13.7)"},
                {"2026-12-12, 10.00.05", "21", "15000.00", "dw-12/2026 GD 12345 10.20"}}));
        QTRY_COMPARE(rows(QStringLiteral("select count(*) from QX_LOG_WEIGHT_NORDKLIENT")),
                     (QList<QStringList>{{QStringLiteral("1")}}));
        // Both times are stored with dots, the masses with two decimals, and the empty remarks as
        // an empty INFO.
        QCOMPARE(
            rows(QStringLiteral(
                "select WEIGHT_DOC,REGISTRY,WEIGHT_TYPE,TIME1,TIME2,WEIGHT1,WEIGHT2,WEIGHT_NET,"
                "DRIVER,CLIENT_CODE,CLIENT_NAME,MATERIAL_CODE,MATERIAL_NAME,USER,INFO from "
                "QX_LOG_WEIGHT_NORDKLIENT")),
            (QList<QStringList>{{"dw-12/2026", "GD 12345", "2", "2026-12-08, 10.05.00",
                                 "2026-12-08, 10.20.05", "40200.00", "14200.00", "26000.00",
                                 "Kierowca", "12", "Firma", "3", "Piasek", "ADMINISTRATOR", ""}}));
        // The current-weight row is keyed by the client name NORDKLIENT, and NUM_OF_WRITE counts
        // how often it has been written.
        QTRY_COMPARE(rows(QStringLiteral("select WEIGHT,NUM_OF_WRITE from QX_CURRENT_WEIGHT where "
                                         "CLIENT_NAME = 'NORDKLIENT'")),
                     (QList<QStringList>{{"  26000 kg", "1"}}));
        // Confirmed rows leave the outbox.
        QTRY_COMPARE(log.status().rows_waiting, 0);
        QList<OutboxRow> waiting;
        // Besides the in-memory count, the outbox file itself must be empty.
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        QCOMPARE(waiting, QList<OutboxRow>());
        QCOMPARE(log.status().events_dropped, 0);
    }

    void hostile_texts_stored_byte_equal_data()
    {
        // Every text runs under two SQL modes, the default one and NO_BACKSLASH_ESCAPES, because
        // the two treat backslashes in string literals differently.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        const QList<QPair<const char *, QString>> texts = {
            {"apostrophe", QStringLiteral("O'Brien 'x'")},
            {"backslash", QStringLiteral("C:\\dane\\ \\' \\\\")},
            {"injection", QStringLiteral("'; DROP TABLE QX_LOG_WEIGHT_NORDKLIENT; -- ")},
            {"nul", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
            {"crlf tab", QStringLiteral("wiersz\r\ndrugi\tpole")},
            {"4-byte utf-8", QStringLiteral("kierowca \U0001F69B \U0001D11E")},
            {"outside 1250", QStringLiteral("Ørsted Œuvre ñ 中文 Ё")},
            {"255 characters", QString(254, QChar(u'ż')) + QStringLiteral("'")},
            {"question mark", QStringLiteral("? ?? ?")},
        };
        // An empty mode is named "sql_mode ''" in the row tag, so that the tag is not blank.
        for (const char *mode : {"", "NO_BACKSLASH_ESCAPES"})
            for (const auto &[name, text] : texts)
                QTest::addRow("%s, %s", *mode ? mode : "sql_mode ''", name)
                    << QString::fromLatin1(mode) << text;
    }

    void hostile_texts_stored_byte_equal()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        // A global mode applies to sessions opened afterwards, and the station's connection is
        // opened only after this line.
        exec(QStringLiteral("set global sql_mode = '%1'").arg(mode));
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_event(11, text, 1);
        w_record r = weighing(text, text);
        // Every text column of the weighing gets the hostile text.
        r.registry = r.client_code = r.client_name = r.material_code = r.material_name =
            r.operator_name = r.info = text;
        log.remote_log_weighing(r);
        QTRY_COMPARE(rows(QStringLiteral("select count(*) from QX_LOG_WEIGHT_NORDKLIENT")),
                     (QList<QStringList>{{QStringLiteral("1")}}));

        // remote_text gives the form of the text the station sends, and its UTF-8 hex must match
        // the stored bytes exactly.
        const QString sent = hex_utf8(remote_text(text));
        // Reading the global mode back shows that the row was stored under the intended mode.
        QCOMPARE(rows(QStringLiteral("select hex(INFO), @@global.sql_mode from "
                                     "QX_LOG_EVENT_NORDKLIENT")),
                 (QList<QStringList>{{sent, mode}}));
        // Nine text columns must equal the sent text, WEIGHT1 must be unchanged, and the event
        // table must hold only its single row.
        const QStringList eleven(11, sent);
        QCOMPARE(rows(QStringLiteral("select hex(WEIGHT_DOC),hex(REGISTRY),hex(DRIVER),"
                                     "hex(CLIENT_CODE),hex(CLIENT_NAME),hex(MATERIAL_CODE),"
                                     "hex(MATERIAL_NAME),hex(USER),hex(INFO),WEIGHT1,"
                                     "(select count(*) from QX_LOG_EVENT_NORDKLIENT) from "
                                     "QX_LOG_WEIGHT_NORDKLIENT"))
                     .value(0),
                 (eleven.mid(0, 9) << QStringLiteral("40200.00") << QStringLiteral("1")));
    }

    // The server down: weighings wait in the outbox, events are given up and
    // counted; when it is back, every row arrives once, in order.
    void server_down_rows_delivered_in_order_once()
    {
        // Starting the relay and stopping it again reserves a port on which nothing listens, so
        // the station's connections are refused.
        DelayingProxy proxy(remote_server::port());
        QVERIFY(proxy.start());
        const int via = proxy.port();
        proxy.stop();
        StationFixture f;
        configure(f, remote_server::station_config(via));
        {
            RemoteLog log(f.station, QStringLiteral("stacja1"));
            log.remote_config_load();
            for (int i = 1; i <= 3; ++i)
                log.remote_log_weighing(weighing(QStringLiteral("dw-%1/2026").arg(i)));
            log.remote_log_event(10, QStringLiteral("4"), 100);
            // An event that cannot be sent is dropped and counted rather than queued.
            QTRY_VERIFY(log.status().events_dropped == 1);
            QVERIFY(!log.status().last_error.isEmpty());
            QCOMPARE(log.status().rows_waiting, 3);
            // The program ends while the server is still away.
        }
        QList<OutboxRow> waiting;
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        // The three weighings survive the log's destruction in the outbox file.
        QCOMPARE(waiting.size(), 3);

        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_weighing(weighing(QStringLiteral("dw-4/2026")));
        // The relay is still down, so after 300 ms nothing can have reached the server.
        QTest::qWait(300);
        QCOMPARE(rows(QStringLiteral("select count(*) from QX_LOG_WEIGHT_NORDKLIENT")),
                 (QList<QStringList>{{QStringLiteral("0")}}));
        QVERIFY(proxy.start());
        // The relay must come back on the same port, since the station's configuration names it.
        QCOMPARE(proxy.port(), via);
        // The rows from the outbox go first, then the new one, all within three retry periods.
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT order by ID")),
            (QList<QStringList>{{"dw-1/2026"}, {"dw-2/2026"}, {"dw-3/2026"}, {"dw-4/2026"}}),
            3 * RemoteLogWorker::kRetryMs);
        QTRY_COMPARE(log.status().rows_waiting, 0);
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        QCOMPARE(waiting.size(), 0);
        log.remote_log_weighing(weighing(QStringLiteral("dw-5/2026")));
        // Five rows with five distinct documents show that nothing was delivered twice.
        QTRY_COMPARE(rows(QStringLiteral("select count(*), count(distinct WEIGHT_DOC) from "
                                         "QX_LOG_WEIGHT_NORDKLIENT")),
                     (QList<QStringList>{{"5", "5"}}));
    }

    // Another process sends this station's outbox (it holds the senders'
    // lock): the rows wait, the status names it, and once it ends they go,
    // each once.
    void another_sender_keeps_the_rows()
    {
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child takes an exclusive, non-blocking lock on the first byte of the station's
        // sender lock file, prints "held", and keeps the lock until its standard input closes.
        holder.start("python3", {"-c",
                                 "import fcntl, os, sys\n"
                                 "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)\n"
                                 "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)\n"
                                 "print('held', flush=True)\n"
                                 "sys.stdin.read()\n",
                                 f.station.data.file("nadawca_zdalny_log_stacja1.lck")});
        // Waiting for "held" ensures the lock is taken before the log starts.
        QVERIFY(holder.waitForReadyRead(10000));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_weighing(weighing(QStringLiteral("dw-1/2026")));
        QTRY_VERIFY(log.status().last_error.contains(QString::fromUtf8("wysyła inny proces")));
        QCOMPARE(log.status().rows_waiting, 1);
        QCOMPARE(rows(QStringLiteral("select count(*) from QX_LOG_WEIGHT_NORDKLIENT")),
                 (QList<QStringList>{{QStringLiteral("0")}}));
        // Closing stdin ends the child, which releases its lock.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT order by ID")),
            (QList<QStringList>{{"dw-1/2026"}}), 3 * RemoteLogWorker::kRetryMs);
        QTRY_COMPARE(log.status().rows_waiting, 0);
    }

    void refused_login_or_missing_table_keeps_rows_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << "waga_log"
                                        << "Wg7-kL2!pQ9.Z"
                                        << "Access denied";
        QTest::newRow("table missing") << "waga_empty"
                                       << "Wg7-kL2!pQ9.z"
                                       << "doesn't exist";
    }

    void refused_login_or_missing_table_keeps_rows()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, error);
        StationFixture f;
        RemoteConfig c = remote_server::station_config(remote_server::port());
        c.database = database;
        c.pwd = password;
        configure(f, c);
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_weighing(weighing(QStringLiteral("dw-1/2026")));
        log.remote_log_event(11, QStringLiteral("x"), 1);
        // The event is dropped while the weighing stays queued.
        QTRY_COMPARE(log.status().events_dropped, 1);
        QVERIFY2(log.status().last_error.contains(error), qPrintable(log.status().last_error));
        QCOMPARE(log.status().rows_waiting, 1);
        QList<OutboxRow> waiting;
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        QCOMPARE(waiting.size(), 1);
        // The first value of an outbox row is the document number.
        QCOMPARE(waiting[0].values.value(0), QStringLiteral("dw-1/2026"));
    }

    // With a period of 1 s, updates are at least 1.01088 s apart and none is
    // sent while the previous one is still on its way.
    void current_weight_every_period()
    {
        // A period of 1 second.
        exec(QStringLiteral("update QX_CONFIG set log_current_weight = 1"));
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        QTRY_COMPARE(log.current_weight_period(), 1);
        QElapsedTimer t;
        t.start();
        // About 1.5 s of updates every 9 ms, yet only two writes may reach the server.
        while (t.elapsed() < 1500) {
            log.remote_log_current_weight(QStringLiteral("%1 kg").arg(t.elapsed()));
            QTest::qWait(9);
        }
        QTRY_COMPARE(rows(QStringLiteral("select NUM_OF_WRITE from QX_CURRENT_WEIGHT")),
                     (QList<QStringList>{{"2"}}));
    }
    // A server that never answers, from the start (a hung server) or once
    // the station is logged in (a firewall that dropped the link): each try
    // gives up within the time-out, the worker comes back to its queue, and
    // the row waits in the outbox until the server answers again.
    void black_hole_gives_up_and_keeps_rows_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::newRow("before the login") << false;
        QTest::newRow("after the login") << true;
    }

    void black_hole_gives_up_and_keeps_rows()
    {
        QFETCH(bool, logged_in);
        // While frozen, the relay takes the connection but passes nothing on, so the server seems
        // never to answer.
        DelayingProxy hole(remote_server::port());
        QVERIFY(hole.start());
        hole.set_frozen(!logged_in);
        StationFixture f;
        configure(f, remote_server::station_config(hole.port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        // In the logged-in case one event gets through first, and only then is the relay frozen.
        if (logged_in) {
            log.remote_log_event(1, QStringLiteral("x"), 0);
            QTRY_VERIFY(log.status().last_success.isValid());
            hole.set_frozen(true);
        }
        QElapsedTimer took;
        took.start();
        log.remote_log_weighing(weighing(QStringLiteral("dw-1/2026")));
        // The attempt must give up with an error within 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!log.status().last_error.isEmpty(), 10000);
        qInfo("%s: gave up after %lld ms: %s", QTest::currentDataTag(), took.elapsed(),
              qPrintable(log.status().last_error));
        // The worker is free again: an event behind the stuck exchange is
        // given up instead of waiting for it.
        log.remote_log_event(10, QStringLiteral("1"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(log.status().events_dropped, 1, 10000);
        qInfo("%s: event given up after %lld ms", QTest::currentDataTag(), took.elapsed());
        // The weighing stays waiting both in the status and in the outbox file.
        QCOMPARE(log.status().rows_waiting, 1);
        QList<OutboxRow> waiting;
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        QCOMPARE(waiting.size(), 1);
        // Once the relay is unfrozen, the row must arrive within three retry periods.
        hole.set_frozen(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT")),
            (QList<QStringList>{{"dw-1/2026"}}), 3 * RemoteLogWorker::kRetryMs);
    }

    // Another session holds a lock the row's insert needs: the server gives
    // the wait up, the row stays and arrives once the lock is gone.
    void lock_held_elsewhere_gives_up_data()
    {
        QTest::addColumn<QString>("take");
        QTest::addColumn<QString>("release");
        QTest::newRow("table lock") << "lock tables QX_LOG_WEIGHT_NORDKLIENT write"
                                    << "unlock tables";
        QTest::newRow("row lock") << "select * from QX_LOG_WEIGHT_NORDKLIENT for update"
                                  << "rollback";
    }

    void lock_held_elsewhere_gives_up()
    {
        QFETCH(QString, take);
        QFETCH(QString, release);
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_event(1, QStringLiteral("x"), 0);
        QTRY_VERIFY(log.status().last_success.isValid());
        QString error;
        // The admin session opens a transaction and takes the lock, which it holds until the
        // rollback.
        QVERIFY2(admin_.execute_text(QStringLiteral("start transaction"), &error),
                 qPrintable(error));
        QVERIFY2(admin_.execute_text(take, &error), qPrintable(error));
        QElapsedTimer took;
        took.start();
        log.remote_log_weighing(weighing(QStringLiteral("dw-1/2026")));
        // The station's insert waits for the lock until the server gives up, which shows as an
        // error.
        QTRY_VERIFY_WITH_TIMEOUT(!log.status().last_error.isEmpty(), 10000);
        qInfo("%s: gave up after %lld ms: %s", QTest::currentDataTag(), took.elapsed(),
              qPrintable(log.status().last_error));
        QCOMPARE(log.status().rows_waiting, 1);
        // Releasing and then rolling back ends the admin transaction, and the row can go through.
        QVERIFY2(admin_.execute_text(release, &error), qPrintable(error));
        QVERIFY2(admin_.execute_text(QStringLiteral("rollback"), &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT")),
            (QList<QStringList>{{"dw-1/2026"}}), 3 * RemoteLogWorker::kRetryMs);
        QTRY_COMPARE(log.status().rows_waiting, 0);
    }

    // A row the server refuses for its data (strict mode, a registration
    // longer than the column) is set aside with the server's words; the rows
    // behind it go on.
    void refused_row_set_aside()
    {
        // Strict mode makes an over-long value an error instead of having it cut short.
        exec(QStringLiteral("set global sql_mode = 'STRICT_TRANS_TABLES'"));
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        {
            RemoteLog log(f.station, QStringLiteral("stacja1"));
            log.remote_config_load();
            w_record refused = weighing(QStringLiteral("dw-1/2026"));
            // 300 characters is longer than the registration column.
            refused.registry = QString(300, QLatin1Char('R'));
            log.remote_log_weighing(refused);
            log.remote_log_weighing(weighing(QStringLiteral("dw-2/2026")));
            QTRY_COMPARE_WITH_TIMEOUT(
                rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT")),
                (QList<QStringList>{{"dw-2/2026"}}), 30000);
            // The refused row leaves the queue, so the row behind it is delivered.
            QTRY_COMPARE(log.status().rows_waiting, 0);
            QVERIFY2(
                remote_log_status_text(log.status()).contains(QStringLiteral("odłożone wiersze 1")),
                qPrintable(remote_log_status_text(log.status())));
        }
        QStringList aside;
        QVERIFY(read_lines(set_aside_path(f), &aside).ok());
        // The set-aside file holds two lines: a '#' line with the server's message, and the row
        // itself.
        QCOMPARE(aside.size(), 2);
        QVERIFY2(aside[0].startsWith(QLatin1Char('#')) && aside[0].contains("Data too long"),
                 qPrintable(aside[0]));
        QVERIFY(aside[1].contains(QString(300, QLatin1Char('R'))));
        // Not tried again at the next start, and still counted.
        RemoteLog again(f.station, QStringLiteral("stacja1"));
        again.remote_config_load();
        QCOMPARE(again.status().rows_waiting, 0);
        QVERIFY(
            remote_log_status_text(again.status()).contains(QStringLiteral("odłożone wiersze 1")));
    }

    // Rows waiting at start go out many to an exchange. Among them one the
    // server refuses, and one it holds already (delivered by a run whose
    // delivery mark never reached the disk): the batch goes again row by
    // row, each row is on the server once, in order, the refused one set
    // aside.
    void backlog_with_refused_and_delivered_rows()
    {
        exec(QStringLiteral("set global sql_mode = 'STRICT_TRANS_TABLES'"));
        StationFixture f;
        configure(f, remote_server::station_config(remote_server::port()));
        RemoteOutbox outbox(f.station.data.dir, QStringLiteral("stacja1"));
        // Six rows go straight into the outbox with ids ending in 1 to 6. Row 4's registration is
        // too long.
        for (int i = 1; i <= 6; ++i) {
            w_record r = weighing(QStringLiteral("dw-%1/2026").arg(i));
            if (i == 4)
                r.registry = QString(300, QLatin1Char('R'));
            QVERIFY(
                outbox.append({QStringLiteral("20261208102005000-7-%1").arg(i), weighing_values(r)})
                    .ok());
        }
        exec(QStringLiteral("insert into WAGA_WEIGHT_SENT (SITE,STATION,ROW_ID) values "
                            "('NORDKLIENT','stacja1','20261208102005000-7-2')"));
        exec(
            QStringLiteral("insert into QX_LOG_WEIGHT_NORDKLIENT (WEIGHT_DOC,REGISTRY,"
                           "WEIGHT_TYPE,TIME1,TIME2,WEIGHT1,WEIGHT2,WEIGHT_NET,DRIVER,CLIENT_CODE,"
                           "CLIENT_NAME,MATERIAL_CODE,MATERIAL_NAME,USER,INFO) values ('dw-2/2026',"
                           "'',0,'','',0,0,0,'','','','','','','')"));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        QTRY_COMPARE(log.status().rows_waiting, 0);
        // Row 2 comes first because it was inserted before the backlog. It is not sent again, and
        // row 4 is missing.
        QCOMPARE(
            rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT order by ID")),
            (QList<QStringList>{
                {"dw-2/2026"}, {"dw-1/2026"}, {"dw-3/2026"}, {"dw-5/2026"}, {"dw-6/2026"}}));
        QVERIFY(
            remote_log_status_text(log.status()).contains(QStringLiteral("odłożone wiersze 1")));
        QList<OutboxRow> waiting;
        QVERIFY(outbox.read(&waiting).ok());
        QCOMPARE(waiting, QList<OutboxRow>());
    }

    // The link is cut right after the server got the row's insert, or its
    // commit, and before the answer came back: sent again, the row is on the
    // server once.
    void lost_answer_row_stored_once_data()
    {
        QTest::addColumn<QByteArray>("cut_after");
        // The relay cuts the link after the first bytes that match this text: the document number
        // sent in the insert, or the word commit.
        QTest::newRow("after the insert") << QByteArray("dw-zgubiona/2026");
        QTest::newRow("after the commit") << QByteArray("commit");
    }

    void lost_answer_row_stored_once()
    {
        QFETCH(QByteArray, cut_after);
        DelayingProxy proxy(remote_server::port());
        QVERIFY(proxy.start());
        StationFixture f;
        configure(f, remote_server::station_config(proxy.port()));
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        log.remote_log_event(1, QStringLiteral("x"), 0);
        // One successful exchange first, so the cut falls on the weighing and not on the login.
        QTRY_VERIFY(log.status().last_success.isValid());
        proxy.cut_after(cut_after.toStdString());
        log.remote_log_weighing(weighing(QStringLiteral("dw-zgubiona/2026")));
        // The cut must happen before the row is looked at.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.cut_done(), 10000);
        // After the cut the row is sent again until it is confirmed.
        QTRY_COMPARE_WITH_TIMEOUT(log.status().rows_waiting, 0, 3 * RemoteLogWorker::kRetryMs);
        QCOMPARE(rows(QStringLiteral("select WEIGHT_DOC from QX_LOG_WEIGHT_NORDKLIENT")),
                 (QList<QStringList>{{"dw-zgubiona/2026"}}));
    }

    // Closing while the server never answers: the window waits at most 6 s,
    // the worker ends by itself, and the row stays in the outbox.
    void closing_against_black_hole_ends_in_time()
    {
        DelayingProxy hole(remote_server::port());
        QVERIFY(hole.start());
        hole.set_frozen(true);
        StationFixture f;
        configure(f, remote_server::station_config(hole.port()));
        // Held by a unique_ptr so that the time its destruction takes can be measured.
        auto log = std::make_unique<RemoteLog>(f.station, QStringLiteral("stacja1"));
        log->remote_config_load();
        log->remote_log_weighing(weighing(QStringLiteral("dw-1/2026")));
        log->remote_log_event(2, QStringLiteral("x"), 0);
        // A short wait so that the worker is stuck in its exchange before the log is closed.
        QTest::qWait(200);
        QElapsedTimer took;
        took.start();
        // Destroying the log ends the worker, and this must take less than 6 s.
        log.reset();
        qInfo("closing against a black hole took %lld ms", took.elapsed());
        QVERIFY2(took.elapsed() < 6000, qPrintable(QString::number(took.elapsed())));
        QList<OutboxRow> waiting;
        QVERIFY(RemoteOutbox(f.station.data.dir, QStringLiteral("stacja1")).read(&waiting).ok());
        // The undelivered weighing is still in the outbox after closing.
        QCOMPARE(waiting.size(), 1);
    }
};

QTEST_GUILESS_MAIN(PeerRemoteLog)
#include "peer_remote_log.moc"
