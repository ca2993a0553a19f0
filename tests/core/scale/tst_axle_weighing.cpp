/*
 * Tests of axle weighing through a ScaleFixture whose live scale uses indicator One as the axle
 * scale. make_axle_station sets Min_masa_osi to 100, Maks_masa_osi to 5000,
 * Maks_czas_miedzy_osiami to 10 and the steady frame count. run() feeds frames, clock moves,
 * ticks, finish() and source loss in order. rows_of flattens the AxleSession rows into "load/icon"
 * text for comparison. The tests check peaks, arming by low readings, the eight-axle cap,
 * finishing by hand or by timeout, icons against the limit, limit text input, discarding, and that
 * only the axle indicator feeds the axle sum.
 */
#include "core/scale/axle_weighing.h"

#include "support/core/scale_fixture.h"

#include <QSignalSpy>
#include <QtTest>

// A truck rolling over the axle scale, reading by reading, through the live
// scale with indicator 1 named the axle scale.
class TestAxleWeighing : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void icons_follow_the_limit_in_force();
    void limit_input_data();
    void limit_input();
    void discard_leaves_no_weight();
    void another_source_never_becomes_the_axle_sum();
};

namespace {

// Runs steps on an axle station: "<text>" one frame, "<text>xN" N frames,
// "+N" the clock N seconds on, "tick", "stop" (BBwheels_stop), "lost" (the
// axle scale went silent).
void run(ScaleFixture &f, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step.startsWith('+')) {
            // "+9".mid(1) gives 9 seconds.
            f.clock.advance_seconds(step.mid(1).toLongLong());
        } else if (step == "tick") {
            f.live->tick();
        } else if (step == "stop") {
            f.live->axles().finish();
        } else if (step == "lost") {
            f.live->source_lost();
        } else {
            // "2000x3" has its x after position 0, so it becomes three frames of "2000". "abc" and
            // "err" have no x and are fed once as they stand.
            const qsizetype x = step.lastIndexOf('x');
            const int times = x > 0 ? step.mid(x + 1).toInt() : 1;
            for (int i = 0; i < times; ++i)
                f.live->parse_frame(x > 0 ? step.left(x) : step, Indicator::One);
        }
    }
}

// "1200/2 5200/3": each row's load and icon.
QString rows_of(const AxleSession &axles)
{
    QStringList rows;
    for (const AxleSession::Row &row : axles.rows())
        rows << QString::number(row.load) + '/' + QString::number(row.icon);
    return rows.join(' ');
}

void make_axle_station(ScaleFixture &f, int steady_frames)
{
    f.station.settings.Min_masa_osi = 100;
    f.station.settings.Maks_masa_osi = 5000;
    f.station.settings.Maks_czas_miedzy_osiami = 10;
    // The frames column goes here. With 3, a reading counts only once it has repeated three times,
    // as the unsteady rows show.
    f.live->set_steady_frames(steady_frames);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    f.live->set_axle_indicator(Indicator::One);
}

} // namespace

