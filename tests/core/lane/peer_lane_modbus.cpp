#include "core/devices/weighing_pictures.h"
#include "core/lane/lane_controller.h"
#include "core/lane/lane_link.h"
#include "core/lane/lane_module.h"
#include "core/lane/lane_station.h"
#include "core/scale/live_scale.h"
#include "core/station/clock.h"
#include "support/core/station_fixture.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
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
    Flicker,      // the back beam cut and cleared again and again mid-weighing
    Silent,       // the indicator goes silent (at the open entry or mid-weighing)
    TwoTrucks,    // a second truck on the platform, or on the entry loop behind
    ForeignPlate, // other vehicles' plates read while this truck waits or is weighed
};
constexpr int kFaultKinds = 9;

constexpr int kRed[] = {0, 2}; // entry red, exit red
constexpr int kGreen[] = {1, 3};

struct Module
{
    QProcess process;
    QByteArray out;
    QByteArray coils = "00000000";
    bool plugged = true;
    bool ready = false;
    int answering = 0;          // "answer ..." lines taken
    int entry_green_writes = 0; // coil lines with the entry light green
    qint64 red_at = -1;         // when the coils last turned both red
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
                if (coil(kGreen[0]))
                    ++entry_green_writes;
                if (both_red() && !was_red && clock)
                    red_at = clock->elapsed();
            }
            if (line == "ready")
                ready = true;
            if (line == "answering")
                ++answering;
        }
    }
    bool coil(int i) const { return coils.at(i) == '1'; }
    bool both_red() const
    {
        return coil(kRed[0]) && coil(kRed[1]) && !coil(kGreen[0]) && !coil(kGreen[1]);
    }
    void send(const QByteArray &line) { process.write(line + '\n'); }
    void set(int input, bool on) { send("in " + QByteArray::number(input) + (on ? " 1" : " 0")); }
    // How the module answers from now on: "right", "unit <n>", "stale", "garbage".
    bool answer(const QByteArray &how);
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

bool Module::answer(const QByteArray &how)
{
    const int before = answering;
    send("answer " + how);
    return wait_for([&] { return answering > before; }, 3000);
}

// A station's lane as the program runs it: the lane module on the Modbus
// server, a live scale fed an indicator's frames every 50 ms (or none, when
// the indicator is silent) with its data plate, on the system's monotonic
// clock, and the vehicle PKA 12345 (card 0001, tare 14,200 kg).
struct LaneRig
{
    StationFixture f;
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live{f.station, log};
    QElapsedTimer clock;
    Module module;
    int port = 0;
    LaneConfig config;
    std::unique_ptr<LaneStation> lane;
    QTimer frames;
    QTimer ticks;
    double kg = 0;
    bool silent = false;
    QStringList faults;
    QStringList link_texts; // as the technical panel showed them
    QList<w_record> stored;

