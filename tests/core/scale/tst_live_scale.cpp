/*
 * Checks LiveScale's displayed text for simulated and typed weights, its frame assembler across
 * indicator switches and reconnections, the steady-weight rule by frame count and by time, axle
 * capture, and the port log's line format, clearing and file output. Each data function feeds rows
 * to the test of the same name through QFETCH. Each test builds its own ScaleFixture, so settings,
 * log lines and assembler state start fresh for every row.
 */
#include "core/scale/scale_rules.h"
#include "support/core/scale_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// The simulated scale, the source selector and the port log with its file.
class TestLiveScale : public QObject
{
    Q_OBJECT

private slots:
    void simulation_data();
    void simulation();
    void typed_frame_follows_the_selected_indicator();
    void selector_drops_a_half_frame();
    void a_lost_connection_drops_a_half_frame();
    void weighings_take_only_a_steady_weight_data();
    void weighings_take_only_a_steady_weight();
    void stability_is_timed_on_the_programs_own_clock();
    void an_axle_is_taken_by_the_same_rules_data();
    void an_axle_is_taken_by_the_same_rules();
    void port_log_line_format();
    void port_log_clears_past_2000_lines();
    void port_log_file();
    void log_time_is_local_time();
};

void TestLiveScale::simulation_data()
{
    QTest::addColumn<QString>("presses"); // U +100, D -100, u +5, d -5
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<QString>("shown");
    // With no presses the log holds only the line written by activate, which is the +1 checked at
    // the end of simulation().
    QTest::newRow("activation") << "" << 2 << false << "0.00";
    QTest::newRow("one up") << "U" << 2 << false << "100.00";
    QTest::newRow("up, down, down") << "UDD" << 2 << false << "-100.00";
    // In megagrams one press of U is 100 kg, shown as 0.100 with three decimals. With no decimals,
    // five presses give 0.5 and round up to 1, four give 0.4 and round down to 0, and ten give
    // exactly 1.
    QTest::newRow("Mg, 3 decimals") << "U" << 3 << true << "0.100";
    QTest::newRow("Mg, five up rounds to 1") << "UUUUU" << 0 << true << "1";
    QTest::newRow("Mg, four up rounds to 0") << "UUUU" << 0 << true << "0";
    QTest::newRow("Mg, ten up") << "UUUUUUUUUU" << 0 << true << "1";
    // 100 + 5 + 5 + 5 - 5 = 110.
    QTest::newRow("small steps") << "Uuuud" << 0 << false << "110";
    // Three presses of d give -15, shown with the one decimal of the row.
    QTest::newRow("small steps below zero") << "ddd" << 1 << false << "-15.0";
}

void TestLiveScale::simulation()
{
    QFETCH(QString, presses);
    QFETCH(int, decimals);
    QFETCH(bool, megagrams);
    QFETCH(QString, shown);
    ScaleFixture f;
    f.station.settings.Ilosc_miejsc_dziesietnych = decimals;
    f.station.settings.Masa_w_Mg = megagrams;
    // The simulated weight goes out as an indicator-1 frame whichever
    // indicator is selected.
    f.live->select_indicator(Indicator::Two);
    f.live->activate();
    for (const QChar c : presses) {
        // Any character other than U, D and u falls to the last branch and steps by -5.
        const double step = c == u'U' ? 100 : c == u'D' ? -100 : c == u'u' ? 5 : -5;
        f.live->simulate_step(step);
    }
    QCOMPARE(f.live->display_text(), shown);
    // One log line for each step plus one for activate, so every simulated step is logged as a
    // frame.
    QCOMPARE(f.log.lines().size(), presses.size() + 1);
}

void TestLiveScale::typed_frame_follows_the_selected_indicator()
{
    ScaleFixture f;
    // With indicator 1 selected the whole eight-character text is shown. With indicator 2 the same
    // text shows only its first six characters, so how a typed frame is read depends on the
    // selected indicator.
    f.live->simulated_frame_input(QStringLiteral("12345678"));
    QCOMPARE(f.live->display_text(), QStringLiteral("12345678"));
    f.live->select_indicator(Indicator::Two);
    f.live->simulated_frame_input(QStringLiteral("12345678"));
    QCOMPARE(f.live->display_text(), QStringLiteral("123456"));

    // An empty input is no frame: nothing logged, nothing shown.
    f.live->simulated_frame_input(QString());
    // Two lines, one for each non-empty input.
    QCOMPARE(f.log.lines().size(), 2);
    QCOMPARE(f.live->display_text(), QStringLiteral("123456"));
}

