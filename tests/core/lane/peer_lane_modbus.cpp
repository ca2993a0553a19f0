#include "core/lane/lane_controller.h"
#include "core/lane/lane_link.h"
#include "core/lane/lane_module.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The lane through its module against a real Modbus TCP server standing for
// the I/O module (tests/programs/waga_modbus_server): scripted trucks, with
// faults injected at random steps. No weighing may be taken while a sensor
// is cut, every fault must end with both lights red on the module, and no
// cycle may stick. The longest times are printed, not judged.
namespace {

enum class Fault
{
    None,
    Unplugged,    // the module's cable pulled at a random step
    SensorBroken, // the back beam cut mid-weighing
    SensorStuck,  // a beam cut on the empty platform
    Unsteady,     // the weight never settles
    Refused,      // the identification is refused
};

constexpr int kRed[] = {0, 2}; // entry red, exit red
constexpr int kGreen[] = {1, 3};

struct Module
{
    QProcess process;
    QByteArray out;
    QByteArray coils = "00000000";
    bool plugged = true;
    bool ready = false;
    qint64 red_at = -1; // when the coils last turned both red
    QElapsedTimer *clock = nullptr;

    bool start(int port)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
        process.start(QStringLiteral(WAGA_TEST_BINARY_DIR "/tests/waga_modbus_server"),
                      {QString::number(port)});
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!ready && t.elapsed() < 5000)
            QTest::qWait(5);
        return ready;
    }
    void read()
    {
        out += process.readAllStandardOutput();
        qsizetype nl;
        while ((nl = out.indexOf('\n')) >= 0) {
            const QByteArray line = out.left(nl);
            out.remove(0, nl + 1);
            if (line.startsWith("coils ")) {
                const bool was_red = both_red();
                coils = line.mid(6);
                if (both_red() && !was_red)
                    red_at = clock->elapsed();
            }
            if (line == "ready")
                ready = true;
        }
    }
    bool coil(int i) const { return coils.at(i) == '1'; }
    bool both_red() const
    {
        return coil(kRed[0]) && coil(kRed[1]) && !coil(kGreen[0]) && !coil(kGreen[1]);
    }
    void send(const QByteArray &line) { process.write(line + '\n'); }
    void set(int input, bool on) { send("in " + QByteArray::number(input) + (on ? " 1" : " 0")); }
};

bool wait_for(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(2);
    }
    return true;
}

} // namespace

class PeerLaneModbus : public QObject
{
    Q_OBJECT

private slots:
    void a_thousand_cycles_with_faults();
};

