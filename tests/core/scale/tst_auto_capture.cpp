/*
 * Tests of AutoCapture built on a StationFixture whose FixedClock sets the time. run() turns a
 * short step language into capture_switch calls, clock moves and capture_feed readings. Each test
 * then checks auto_waga.txt, the auto_waga_wl.txt marker, waiting() and the problem signals. The
 * captures table checks which runs of readings become lines, and schedule checks that tick()
 * switches on at the evening time and off in the morning. The other tests cover a restart that
 * follows the marker, retrying appends that failed, and reading and removing captured lines
 * through captured_weighings and remove_captured_weighings.
 */
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/scale/auto_capture.h"
#include "core/store/data_lock.h"
#include "core/store/texts.h"

#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

// Readings of a load crossing the scale, and what auto_waga.txt gets.
class TestAutoCapture : public QObject
{
    Q_OBJECT

private slots:
    void captures_data();
    void captures();
    void schedule_data();
    void schedule();
    void marker_carries_the_state();
    void a_capture_that_cannot_be_written_waits();
    void captured_list_and_removal();
};

namespace {

// "15000x30": 30 readings of 15000; "+5": the clock 5 s on, "back5": 5 s
// back; "on", "off"; "-": no connection on the display.
void run(AutoCapture &capture, FixedClock &clock, const QStringList &steps)
{
    // Steps run in order, so a clock move only affects the readings fed after it; a capture takes
    // the clock's time at the reading that completes it.
    for (const QString &step : steps) {
        if (step == "on" || step == "off") {
            QVERIFY(capture.capture_switch(step == "on").ok());
        } else if (step.startsWith('+')) {
            // "+5".toLongLong() gives 5, because the leading plus parses as a sign, so the text
            // needs no cutting.
            clock.advance_seconds(step.toLongLong());
        } else if (step.startsWith("back")) {
            // "back3600" becomes mid(4) = "3600", and the clock moves by -3600 seconds.
            clock.advance_seconds(-step.mid(4).toLongLong());
        } else if (step == "-") {
            // The no-connection display text is fed like any other reading, so the captures table
            // can show that it breaks nothing.
            capture.capture_feed(QStringLiteral("- - - - -"));
        } else {
            // "15000x30" splits into "15000" and "30" and is fed thirty times. "150", "abc" or
            // "-300" has no x, so it is a single part fed once.
            const QStringList parts = step.split('x');
            const int times = parts.size() > 1 ? parts[1].toInt() : 1;
            for (int i = 0; i < times; ++i)
                capture.capture_feed(parts[0]);
        }
    }
}

} // namespace

void TestAutoCapture::captures_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines"); // auto_waga.txt, the time 10:00:00 + seconds
    // Builds one expected line: the clock's start time from captures() plus the given seconds, a
    // tab, then the mass text.
    const auto at = [](int seconds, const char *mass) {
        return datetime_text(make_datetime(2026, 12, 8, 22, 0, 0).addSecs(seconds)) + "\t" + mass;
    };
    // Thirty equal readings make one line. Thirty more of the same load, with no emptying between,
    // add nothing.
    QTest::newRow("thirty of 15000, then thirty more")
        << QStringList{"on", "15000x30", "+1", "15000x30"} << QStringList{at(0, "15000")};
    // One 15011 followed by 29 more gives no line, while one followed by 30 more (next row) gives
    // one, so the window counts again from the changed reading.
    QTest::newRow("band 11 restarts the window")
        << QStringList{"on", "15000x29", "15011", "15011x29"} << QStringList{};
    QTest::newRow("band 11 then a whole window")
        << QStringList{"on", "15000x29", "15011", "15011x30"} << QStringList{at(0, "15011")};
    // 150 empties the scale. The same load is written again when it comes back 5 s later, but not
    // 4 s later (next row).
    QTest::newRow("emptied scale, then the same load after 4.04 s")
        << QStringList{"on", "15000x30", "+5", "150", "15000x30"}
        << QStringList{at(0, "15000"), at(5, "15000")};
    QTest::newRow("emptied scale within 4.04 s")
        << QStringList{"on", "15000x30", "+4", "150", "15000x30"} << QStringList{at(0, "15000")};
    // 0 does not count as emptying: 15005 is not written again, while 15021 is written at +10.
    QTest::newRow("zero does not empty the scale")
        << QStringList{"on", "15000x30", "+10", "0", "15005x30", "15021x30"}
        << QStringList{at(0, "15000"), at(10, "15021")};
    // Readings of 100 neither empty the scale nor break the window, so the 20 and 10 readings of
    // 15000 still add up to one capture.
    QTest::newRow("readings below the minimum keep the window")
        << QStringList{"on", "15000x20", "100x5", "15000x10"} << QStringList{at(0, "15000")};
    QTest::newRow("no connection and texts that are no weight count for nothing")
        << QStringList{"on", "15000x20", "-", "abc", "15000x10"} << QStringList{at(0, "15000")};
    // Readings fed while off are ignored. After switching on at +5, the load still on the scale is
    // written with that time.
    QTest::newRow("off writes nothing; on captures the load still there")
        << QStringList{"15000x30", "+5", "on", "15000x30"} << QStringList{at(5, "15000")};
    QTest::newRow("a negative load below the minimum")
        << QStringList{"on", "-300x40"} << QStringList{};
    // Going back 3600 s and emptying the scale does not write the reload at -3600. Five seconds
    // later the same load is written at -3595.
    QTest::newRow("the clock goes back: the same load is not captured twice")
        << QStringList{"on", "15000x30", "back3600", "150", "15000x30", "+5", "15000x30"}
        << QStringList{at(0, "15000"), at(-3595, "15000")};
}

