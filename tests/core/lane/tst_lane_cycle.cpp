/*
 * Tests the unattended lane's cycle at three levels. First, the pure transition function lane_next
 * is checked row by row, together with the lights lane_outputs gives each resulting state. Second,
 * a LaneController is driven through the Lane harness, whose clock, scale reading and storage are
 * lambdas the test owns, with the link and the inputs pushed in as the module would push them.
 * Third, the overhang rule is checked as the shared LiveScale applies it to manual, terminal and
 * automatic weighings. Time moves only when a test adds to ms and then calls tick.
 */
#include "core/devices/card_terminal.h"
#include "core/lane/lane_controller.h"
#include "core/lane/lane_cycle.h"
#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "support/core/station_fixture.h"

#include <QSignalSpy>
#include <QtTest>

// The unattended lane without its I/O module: the cycle's transitions, the
// position rule over every kind of weighing, and the lights at a fault.
Q_DECLARE_METATYPE(LaneState)
Q_DECLARE_METATYPE(LaneEvent)

namespace {

// Coils 0 to 5 are the four lights and the two barriers, the layout both_red checks. Inputs 0 and
// 1 are the beam sensors and 2 and 3 the loops. The 1000 ms weighing limit is what the overhang
// test steps up to.
LaneConfig wired()
{
    LaneConfig c;
    c.host = QStringLiteral("modul");
    c.entry_red = 0;
    c.entry_green = 1;
    c.exit_red = 2;
    c.exit_green = 3;
    c.entry_barrier = 4;
    c.exit_barrier = 5;
    c.sensor_front = 0;
    c.sensor_back = 1;
    c.loop_entry = 2;
    c.loop_exit = 3;
    c.weighing_limit_ms = 1000;
    return c;
}

// A lane on a scripted scale and module, with a clock the test steps.
struct Lane
{
    qint64 ms = 0;
    // The reading starts at zero kg and steady; weigh changes only the mass and the steadiness,
    // keeping the other two flags true.
    LaneWeight w{true, 0, true, true};
    // Both beams start uncut and both loops free, so the platform reads empty and the lane opens
    // its entry as soon as it is built.
    QMap<int, bool> inputs{{0, true}, {1, true}, {2, false}, {3, false}};
    QStringList stored;
    LaneController lane{wired()};
    QList<QMap<int, bool>> coils;
    QStringList faults;

    Lane()
    {
        lane.now_ms = [this] { return ms; };
        lane.weight = [this] { return w; };
        // Records "who kg" so tests can compare stored weighings as text. The empty string
        // returned is taken as a successful store, since the cycle test goes on to Leaving.
        lane.take_weighing = [this](const QString &who, double kg) {
            stored << QStringLiteral("%1 %2").arg(who).arg(kg);
            return QString();
        };
        QObject::connect(&lane, &LaneController::coils_changed,
                         [this](const QMap<int, bool> &c) { coils << c; });
        // The lights are red by the time anyone is told of a fault.
        QObject::connect(&lane, &LaneController::fault, [this](const QString &why) {
            // Runs on every fault, so each fault in these tests also proves the red lights and
            // shut barriers were sent before the signal.
            QVERIFY(!coils.isEmpty() && both_red(coils.last()));
            faults << why;
        });
        // Link first, then the inputs: only with both does the lane reach Ready, which the cycle
        // test checks straight after construction.
        lane.link_changed(true, {});
        lane.inputs_changed(inputs);
    }
    static bool both_red(const QMap<int, bool> &c)
    {
        // Both reds on, both greens off and both barrier coils off; a missing address reads false
        // through value().
        return c.value(0) && !c.value(1) && c.value(2) && !c.value(3) && !c.value(4) && !c.value(5);
    }
    void set_input(int address, bool on)
    {
        inputs[address] = on;
        lane.inputs_changed(inputs);
    }
    void weigh(double kg, bool steady)
    {
        w = {true, kg, steady, true};
        // Ticks at once so the controller sees the new reading without the test stepping the
        // clock.
        lane.tick();
    }
};

} // namespace

class TstLaneCycle : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void a_cycle_from_entry_to_exit();
    void an_overhanging_truck_is_not_weighed_and_the_sensor_is_named();
    void a_sensor_cut_on_an_empty_platform_is_stuck();
    void a_lost_module_is_a_fault_until_the_operator_releases_it();
    void the_position_rule_holds_for_every_kind_of_weighing();
};

