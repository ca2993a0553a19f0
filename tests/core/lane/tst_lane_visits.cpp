#include "core/lane/lane_station.h"
#include "core/report/report_cli.h"
#include "core/scale/live_scale.h"
#include "support/core/station_fixture.h"

#include <QBuffer>
#include <QtTest>

// A night at an unattended lane: every crossing of the platform, and every
// plate read, is a visit in przejazdy.txt, and `waga report --visits` lists
// each with the weighing it led to or none.
class TstLaneVisits : public QObject
{
    Q_OBJECT

private slots:
    void a_scripted_night();
};

void TstLaneVisits::a_scripted_night()
{
    StationFixture f;
    f.station.operator_name = QStringLiteral("JAN");
    f.station.settings.Format_dokumentu_wagowego = QStringLiteral("%n%/%m%/%y%");
    f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
    f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
    f.dir.put(QStringLiteral("pojazdy.txt"), "KR 1111\tNOWAK\tFIRMA\t\t7\t\t\t\t0042\r\n");
    f.dir.put(QStringLiteral("pojazdy_tara.txt"), "KR 1111\t\t7000\t2026-12-01, 08:00:00\r\n");
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live(f.station, log);
    LaneConfig config;
    config.sensor_front = 0;
    config.sensor_back = 1;
    config.loop_entry = 2;
    config.loop_exit = 3;
    LaneWeight weight{true, 0, true, true};
    QMap<int, bool> in{{0, true}, {1, true}, {2, false}, {3, false}};
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(22, 0, 0));
    f.clock.set(now);
    auto lane = std::make_unique<LaneStation>(f.station, live, config);
    lane->controller().weight = [&] { return weight; };
    // The module stands in: its inputs come as the test sets them.
    lane->controller().link_changed(true, {});
    lane->inputs_changed(in);

    auto at = [&](int h, int m, int s) {
        const QDate day = h < 12 ? QDate(2026, 12, 13) : QDate(2026, 12, 12);
        now = QDateTime(day, QTime(h, m, s));
        f.clock.set(now);
    };
    auto set = [&](int input, bool on) {
        in[input] = on;
        lane->inputs_changed(in);
    };
    auto mass = [&](double kg) {
        weight.kg = kg;
        lane->tick();
    };
    auto weigh = [&] {
        QCOMPARE(lane->controller().take_weighing(QString(), weight.kg), QString());
    };

    // 22:00 a truck read by the camera as it comes, weighed, leaves.
    lane->take_plate_event("application/json", R"({"plate":"KR 1111"})");
    at(22, 0, 20);
    set(2, true);
    at(22, 0, 30);
    mass(18000);
    set(2, false);
    at(22, 1, 0);
    lane->controller().identify(LaneId::Plate, QStringLiteral("KR 1111"),
                                QStringLiteral("KR 1111"));
    weigh();
    at(22, 2, 0);
    set(3, true);
    mass(0);
    at(22, 2, 10);
    set(3, false);
    at(22, 2, 14);
    lane->tick();
    QVERIFY(lane->visit_open()); // empty for 4 s only
    at(22, 2, 20);
    lane->tick();
    QVERIFY(!lane->visit_open());

    // 23:15 one crosses without stopping to be weighed.
    at(23, 15, 0);
    set(2, true);
    set(0, false);
    mass(15000);
    at(23, 15, 8);
    set(1, false);
    set(2, false);
    set(0, true);
    set(3, true);
    mass(0);
    set(1, true);
    set(3, false);
    at(23, 15, 30);
    lane->tick();

    // 01:30 a car passes the camera and never drives on.
    at(1, 30, 0);
    lane->take_plate_event("application/json", R"({"plate":"WX 999"})");
    at(1, 30, 6);
    lane->tick();

    // 03:40 a truck known by its card, weighed; the night ends on it.
    at(3, 40, 0);
    set(2, true);
    mass(22000);
    set(2, false);
    lane->controller().identify(LaneId::Card, QStringLiteral("0042"));
    QCOMPARE(lane->controller().state(), LaneState::Leaving);
    at(3, 41, 0);
    mass(0);
    lane.reset(); // the station closes with the visit under way

    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(run_report_command({QStringLiteral("--visits"), QStringLiteral("--from"),
                                 QStringLiteral("2026-12-12"), QStringLiteral("--to"),
                                 QStringLiteral("2026-12-13")},
                                f.station.working_directory, f.clock, out, err),
             kReportDone);
    const QStringList lines = QString::fromUtf8(out.data()).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() == 7, qPrintable(lines.join(QLatin1Char('\n'))));
    auto columns = [&](int i) { return lines[i].split(QLatin1Char('\t')); };
    QCOMPARE(columns(1).value(0), QString::fromUtf8("2026-12-12, 22:00:00 – 22:02:10"));
    QCOMPARE(columns(1).value(2), QStringLiteral("KR 1111"));
    QCOMPARE(columns(1).value(4), QStringLiteral("18000 kg"));
    QCOMPARE(columns(1).value(5), QStringLiteral("ważenie 8/12/2026"));
    QCOMPARE(columns(2).value(3),
             QString::fromUtf8("pętla wjazd, czujnik przód, waga, czujnik tył, pętla wyjazd"));
    QCOMPARE(columns(2).value(5), QString::fromUtf8("BRAK WAŻENIA"));
    QCOMPARE(columns(3).value(2), QStringLiteral("WX 999"));
    QCOMPARE(columns(3).value(3), QStringLiteral("-"));
    QCOMPARE(columns(3).value(5), QString::fromUtf8("BRAK WAŻENIA"));
    QCOMPARE(columns(4).value(0).left(20), QStringLiteral("2026-12-13, 03:40:00"));
    QCOMPARE(columns(4).value(5), QStringLiteral("ważenie 9/12/2026"));
    QCOMPARE(lines[5], QString::fromUtf8("Przejazdów: 4, bez ważenia: 2"));
    QVERIFY(err.data().isEmpty());
}

QTEST_GUILESS_MAIN(TstLaneVisits)
#include "tst_lane_visits.moc"