void TestAutoCapture::captures()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    StationFixture st;
    FixedClock &clock = st.clock;
    clock.set(make_datetime(2026, 12, 8, 22, 0, 0));
    // The table's masses are whole numbers, so the station is set to no decimals for this
    // comparison.
    st.station.settings.Ilosc_miejsc_dziesietnych = 0;
    AutoCapture capture(st.station, captured_weighings_store(st.station));
    run(capture, clock, steps);
    // The whole file content is compared, so an extra line fails a row just as a missing one does,
    // and an empty list expects an empty file.
    QCOMPARE(st.dir.get("auto_waga.txt"), lines_bytes(lines));
    // Every capture in these rows must have been written, with none left waiting.
    QVERIFY(capture.waiting().isEmpty());
}

void TestAutoCapture::schedule_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("on");
    // 17:00:00.999 switches on but 17:00:01 does not, so only the switching second itself counts.
    // A time before it (16:59:59) does not count either.
    QTest::newRow("17:00:00") << QTime(17, 0, 0) << true;
    QTest::newRow("17:00:00.999") << QTime(17, 0, 0, 999) << true;
    QTest::newRow("17:00:01") << QTime(17, 0, 1) << false;
    QTest::newRow("16:59:59") << QTime(16, 59, 59) << false;
}

void TestAutoCapture::schedule()
{
    QFETCH(QTime, now);
    QFETCH(bool, on);
    StationFixture st;
    FixedClock &clock = st.clock;
    // Only the time of day changes between rows.
    clock.set(QDateTime(QDate(2026, 12, 8), now));
    st.station.settings.Auto_waga_auto_wl = true;
    st.station.settings.Auto_waga_auto_wl_czas = QTime(17, 0);
    st.station.settings.Auto_waga_auto_wyl = true;
    st.station.settings.Auto_waga_auto_wyl_czas = QTime(7, 0);
    AutoCapture capture(st.station, captured_weighings_store(st.station));
    // A single tick() applies the schedule, and the marker file exists exactly when capture is on.
    capture.tick();
    QCOMPARE(capture.on(), on);
    QCOMPARE(QFile::exists(st.dir.data_file("auto_waga_wl.txt")), on);

    // The morning switches it off again.
    clock.set(QDateTime(QDate(2026, 12, 9), QTime(7, 0, 0, 500)));
    // Half a second into the off time's second, the next day, the tick switches capture off and
    // removes the marker.
    capture.tick();
    QVERIFY(!capture.on());
    QVERIFY(!QFile::exists(st.dir.data_file("auto_waga_wl.txt")));
}