    LaneRig()
    {
        clock.start();
        module.clock = &clock;
        f.station.monotonic = &monotonic_clock();
        f.station.operator_name = QStringLiteral("AUTOMAT");
        f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
        f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
        f.dir.put(QStringLiteral("pojazdy.txt"),
                  "PKA 12345\tNOWAK\tFIRMA SA\tUL. 1\tK1\t\tFIRMA\t\t0001\r\n"
                  "WX 55-01\tKOWALSKI\tFIRMA SA\tUL. 1\tK1\t\tFIRMA\t\t0002\r\n");
        f.dir.put(QStringLiteral("pojazdy_tara.txt"),
                  "PKA 12345\t\t14200\t2026-12-01, 08:00:00\r\n");
        live.set_source_state(Indicator::One, LiveScale::SourceState::Open);
        ScaleData plate;
        plate.max = 60000;
        plate.e = 20;
        plate.stability_ms = 200;
        live.set_scale_data(Indicator::One, plate);
        QObject::connect(&frames, &QTimer::timeout, [this] {
            if (!silent)
                live.parse_frame(QString::number(kg), Indicator::One);
        });
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost))
            port = probe.serverPort();
        probe.close();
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
        config.weighing_limit_ms = 1500;
        config.max_load_kg = 26000;
        config.poll_ms = 20;
        config.answer_ms = 250;
    }
    ~LaneRig()
    {
        ticks.stop();
        frames.stop();
        lane.reset();
        module.send("quit");
        module.process.waitForFinished(3000);
    }
    // The module's server with both beams clear and the loop free; the
    // indicator's frames from now on, unless the test holds them.
    bool start_module(bool frames_now = true)
    {
        if (!module.start(port))
            return false;
        module.set(0, true);
        module.set(1, true);
        module.set(2, false);
        if (frames_now)
            frames.start(50);
        return true;
    }
    // The lane, started as the main window starts it (after the window
    // showed the start-up zero); true once the module answered, or at once.
    bool start_lane(bool wait = true)
    {
        live.activate();
        lane = std::make_unique<LaneStation>(f.station, live, config);
        QObject::connect(lane.get(), &LaneStation::fault,
                         [this](const QString &why) { faults << why; });
        QObject::connect(lane.get(), &LaneStation::weighing_stored,
                         [this](const w_record &r) { stored << r; });
        QObject::connect(lane.get(), &LaneStation::link_text_changed,
                         [this](const QString &text) { link_texts << text; });
        QString why;
        lane->start(&why);
        QObject::connect(&ticks, &QTimer::timeout, lane.get(), &LaneStation::tick);
        ticks.start(20);
        return !wait ||
               wait_for(
                   [this] { return lane->link_text().contains(QString::fromUtf8("połączony")); },
                   3000);
    }
    LaneState state() const { return lane->controller().state(); }
    bool entry_green() const { return module.coil(kGreen[0]); }
    // A truck drives onto the entry loop and the platform.
    void drive_on(double mass)
    {
        module.set(2, true);
        kg = mass;
    }
};

// What a camera's request got: the status (0: none) and the text.
struct HttpAnswer
{
    int status = 0;
    QByteArray text;
};

// A POST as a camera on the network makes it, from `from` (an address of
// this machine) to the station's receiver. A body larger than the receiver
// may take is offered only after the answer to its head.
HttpAnswer post(quint16 port, const QByteArray &body, const QByteArray &headers = {},
                const QString &from = {}, const QByteArray &path = "/")
{
    // The receiver runs on this thread: wait with the event loop turning.
    QTcpSocket socket;
    if (!from.isEmpty() && !socket.bind(QHostAddress(from)))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!wait_for([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000))
        return {};
    socket.write("POST " + path + " HTTP/1.1\r\nHost: waga\r\nContent-Type: application/json\r\n" +
                 headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    if (body.size() <= 64 * 1024)
        socket.write(body);
    QByteArray got;
    wait_for(
        [&] {
            got += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        },
        5000);
    got += socket.readAll();
    HttpAnswer a;
    if (got.startsWith("HTTP/1.1 "))
        a.status = got.mid(9, 3).toInt();
    a.text = got.mid(got.indexOf("\r\n\r\n") + 4);
    return a;
}

// A picture as a camera sends it: a JPEG's first and last bytes around a name.
QByteArray jpeg(const char *name)
{
    return QByteArray("\xFF\xD8\xFF\xE0") + name + QByteArray("\xFF\xD9");
}

QByteArray plate_json(const char *plate, const QByteArray &picture = {}, const char *at = "")
{
    QByteArray json = "{\"plate\":\"" + QByteArray(plate) + "\",\"time\":\"" + at + "\"";
    if (!picture.isEmpty())
        json += ",\"picture\":\"" + picture.toBase64() + "\"";
    return json + "}";
}

} // namespace

class PeerLaneModbus : public QObject
{
    Q_OBJECT

private slots:
    void a_truck_on_at_start_gets_no_green();
    void a_silent_indicator_closes_the_open_entry();
    void a_beam_clearing_while_steady_is_weighed();
    void a_truck_not_wholly_or_not_alone_is_not_weighed_data();
    void a_truck_not_wholly_or_not_alone_is_not_weighed();
    void the_plate_door_hears_only_the_named_cameras_data();
    void the_plate_door_hears_only_the_named_cameras();
    void a_plate_is_taken_once_and_for_its_own_truck();
    void the_operator_lets_a_truck_out_by_hand();
    void answers_not_asked_for_are_refused_data();
    void answers_not_asked_for_are_refused();
    void a_unit_beyond_modbus_is_not_cut_to_another();
    void a_thousand_cycles_with_faults();
};