void PeerLaneModbus::a_thousand_cycles_with_faults()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    QElapsedTimer clock;
    clock.start();
    Module module;
    module.clock = &clock;
    QVERIFY(module.start(port));
    auto cleanup = qScopeGuard([&] {
        module.send("quit");
        module.process.waitForFinished(3000);
    });

    LaneConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.entry_red = 0;
    config.entry_green = 1;
    config.exit_red = 2;
    config.exit_green = 3;
    config.entry_barrier = 4;
    config.exit_barrier = 5;
    config.sensor_front = 0;
    config.sensor_back = 1;
    config.loop_entry = 2;
    config.loop_exit = 3;
    config.weighing_limit_ms = 300;
    config.poll_ms = 20;
    config.answer_ms = 250;

    LaneController lane(config);
    lane.stuck_ms = 300;
    LaneWeight weight{true, 0, true};
    bool sensor_cut = false;
    int weighings = 0;
    int weighed_with_sensor_cut = 0;
    lane.weight = [&] { return weight; };
    lane.check_identity = [](LaneId, const QString &who) {
        return LaneIdCheck{
            who.startsWith(QLatin1Char('X')) ? QStringLiteral("nieznana karta") : QString(), {}};
    };
    lane.take_weighing = [&](const QString &, double) {
        ++weighings;
        if (sensor_cut)
            ++weighed_with_sensor_cut;
        return QString();
    };
    qint64 fault_at = -1;
    QString fault_text;
    QObject::connect(&lane, &LaneController::fault, [&](const QString &why) {
        fault_at = clock.elapsed();
        fault_text = why;
    });

    QString missing;
    LaneIoModule *io = lane_io_module(&missing);
    QVERIFY2(io, qPrintable(missing));
    QObject context;
    std::unique_ptr<LaneLink> link =
        io->open_modbus({config.host, config.port, config.unit, config.poll_ms, config.answer_ms},
                        {0, 1, 2, 3}, &context,
                        {[&](const QMap<int, bool> &in) { lane.inputs_changed(in); },
                         [&](bool up, const QString &why) { lane.link_changed(up, why); }});
    QObject::connect(&lane, &LaneController::coils_changed,
                     [&](const QMap<int, bool> &c) { link->set_coils(c); });
    link->set_coils(lane.coils());
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &lane, &LaneController::tick);
    ticks.start(20);

    // The platform empty, both beams clear.
    module.set(0, true);
    module.set(1, true);

    QRandomGenerator random(40);
    qint64 longest_to_red = 0;      // fault known → both red on the module
    qint64 longest_to_told = 0;     // fault injected → operator told
    qint64 longest_unplug_told = 0; // of those, the module unplugged
    int faults = 0;
    const LaneState steps[] = {LaneState::Ready, LaneState::Identifying, LaneState::Weighing,
                               LaneState::Leaving};

    for (int cycle = 0; cycle < 1000; ++cycle) {
        const Fault fault = random.bounded(2) == 0 ? Fault::None : Fault(1 + random.bounded(5));
        const LaneState unplug_at = steps[random.bounded(4)];
        const QString where = QStringLiteral("cycle %1, fault %2").arg(cycle).arg(int(fault));
        fault_at = -1;
        qint64 injected = -1;

        auto inject_unplug = [&] {
            injected = clock.elapsed();
            module.send("unplug");
            module.plugged = false;
        };

        QVERIFY2(wait_for([&] { return lane.state() == LaneState::Ready && module.coil(1); }, 3000),
                 qPrintable(where + QStringLiteral(": never ready")));
        if (fault == Fault::Unplugged && unplug_at == LaneState::Ready)
            inject_unplug();
        else if (fault == Fault::SensorStuck) {
            module.set(0, false);
            sensor_cut = true;
            injected = clock.elapsed();
        } else {
            // A truck drives on.
            weight = {true, 18000, false};
            module.set(2, true);
            QVERIFY2(wait_for([&] { return lane.state() != LaneState::Ready; }, 2000),
                     qPrintable(where + QStringLiteral(": truck not seen")));
            if (fault == Fault::Unplugged && unplug_at == LaneState::Identifying)
                inject_unplug();
            if (lane.state() == LaneState::Identifying) {
                if (fault == Fault::Refused) {
                    injected = clock.elapsed();
                    lane.identify(LaneId::Card, QStringLiteral("X%1").arg(cycle));
                } else {
                    lane.identify(LaneId::Card, QStringLiteral("K%1").arg(cycle));
                }
            }
            if (lane.state() == LaneState::Weighing) {
                if (fault == Fault::Unplugged && unplug_at == LaneState::Weighing)
                    inject_unplug();
                if (fault == Fault::SensorBroken) {
                    module.set(1, false);
                    sensor_cut = true;
                    injected = clock.elapsed();
                    // The sensor is read before the weight settles.
                    QVERIFY(wait_for([&] { return !lane.overhang().isEmpty(); }, 1000));
                }
                if (fault == Fault::Unsteady)
                    injected = clock.elapsed();
                else
                    weight.steady = true;
            }
            if (fault == Fault::None ||
                (fault == Fault::Unplugged && unplug_at == LaneState::Leaving)) {
                QVERIFY2(
                    wait_for([&] { return lane.state() == LaneState::Leaving && module.coil(3); },
                             3000),
                    qPrintable(where + QStringLiteral(": never let out")));
                if (fault == Fault::Unplugged)
                    inject_unplug();
            }
        }
        if (fault != Fault::None) {
            QVERIFY2(wait_for([&] { return fault_at >= 0; }, 3000),
                     qPrintable(where + QStringLiteral(": fault not reported")));
            QCOMPARE(lane.state(), LaneState::Fault);
            ++faults;
            longest_to_told = std::max(longest_to_told, fault_at - injected);
            if (fault == Fault::Unplugged)
                longest_unplug_told = std::max(longest_unplug_told, fault_at - injected);
            if (module.plugged) {
                QVERIFY2(wait_for([&] { return module.both_red(); }, 2000),
                         qPrintable(where + QStringLiteral(": lights not red")));
                longest_to_red =
                    std::max(longest_to_red, std::max<qint64>(0, module.red_at - fault_at));
            } else {
                // A lost module shows red the moment it answers again, and
                // the lane holds until the operator has looked.
                module.send("plug");
                module.plugged = true;
                QVERIFY2(
                    wait_for([&] { return module.both_red() && lane.state() == LaneState::Fault; },
                             3000),
                    qPrintable(where + QStringLiteral(": not red after the module came back")));
            }
        }
        // The truck leaves, the sensor is mended, the operator releases.
        weight = {true, 0, true};
        module.set(0, true);
        module.set(1, true);
        module.set(2, false);
        QVERIFY(wait_for([&] { return lane.overhang().isEmpty(); }, 2000));
        sensor_cut = false;
        if (lane.state() == LaneState::Fault)
            lane.release();
    }
    QVERIFY2(wait_for([&] { return lane.state() == LaneState::Ready; }, 3000), "stuck at the end");
    QCOMPARE(weighed_with_sensor_cut, 0);
    QVERIFY(weighings > 300);
    qInfo("lane: 1000 cycles, %d weighings, %d faults; longest fault to both red on the module: "
          "%lld ms; longest fault injected to operator told: %lld ms (module unplugged: %lld ms; "
          "the others wait out their time limits of 300 ms)",
          weighings, faults, longest_to_red, longest_to_told, longest_unplug_told);
}

QTEST_GUILESS_MAIN(PeerLaneModbus)
#include "peer_lane_modbus.moc"