void TestLiveScale::selector_drops_a_half_frame()
{
    ScaleFixture f;
    // A frame start byte followed by "  12", with no byte to close it.
    const QByteArray head("\x02  12");
    f.live->frame_assembler_feed(head.constData(), head.size(), Indicator::One);
    // The switch drops the half frame, so the closing byte in the tail completes a frame of "34
    // kg" alone. It is shown as 34 without the unit and is not joined to the head.
    f.live->select_indicator(Indicator::Two);
    const QByteArray tail("34 kg\x02");
    f.live->frame_assembler_feed(tail.constData(), tail.size(), Indicator::Two);
    QCOMPARE(f.live->display_text(), QStringLiteral("34"));
}

void TestLiveScale::a_lost_connection_drops_a_half_frame()
{
    ScaleFixture f;
    // The port opens, a half frame arrives, and then the port goes down and comes back before the
    // rest.
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    const QByteArray head("\x02 49");
    f.live->frame_assembler_feed(head.constData(), head.size(), Indicator::One);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Down);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    // The leading start byte closes whatever the buffer holds, which is empty after the
    // reconnection. The final start byte then completes "  49302 kg" with its CR LF.
    const QByteArray next("\x02  49302 kg\r\n\x02");
    f.live->frame_assembler_feed(next.constData(), next.size(), Indicator::One);
    // The first STX after the reconnection completes an empty frame, not " 49".
    QCOMPARE(f.log_entries().filter(QStringLiteral("<<  49")).size(), 0);
    QCOMPARE(f.live->display_text(), QStringLiteral("49302"));
}

void TestLiveScale::weighings_take_only_a_steady_weight_data()
{
    // Each step: a live frame "f:<text>", a simulated value "s:<kg>", a pick
    // "p:<mass>", "u" (unpick) or "lost"; `steady` after each step.
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("steady");
    // With three frames required, only the third equal frame makes the weight steady.
    QTest::newRow("three equal frames") << 3 << QStringList{"f:5000", "f:5000", "f:5000"} << "nny";
    // The damaged frame 5r00 resets the count, so three more good frames are needed before the
    // weight is steady again.
    QTest::newRow("one damaged frame between good ones")
        << 3 << QStringList{"f:5000", "f:5000", "f:5000", "f:5r00", "f:5000", "f:5000", "f:5000"}
        << "nnynnny";
    // Each frame is 20 kg from the last, so the count never reaches three.
    QTest::newRow("a changing weight is never steady")
        << 3 << QStringList{"f:5000", "f:5020", "f:5040", "f:5060"} << "nnnn";
    // With one frame required, even the damaged frame leaves the weight steady.
    QTest::newRow("one frame: the rule off") << 1 << QStringList{"f:5000", "f:5r00"} << "yy";
    // After source_lost, the count starts from nothing again and needs two new frames.
    QTest::newRow("a lost line starts again")
        << 2 << QStringList{"f:700", "f:700", "lost", "f:700", "f:700"} << "nynny";
    // activate itself is not counted as a zero reading; only the three frames of 0 that follow
    // make the weight steady.
    QTest::newRow("the start-up zero of a station with an indicator is no weight")
        << 3 << QStringList{"a", "f:0", "f:0", "f:0"} << "nnny";
    // A simulated value is steady at once. The live frames after it start their own count from
    // one.
    QTest::newRow("the simulation is steady at once")
        << 3 << QStringList{"s:1200", "f:1200", "f:1200", "f:1200"} << "ynny";
    // The picked mass is steady, and it stays so while a live frame arrives. After unpick, the
    // count begins again, and the frame that came during the pick does not help reach three.
    QTest::newRow("a picked capture is steady, the live weight after it is not")
        << 3 << QStringList{"f:10", "p:14500", "f:20", "u", "f:20", "f:20", "f:20"} << "nyynnny";
}

void TestLiveScale::weighings_take_only_a_steady_weight()
{
    QFETCH(int, frames);
    QFETCH(QStringList, steps);
    QFETCH(QString, steady);
    ScaleFixture f;
    f.live->set_steady_frames(frames);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    QString got;
    for (const QString &step : steps) {
        // Strips the two-character tag. For "u", "lost" and "a" the result is unused.
        const QString arg = step.mid(2);
        // simulate_step takes a change, not a target, so the current simulated weight is
        // subtracted from the wanted value.
        if (step.startsWith("f:"))
            f.live->parse_frame(arg, Indicator::One);
        else if (step.startsWith("s:"))
            f.live->simulate_step(arg.toDouble() - f.live->simulated_weight());
        else if (step.startsWith("p:"))
            f.live->pick(arg);
        else if (step == "u")
            f.live->unpick();
        else if (step == "lost")
            f.live->source_lost();
        else if (step == "a")
            f.live->activate();
        // steady is sampled after every step, so got has exactly one letter per step.
        got += f.live->steady() ? 'y' : 'n';
    }
    QCOMPARE(got, steady);
}

