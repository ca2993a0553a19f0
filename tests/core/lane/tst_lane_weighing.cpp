#include "core/lane/lane_station.h"
#include "core/report/report_cli.h"
#include "core/scale/live_scale.h"
#include "core/store/record_file.h"
#include "support/core/station_fixture.h"

#include <QBuffer>
#include <QtTest>

// What the lane stores for a vehicle the site knows: the net against its
// stored tare, or two passes, with the vehicle's data as the list keeps
// them; and the same net wherever the weighing is read.
namespace {

// PKA 12345 has a stored tare and a client; WX 55-01 has neither tare nor card.
const char kVehicles[] =
    "PKA 12345\tNOWAK\tBUDEX SP. Z O.O.\tUL. 1\tK7\t1234567890\tBUDEX\t\t0001\r\n"
    "WX 55-01\tKOWALSKI\t\t\t\t\t\t\t0002\r\n";

struct Lane
{
    StationFixture f;
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live{f.station, log};
    LaneWeight weight{true, 0, true, true};
    std::unique_ptr<LaneStation> lane;
    QList<w_record> stored;
    QList<w_record> sent; // what went out inside the weighing (the webhooks' outbox)
    QStringList faults;

    explicit Lane(bool two_passes)
    {
        f.station.operator_name = QStringLiteral("AUTOMAT");
        f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
        f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
        f.dir.put(QStringLiteral("pojazdy.txt"), kVehicles);
        f.dir.put(QStringLiteral("pojazdy_tara.txt"),
                  "PKA 12345\t\t14200\t2026-12-01, 08:00:00\r\n");
        LaneConfig config;
        config.host = QStringLiteral("modul"); // stands in, never connected
        config.loop_entry = 2;
        config.two_passes = two_passes;
        lane = std::make_unique<LaneStation>(f.station, live, config);
        lane->controller().weight = [this] { return weight; };
        lane->set_within_store([this](const w_record &r) {
            sent << r;
            return Result::done();
        });
        QObject::connect(lane.get(), &LaneStation::weighing_stored,
                         [this](const w_record &r) { stored << r; });
        QObject::connect(lane.get(), &LaneStation::fault,
                         [this](const QString &why) { faults << why; });
        lane->controller().link_changed(true, {});
        lane->inputs_changed({{2, false}});
    }
    // A truck drives on, is read by the camera and stands still.
    void visit(double kg, const char *plate)
    {
        weight = {true, kg, true, true};
        lane->inputs_changed({{2, true}});
        lane->inputs_changed({{2, false}});
        lane->take_plate_event("application/json",
                               QByteArray("{\"plate\":\"") + plate + "\",\"t\":\"" +
                                   f.clock.now().toString(Qt::ISODate).toUtf8() + "\"}");
        lane->tick();
    }
    void leave()
    {
        weight = {true, 0, true, true};
        lane->tick();
    }
    QString report()
    {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        run_report_command({QStringLiteral("--from"), QStringLiteral("2026-12-12"),
                            QStringLiteral("--to"), QStringLiteral("2026-12-12")},
                           f.station.working_directory, f.clock, out, err);
        return QString::fromUtf8(out.data());
    }
};

} // namespace

class TstLaneWeighing : public QObject
{
    Q_OBJECT

private slots:
    void against_the_stored_tare();
    void in_two_passes();
    void a_vehicle_without_a_tare_is_not_weighed_as_its_gross();
};

void TstLaneWeighing::against_the_stored_tare()
{
    Lane l(false);
    l.visit(32200, "PKA12345");
    QVERIFY2(l.faults.isEmpty(), qPrintable(l.faults.join('|')));
    QCOMPARE(l.stored.size(), 1);
    const w_record r = l.stored[0];
    QCOMPARE(r.registry, QStringLiteral("PKA 12345"));
    QCOMPARE(r.weight_in, 32200.0);
    QCOMPARE(r.weight_out, 14200.0);
    QCOMPARE(r.weight_net, 18000.0);
    QCOMPARE(r.driver, QStringLiteral("NOWAK"));
    QCOMPARE(r.client_code, QStringLiteral("K7"));
    QCOMPARE(r.client_name, QStringLiteral("BUDEX SP. Z O.O."));
    QCOMPARE(r.weight_type, int(w_record::Single));
    // What the webhooks send, the month file and the report: one net.
    QCOMPARE(l.sent.size(), 1);
    QCOMPARE(l.sent[0].weight_net, 18000.0);
    QString line;
    QVERIFY(find_record_line(month_file_path(l.f.station.data, r.time_out), r.weight_doc,
                             datetime_text(r.time_in), &line)
                .ok());
    QVERIFY2(line.contains(QStringLiteral("\t32200\t14200\t18000\t")), qPrintable(line));
    const QString report = l.report();
    QVERIFY2(report.contains(QStringLiteral("18000")), qPrintable(report));
}

void TstLaneWeighing::in_two_passes()
{
    Lane l(true);
    // In loaded: an initial weighing left open on the yard.
    l.visit(32200, "PKA12345");
    QVERIFY2(l.faults.isEmpty(), qPrintable(l.faults.join('|')));
    QCOMPARE(l.stored.size(), 1);
    QVERIFY(!l.stored[0].time_out.isValid());
    QVERIFY(l.f.dir.get(QStringLiteral("plac.txt")).contains("PKA 12345"));
    QVERIFY(l.sent.isEmpty()); // nothing finished to send yet
    l.leave();
    // Out empty, an hour later: the final weighing of that open weighing.
    l.f.clock.set(l.f.clock.now().addSecs(3600));
    l.visit(14300, "PKA12345");
    QVERIFY2(l.faults.isEmpty(), qPrintable(l.faults.join('|')));
    QCOMPARE(l.stored.size(), 2);
    const w_record r = l.stored[1];
    QCOMPARE(r.weight_doc, l.stored[0].weight_doc);
    QCOMPARE(r.weight_in, 32200.0);
    QCOMPARE(r.weight_out, 14300.0);
    QCOMPARE(r.weight_net, 17900.0);
    QCOMPARE(r.weight_type, int(w_record::Unloading));
    QCOMPARE(r.client_name, QStringLiteral("BUDEX SP. Z O.O."));
    QVERIFY(!l.f.dir.get(QStringLiteral("plac.txt")).contains("PKA 12345"));
    QCOMPARE(l.sent.size(), 1);
    QCOMPARE(l.sent[0].weight_net, 17900.0);
    QVERIFY2(l.report().contains(QStringLiteral("17900")), qPrintable(l.report()));
}

void TstLaneWeighing::a_vehicle_without_a_tare_is_not_weighed_as_its_gross()
{
    Lane l(false);
    l.visit(32200, "WX5501");
    QVERIFY(l.stored.isEmpty());
    QCOMPARE(l.lane->controller().state(), LaneState::Fault);
    QVERIFY2(l.faults.value(0).contains(QString::fromUtf8("bez zapisanej tary")),
             qPrintable(l.faults.join('|')));
}

QTEST_GUILESS_MAIN(TstLaneWeighing)
#include "tst_lane_weighing.moc"