void PeerLaneModbus::a_truck_on_at_start_gets_no_green()
{
    LaneRig r;
    // The station restarts with a truck on the platform; the indicator
    // speaks only after the lane is up, as a real one after its own start.
    r.kg = 24000;
    QVERIFY(r.start_module(false));
    QVERIFY(r.start_lane());
    QTest::qWait(300);
    r.frames.start(50);
    QTest::qWait(1200);
    QCOMPARE(r.module.entry_green_writes, 0);
    QCOMPARE(r.state(), LaneState::Closed);
    QVERIFY(r.module.both_red());
    // Nor does the operator's weighing take it for the next vehicle: no
    // zero was seen since the start.
    QCOMPARE(r.live.refusal(24000, true), ScaleRules::Refusal::NoZero);
    // It leaves: green on the platform's zero.
    r.kg = 0;
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
}

void PeerLaneModbus::a_silent_indicator_closes_the_open_entry()
{
    LaneRig r;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    QElapsedTimer t;
    t.start();
    r.silent = true;
    QVERIFY2(wait_for([&] { return r.module.both_red(); }, 5000), r.module.coils.constData());
    const qint64 to_red = t.elapsed();
    QVERIFY2(to_red <= r.live.reading_limit_ms() + 500, qPrintable(QString::number(to_red)));
    qInfo("indicator silent at an open entry: both red on the module after %lld ms (frames' "
          "limit %lld ms)",
          to_red, r.live.reading_limit_ms());
    QVERIFY(r.faults.isEmpty());
    // It speaks again: green again, on a zero.
    r.silent = false;
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
}