void TestLiveScale::stability_is_timed_on_the_programs_own_clock()
{
    // The clocks a station starts with, as the program runs: a window of
    // 300 ms that a second boundary falls into. Timed on the wall clock's
    // whole seconds, a reading 150 ms old would pass for a second old.
    ScaleFixture f;
    // A default-built Station supplies the clocks a running program starts with, in place of the
    // fixture's own clocks.
    const Station fresh;
    f.station.clock = fresh.clock;
    f.station.monotonic = fresh.monotonic;
    ScaleData data;
    // e is 20 kg here, and a weight is steady once it has stayed within the window for 300 ms.
    data.max = 60000;
    data.e = 20;
    data.stability_ms = 300;
    f.live->set_scale_data(Indicator::One, data);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    // Sends a frame every 25 ms for at least ms milliseconds and one more after that, so the last
    // reading comes at or after that age.
    auto frames_for = [&](const QString &kg, int ms) {
        QElapsedTimer t;
        t.start();
        do {
            f.live->parse_frame(kg, Indicator::One);
            QThread::msleep(25);
        } while (t.elapsed() < ms);
        f.live->parse_frame(kg, Indicator::One);
    };
    // 400 ms of zero is longer than the 300 ms window.
    frames_for(QStringLiteral("0"), 400);
    QVERIFY(f.live->steady());
    // The truck comes to rest 100 ms before the next second of the wall clock.
    while (QTime::currentTime().msec() < 850 || QTime::currentTime().msec() > 900)
        QThread::msleep(2);
    // The wait above leaves the wall clock between 850 and 900 ms, so these 150 ms cross a whole
    // second while staying under the window.
    frames_for(QStringLiteral("24000"), 150);
    QVERIFY2(!f.live->steady(), "a weight at rest for 150 ms of a 300 ms window taken as steady");
    QCOMPARE(f.live->refusal(24000, false), ScaleRules::Refusal::Motion);
    // 150 + 200 ms at the same weight passes 300 ms.
    frames_for(QStringLiteral("24000"), 200);
    QVERIFY(f.live->steady());
    QCOMPARE(f.live->refusal(24000, false), ScaleRules::Refusal::None);
    // Rocking by one division keeps the window; by two it starts again.
    for (int i = 0; i < 3; ++i)
        f.live->parse_frame(QStringLiteral("24020"), Indicator::One);
    // 24020 is 20 kg, one times e, from 24000, so the window holds.
    QVERIFY(f.live->steady());
    // 24060 is 40 kg, twice e, above 24020 and 60 kg above 24000, so the window starts again.
    for (int i = 0; i < 3; ++i)
        f.live->parse_frame(QStringLiteral("24060"), Indicator::One);
    QVERIFY(!f.live->steady());
}

void TestLiveScale::an_axle_is_taken_by_the_same_rules_data()
{
    // An axle rolls over for half a second, then a second one stands for
    // more than the stability time; frames every 100 ms.
    QTest::addColumn<bool>("plate");
    // The number of axle rows expected after the second axle has stood.
    QTest::addColumn<int>("axles");
    QTest::newRow("three frames agree: both") << false << 2;
    QTest::newRow("with the plate: the one that stood") << true << 1;
}

void TestLiveScale::an_axle_is_taken_by_the_same_rules()
{
    QFETCH(bool, plate);
    QFETCH(int, axles);
    ScaleFixture f;
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    f.live->set_axle_indicator(Indicator::One);
    if (plate) {
        ScaleData data;
        data.max = 20000;
        data.e = 10;
        f.live->set_scale_data(Indicator::One, data);
    }
    // Each frame moves the fixture's clock 100 ms forward, so frames(kg, ms) sends ms / 100
    // frames.
    QDateTime at = f.clock.now();
    auto frames = [&](int kg, int ms) {
        for (int t = 0; t < ms; t += 100) {
            f.clock.set(at = at.addMSecs(100));
            f.live->parse_frame(QString::number(kg), Indicator::One);
        }
    };
    // Axle one: 5 frames of 4000 over 500 ms between zeros. Axle two: 12 frames of 4100.
    frames(0, 1200);
    frames(4000, 500);
    frames(0, 1200);
    frames(4100, 1200);
    QCOMPARE(f.live->axles().rows().size(), axles);
    // In both rows the last row is the axle that stood.
    QCOMPARE(f.live->axles().rows().last().load, 4100.0);
    // The sum of a heavy truck exceeds the axle scale's Max; its axles did not.
    frames(0, 1200);
    // Two axles of 19000 kg each; with the plate's data of Max 20000 and e 10, the 20090 checked
    // below is Max + 9 times e.
    frames(19000, 1200);
    frames(0, 1200);
    frames(19000, 1200);
    f.live->axles().finish();
    // The sum of 38000 passes 20090, yet refusal gives no Overload for it.
    QVERIFY(f.live->axles().sum() > 20090);
    QCOMPARE(f.live->refusal(f.live->axles().sum(), true), ScaleRules::Refusal::None);
}

