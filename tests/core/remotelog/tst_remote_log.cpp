// The remote log without a server: the values' text forms, the statements'
// parameters, the configuration file and the outbox lines.

#include "core/remotelog/remote_config.h"
#include "core/remotelog/remote_log.h"
#include "core/remotelog/remote_outbox.h"
#include "core/remotelog/remote_statements.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QTest>

class TstRemoteLog : public QObject
{
    Q_OBJECT

private slots:
    void value_forms_data()
    {
        QTest::addColumn<double>("mass");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 15000.0 << "15000.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("half away from zero") << 12.345 << "12.35";
        QTest::newRow("negative") << -20.5 << "-20.50";
        QTest::newRow("8 significant digits") << 1234567.891 << "1234567.90";
    }
    void value_forms()
    {
        QFETCH(double, mass);
        QFETCH(QString, text);
        QCOMPARE(remote_mass_text(mass), text);
        const SqlStatement s = event_statement(make_datetime(2026, 12, 8, 10, 20, 5), 21,
                                               QStringLiteral("dw-1/2026 10:20"), mass);
        QCOMPARE(s.values, (QList<SqlValue>{SqlValue::of_text("2026-12-08, 10.20.05"),
                                            SqlValue::of_int(21), SqlValue::of_decimal(text),
                                            SqlValue::of_text("dw-1/2026 10.20")}));
    }

    // The SQL texts hold only markers; the values travel beside them.
    void statements_hold_no_values()
    {
        w_record r;
        r.weight_doc = r.registry = r.driver = r.client_code = r.client_name = r.material_code =
            r.material_name = r.operator_name = r.info = QStringLiteral("'; DROP TABLE x; --");
        r.weight_type = 3;
        r.time_in = r.time_out = make_datetime(2026, 12, 8, 10, 5, 0);
        r.weight_in = r.weight_out = 40200;
        const SqlStatement w = weighing_statement(r);
        QVERIFY(!w.sql.contains(QLatin1Char('\'')));
        QCOMPARE(w.sql.count(QLatin1Char('?')), 15);
        QCOMPARE(w.values.size(), 15);
        QCOMPARE(w.values[2], SqlValue::of_int(3));
        QCOMPARE(w.values[4], SqlValue::of_text("2026-12-08, 10.05.00"));
        QCOMPARE(w.values[7], SqlValue::of_decimal("0.00"));
        QCOMPARE(w.values[14], SqlValue::of_text(r.info));
        const SqlStatement c = current_weight_statement(QStringLiteral("12:5 kg"));
        QCOMPARE(c.values,
                 (QList<SqlValue>{SqlValue::of_text("12.5 kg"), SqlValue::of_text("NORDKLIENT")}));
        QCOMPARE(login_event_info(QStringLiteral("ADMINISTRATOR")),
                 QStringLiteral("ADMINISTRATOR (4.13.7)"));
    }