void TestAutoCapture::marker_carries_the_state()
{
    StationFixture st;
    FixedClock &clock = st.clock;
    clock.set(make_datetime(2026, 12, 8, 17, 5, 0));
    {
        AutoCapture first(st.station, captured_weighings_store(st.station));
        // Switching on leaves the marker as an empty file.
        QVERIFY(first.capture_switch(true).ok());
        QCOMPARE(st.dir.get("auto_waga_wl.txt"), QByteArray());
    }
    // A restart at 17:05: on again at activation.
    AutoCapture restarted(st.station, captured_weighings_store(st.station));
    QSignalSpy switched(&restarted, &AutoCapture::switched);
    // activate() finds the marker left by the first object, switches on, and emits switched once.
    QVERIFY(restarted.activate());
    QVERIFY(restarted.on());
    QCOMPARE(switched.size(), 1);

    // Another station switched it off: the watch follows.
    QVERIFY(QFile::remove(st.dir.data_file("auto_waga_wl.txt")));
    // follow_marker() returns true only when it changed the state. A second call with nothing new
    // returns false.
    QVERIFY(restarted.follow_marker());
    QVERIFY(!restarted.on());
    QVERIFY(!restarted.follow_marker());

    // A marker that cannot be made (the share away at the switching second)
    // does not keep capture off: the status says so, the watch does not take
    // the missing marker for another station's switch, and a later tick
    // makes the marker.
    QVERIFY(QDir(st.dir.data_dir()).mkdir("auto_waga_wl.txt"));
    // A folder with the marker's name blocks the marker from being created.
    QSignalSpy problems(&restarted, &AutoCapture::problem_changed);
    // The switch reports failed, yet capture is on.
    QVERIFY(restarted.capture_switch(true).failed());
    QVERIFY(restarted.on());
    QCOMPARE(problems.size(), 1);
    QVERIFY2(restarted.problem().contains(u"auto_waga_wl.txt"), qPrintable(restarted.problem()));
    // The missing marker must not be read as a switch-off by another station.
    QVERIFY(!restarted.follow_marker());
    restarted.tick();
    QVERIFY(restarted.on());
    QCOMPARE(problems.size(), 1); // told once, retried at every tick
    // Capturing goes on while the marker cannot be made.
    run(restarted, clock, {"15000x30"});
    QCOMPARE(st.dir.get("auto_waga.txt"), QByteArray("2026-12-08, 17:05:00\t15000\r\n"));
    QVERIFY(QDir(st.dir.data_dir()).rmdir("auto_waga_wl.txt"));
    // Once the folder is gone, the next tick creates the marker as a file and clears the problem
    // text.
    restarted.tick();
    QVERIFY(QFileInfo(st.dir.data_file("auto_waga_wl.txt")).isFile());
    QVERIFY(restarted.problem().isEmpty());
}

void TestAutoCapture::a_capture_that_cannot_be_written_waits()
{
    StationFixture st;
    FixedClock &clock = st.clock;
    clock.set(make_datetime(2026, 12, 8, 22, 0, 0));
    AutoCapture capture(st.station, captured_weighings_store(st.station));
    QVERIFY(capture.capture_switch(true).ok());
    QSignalSpy problems(&capture, &AutoCapture::problem_changed);
    // A folder where the file should be: every append fails.
    QVERIFY(QDir(st.dir.data_dir()).mkdir("auto_waga.txt"));
    run(capture, clock, {"15000x30"});
    // The capture is held in waiting(), and the problem text counts what is waiting.
    QCOMPARE(capture.waiting().size(), 1);
    QCOMPARE(problems.size(), 1);
    QVERIFY(capture.problem().contains(u"czekające na zapis: 1"));
    capture.tick();
    capture.tick();
    QCOMPARE(problems.size(), 1); // reported once, not at every retry
    QCOMPARE(capture.waiting().size(), 1);

    QVERIFY(QDir(st.dir.data_dir()).rmdir("auto_waga.txt"));
    // With the folder gone, a tick writes the waiting capture and emits problem_changed a second
    // time, now with an empty problem.
    capture.tick();
    QVERIFY(capture.waiting().isEmpty());
    QCOMPARE(problems.size(), 2);
    QVERIFY(capture.problem().isEmpty());
    // A further tick must not write the capture a second time.
    capture.tick();
    QCOMPARE(st.dir.get("auto_waga.txt"), QByteArray("2026-12-08, 22:00:00\t15000\r\n"));
}

void TestAutoCapture::captured_list_and_removal()
{
    StationFixture st;
    // One broken line sits among three good ones, two of which share a time but differ in mass.
    st.dir.put("auto_waga.txt", "2026-12-08, 22:41:07\t15000\r\n"
                                "zepsuty wiersz\r\n"
                                "2026-12-08, 23:10:00\t9000.5\r\n"
                                "2026-12-08, 22:41:07\t15020\r\n");
    QList<CapturedRow> rows;
    const Result read = captured_weighings(st.station, &rows);
    QVERIFY(read.ok());
    // The broken line is skipped: three rows come back, read stays ok, and read.error.line gives
    // 2, the broken line's place.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].mass, QStringLiteral("9000.5"));
    QCOMPARE(read.error.line, 2);

    // Both lines of a time go; a line written meanwhile by the capturing
    // station (not listed) stays.
    const Result removed = remove_captured_weighings(st.station, {"2026-12-08, 22:41:07"});
    QVERIFY(removed.ok());
    QCOMPARE(removed.affected, 2);
    QCOMPARE(st.dir.get("auto_waga.txt"),
             QByteArray("zepsuty wiersz\r\n2026-12-08, 23:10:00\t9000.5\r\n"));
    // Running the same removal again finds nothing and reports 0.
    QCOMPARE(remove_captured_weighings(st.station, {"2026-12-08, 22:41:07"}).affected, 0);
}

QTEST_GUILESS_MAIN(TestAutoCapture)
#include "tst_auto_capture.moc"