void TstLaneCycle::transitions_data()
{
    QTest::addColumn<LaneState>("from");
    QTest::addColumn<LaneEvent>("event");
    QTest::addColumn<LaneState>("to");
    using S = LaneState;
    using E = LaneEvent;
    QTest::newRow("empty platform opens the entry") << S::Closed << E::PlatformEmpty << S::Ready;
    QTest::newRow("closed waits for a truck to leave") << S::Closed << E::VehicleOn << S::Closed;
    QTest::newRow("truck on closes the entry") << S::Ready << E::VehicleOn << S::Identifying;
    QTest::newRow("silent scale closes the entry") << S::Ready << E::ReadingLost << S::Closed;
    QTest::newRow("silent scale keeps the weighed truck's exit")
        << S::Leaving << E::ReadingLost << S::Leaving;
    QTest::newRow("no guards, no automatic work") << S::Closed << E::Unguarded << S::Fault;
    QTest::newRow("two trucks") << S::Weighing << E::OutOfRange << S::Fault;
    QTest::newRow("identified") << S::Identifying << E::Identified << S::Weighing;
    QTest::newRow("refused") << S::Identifying << E::IdentityRefused << S::Fault;
    QTest::newRow("backed off unidentified") << S::Identifying << E::PlatformEmpty << S::Ready;
    QTest::newRow("weighing taken opens the exit") << S::Weighing << E::WeighingTaken << S::Leaving;
    QTest::newRow("not steady in time") << S::Weighing << E::WeighingTimeout << S::Fault;
    QTest::newRow("not stored") << S::Weighing << E::WeighingFailed << S::Fault;
    QTest::newRow("weighing never skipped") << S::Weighing << E::Identified << S::Weighing;
    QTest::newRow("left: ready again") << S::Leaving << E::PlatformEmpty << S::Ready;
    QTest::newRow("module lost when ready") << S::Ready << E::ModuleLost << S::Fault;
    QTest::newRow("module lost when leaving") << S::Leaving << E::ModuleLost << S::Fault;
    QTest::newRow("sensor stuck") << S::Ready << E::SensorStuck << S::Fault;
    QTest::newRow("fault holds on an empty platform") << S::Fault << E::PlatformEmpty << S::Fault;
    QTest::newRow("released fault waits for an empty platform")
        << S::Fault << E::Release << S::Closed;
    QTest::newRow("operator takes over a fault") << S::Fault << E::TakeOver << S::Manual;
    QTest::newRow("operator takes over mid-weighing") << S::Weighing << E::TakeOver << S::Manual;
    QTest::newRow("by hand: faults change nothing") << S::Manual << E::ModuleLost << S::Manual;
    QTest::newRow("by hand: the cycle waits") << S::Manual << E::PlatformEmpty << S::Manual;
    QTest::newRow("handed back") << S::Manual << E::Release << S::Closed;
}

void TstLaneCycle::transitions()
{
    QFETCH(LaneState, from);
    QFETCH(LaneEvent, event);
    QFETCH(LaneState, to);
    // Every row also checks that only Ready shows an entry green or opens the entry, and only
    // Leaving does so for the exit.
    QCOMPARE(lane_next(from, event), to);
    // Green only where the cycle lets a truck move: never at a fault or by hand.
    const LaneOutputs out = lane_outputs(to);
    QCOMPARE(out.entry_green || out.entry_open, to == LaneState::Ready);
    QCOMPARE(out.exit_green || out.exit_open, to == LaneState::Leaving);
}

void TstLaneCycle::a_cycle_from_entry_to_exit()
{
    Lane l;
    QCOMPARE(l.lane.state(), LaneState::Ready);
    QVERIFY(l.coils.last().value(1) && l.coils.last().value(4)); // entry green, open
    // Loop 2 taken with an unsteady 18000 kg: the truck is on but not yet identified.
    l.set_input(2, true);
    l.weigh(18000, false);
    QCOMPARE(l.lane.state(), LaneState::Identifying);
    // While identifying, the outputs equal a default LaneOutputs, so no green shows and no barrier
    // opens.
    QVERIFY(LaneOutputs{} == lane_outputs(l.lane.state()));
    // A steady weight alone stores nothing; the weighing waits for identify, which then stores the
    // mass already steady.
    l.weigh(18000, true);
    QVERIFY(l.stored.isEmpty()); // not before it is identified
    l.lane.identify(LaneId::Card, QStringLiteral("KR 12345"));
    // The reading is already steady when identify is called, so the weighing is stored there and
    // then as "KR 12345 18000".
    QCOMPARE(l.stored, QStringList{QStringLiteral("KR 12345 18000")});
    QCOMPARE(l.lane.state(), LaneState::Leaving);
    QVERIFY(l.coils.last().value(3) && l.coils.last().value(5)); // exit green, open
    l.set_input(2, false);
    l.weigh(0, true);
    QCOMPARE(l.lane.state(), LaneState::Ready);
    QVERIFY(l.faults.isEmpty());
}

void TstLaneCycle::an_overhanging_truck_is_not_weighed_and_the_sensor_is_named()
{
    Lane l;
    l.weigh(18000, false);
    l.lane.identify(LaneId::Card, QStringLiteral("K1"));
    // With input 1 false the back beam reads cut, so overhang() names that sensor and no steady
    // weight is taken.
    l.set_input(1, false); // the back beam cut
    l.weigh(18000, true);
    QVERIFY(l.stored.isEmpty());
    QCOMPARE(l.lane.overhang(), QString::fromUtf8("czujnik tył"));
    // 999 ms is just inside the 1000 ms limit; the next millisecond reaches it and the lane faults
    // with the blocking sensor in the reason.
    l.ms += 999;
    l.lane.tick();
    QCOMPARE(l.lane.state(), LaneState::Weighing);
    l.ms += 1;
    l.lane.tick();
    QCOMPARE(l.lane.state(), LaneState::Fault);
    QVERIFY(l.stored.isEmpty());
    QVERIFY2(l.faults.value(0).contains(QString::fromUtf8("czujnik tył")),
             qPrintable(l.faults.value(0)));
}

