// The remote log without a server: the values' text forms, the statements'
// parameters, the configuration file and the outbox lines.

#include "core/remotelog/odbc_link.h"
#include "core/remotelog/remote_config.h"
#include "core/remotelog/remote_log.h"
#include "core/remotelog/remote_outbox.h"
#include "core/remotelog/remote_statements.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

// Checks the remote log's parts without a database server: the text forms of masses and times, the
// parameters of the SQL statements, the reading of the configuration file, the ODBC link's
// handling of calls that hang, and the outbox file. Each data-driven slot pairs a _data function
// that adds rows with a test function that reads them through QFETCH. The file tests each work in
// a fresh ScratchStation directory, so nothing written for one row reaches the next. The link test
// instead needs the static count OdbcLink::threads_left_behind to fall back to zero before it
// ends.
class TstRemoteLog : public QObject
{
    Q_OBJECT

private slots:
    void value_forms_data()
    {
        QTest::addColumn<double>("mass");
        QTest::addColumn<QString>("text");
        // Every mass is written with exactly two decimals, so a whole 15000 still gains ".00".
        QTest::newRow("whole") << 15000.0 << "15000.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        // Rounds half away from zero: 12.345 becomes 12.35, not the 12.34 that binary rounding of
        // the double could give.
        QTest::newRow("half away from zero") << 12.345 << "12.35";
        QTest::newRow("negative") << -20.5 << "-20.50";
        // 1234567.891 keeps eight significant digits, giving 1234567.9, and is then padded to two
        // decimals as 1234567.90.
        QTest::newRow("8 significant digits") << 1234567.891 << "1234567.90";
    }
    void value_forms()
    {
        QFETCH(double, mass);
        QFETCH(QString, text);
        // The same text must also appear as the decimal parameter of the event statement, so the
        // two paths cannot format masses differently.
        QCOMPARE(remote_mass_text(mass), text);
        const SqlStatement s = event_statement("NORDKLIENT", make_datetime(2026, 12, 8, 10, 20, 5),
                                               21, QStringLiteral("dw-1/2026 10:20"), mass);
        // Colons in times become dots, both in the formatted date-time and in the free text
        // "10:20", which is stored as "10.20".
        QCOMPARE(s.values, (QList<SqlValue>{SqlValue::of_text("2026-12-08, 10.20.05"),
                                            SqlValue::of_int(21), SqlValue::of_decimal(text),
                                            SqlValue::of_text("dw-1/2026 10.20")}));
    }

    // The SQL texts hold only markers; the values travel beside them.
    void statements_hold_no_values()
    {
        w_record r;
        // Every text field holds a quote-and-comment injection string; the SQL must stay free of
        // it, because values are only bound.
        r.weight_doc = r.registry = r.driver = r.client_code = r.client_name = r.material_code =
            r.material_name = r.operator_name = r.info = QStringLiteral("'; DROP TABLE x; --");
        r.weight_type = 3;
        r.time_in = r.time_out = make_datetime(2026, 12, 8, 10, 5, 0);
        r.weight_in = r.weight_out = 40200;
        const SqlStatement w = weighing_statement("NORDKLIENT", r);
        // No quote character may appear in the SQL, which proves that no text value was spliced
        // into it.
        QVERIFY(!w.sql.contains(QLatin1Char('\'')));
        // One "?" marker for each of the 15 bound values, in the same order as the values list.
        QCOMPARE(w.sql.count(QLatin1Char('?')), 15);
        QCOMPARE(w.values.size(), 15);
        QCOMPARE(w.values[2], SqlValue::of_int(3));
        QCOMPARE(w.values[4], SqlValue::of_text("2026-12-08, 10.05.00"));
        // With equal in and out weights, index 7 is the decimal text 0.00.
        QCOMPARE(w.values[7], SqlValue::of_decimal("0.00"));
        // The last value keeps the injection string unchanged, because binding needs no escaping.
        QCOMPARE(w.values[14], SqlValue::of_text(r.info));
        // The weight text "12:5 kg" becomes "12.5 kg", and the site name follows as the second
        // parameter.
        const SqlStatement c = current_weight_statement("NORDKLIENT", QStringLiteral("12:5 kg"));
        QCOMPARE(c.values,
                 (QList<SqlValue>{SqlValue::of_text("12.5 kg"), SqlValue::of_text("NORDKLIENT")}));
        // The login info is the user name followed by a version in parentheses.
        QCOMPARE(login_event_info(QStringLiteral("ADMINISTRATOR")),
                 QStringLiteral("ADMINISTRATOR (4.13.7)"));
    }