void TestAxleWeighing::readings_data()
{
    QTest::addColumn<int>("frames"); // ramki_zgodne
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("current"); // Ldisplay_wheels_curr_weight

    // Readings of 99 and below stay under Min_masa_osi, so no row is made and the state stays 0.
    // The display shows the no-connection text while current shows the last reading.
    QTest::newRow("readings below the minimum start nothing")
        << 1 << QStringList{"0", "99", "50"} << "" << 0 << "- - - - -"
        << "50";
    QTest::newRow("the first axle starts the weighing")
        << 1 << QStringList{"0", "1200"} << "1200/2" << 1 << "1200"
        << "1200";
    // The peak of 3400 is kept while the current reading falls to 3000.
    QTest::newRow("an axle keeps its peak")
        << 1 << QStringList{"1200", "3400", "3100", "3000"} << "3400/2" << 1 << "3400"
        << "3000";
    // The readings 40 and 0 arm the next axle, so three rows are made and the display sums 3000 +
    // 4500 + 2500 = 10000.
    QTest::newRow("a reading below the minimum arms the next axle")
        << 1 << QStringList{"3000", "40", "4200", "4500", "0", "2500"} << "3000/2 4500/2 2500/2"
        << 1 << "10000"
        << "2500";
    // Eight rows sum to 7 × 1000 + 1500 = 8500. The ninth load, 9000 then 9500, neither adds a row
    // nor raises the eighth axle's peak.
    QTest::newRow("at most eight axles, a ninth is left out and raises no peak")
        << 1 << QStringList{"1000", "0",    "1000", "0",    "1000", "0",    "1000", "0",    "1000",
                            "0",    "1000", "0",    "1000", "0",    "1500", "0",    "9000", "9500"}
        << "1000/2 1000/2 1000/2 1000/2 1000/2 1000/2 1000/2 1500/2" << 1 << "8500"
        << "9500";
    // Non-numeric frames show as err in current_text but leave the rows and the sum alone.
    QTest::newRow("readings that are no number are shown as err and change nothing")
        << 1 << QStringList{"2000", "abc", "0", "err"} << "2000/2" << 1 << "2000"
        << "err";
    // With three frames needed, the single 8000 makes no peak and the single 20 arms nothing. The
    // later 2000x3 therefore stays on the first axle.
    QTest::newRow("an unsteady reading neither makes a peak nor arms an axle")
        << 3 << QStringList{"2000x3", "8000", "2000", "20", "2000x3"} << "2000/2" << 1 << "2000"
        << "2000";
    // 20x3 is a steady low reading, so it arms the next axle, and the sum is 2000 + 2100 = 4100.
    QTest::newRow("a steady low reading arms the next axle")
        << 3 << QStringList{"2000x3", "20x3", "2100x3"} << "2000/2 2100/2" << 1 << "4100"
        << "2100";
    QTest::newRow("finished by hand: later readings change nothing")
        << 1 << QStringList{"2000", "stop", "0", "3000"} << "2000/2" << 2 << "2000"
        << "2000";
    // The tick at 9 s leaves the weighing open, while the one at 10 s finishes it. The 3000 fed
    // after that changes neither the rows nor current, which stays 0.
    QTest::newRow("finished after ten seconds without an axle reading")
        << 1 << QStringList{"2000", "0", "+9", "tick", "+1", "tick", "3000"} << "2000/2" << 2
        << "2000"
        << "0";
    // The 1900 at +9 is a reading on the scale, which restarts the ten-second count, so the tick
    // at +18 does not finish.
    QTest::newRow("a reading on the scale keeps the weighing going")
        << 1 << QStringList{"2000", "+9", "1900", "+9", "tick"} << "2000/2" << 1 << "2000"
        << "1900";
    // Losing the source leaves the rows, the state and the summed display as they were; only
    // current shows the no-connection text.
    QTest::newRow("a silent axle scale keeps the axles weighed")
        << 1 << QStringList{"2000", "lost"} << "2000/2" << 1 << "2000"
        << "- - - - -";
}

void TestAxleWeighing::readings()
{
    QFETCH(int, frames);
    QFETCH(QStringList, steps);
    QFETCH(QString, rows);
    QFETCH(int, state);
    QFETCH(QString, display);
    QFETCH(QString, current);
    ScaleFixture f;
    make_axle_station(f, frames);
    run(f, steps);
    QCOMPARE(rows_of(f.live->axles()), rows);
    QCOMPARE(int(f.live->axles().state()), state);
    QCOMPARE(f.live->display_text(), display);
    QCOMPARE(f.live->axles().current_text(), current);
    // The weighings take the sum only once the axle weighing is finished.
    QCOMPARE(f.live->steady(), state == 2);
}

void TestAxleWeighing::icons_follow_the_limit_in_force()
{
    ScaleFixture f;
    make_axle_station(f, 1);
    // 5200 lies above the limit of 5000 and gets icon 3, while 5000 at the limit gets 2.
    run(f, {"5200", "0", "5000", "0", "4000"});
    QCOMPARE(rows_of(f.live->axles()), QString("5200/3 5000/2 4000/2"));
    // A new limit marks the next axles, and a raised peak, by itself; rows
    // already listed keep their icons.
    QVERIFY(f.live->axles().set_limit_text("4500"));
    // The new 4600 raises the third axle from 4000 and marks it 3 against the limit of 4500, and
    // the next 4600 adds a fourth row. loads() gives the limit followed by every peak.
    run(f, {"4600", "0", "4600"});
    QCOMPARE(rows_of(f.live->axles()), QString("5200/3 5000/2 4600/3 4600/3"));
    QCOMPARE(f.live->axles().loads(), (AxleLoads{4500, {5200, 5000, 4600, 4600}}));
    // In megagrams (the indicator still sends kilograms) the limit stays kilograms.
    ScaleFixture mg;
    // In Mg with two for Ilosc_miejsc_dziesietnych, the rows show 5.2 and 5 and the display shows
    // 10.20. The 5200 still gets icon 3 because the limit is compared in kilograms.
    mg.station.settings.Masa_w_Mg = true;
    mg.station.settings.Ilosc_miejsc_dziesietnych = 2;
    make_axle_station(mg, 1);
    run(mg, {"5200", "0", "5000"});
    QCOMPARE(rows_of(mg.live->axles()), QString("5.2/3 5/2"));
    QCOMPARE(mg.live->display_text(), QString("10.20"));
}