void TestLiveScale::port_log_line_format()
{
    // Time as hh-mm-ss.zzz, a two-character marker for the kind, a space, then the text unchanged.
    QCOMPARE(port_log_line(QTime(9, 5, 3, 7), PortLog::Kind::Received, QStringLiteral("  12 kg")),
             QStringLiteral("09-05-03.007 <<   12 kg"));
    // An empty text still keeps the space after the marker.
    QCOMPARE(port_log_line(QTime(23, 59, 59, 999), PortLog::Kind::Sent, QString()),
             QStringLiteral("23-59-59.999 >> "));
    QCOMPARE(port_log_line(QTime(0, 0, 0, 40), PortLog::Kind::Error, QStringLiteral("timeout")),
             QStringLiteral("00-00-00.040 !! timeout"));
}

void TestLiveScale::port_log_clears_past_2000_lines()
{
    // The injected time source fixes every stamp at 12-00-00.000.
    PortLog log([] { return QTime(12, 0); });
    QSignalSpy cleared(&log, &PortLog::cleared);
    QSignalSpy added(&log, &PortLog::line_added);
    // 2001 lines are all kept, and no clear happens yet.
    for (int i = 1; i <= 2001; ++i)
        log.port_log_add(PortLog::Kind::Received, QString::number(i));
    QCOMPARE(log.lines().size(), 2001);
    QCOMPARE(cleared.size(), 0);

    // The next add clears the log first and leaves only itself. line_added fires for every one of
    // the 2002 adds, including the one after the clear.
    log.port_log_add(PortLog::Kind::Received, QStringLiteral("next"));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("12-00-00.000 << next")});
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(added.size(), 2002);
}

void TestLiveScale::port_log_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rs232_log.txt"));
    // An existing longer file is replaced, not overwritten in part.
    {
        // 500 bytes, longer than the log written below, so any leftover z would show in readAll.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'z'));
    }
    // Scale log lines, one of them an error line with non-ASCII letters.
    const QStringList scale = {QStringLiteral("10-20-05.123 <<   1234 kg"),
                               QStringLiteral("10-20-05.200 !! błąd wysyłania danych: ")};
    const QStringList card = {QStringLiteral("10-21-00.000 << \x01s00A2\x02"
                                             "C\x03")};
    QVERIFY(save_port_logs(path, scale, card).ok());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each section starts with its header line, which ends in a space; the scale section comes
    // before the card-reader section. Every line ends in CR LF, and each non-ASCII letter of the
    // error text is a single byte rather than UTF-8.
    QCOMPARE(file.readAll(), QByteArray("------ Waga ------ \r\n"
                                        "10-20-05.123 <<   1234 kg\r\n"
                                        "10-20-05.200 !! b\xb3\xb9"
                                        "d wysy\xb3"
                                        "ania danych: \r\n"
                                        "------ Czytnik ------ \r\n"
                                        "10-21-00.000 << \x01s00A2\x02"
                                        "C\x03\r\n"));

    // The subdirectory does not exist, and the save fails with a message instead of creating it.
    const Result saved =
        save_port_logs(dir.filePath(QStringLiteral("missing/rs232_log.txt")), scale, card);
    QVERIFY(saved.failed());
    QVERIFY(!saved.error.message.isEmpty());
}

void TestLiveScale::log_time_is_local_time()
{
    const QTime before = QTime::currentTime();
    const QTime stamp = local_time_of_day();
    const QTime after = QTime::currentTime();
    if (after < before)
        QSKIP("midnight passed during the test");
    // The stamp must fall between the two readings of the current time, with 1 ms of slack on each
    // side.
    QVERIFY2(before.msecsTo(stamp) >= -1 && stamp.msecsTo(after) >= -1,
             qPrintable(stamp.toString(u"hh:mm:ss.zzz")));
}

QTEST_GUILESS_MAIN(TestLiveScale)
#include "tst_live_scale.moc"