void PeerLaneModbus::a_beam_clearing_while_steady_is_weighed()
{
    LaneRig r;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    r.module.set(1, false); // its rear still over the back beam
    r.drive_on(38000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    r.lane->take_card(QStringLiteral("0001"));
    QCOMPARE(r.state(), LaneState::Weighing);
    r.module.set(2, false);
    QTest::qWait(600); // steady long since, but overhanging
    QVERIFY(r.stored.isEmpty());
    QVERIFY(r.live.steady());
    r.module.set(1, true); // the truck moves up and stops
    QVERIFY(wait_for([&] { return !r.stored.isEmpty() || !r.faults.isEmpty(); }, 2000));
    QCOMPARE(r.faults, QStringList());
    QCOMPARE(r.stored.size(), 1);
    QCOMPARE(r.stored[0].weight_in, 38000.0);
    QVERIFY(wait_for([&] { return r.module.coil(kGreen[1]); }, 2000));
}

void PeerLaneModbus::a_truck_not_wholly_or_not_alone_is_not_weighed_data()
{
    QTest::addColumn<bool>("sensors");
    QTest::addColumn<bool>("unguarded");
    QTest::addColumn<double>("mass");
    QTest::addColumn<bool>("rear_over"); // the back beam cut
    QTest::addColumn<bool>("second_on"); // another vehicle takes the entry loop
    QTest::addColumn<QString>("fault");
    QTest::newRow("half a truck") << true << false << 12000.0 << true << false << "czujnik tył";
    QTest::newRow("rolling on, first axle")
        << true << false << 7000.0 << true << false << "czujnik tył";
    QTest::newRow("two trucks wholly on")
        << true << false << 41000.0 << false << false << "ponad możliwą";
    QTest::newRow("two trucks nose to tail")
        << true << false << 30000.0 << false << true << "Drugi pojazd";
    QTest::newRow("no sensors") << false << false << 41000.0 << false << false
                                << "czujników położenia";
    QTest::newRow("no sensors, unguarded: two trucks")
        << false << true << 41000.0 << false << false << "ponad możliwą";
    QTest::newRow("no sensors, unguarded: half a truck")
        << false << true << 12000.0 << false << false << "poniżej tary";
}

void PeerLaneModbus::a_truck_not_wholly_or_not_alone_is_not_weighed()
{
    QFETCH(bool, sensors);
    QFETCH(bool, unguarded);
    QFETCH(double, mass);
    QFETCH(bool, rear_over);
    QFETCH(bool, second_on);
    QFETCH(QString, fault);
    LaneRig r;
    if (!sensors)
        r.config.sensor_front = r.config.sensor_back = LaneConfig::kNone;
    r.config.unguarded = unguarded;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    QCOMPARE(r.lane->unguarded().isEmpty(), !unguarded);
    if (!sensors && !unguarded) {
        // Refused before any truck: red, and the operator told why.
        QTest::qWait(500);
        QCOMPARE(r.module.entry_green_writes, 0);
        QCOMPARE(r.state(), LaneState::Fault);
        QVERIFY2(r.faults.value(0).contains(fault), qPrintable(r.faults.value(0)));
        r.lane->release();
        QCOMPARE(r.state(), LaneState::Fault);
        return;
    }
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    if (rear_over)
        r.module.set(1, false);
    r.drive_on(mass);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    // Each loop state lasts several of the module's polls, as under a truck.
    QTest::qWait(150);
    r.module.set(2, false);
    QTest::qWait(150);
    if (second_on) {
        r.module.set(2, true);
        QTest::qWait(150);
    }
    r.lane->take_card(QStringLiteral("0001"));
    QVERIFY2(wait_for([&] { return r.state() == LaneState::Fault; }, 3000),
             qPrintable(lane_state_text(r.state()) + QString::number(r.stored.size())));
    QVERIFY(r.stored.isEmpty());
    QVERIFY2(r.faults.value(0).contains(fault), qPrintable(r.faults.join('|')));
    QVERIFY(wait_for([&] { return r.module.both_red(); }, 1000));
}

void PeerLaneModbus::the_plate_door_hears_only_the_named_cameras_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("size"); // of the body; 0: a plate event
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    const QByteArray token = "Authorization: Bearer s3kret-token\r\n";
    QTest::newRow("the named camera") << "127.0.0.2" << token << 0 << QByteArray("/") << 200;
    QTest::newRow("the token as a password")
        << "127.0.0.2"
        << QByteArray("Authorization: Basic " + QByteArray(":s3kret-token").toBase64() + "\r\n")
        << 0 << QByteArray("/") << 200;
    QTest::newRow("an address not named") << "127.0.0.1" << token << 0 << QByteArray("/") << 403;
    QTest::newRow("no token") << "127.0.0.2" << QByteArray() << 0 << QByteArray("/") << 401;
    QTest::newRow("a wrong token")
        << "127.0.0.2" << QByteArray("Authorization: Bearer s3kret-tokem\r\n") << 0
        << QByteArray("/") << 401;
    QTest::newRow("1 MB body") << "127.0.0.2" << token << 1024 * 1024 << QByteArray("/") << 413;
    QTest::newRow("another path") << "127.0.0.2" << token << 0 << QByteArray("/admin") << 404;
}

void PeerLaneModbus::the_plate_door_hears_only_the_named_cameras()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, headers);
    QFETCH(int, size);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    LaneRig r;
    r.config.plate_port = 0;
    r.config.plate_cameras = {QStringLiteral("127.0.0.2")};
    r.config.plate_token = "s3kret-token";
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    QVERIFY(r.lane->plate_port() != 0);
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    r.drive_on(30000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    const QByteArray body = size ? QByteArray(size, 'x') : plate_json("PKA12345");
    const HttpAnswer a = post(r.lane->plate_port(), body, headers, from, path);
    QVERIFY2(a.status == status, a.text.constData());
    // Only what the door let in reaches the lane.
    QCOMPARE(r.state() != LaneState::Identifying, status == 200);
    QCOMPARE(r.lane->last_plate().plate.isEmpty(), status != 200);
}