    void config_file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("site");
        // The three timeouts of 5 are always appended after the credentials; a port, when given,
        // comes after them.
        const QString tail = "Connection Timeout=5;LockTimeOut=5;default command timeout=5;";
        // CRLF lines of Key=Value become an ODBC connection string whose key order is fixed,
        // whatever order the file uses.
        QTest::newRow("plain") << QByteArray("Server=db.firma.pl\r\nDatabase=log\r\nUid=waga\r\n"
                                             "Pwd=Ab1!cD2?eF3\r\n")
                               << int(RemoteConfigStatus::Loaded)
                               << "Driver={MySQL ODBC 3.51 Driver};Server=db.firma.pl;Database=log;"
                                  "Uid=waga;Pwd=Ab1!cD2?eF3;" +
                                      tail
                               << "NORDKLIENT";
        // A line starting with ";" and a blank line are skipped. A password holding ";" or braces
        // is wrapped in braces, with each "}" doubled: a;b}c=d{e becomes {a;b}}c=d{e}.
        QTest::newRow("port, comments, braced password")
            << QByteArray("; remote log\r\nServer=10.0.0.5\r\n\r\nDatabase=log\r\nUid=waga\r\n"
                          "Pwd=a;b}c=d{e\r\nPort=3307\r\n")
            << int(RemoteConfigStatus::Loaded)
            << "Driver={MySQL ODBC 3.51 Driver};Server=10.0.0.5;Database=log;Uid=waga;"
               "Pwd={a;b}}c=d{e};" +
                   tail + "Port=3307;"
            << "NORDKLIENT";
        // No bytes are written for this row, so the file does not exist and the status is Missing,
        // not Damaged.
        QTest::newRow("missing") << QByteArray() << int(RemoteConfigStatus::Missing) << QString()
                                 << QString();
        QTest::newRow("no server") << QByteArray("Database=log\r\nUid=waga\r\nPwd=x\r\n")
                                   << int(RemoteConfigStatus::Damaged) << QString() << QString();
        QTest::newRow("no password") << QByteArray("Server=a\r\nDatabase=log\r\nUid=waga\r\n")
                                     << int(RemoteConfigStatus::Damaged) << QString() << QString();
        // A port of 70000 lies above the 16-bit port range and makes the whole file Damaged.
        QTest::newRow("bad port") << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\n"
                                                "Port=70000\r\n")
                                  << int(RemoteConfigStatus::Damaged) << QString() << QString();
        QTest::newRow("garbage") << QByteArray("\x00\x01\xff\xfe binary", 12)
                                 << int(RemoteConfigStatus::Damaged) << QString() << QString();
        // A misspelled key is not ignored; any key that is not known makes the file Damaged.
        QTest::newRow("unknown key") << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\n"
                                                   "Serwer=b\r\n")
                                     << int(RemoteConfigStatus::Damaged) << QString() << QString();
        // The site value is trimmed of surrounding spaces before use.
        QTest::newRow("site of its own")
            << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\nSite= GDANSK_1 \r\n")
            << int(RemoteConfigStatus::Loaded)
            << "Driver={MySQL ODBC 3.51 Driver};Server=a;Database=l;Uid=u;Pwd=p;" + tail
            << "GDANSK_1";
        // The name ends a table's name, where no value can be bound.
        for (const char *site : {"GDA-1", "A B", "X;DROP", "\xc5\xbbWIR", ""})
            QTest::newRow(qPrintable(QStringLiteral("site '%1'").arg(QString::fromUtf8(site))))
                << QByteArray("Server=a\r\nDatabase=l\r\nUid=u\r\nPwd=p\r\nSite=") + site + "\r\n"
                << int(RemoteConfigStatus::Damaged) << QString() << QString();
    }
    void config_file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, connection);
        QFETCH(QString, site);
        ScratchStation dir;
        const QString path = dir.data_file(RemoteConfig::file_name());
        // Only the Missing row skips writing, so an empty QByteArray stands for no file at all.
        if (status != int(RemoteConfigStatus::Missing))
            put_bytes(path, bytes);
        RemoteConfig config;
        QString error;
        // The status is compared as an int because QCOMPARE needs a printable type.
        QCOMPARE(int(remote_config_read(path, &config, &error)), status);
        if (status == int(RemoteConfigStatus::Loaded))
            QCOMPARE(remote_connection_string(config), connection);
        // On Missing or Damaged, or when no Site line is given, config.site must still hold the
        // default site, never an empty or partly read value.
        QCOMPARE(config.site, site.isEmpty() ? RemoteConfig::default_site() : site);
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
        // The error names the line that failed, and the same text reaches the status text shown to
        // the user.
        QVERIFY(log.status().last_error.contains(QStringLiteral("line 2")));
        // A weighing logged while the configuration is Damaged must not even create the outbox
        // file.
        log.remote_log_weighing(w_record{});
        QVERIFY(!QFile::exists(log.outbox_path()));
        QVERIFY(remote_log_status_text(log.status()).contains(QStringLiteral("line 2")));
    }

    // A call the driver does not end in time (here: one that sleeps) is left
    // behind at its deadline, or at once when the log closes; the next call
    // runs on a fresh thread, and the one left behind ends by itself.
    void link_leaves_a_stuck_call_behind_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("deadline") << false;
        QTest::newRow("closing") << true;
    }
    void link_leaves_a_stuck_call_behind()
    {
        QFETCH(bool, closing);
        OdbcLink link;
        // give_up is shared with run as an absolute deadline in milliseconds; 0 means the log is
        // not closing.
        std::atomic<qint64> give_up{0};
        const OdbcLink::Job stuck = [](OdbcConnection &, QString *) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return true;
        };
        QString error, state;
        QElapsedTimer took;
        took.start();
        // In the closing case the job's own deadline is 60 s, so only give_up, 100 ms away, can
        // end the wait.
        if (closing)
            give_up = QDeadlineTimer(100).deadline();
        const OdbcLink::Outcome stuck_outcome =
            link.run(stuck, QDeadlineTimer(closing ? 60000 : 300), give_up, &error, &state);
        QCOMPARE(stuck_outcome, closing ? OdbcLink::Cancelled : OdbcLink::Overdue);
        // run must return well before the 1.5 s sleep ends, proving it does not join the stuck
        // thread.
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        // Exactly one worker thread is counted as left behind while it still sleeps.
        QCOMPARE(OdbcLink::threads_left_behind(), 1);
        // Resetting give_up is required: the old deadline has passed, and the next run would
        // otherwise be cancelled at once.
        give_up = 0;
        const OdbcLink::Job quick = [](OdbcConnection &db, QString *e) {
            *e = QStringLiteral("asked");
            return !db.connected();
        };
        // The quick job must run and report Done while the old thread still sleeps, so it got a
        // new thread.
        QCOMPARE(link.run(quick, QDeadlineTimer(1000), give_up, &error, &state), OdbcLink::Done);
        QCOMPARE(error, QStringLiteral("asked"));
        // QTRY_COMPARE polls until the stuck thread wakes after its 1.5 s and takes itself off the
        // count.
        QTRY_COMPARE(OdbcLink::threads_left_behind(), 0);
    }

    void outbox_keeps_any_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab crlf") << QStringLiteral("a\tb\r\nc");
        QTest::newRow("nul") << QString(QStringLiteral("x")) + QChar(0) + QStringLiteral("y");
        // Characters outside code page 1250, a character taking four bytes in UTF-8, and literal
        // "%41" must all come back unchanged.
        QTest::newRow("outside 1250 and 4-byte") << QStringLiteral("中文 \U0001F69B %41 ż");
        QTest::newRow("empty") << QString();
    }
    void outbox_keeps_any_text()
    {
        QFETCH(QString, text);
        ScratchStation dir;
        // The station name holds a slash, "..", and a space; the assertion below requires the file
        // to stay directly in the data directory under the prefix followed by "host_".
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("host/../x y"));
        QVERIFY(outbox.path().startsWith(dir.data_dir() + QStringLiteral("zdalny_log_host_")));
        const OutboxRow a{QStringLiteral("1-1"), QStringList(15, text)};
        const OutboxRow b{QStringLiteral("1-2"), QStringList(15, QStringLiteral("b"))};
        QVERIFY(outbox.append(a).ok());
        QVERIFY(outbox.append(b).ok());
        const QByteArray bytes = file_bytes(outbox.path());
        // Exactly three CRLF pairs, so the CRLF inside the text must be escaped rather than
        // written raw.
        QCOMPARE(bytes.count("\r\n"), 3); // the form's first line and two rows
        QList<OutboxRow> rows;
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a, b}));
        // Once row 1-1 is marked delivered, read returns only 1-2, and recover returns the same
        // list without bringing 1-1 back.
        QVERIFY(outbox.mark_delivered({QStringLiteral("1-1")}).ok());
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{b}));
        QVERIFY(outbox.recover(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{b}));
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{b}));
    }

    // Delivering a row appends one short line; nothing else of the file is
    // written until it is written anew with only the rows that wait.
    void outbox_delivery_appends_a_mark()
    {
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(outbox.append({QStringLiteral("1-%1").arg(i), QStringList(15, "x")}).ok());
        // Three rows of 15 "x" values are the bytes that the marks below must leave untouched.
        const QByteArray before = file_bytes(outbox.path());
        QVERIFY(outbox.mark_delivered({QStringLiteral("1-1")}).ok());
        QVERIFY(outbox.mark_delivered({QStringLiteral("1-2")}).ok());
        const QByteArray after = file_bytes(outbox.path());
        // The earlier bytes are unchanged and only grown at the end, so marking never rewrites
        // rows.
        QVERIFY(after.startsWith(before));
        // Two marks add exactly two lines.
        QCOMPARE(after.mid(before.size()).count("\r\n"), 2);
        // compact rewrites the file with only the waiting rows, dropping the delivered rows and
        // their marks.
        QVERIFY(outbox.compact().ok());
        QList<OutboxRow> rows;
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{{QStringLiteral("1-3"), QStringList(15, "x")}}));
        // After compacting, only the first line and the one waiting row remain.
        QCOMPARE(file_bytes(outbox.path()).count("\r\n"), 2);
    }

    // A row set aside leaves the outbox; put back (the set-aside file
    // appended to the outbox, as the manual says), it waits again.
    void outbox_set_aside_and_put_back()
    {
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        const OutboxRow a{QStringLiteral("1-1"), QStringList(15, QStringLiteral("a:b"))};
        QVERIFY(outbox.append(a).ok());
        // The reason holds a CRLF; the assertion below shows it stored as a space, so the reason
        // stays on one line.
        QVERIFY(
            outbox.set_aside(a, QStringLiteral("execute: 22001 Data too long\r\nfor 'x'")).ok());
        QCOMPARE(outbox.set_aside_count(), 1);
        QList<OutboxRow> rows;
        // The set-aside row no longer waits in the outbox.
        QVERIFY(outbox.recover(&rows).ok());
        QCOMPARE(rows, QList<OutboxRow>());
        const QByteArray aside = file_bytes(outbox.set_aside_path());
        // The set-aside file begins with a "# " line carrying the reason, and recover skips that
        // line when the file is appended back.
        QVERIFY(aside.startsWith("# "));
        QVERIFY(aside.contains("22001 Data too long for 'x'\r\n"));
        // Appending the whole set-aside file to the outbox must make row a wait again.
        put_bytes(outbox.path(), file_bytes(outbox.path()) + aside);
        QVERIFY(outbox.recover(&rows).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a}));
    }

    // A line cut short by a crash, or changed by hand, is never read as a
    // row: it goes to the set-aside file, and the rows around it still wait.
    void outbox_torn_line_set_aside_data()
    {
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        // The line is built with the outbox's own encoder, so each torn form below differs from a
        // valid line in one known way.
        const QByteArray line =
            outbox_line({QStringLiteral("1-2"), QStringList(15, QStringLiteral("Kierowca"))})
                .toLatin1();
        QTest::addColumn<QByteArray>("torn");
        // The last tab comes before the check field, so cutting three bytes before it lands inside
        // the last value.
        QTest::newRow("cut in the last value") << line.left(line.lastIndexOf('\t') - 3);
        QTest::newRow("cut before the check") << line.left(line.lastIndexOf('\t'));
        QTest::newRow("cut in the check") << line.left(line.size() - 2);
        // The length is unchanged; only the check can reveal the changed value.
        QTest::newRow("a value changed") << QByteArray(line).replace("Kierowca", "Kierowcb");
        // Two bytes are too short even to hold a whole id.
        QTest::newRow("cut in the id") << line.left(2);
    }

    void outbox_torn_line_set_aside()
    {
        QFETCH(QByteArray, torn);
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        const OutboxRow a{QStringLiteral("1-1"), QStringList(15, QStringLiteral("a"))};
        const OutboxRow c{QStringLiteral("1-3"), QStringList(15, QStringLiteral("c"))};
        QVERIFY(outbox.append(a).ok());
        // The torn bytes are appended with no line end, as a crash during writing would leave
        // them.
        put_bytes(outbox.path(), file_bytes(outbox.path()) + torn);
        // append must first end the torn line, or row c would be glued to it and lost with it.
        QVERIFY(outbox.append(c).ok()); // starts on a line of its own
        QList<OutboxRow> rows;
        int unreadable = 0;
        // read only counts the bad line; recover then moves it out.
        QVERIFY(outbox.read(&rows, &unreadable).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a, c}));
        QCOMPARE(unreadable, 1);
        int set_aside = 0;
        QVERIFY(outbox.recover(&rows, &set_aside).ok());
        QCOMPARE(rows, (QList<OutboxRow>{a, c}));
        QCOMPARE(set_aside, 1);
        // The torn line is moved to the set-aside file with a CRLF added, and it leaves the
        // outbox.
        QVERIFY(file_bytes(outbox.set_aside_path()).contains(torn + "\r\n"));
        QVERIFY(!file_bytes(outbox.path()).contains(torn + "\r\n"));
        QVERIFY(outbox.read(&rows, &unreadable).ok());
        QCOMPARE(unreadable, 0);
    }

    // An outbox an earlier version wrote (no first line, no check, rows
    // removed by rewriting) loses no row when the station is upgraded.
    void outbox_of_earlier_form_is_read()
    {
        ScratchStation dir;
        RemoteOutbox outbox(dir.data_dir(), QStringLiteral("s"));
        QStringList values(15, QStringLiteral("Kierowca"));
        values[0] = QStringLiteral("dw-1/2026");
        values[14] = QStringLiteral("a\tb ż");
        // Values are percent-escaped: %2F, %09, %20 and %C5%BC must come back as the slash, tab,
        // space and letter set in values above.
        put_bytes(outbox.path(),
                  "20261208102005000-41-1\tdw-1%2F2026\tKierowca\tKierowca\tKierowca\t"
                  "Kierowca\tKierowca\tKierowca\tKierowca\tKierowca\tKierowca\tKierowca\t"
                  "Kierowca\tKierowca\tKierowca\ta%09b%20%C5%BC\r\n");
        QList<OutboxRow> rows;
        // recover must accept a line with no check and no first line of the file.
        QVERIFY(outbox.recover(&rows).ok());
        const OutboxRow earlier{QStringLiteral("20261208102005000-41-1"), values};
        QCOMPARE(rows, (QList<OutboxRow>{earlier}));
        // A mark must also apply to a row in this form, so a delivered row does not wait again.
        QVERIFY(outbox.mark_delivered({earlier.id}).ok());
        QVERIFY(outbox.read(&rows).ok());
        QCOMPARE(rows, QList<OutboxRow>());
    }
};

// Runs the slots without a GUI application object, since the remote log needs no windows.
QTEST_GUILESS_MAIN(TstRemoteLog)
#include "tst_remote_log.moc"
