/*
 * Feeds ScaleRules scripted readings with millisecond times and checks stable(), the refusal from
 * check() and overload() after each script. Further tests check that data without e refuses
 * nothing, and that StationFile reads the [waga] and [waga2] keys into scale_data entries 0 and 1.
 * run() turns a script into reading and vehicle_stored calls in order, and returns the last weight
 * so check() can judge it.
 */
#include "core/scale/scale_rules.h"
#include "core/settings/station_file.h"

#include <QTemporaryDir>
#include <QtTest>

// The trade rules over timed readings. A script is a list of steps:
// "ms:kg" a reading, "ms:-" a frame that is no weight, "S" a vehicle stored
// at the latest reading. The checks look at the state after the last step.
class TestScaleRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void unset_data_changes_nothing();
    void station_file_keys();
};

namespace {

// Shared by every row of rules.
ScaleData plate()
{
    ScaleData d;
    d.max = 60000;
    d.e = 20;
    d.stability_ms = 1000;
    return d;
}

// Returns the last weight read, or 0 if none, and every S stores the vehicle at that weight. A "-"
// step passes no weight but still passes its time.
double run(ScaleRules &rules, const QString &script)
{
    double last = 0;
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("S")) {
            rules.vehicle_stored(last);
            continue;
        }
        const QStringList p = step.split(QLatin1Char(':'));
        if (p[1] == QLatin1String("-")) {
            rules.reading(std::nullopt, p[0].toLongLong());
            continue;
        }
        last = p[1].toDouble();
        rules.reading(last, p[0].toLongLong());
    }
    return last;
}

} // namespace

void TestScaleRules::rules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("next_vehicle");
    QTest::addColumn<bool>("stable");
    QTest::addColumn<int>("refusal");
    using R = ScaleRules::Refusal;

    // Motion by time: a count of equal frames is not enough.
    QTest::newRow("one frame") << "0:12000" << true << false << int(R::Motion);
    // 900 ms at the same weight is still short of the 1000 ms window.
    QTest::newRow("equal frames under a second")
        << "0:12000 300:12000 600:12000 900:12000" << true << false << int(R::Motion);
    // Exactly 1000 ms counts as a second at rest.
    QTest::newRow("a second at rest")
        << "0:12000 500:12000 1000:12000" << true << true << int(R::None);
    // The weight swings between 12000 and 12020, never more than 20 apart.
    QTest::newRow("within 1 e for a second")
        << "0:12000 250:12020 500:12000 750:12020 1000:12020" << true << true << int(R::None);
    // 12040 is 40 from 12000, twice e, so the window restarts at 250 and ends short of a second.
    QTest::newRow("2 e apart inside the second")
        << "0:12000 250:12040 500:12000 1000:12000" << true << false << int(R::Motion);
    // The weight first reaches 12000 at 600, and it reaches 1000 ms at 1600; the 11900 at 400 is
    // 100 away and does not count.
    QTest::newRow("settled after driving on")
        << "0:3000 200:9000 400:11900 600:12000 1600:12000" << true << true << int(R::None);
    // 600 to 1500 is only 900 ms.
    QTest::newRow("still settling")
        << "0:3000 200:9000 400:11900 600:12000 1500:12000" << true << false << int(R::Motion);
    // A creeping reading moves 1 e per step: every step is near the last,
    // but the second as a whole drifts beyond 1 e.
    QTest::newRow("creeping") << "0:12000 250:12020 500:12040 750:12060 1000:12080" << true << false
                              << int(R::Motion);
    // After the empty frame the run restarts at 600, so 1000 is only 400 ms later.
    QTest::newRow("no weight breaks the run")
        << "0:12000 500:- 600:12000 1000:12000" << true << false << int(R::Motion);
    // The time going back from 5000 to 0 restarts the run, and 0 to 900 is short of a second.
    QTest::newRow("clock went back")
        << "5000:12000 0:12000 900:12000" << true << false << int(R::Motion);

    // Return to zero between vehicles.
    QTest::newRow("first vehicle of the run")
        << "0:12000 1000:12000" << true << true << int(R::None);
    // After a stored vehicle, a new weight with no zero reading between is refused as NoZero when
    // it is for the next vehicle.
    QTest::newRow("next truck without zero")
        << "0:12000 1000:12000 S 2000:15000 3000:15000" << true << true << int(R::NoZero);
    // The same readings for the same visit are not refused.
    QTest::newRow("same visit without zero")
        << "0:12000 1000:12000 S 2000:15000 3000:15000" << false << true << int(R::None);
    QTest::newRow("platform emptied between")
        << "0:12000 1000:12000 S 2000:0 3000:15000 4000:15000" << true << true << int(R::None);
    // 20, one times e, passes as zero; 40, twice e, does not.
    QTest::newRow("1 e is zero") << "0:12000 1000:12000 S 2000:20 3000:15000 4000:15000" << true
                                 << true << int(R::None);
    QTest::newRow("2 e is no zero")
        << "0:12000 1000:12000 S 2000:40 3000:15000 4000:15000" << true << true << int(R::NoZero);
    // The zero before the first truck does not cover the second one; each stored vehicle needs its
    // own return to zero.
    QTest::newRow("zero, then two trucks back to back")
        << "0:12000 1000:12000 S 2000:0 3000:15000 4000:15000 S 5000:9000 6000:9000" << true << true
        << int(R::NoZero);

    // Capacity and minimum: Max + 9 e = 60180, 20 e = 400.
    QTest::newRow("at Max + 9 e") << "0:60180 1000:60180" << true << true << int(R::None);
    QTest::newRow("beyond Max + 9 e") << "0:60200 1000:60200" << true << true << int(R::Overload);
    // 380 is under 20 × 20 = 400, while 400 itself passes.
    QTest::newRow("below the minimum") << "0:380 1000:380" << true << true << int(R::BelowMinimum);
    QTest::newRow("at the minimum") << "0:400 1000:400" << true << true << int(R::None);
    // -40 is twice e below zero.
    QTest::newRow("below zero") << "0:-40 1000:-40" << true << true << int(R::BelowZero);
}