void PeerLaneModbus::a_plate_is_taken_once_and_for_its_own_truck()
{
    LaneRig r;
    r.config.plate_port = 0;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    r.lane->set_store_pictures(true);
    // Nothing named: the receiver listens on this machine only.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket s;
        s.connectToHost(a, r.lane->plate_port());
        QVERIFY2(!wait_for([&] { return s.state() == QAbstractSocket::ConnectedState; }, 1000),
                 qPrintable(a.toString()));
    }
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    r.module.set(1, false); // the rear over the back beam: not weighed yet
    r.drive_on(30000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    const QByteArray first = plate_json("PKA12345", jpeg("PKA"), "10:00:01");
    QCOMPARE(post(r.lane->plate_port(), first).status, 200);
    QCOMPARE(r.state(), LaneState::Weighing);
    // Another truck's plate while this one is weighed: nobody re-identified.
    QCOMPARE(post(r.lane->plate_port(), plate_json("WX5501", jpeg("WX"), "10:00:02")).status, 200);
    r.module.set(2, false);
    r.module.set(1, true);
    QVERIFY(wait_for([&] { return !r.stored.isEmpty(); }, 3000));
    QCOMPARE(r.stored[0].registry, QStringLiteral("PKA 12345"));
    QFile picture(picture_path(r.f.station.data, r.stored[0].time_out, r.stored[0].weight_doc,
                               PictureStage::Second, QStringLiteral("tablica")));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), jpeg("PKA"));
    // It leaves; the next truck is on, and the first one's event comes
    // again: answered, and nobody identified by it.
    r.kg = 0;
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    r.drive_on(30000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    const HttpAnswer replay = post(r.lane->plate_port(), first);
    QCOMPARE(replay.status, 200);
    QVERIFY2(replay.text.contains(QByteArray("pominięto")), replay.text.constData());
    QTest::qWait(300);
    QCOMPARE(r.state(), LaneState::Identifying);
    QCOMPARE(r.stored.size(), 1);
    QVERIFY(r.faults.isEmpty());
}

void PeerLaneModbus::the_operator_lets_a_truck_out_by_hand()
{
    LaneRig r;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane());
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    // Two trucks on: a fault, both red, and the exit shut on them.
    r.drive_on(41000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    r.lane->take_card(QStringLiteral("0001"));
    QVERIFY(wait_for([&] { return r.state() == LaneState::Fault; }, 2000));
    QVERIFY(!r.lane->open_exit(true)); // not while the lane is automatic
    r.lane->take_over();
    QVERIFY(r.lane->open_exit(true));
    // Coils: entry red, exit green, exit barrier open.
    QVERIFY(wait_for([&] { return r.module.coils.startsWith("100101"); }, 2000));
    r.module.set(2, false);
    r.kg = 0;
    QVERIFY(r.lane->open_exit(false));
    QVERIFY(wait_for([&] { return r.module.coils.startsWith("101000"); }, 2000));
    QTest::qWait(300);
    QCOMPARE(r.module.coils.left(6), QByteArray("101000")); // by hand nothing turns green
    r.lane->release();
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));
    QVERIFY(r.stored.isEmpty());
}

void PeerLaneModbus::answers_not_asked_for_are_refused_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("why");
    QTest::newRow("another unit") << QByteArray("unit 2")
                                  << QString::fromUtf8("jednostka 2 zamiast 1");
    QTest::newRow("a stale transaction") << QByteArray("stale") << QString::fromUtf8("transakcja ");
    QTest::newRow("no frame") << QByteArray("garbage")
                              << QString::fromUtf8("ramka nie do odczytania (długość 0 B)");
}