void TestAxleWeighing::limit_input_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("limit");
    QTest::newRow("whole number") << "6000" << QChar('.') << true << 6000;
    // A fraction is refused whichever separator the station uses, and the limit stays 5000.
    QTest::newRow("fraction, point") << "6000.5" << QChar('.') << false << 5000;
    QTest::newRow("fraction, system comma") << "6000.5" << QChar(',') << false << 5000;
    QTest::newRow("letters") << "60a0" << QChar('.') << false << 5000;
    QTest::newRow("empty") << "" << QChar('.') << false << 5000;
    // 10001 is refused, so the accepted range ends below it.
    QTest::newRow("beyond what konfig.ini holds") << "10001" << QChar('.') << false << 5000;
    // Surrounding spaces are trimmed before the number is read.
    QTest::newRow("spaces around") << " 7000 " << QChar('.') << true << 7000;
}

void TestAxleWeighing::limit_input()
{
    QFETCH(QString, input);
    QFETCH(QChar, separator);
    QFETCH(bool, taken);
    QFETCH(int, limit);
    ScaleFixture f;
    make_axle_station(f, 1);
    f.station.decimal_separator = separator;
    QSignalSpy changed(&f.live->axles(), &AxleSession::limit_changed);
    QCOMPARE(f.live->axles().set_limit_text(input), taken);
    QCOMPARE(f.station.settings.Maks_masa_osi, limit);
    // limit_changed fires only when the text is accepted.
    QCOMPARE(changed.size(), taken ? 1 : 0);
}

void TestAxleWeighing::discard_leaves_no_weight()
{
    // Runs twice, with Wyswietl_0_gdy_brak_polaczenia off and on. Only the display text after
    // discarding differs between the runs.
    for (const bool zero : {false, true}) {
        ScaleFixture f;
        f.station.settings.Wyswietl_0_gdy_brak_polaczenia = zero;
        make_axle_station(f, 1);
        // Finishing while ready is refused and changes nothing.
        QVERIFY(!f.live->axles().finish());
        run(f, {"3000", "0", "2000", "stop"});
        QVERIFY(f.live->steady());
        // mark_used() turns steady off, so one finished axle weighing serves one vehicle only.
        f.live->axles().mark_used();
        QVERIFY(!f.live->steady()); // one axle weighing, one vehicle
        // discard_axles() clears the rows and returns to Ready and armed, and the display shows
        // "0" or the no-connection text as the setting says.
        f.live->discard_axles();
        QCOMPARE(f.live->display_text(), zero ? QString("0") : QString("- - - - -"));
        QCOMPARE(f.live->axles().rows().size(), 0);
        QCOMPARE(f.live->axles().state(), AxleSession::State::Ready);
        QVERIFY(f.live->axles().armed());
        QVERIFY(!f.live->steady());
        // The next vehicle starts a fresh list.
        run(f, {"2500", "stop"});
        QCOMPARE(rows_of(f.live->axles()), QString("2500/2"));
        QCOMPARE(f.live->display_text(), QString("2500"));
        QVERIFY(f.live->steady());
    }
}

void TestAxleWeighing::another_source_never_becomes_the_axle_sum()
{
    ScaleFixture f;
    make_axle_station(f, 1);
    // Indicator Two is opened as well, but it is never the axle indicator.
    f.live->set_source_state(Indicator::Two, LiveScale::SourceState::Open);
    run(f, {"3000", "stop"});
    f.live->select_indicator(Indicator::Two);
    f.live->parse_frame("15000", Indicator::Two);
    // Indicator Two's frame takes over the display text but adds no row.
    QCOMPARE(f.live->display_text(), QString("15000"));
    QCOMPARE(rows_of(f.live->axles()), QString("3000/2"));
    f.live->select_indicator(Indicator::One);
    // Selecting One again brings back the finished axle sum, and it is still steady.
    QCOMPARE(f.live->display_text(), QString("3000"));
    QVERIFY(f.live->steady());
}

QTEST_GUILESS_MAIN(TestAxleWeighing)
#include "tst_axle_weighing.moc"