void TestScaleRules::rules()
{
    QFETCH(QString, script);
    QFETCH(bool, next_vehicle);
    QFETCH(bool, stable);
    QFETCH(int, refusal);
    ScaleRules rules;
    rules.set_data(plate());
    const double last = run(rules, script);
    QCOMPARE(rules.stable(), stable);
    QCOMPARE(int(rules.check(last, next_vehicle)), refusal);
    // overload() must match the refusal: true only in the Overload rows, false in all the others.
    QCOMPARE(rules.overload(), refusal == int(ScaleRules::Refusal::Overload));
}

void TestScaleRules::unset_data_changes_nothing()
{
    // No e: nothing is refused, whatever moves, overloads or never empties.
    ScaleRules rules;
    ScaleData d;
    d.max = 60000;
    rules.set_data(d);
    // Readings only 10 ms apart, beyond Max, below zero and with no zero between stored vehicles;
    // with e unset none of it counts.
    const double last = run(rules, "0:70000 10:5 S 20:-3 30:90000 S 40:91000");
    QVERIFY(rules.stable());
    QVERIFY(!rules.overload());
    QCOMPARE(rules.check(last, true), ScaleRules::Refusal::None);
    QVERIFY(rules.record().isEmpty());
}

void TestScaleRules::station_file_keys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stanowisko.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // ramki_zgodne, czas_stabilnosci and powrot_do_zera fill the first scale. The second scale has
    // a comma decimal in Max and a valid e, followed by a bad e.
    file.write("[waga]\nramki_zgodne=2\nMax=60000\ne=20\nczas_stabilnosci=800\n"
               "powrot_do_zera=0\n[waga2]\nMax=1500,5\ne=0.5\nmin=10\nstrefa_zera=1\n"
               "e=abc\n");
    file.close();
    QStringList warnings;
    const StationFile f = StationFile::load(path, &warnings);
    QCOMPARE(f.steady_frames, 2);
    QCOMPARE(f.scale_data[0].max, 60000.0);
    QCOMPARE(f.scale_data[0].e, 20.0);
    QCOMPARE(f.scale_data[0].stability_ms, 800);
    // powrot_do_zera=0 turns return_to_zero off.
    QCOMPARE(f.scale_data[0].return_to_zero, false);
    // With no min key, the minimum is 20 times e: 20 × 20 = 400.
    QCOMPARE(f.scale_data[0].minimum_kg(), 400.0);
    // The comma in 1500,5 is read as a decimal point.
    QCOMPARE(f.scale_data[1].max, 1500.5);
    // The later e=abc gives a warning and leaves the earlier 0.5 in place.
    QCOMPARE(f.scale_data[1].e, 0.5);
    // min=10 replaces the 20 × e default, which would be 10 here as well.
    QCOMPARE(f.scale_data[1].minimum_kg(), 10.0);
    QCOMPARE(f.scale_data[1].zero_band_kg(), 1.0);
    // With no powrot_do_zera key, return_to_zero stays on.
    QCOMPARE(f.scale_data[1].return_to_zero, true);
    QCOMPARE(warnings.size(), 1); // e=abc
}

QTEST_GUILESS_MAIN(TestScaleRules)
#include "tst_scale_rules.moc"