void PeerLaneModbus::answers_not_asked_for_are_refused()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, why);
    const QString fault = QString::fromUtf8("Odpowiedź modułu wejść/wyjść odrzucona: ") + why;
    const QString shown = QString::fromUtf8("odpowiedź odrzucona (") + why;
    LaneRig r;
    QVERIFY(r.start_module());

    // Answered so from the start: never connected, never green, and the
    // operator's weighing held too, for the sensors are unread.
    QVERIFY(r.module.answer(answer));
    QVERIFY(r.start_lane(false));
    QVERIFY2(wait_for([&] { return !r.faults.isEmpty(); }, 3000),
             qPrintable(r.link_texts.join('|')));
    QVERIFY2(r.faults.value(0).startsWith(fault), qPrintable(r.faults.value(0)));
    QVERIFY2(r.lane->link_text().contains(shown), qPrintable(r.lane->link_text()));
    QTest::qWait(600);
    QCOMPARE(r.state(), LaneState::Fault);
    QVERIFY(r.module.both_red());
    QCOMPARE(r.module.entry_green_writes, 0);
    QVERIFY2(!r.link_texts.join('|').contains(QString::fromUtf8("połączony")),
             qPrintable(r.link_texts.join('|')));
    QCOMPARE(r.live.refusal(18000, true), ScaleRules::Refusal::Overhang);

    // Answered as asked: connected, and the fault held until the operator
    // has looked.
    QVERIFY(r.module.answer("right"));
    QVERIFY(wait_for([&] { return r.lane->link_text().contains(QString::fromUtf8("połączony")); },
                     3000));
    QCOMPARE(r.state(), LaneState::Fault);
    r.lane->release();
    QVERIFY(wait_for([&] { return r.entry_green(); }, 3000));

    // A truck waits with its rear over the back beam; the module starts
    // answering so and the beam clears: what it says is not taken, and
    // the truck is not weighed.
    r.module.set(1, false);
    r.drive_on(18000);
    QVERIFY(wait_for([&] { return r.state() == LaneState::Identifying; }, 2000));
    r.lane->take_card(QStringLiteral("0001"));
    QCOMPARE(r.state(), LaneState::Weighing);
    r.module.set(2, false);
    r.faults.clear();
    QVERIFY(r.module.answer(answer));
    r.module.set(1, true);
    QVERIFY(wait_for([&] { return !r.faults.isEmpty(); }, 3000));
    QVERIFY2(r.faults.value(0).startsWith(fault), qPrintable(r.faults.value(0)));
    QTest::qWait(600);
    QCOMPARE(r.stored.size(), 0);
    QCOMPARE(r.state(), LaneState::Fault);
    QVERIFY(r.module.both_red());
}