void TstLaneCycle::a_sensor_cut_on_an_empty_platform_is_stuck()
{
    Lane l;
    // The front beam is cut while both loops are free, so no truck explains it.
    l.set_input(0, false);
    // The lane stays Ready up to 2999 ms after the cut and faults at 3000 ms, naming the front
    // sensor.
    l.ms += 2999;
    l.lane.tick();
    QCOMPARE(l.lane.state(), LaneState::Ready);
    l.ms += 1;
    l.lane.tick();
    QCOMPARE(l.lane.state(), LaneState::Fault);
    QVERIFY(l.faults.value(0).contains(QString::fromUtf8("czujnik przód")));
}

void TstLaneCycle::a_lost_module_is_a_fault_until_the_operator_releases_it()
{
    Lane l;
    // Losing the link faults at once, and the fault reason carries the module's error text.
    l.lane.link_changed(false, QStringLiteral("Connection refused"));
    QCOMPARE(l.lane.state(), LaneState::Fault);
    QVERIFY(l.faults.value(0).contains(QStringLiteral("Connection refused")));
    // Unread sensors hold every weighing.
    QVERIFY(!l.lane.overhang().isEmpty());
    // The link returning does not clear the fault; only release() does. The inputs still read an
    // empty platform, so release lands straight in Ready.
    l.lane.link_changed(true, {});
    QCOMPARE(l.lane.state(), LaneState::Fault);
    l.lane.release();
    QCOMPARE(l.lane.state(), LaneState::Ready);
}

void TstLaneCycle::the_position_rule_holds_for_every_kind_of_weighing()
{
    StationFixture f;
    // With no decimal places the readings are whole kilograms such as "15000". Auto_waga_ilosc is
    // 2, and two feeds suffice once the overhang clears.
    f.station.settings.Ilosc_miejsc_dziesietnych = 0;
    f.station.settings.Auto_waga_ilosc = 2;
    f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
    f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
    Scale scale(f.station, captured_weighings_store(f.station));
    LiveScale &live = scale.live();
    // A station without a lane never sets a sensor: nothing is refused.
    QCOMPARE(live.refusal(15000, true), ScaleRules::Refusal::None);

    live.set_overhang(QString::fromUtf8("czujnik przód"));
    // By hand (the main window's buttons ask the same).
    QCOMPARE(live.refusal(15000, true), ScaleRules::Refusal::Overhang);
    QVERIFY(
        live.refusal_text(live.refusal(15000, true)).contains(QString::fromUtf8("czujnik przód")));

    // The terminal's key, wired as the main window wires it.
    PortLog log{[] { return QTime(10, 0, 5); }};
    CardTerminal terminal{
        f.station, log,
        CardTerminal::Context{
            [] { return QStringLiteral("15000"); }, [] { return QStringLiteral("kg"); },
            [] { return true; }, [] { return true; },
            [&live](double mass) { return live.refusal_text(live.refusal(mass, true)); }}};
    QSignalSpy events(&terminal, &CardTerminal::event_text_changed);
    QSignalSpy stored(&terminal, &CardTerminal::weighing_stored);
    // The same message sent again at the end stores a weighing once the overhang clears; here
    // nothing is stored and the event text names the front sensor.
    terminal.receive(QByteArray("\x01s00A2\x02"
                                "C\x03"));
    QCOMPARE(stored.size(), 0);
    QVERIFY(events.last().at(0).toString().contains(QString::fromUtf8("czujnik przód")));

    // The automatic capture.
    QVERIFY(scale.capture().capture_switch(true).ok());
    // Four steady readings while the overhang holds still write nothing to auto_waga.txt.
    for (int i = 0; i < 4; ++i)
        scale.capture().capture_feed(QStringLiteral("15000"));
    QVERIFY(f.dir.get(QStringLiteral("auto_waga.txt")).isEmpty());

    // Wholly on: both weigh.
    live.set_overhang({});
    // After clearing the overhang, two readings, matching Auto_waga_ilosc, are enough for the
    // capture to write 15000.
    for (int i = 0; i < 2; ++i)
        scale.capture().capture_feed(QStringLiteral("15000"));
    QVERIFY(f.dir.get(QStringLiteral("auto_waga.txt")).contains("15000"));
    terminal.receive(QByteArray("\x01s00A2\x02"
                                "C\x03"));
    QCOMPARE(stored.size(), 1);
}

QTEST_GUILESS_MAIN(TstLaneCycle)
#include "tst_lane_cycle.moc"