    void config_file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("connection");
        const QString tail = "Connection Timeout=5;LockTimeOut=5;default command timeout=5;";
        QTest::newRow("plain") << QByteArray("Server=db.firma.pl\r\nDatabase=log\r\nUid=waga\r\n"
                                             "Pwd=Ab1!cD2?eF3\r\n")
                               << int(RemoteConfigStatus::Loaded)
                               << "Driver={MySQL ODBC 3.51 Driver};Server=db.firma.pl;Database=log;"
                                  "Uid=waga;Pwd=Ab1!cD2?eF3;" +
                                      tail;
        QTest::newRow("port, comments, braced password")
            << QByteArray("; remote log\r\nServer=10.0.0.5\r\n\r\nDatabase=log\r\nUid=waga\r\n"
                          "Pwd=a;b}c=d{e\r\nPort=3307\r\n")
            << int(RemoteConfigStatus::Loaded)
            << "Driver={MySQL ODBC 3.51 Driver};Server=10.0.0.5;Database=log;Uid=waga;"
               "Pwd={a;b}}c=d{e};" +
                   tail + "Port=3307;";
        QTest::newRow("missing") << QByteArray() << int(RemoteConfigStatus::Missing) << QString();
        QTest::newRow("no server") << QByteArray("Database=log\r\nUid=waga\r\nPwd=x\r\n")
                                   << int(RemoteConfigStatus::Damaged) << QString();
        QTest::newRow("no password") << QByteArray("Server=a\r\nDatabase=log\r\nUid=waga\r\n")
                                     << int(RemoteConfigStatus::Damaged) << QString();
        QTest::newRow("bad port") << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\n"
                                                "Port=70000\r\n")
                                  << int(RemoteConfigStatus::Damaged) << QString();
        QTest::newRow("garbage") << QByteArray("\x00\x01\xff\xfe binary", 12)
                                 << int(RemoteConfigStatus::Damaged) << QString();
        QTest::newRow("unknown key") << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\n"
                                                   "Serwer=b\r\n")
                                     << int(RemoteConfigStatus::Damaged) << QString();
    }
    void config_file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, connection);
        ScratchStation dir;
        const QString path = dir.data_file(RemoteConfig::file_name());
        if (status != int(RemoteConfigStatus::Missing))
            put_bytes(path, bytes);
        RemoteConfig config;
        QString error;
        QCOMPARE(int(remote_config_read(path, &config, &error)), status);
        if (status == int(RemoteConfigStatus::Loaded))
            QCOMPARE(remote_connection_string(config), connection);
        if (status == int(RemoteConfigStatus::Damaged))
            QVERIFY(error.startsWith(path));
    }

    // A bad configuration turns the log off and says why; nothing is queued.
    void damaged_config_shows_in_status()
    {
        StationFixture f;
        f.dir.put(RemoteConfig::file_name(), "Server=a\r\nPort=x\r\n");
        RemoteLog log(f.station, QStringLiteral("stacja1"));
        log.remote_config_load();
        QCOMPARE(log.status().state, RemoteLogStatus::Damaged);
        QVERIFY(log.status().last_error.contains(QStringLiteral("line 2")));
        log.remote_log_weighing(w_record{});
        QVERIFY(!QFile::exists(log.outbox_path()));
        QVERIFY(remote_log_status_text(log.status()).contains(QStringLiteral("line 2")));
    }

    void outbox_keeps_any_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab crlf") << QStringLiteral("a\tb\r\nc");
        QTest::newRow("nul") << QString(QStringLiteral("x")) + QChar(0) + QStringLiteral("y");
        QTest::newRow("outside 1250 and 4-byte") << QStringLiteral("中文 \U0001F69B %41 ż");
        QTest::newRow("empty") << QString();
    }
    void outbox_keeps_any_text()
    {
        QFETCH(QString, text);
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("host/../x y"));
        QVERIFY(outbox.path().startsWith(dir.data_dir() + QStringLiteral("zdalny_log_host_")));
        const OutboxRow a{QStringLiteral("1-1"), QStringList(15, text)};
        const OutboxRow b{QStringLiteral("1-2"), QStringList(15, QStringLiteral("b"))};
        QVERIFY(outbox.append(a).ok());
        QVERIFY(outbox.append(b).ok());
        const QByteArray bytes = file_bytes(outbox.path());
        QCOMPARE(bytes.count("\r\n"), 2);
        QList<OutboxRow> rows;
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a, b}));
        QVERIFY(outbox.remove(QStringLiteral("1-1")).ok());
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{b}));
    }

    // A line damaged by hand stays in the file and is counted; the rest are read.
    void outbox_unreadable_line_is_kept()
    {
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        const OutboxRow a{QStringLiteral("1-1"), QStringList(15, QStringLiteral("a"))};
        QVERIFY(outbox.append(a).ok());
        put_bytes(outbox.path(), file_bytes(outbox.path()) + "zepsuty wiersz\r\n");
        QList<OutboxRow> rows;
        int unreadable = 0;
        QVERIFY(outbox.read(&rows, &unreadable).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a}));
        QCOMPARE(unreadable, 1);
        QVERIFY(outbox.remove(QStringLiteral("1-1")).ok());
        QCOMPARE(file_bytes(outbox.path()), QByteArray("zepsuty wiersz\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstRemoteLog)
#include "tst_remote_log.moc"