void PeerLaneModbus::a_unit_beyond_modbus_is_not_cut_to_another()
{
    // The station file takes any number; cut to a byte, 257 would ask unit 1.
    LaneRig r;
    r.config.unit = 257;
    QVERIFY(r.start_module());
    QVERIFY(r.start_lane(false));
    QVERIFY(wait_for([&] { return !r.faults.isEmpty(); }, 3000));
    QVERIFY2(r.faults.value(0).contains(QString::fromUtf8("jednostka 257 poza zakresem")),
             qPrintable(r.faults.value(0)));
    QTest::qWait(600);
    QCOMPARE(r.module.entry_green_writes, 0);
    QCOMPARE(r.state(), LaneState::Fault);
}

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
    config.max_load_kg = 26000;
    config.poll_ms = 20;
    config.answer_ms = 250;
    // The lane has read a beam once a poll and its answer came back.
    const qint64 known_ms = config.poll_ms + 40;

    LaneController lane(config);
    lane.stuck_ms = 300;
    LaneWeight weight{true, 0, true, true};
    qint64 cut_since = -1; // the back beam cut on the module since; -1: clear
    bool two_trucks = false;
    QString own; // the card of the truck on the platform
    int weighings = 0;
    int weighed_with_sensor_cut = 0;
    int weighed_silent = 0;
    int weighed_two_trucks = 0;
    int weighed_as_another = 0;
    int green_without_fresh_zero = 0;
    lane.weight = [&] { return weight; };
    lane.check_identity = [](LaneId kind, const QString &who) {
        if (who.startsWith(QLatin1Char('X')))
            return LaneIdCheck{QStringLiteral("nieznana karta"), {}, 0};
        if (kind == LaneId::Plate && who.startsWith(QLatin1Char('Z')))
            return LaneIdCheck{QStringLiteral("pojazd spoza bazy"), {}, 0};
        return LaneIdCheck{{}, who, 14000};
    };
    lane.take_weighing = [&](const QString &who, double) {
        ++weighings;
        if (cut_since >= 0 && clock.elapsed() - cut_since > known_ms)
            ++weighed_with_sensor_cut;
        if (!weight.fresh)
            ++weighed_silent;
        if (two_trucks)
            ++weighed_two_trucks;
        if (who != own)
            ++weighed_as_another;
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
                         [&](bool up, const QString &why) { lane.link_changed(up, why); },
                         [&](const QString &why) { lane.link_refused(why); }});
    QObject::connect(&lane, &LaneController::coils_changed, [&](const QMap<int, bool> &c) {
        // Green only on a fresh steady reading of an empty platform.
        if (c.value(config.entry_green) &&
            !(weight.reading && weight.fresh && weight.steady && weight.kg < config.empty_kg))
            ++green_without_fresh_zero;
        link->set_coils(c);
    });
    link->set_coils(lane.coils());
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &lane, &LaneController::tick);
    ticks.start(20);

    // The platform empty, both beams clear.
    module.set(0, true);
    module.set(1, true);

    QRandomGenerator random(40);
    qint64 longest_to_red = 0;        // fault known → both red on the module
    qint64 longest_to_told = 0;       // fault injected → operator told
    qint64 longest_unplug_told = 0;   // of those, the module unplugged
    qint64 longest_silent_to_red = 0; // indicator silent at an open entry → both red
    int faults = 0;
    int injected_kinds[kFaultKinds + 1] = {};
    const LaneState steps[] = {LaneState::Ready, LaneState::Identifying, LaneState::Weighing,
                               LaneState::Leaving};
    auto cut_back = [&](bool cut) {
        module.set(1, !cut);
        cut_since = cut ? (cut_since >= 0 ? cut_since : clock.elapsed()) : -1;
    };

    for (int cycle = 0; cycle < 1000; ++cycle) {
        const Fault fault =
            random.bounded(3) == 0 ? Fault::None : Fault(1 + random.bounded(kFaultKinds));
        ++injected_kinds[int(fault)];
        const LaneState unplug_at = steps[random.bounded(4)];
        const bool early = random.bounded(2) == 0; // a silent indicator at the open entry
        const QString where = QStringLiteral("cycle %1, fault %2").arg(cycle).arg(int(fault));
        fault_at = -1;
        qint64 injected = -1;
        bool expect_fault = fault != Fault::None && fault != Fault::ForeignPlate;
        own = QStringLiteral("K%1").arg(cycle);

        auto inject_unplug = [&] {
            injected = clock.elapsed();
            module.send("unplug");
            module.plugged = false;
        };

        QVERIFY2(wait_for([&] { return lane.state() == LaneState::Ready && module.coil(1); }, 3000),
                 qPrintable(where + QStringLiteral(": never ready")));
        if (fault == Fault::Silent && early) {
            // Not a fault of the lane: the entry closes and opens again
            // once the indicator speaks.
            const qint64 silent = clock.elapsed();
            weight.fresh = false;
            QVERIFY2(wait_for([&] { return module.both_red(); }, 2000),
                     qPrintable(where + QStringLiteral(": green with a silent indicator")));
            longest_silent_to_red = std::max(longest_silent_to_red, module.red_at - silent);
            weight.fresh = true;
            continue;
        }
        if (fault == Fault::Unplugged && unplug_at == LaneState::Ready)
            inject_unplug();
        else if (fault == Fault::SensorStuck) {
            module.set(0, false);
            injected = clock.elapsed();
        } else {
            // A truck drives on.
            weight = {true, fault == Fault::TwoTrucks && early ? 41000.0 : 18000.0, false, true};
            two_trucks = fault == Fault::TwoTrucks && early;
            module.set(2, true);
            QVERIFY2(wait_for([&] { return lane.state() != LaneState::Ready; }, 2000),
                     qPrintable(where + QStringLiteral(": truck not seen")));
            if (fault == Fault::Unplugged && unplug_at == LaneState::Identifying)
                inject_unplug();
            if (fault == Fault::TwoTrucks && !early) {
                // The first truck clears the loop; the next one takes it.
                QTest::qWait(known_ms);
                module.set(2, false);
                QTest::qWait(known_ms);
                module.set(2, true);
                two_trucks = true;
                QTest::qWait(known_ms);
            }
            if (lane.state() == LaneState::Identifying) {
                if (fault == Fault::ForeignPlate) {
                    lane.identify(LaneId::Plate, QStringLiteral("Z%1").arg(cycle));
                    QCOMPARE(lane.state(), LaneState::Identifying);
                }
                if (fault == Fault::Refused) {
                    injected = clock.elapsed();
                    lane.identify(LaneId::Card, QStringLiteral("X%1").arg(cycle));
                } else {
                    lane.identify(LaneId::Card, own);
                }
                if (two_trucks)
                    injected = clock.elapsed();
            }
            if (lane.state() == LaneState::Weighing) {
                if (fault == Fault::ForeignPlate)
                    lane.identify(LaneId::Plate, QStringLiteral("K%1").arg(cycle + 1));
                if (fault == Fault::Unplugged && unplug_at == LaneState::Weighing)
                    inject_unplug();
                if (fault == Fault::SensorBroken) {
                    cut_back(true);
                    injected = clock.elapsed();
                    // The sensor is read before the weight settles.
                    QVERIFY(wait_for([&] { return !lane.overhang().isEmpty(); }, 1000));
                }
                if (fault == Fault::Silent) {
                    weight.fresh = false;
                    injected = clock.elapsed();
                }
                if (fault == Fault::Unsteady)
                    injected = clock.elapsed();
                else
                    weight.steady = true;
                if (fault == Fault::Flicker) {
                    // The beam flickers while the weight stands; it ends cut
                    // (a fault) or clear (weighed) at random.
                    const int flips = 3 + int(random.bounded(4));
                    for (int i = 0; i < flips && lane.state() == LaneState::Weighing; ++i) {
                        cut_back(true);
                        QTest::qWait(5 + int(random.bounded(40)));
                        cut_back(false);
                        QTest::qWait(5 + int(random.bounded(40)));
                    }
                    if (random.bounded(2) == 0 && lane.state() == LaneState::Weighing) {
                        cut_back(true);
                        injected = clock.elapsed();
                    } else {
                        expect_fault = false;
                    }
                }
            }
            if (!expect_fault || (fault == Fault::Unplugged && unplug_at == LaneState::Leaving)) {
                QVERIFY2(
                    wait_for([&] { return lane.state() == LaneState::Leaving && module.coil(3); },
                             3000),
                    qPrintable(where + QStringLiteral(": never let out ") + fault_text));
                if (fault == Fault::Unplugged)
                    inject_unplug();
            }
        }
        if (expect_fault) {
            QVERIFY2(wait_for([&] { return fault_at >= 0; }, 3000),
                     qPrintable(where + QStringLiteral(": fault not reported")));
            QCOMPARE(lane.state(), LaneState::Fault);
            ++faults;
            if (injected >= 0) {
                longest_to_told = std::max(longest_to_told, fault_at - injected);
                if (fault == Fault::Unplugged)
                    longest_unplug_told = std::max(longest_unplug_told, fault_at - injected);
            }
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
        weight = {true, 0, true, true};
        module.set(0, true);
        cut_back(false);
        module.set(2, false);
        QVERIFY(wait_for([&] { return lane.overhang().isEmpty(); }, 2000));
        two_trucks = false;
        if (lane.state() == LaneState::Fault)
            lane.release();
    }
    QVERIFY2(wait_for([&] { return lane.state() == LaneState::Ready; }, 3000), "stuck at the end");
    qInfo("lane: 1000 cycles (faults injected: %d none, %d unplugged, %d sensor broken, %d stuck, "
          "%d unsteady, %d refused, %d flicker, %d silent, %d two trucks, %d foreign plates), "
          "%d weighings, %d faults",
          injected_kinds[0], injected_kinds[1], injected_kinds[2], injected_kinds[3],
          injected_kinds[4], injected_kinds[5], injected_kinds[6], injected_kinds[7],
          injected_kinds[8], injected_kinds[9], weighings, faults);
    qInfo("lane: weighed with a sensor cut: %d, silent: %d, two trucks: %d, as another vehicle: "
          "%d; entry green without a fresh zero reading: %d",
          weighed_with_sensor_cut, weighed_silent, weighed_two_trucks, weighed_as_another,
          green_without_fresh_zero);
    qInfo("lane: longest fault to both red on the module: %lld ms; indicator silent at the open "
          "entry to both red: %lld ms; fault injected to operator told: %lld ms (module "
          "unplugged: %lld ms; the others wait out their time limits of 300 ms)",
          longest_to_red, longest_silent_to_red, longest_to_told, longest_unplug_told);
    QCOMPARE(weighed_with_sensor_cut, 0);
    QCOMPARE(weighed_silent, 0);
    QCOMPARE(weighed_two_trucks, 0);
    QCOMPARE(weighed_as_another, 0);
    QCOMPARE(green_without_fresh_zero, 0);
    QVERIFY(weighings > 300);
}

QTEST_GUILESS_MAIN(PeerLaneModbus)
#include "peer_lane_modbus.moc"
