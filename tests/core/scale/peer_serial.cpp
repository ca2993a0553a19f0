/*
 * Exercises the Scale over real serial lines. Each test makes socat pseudo-terminal pairs with
 * PtyPair, maps COM numbers to their b ends in StationFile devices and drives the a ends with
 * IndicatorSimulator. SerialStation builds the Station with a fixed clock and both ports'
 * settings, creates the Scale and ties a 9 ms QTimer to tick_com_port. Its start opens the ports,
 * shortens retries, activates the scale and starts the timer, so the port data must be filled in
 * before start. The tests then watch the live display, the port log, the bytes reaching the remote
 * display's end, the status signals and the auto_waga.txt capture file.
 */
#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "support/core/serial_peers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The station's ports on real serial lines: pseudo-terminal pairs made by
// socat, an indicator simulator on one end and the station on the other.
namespace {

// A station whose COM1 and COM3 are the station ends of socat pairs.
struct SerialStation
{
    // Frozen at 2026-12-08 10:20:05 and used as both the wall clock and the monotonic clock, so
    // time moves only when a test calls clock.set. The line written by capture carries this time.
    FixedClock clock{make_datetime(2026, 12, 8, 10, 20, 5)};
    Station station;
    // Tests fill devices, mapping COM numbers to pseudo-terminal paths, along with other port data
    // before start hands them to open_ports.
    StationFile ports;
    std::unique_ptr<Scale> scale;
    QTimer timer_com_port;

    // Indicator 1 goes on COM1 and the remote display on COM3, both at the given rate. Tests that
    // do not need the display turn it off with Settings::kNoPort.
    SerialStation(const QString &data_dir, int rate)
    {
        station.data = DataFolder{data_dir + QLatin1Char('/')};
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
        station.settings.Numer_portu = 1;
        station.settings.Predkosc_transmisji = rate;
        station.settings.Numer_portu_wyswietlacz = 3;
        station.settings.Predkosc_transmisji_wyswietlacz = rate;
        scale = std::make_unique<Scale>(station, captured_weighings_store(station));
        timer_com_port.setInterval(9);
        // The lambda keeps this. QTimer is neither copyable nor movable, so the struct stays where
        // it was built and the pointer stays valid.
        QObject::connect(&timer_com_port, &QTimer::timeout, [this] { scale->tick_com_port(); });
    }

    // tick_com_port runs only from the timer, so no byte is handled until the ports are open and
    // the scale is active.
    void start()
    {
        scale->open_ports(ports);
        // Retries every 20 ticks (about 0.2 s) instead of 2 s, to keep the test short.
        for (Indicator i : {Indicator::One, Indicator::Two})
            scale->indicator_port(i).set_retry_ticks(20);
        scale->activate();
        timer_com_port.start();
    }
    // The text of the live display, which reads "- - - - -" while there is no reading.
    QString display() const { return scale->live().display_text(); }
};

} // namespace

class PeerSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_reach_display_and_remote_display_data();
    void frames_reach_display_and_remote_display();
    void slow_remote_display_does_not_pile_up();
    void unplugged_indicator_shows_once_and_recovers();
    void missing_port_at_start();
    void damaged_frame_never_reaches_a_weighing_data();
    void damaged_frame_never_reaches_a_weighing();
    void half_frame_before_an_unplug_is_never_shown();
    void a_stable_load_is_captured_once();
    void trade_rules_over_the_line_data();
    void trade_rules_over_the_line();

private:
    // Every test reuses the same file names inside the one temporary folder made for the whole
    // test case.
    QString path(const char *name) const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
};

void PeerSerial::initTestCase()
{
    // Without socat no pseudo-terminals can be made, so every test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed: the serial-line tests need it to make pseudo-terminals");
    QVERIFY(dir_.isValid());
}

void PeerSerial::frames_reach_display_and_remote_display_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("9600") << 9600;
    QTest::newRow("115200") << 115200;
    // The status line must still report the configured 56000 b/s.
    QTest::newRow("56000, not a POSIX rate") << 56000;
}

void PeerSerial::frames_reach_display_and_remote_display()
{
    QFETCH(int, rate);
    PtyPair indicator(path("ind_a"), path("ind_b"));
    PtyPair display(path("disp_a"), path("disp_b"));
    QVERIFY(indicator.start());
    QVERIFY(display.start());

    SerialStation s(dir_.path(), rate);
    // Each device is the b end. The simulator writes to the a end of the indicator pair, and the
    // remote reader listens on the a end of the display pair.
    s.ports.devices = {{1, indicator.b()}, {3, display.b()}};
    s.start();
    QCOMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Open);
    QCOMPARE(s.scale->remote_display_port().state(), SerialLink::State::Open);
    // The status names the COM number, the device path and the rate.
    QCOMPARE(s.scale->indicator_status(Indicator::One),
             QStringLiteral("COM1 (%1), %2 b/s").arg(indicator.b()).arg(rate));

    QSerialPort remote;
    remote.setPortName(display.a());
    QVERIFY(remote.open(QIODevice::ReadOnly));
    QByteArray forwarded;
    // Collects whatever the station forwards to the remote display.
    connect(&remote, &QSerialPort::readyRead, [&] { forwarded += remote.readAll(); });

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), rate));
    // Twenty frames, 1000 to 1019 kg, sent 5 ms apart.
    for (int kg = 1000; kg < 1020; ++kg) {
        sim.send(kg);
        QTest::qWait(5);
    }
    sim.send(0); // its STX completes the frame of 1019
    QTRY_COMPARE(s.display(), QStringLiteral("1019"));
    // Waits until as many bytes have arrived as were sent, then requires exactly the same bytes in
    // the same order.
    QTRY_COMPARE(forwarded.size(), sim.sent().size());
    QCOMPARE(forwarded, sim.sent());
    // Each frame reached the parser and the port log, in order.
    const QStringList log = s.scale->port_log().lines();
    QVERIFY(log.size() >= 20);
    // Each reading is logged exactly once: the 1000 kg frame appears on a single line.
    QVERIFY(log.filter(QStringLiteral(" <<   1000 kg\r\n")).size() == 1);

    // With indicator 2 as the source, indicator 1's bytes give no frame, no
    // log line and nothing for the remote display.
    s.scale->live().select_indicator(Indicator::Two);
    // (Queries still go out on indicator 1's port and are logged.)
    auto received = [&] { return s.scale->port_log().lines().filter(QStringLiteral(" << ")); };
    // Takes a baseline of the received-frame lines and the forwarded bytes before indicator 1
    // sends 3000 twice, the second frame completing the first.
    const QStringList logged = received();
    const QByteArray before = forwarded;
    sim.send(3000);
    sim.send(3000);
    // 300 ms gives the station time to handle the bytes. The display, the received lines and the
    // forwarded bytes must all be unchanged.
    QTest::qWait(300);
    QCOMPARE(s.display(), QStringLiteral("1019"));
    QCOMPARE(received(), logged);
    QCOMPARE(forwarded, before);
}

void PeerSerial::slow_remote_display_does_not_pile_up()
{
    PtyPair indicator(path("ind_a"), path("ind_b"));
    PtyPair display(path("disp_a"), path("disp_b"));
    QVERIFY(indicator.start());
    QVERIFY(display.start());
    SerialStation s(dir_.path(), 115200);
    s.ports.devices = {{1, indicator.b()}, {3, display.b()}};
    s.start();

    // Nobody reads the display's end: once the pseudo-terminals are full,
    // whatever is forwarded waits in the station.
    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 115200));
    // Forty rounds of a thousand frames, 0 to 999 kg each, far more than the unread
    // pseudo-terminal can hold.
    for (int round = 0; round < 40; ++round) {
        for (int kg = 0; kg < 1000; ++kg)
            sim.send(kg);
        QTest::qWait(5);
    }
    sim.send(0);
    QTRY_COMPARE(s.display(), QStringLiteral("999"));
    // The bytes held for the display stay within Scale::kMaxDisplayBacklog, and a full display
    // line does not close the port.
    QVERIFY2(s.scale->remote_display_port().pending_output() <= Scale::kMaxDisplayBacklog,
             qPrintable(QString::number(s.scale->remote_display_port().pending_output())));
    QCOMPARE(s.scale->remote_display_port().state(), SerialLink::State::Open);
}

void PeerSerial::unplugged_indicator_shows_once_and_recovers()
{
    PtyPair indicator(path("ind_a"), path("ind_b"));
    QVERIFY(indicator.start());
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    s.ports.devices = {{1, indicator.b()}};
    s.start();
    // Argument 1 of each signal is the status text.
    QSignalSpy status(s.scale.get(), &Scale::indicator_status_changed);

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    // Two frames are sent because the second one's STX completes the first.
    sim.send(2500);
    sim.send(2500);
    QTRY_COMPARE(s.display(), QStringLiteral("2500"));

    sim.close();
    // Closing the simulator and stopping socat removes the device, as pulling the adapter would.
    indicator.stop();
    QTRY_COMPARE(s.display(), QStringLiteral("- - - - -"));
    QCOMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Lost);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(1).toString(),
             QStringLiteral("COM1 (%1): port odłączony").arg(indicator.b()));

    // Many retries fail meanwhile; the operator is told once.
    QTest::qWait(1000);
    // At about 0.2 s per retry, 1000 ms covers several failed retries, yet the signal count stays
    // at 1.
    QCOMPARE(status.size(), 1);
    QCOMPARE(s.display(), QStringLiteral("- - - - -"));

    // Plugged in again at the same place: no restart needed.
    QVERIFY(indicator.start());
    QTRY_COMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Open);
    // Reopening emits the second status change.
    QCOMPARE(status.size(), 2);
    QVERIFY(sim.open(indicator.a(), 9600));
    sim.send(2600);
    sim.send(2600);
    QTRY_COMPARE(s.display(), QStringLiteral("2600"));
}

void PeerSerial::missing_port_at_start()
{
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    // A hand-edited konfig.ini may give indicator 2 the same port.
    s.station.settings.Numer_portu2 = 1;
    // late_b does not exist yet, so opening COM1 fails at start.
    s.ports.devices = {{1, path("late_b")}};
    s.start();
    QCOMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Failed);
    QVERIFY(s.scale->indicator_status(Indicator::One).contains(u"nie można otworzyć portu"));
    QCOMPARE(s.display(), QStringLiteral("- - - - -"));

    PtyPair indicator(path("late_a"), path("late_b"));
    QVERIFY(indicator.start());
    // When the line is created later at that path, a retry opens it without a restart.
    QTRY_COMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Open);
    // Only one of the two can have the line.
    QTest::qWait(500);
    // 500 ms allows more than two retries of indicator 2 on the same COM1, and it stays Failed
    // while indicator 1 holds the line.
    QCOMPARE(s.scale->indicator_port(Indicator::Two).state(), SerialLink::State::Failed);

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    sim.send(700);
    sim.send(700);
    QTRY_COMPARE(s.display(), QStringLiteral("700"));
}

void PeerSerial::damaged_frame_never_reaches_a_weighing_data()
{
    // steady_frames sets how many frames must agree before a reading counts as steady, and 1 lets
    // a single damaged frame through.
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("damaged_taken");
    QTest::newRow("three frames must agree") << 3 << false;
    QTest::newRow("one frame: as before the rule") << 1 << true;
}

void PeerSerial::damaged_frame_never_reaches_a_weighing()
{
    QFETCH(int, frames);
    QFETCH(bool, damaged_taken);
    PtyPair indicator(path("ind_a"), path("ind_b"));
    QVERIFY(indicator.start());
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    s.ports.devices = {{1, indicator.b()}};
    s.ports.steady_frames = frames;
    s.start();
    // Every weight a weighing could have taken, as the display showed it then.
    QStringList takeable;
    LiveScale &live = s.scale->live();
    // Only texts shown while the scale is steady are recorded, since those are the weights a
    // weighing could take.
    connect(&live, &LiveScale::display_changed, [&](const QString &text) {
        if (live.steady())
            takeable << text;
    });

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    // Four good frames, the damaged one, then four more, so the damaged reading sits between
    // agreeing ones.
    for (int i = 0; i < 4; ++i)
        sim.send(5488);
    // One flipped bit turns a digit into a letter, which the reading drops.
    sim.send_raw(QByteArray("\x02   5r88 kg\r\n"));
    for (int i = 0; i < 4; ++i)
        sim.send(5488);
    sim.send(5488); // its STX completes the frame before it
    // 5488 must become takeable at least twice, before and after the damage, and the damaged frame
    // must still be logged once as received.
    QTRY_COMPARE(takeable.count(QStringLiteral("5488")) >= 2, true);
    QTRY_COMPARE(s.scale->port_log().lines().filter(QStringLiteral("5r88")).size(), 1);
    // With three frames the lone 588 never becomes steady, while with one frame it is taken.
    QCOMPARE(takeable.contains(QStringLiteral("588")), damaged_taken);
}

void PeerSerial::half_frame_before_an_unplug_is_never_shown()
{
    PtyPair indicator(path("ind_a"), path("ind_b"));
    QVERIFY(indicator.start());
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    s.ports.devices = {{1, indicator.b()}};
    s.start();
    QStringList shown;
    connect(&s.scale->live(), &LiveScale::display_changed, [&](const QString &t) { shown << t; });

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    // The partial frame's STX completes the 49302 frame, so 49302 shows while 49 waits for a rest
    // that never arrives.
    sim.send(49302);
    sim.send_raw(QByteArray("\x02  49")); // the rest never comes: the adapter is pulled
    QTRY_COMPARE(s.display(), QStringLiteral("49302"));
    QTest::qWait(50);
    sim.close();
    indicator.stop();
    QTRY_COMPARE(s.display(), QStringLiteral("- - - - -"));

    QVERIFY(indicator.start());
    QTRY_COMPARE(s.scale->indicator_port(Indicator::One).state(), SerialLink::State::Open);
    QVERIFY(sim.open(indicator.a(), 9600));
    sim.send(49302);
    sim.send(49302);
    QTRY_COMPARE(s.display(), QStringLiteral("49302"));
    // After the line returns and 49302 shows again, no displayed text may be the stray 49.
    QVERIFY2(!shown.contains(QStringLiteral("49")), qPrintable(shown.join(u',')));
}

void PeerSerial::a_stable_load_is_captured_once()
{
    PtyPair indicator(path("ind_a"), path("ind_b"));
    QVERIFY(indicator.start());
    // The file is removed first so it holds only this test's captures.
    QDir(dir_.path()).remove(QStringLiteral("auto_waga.txt"));
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    s.ports.devices = {{1, indicator.b()}};
    s.start();
    // Turning capture on must succeed, and it is turned off again at the end.
    QVERIFY(s.scale->capture().capture_switch(true).ok());

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    // Forty identical frames 2 ms apart, then a forty-first that completes the last. The wait is
    // for all forty in the port log.
    for (int i = 0; i < 40; ++i) {
        sim.send(15000);
        QTest::qWait(2);
    }
    sim.send(15000); // completes the fortieth
    QTRY_COMPARE(s.scale->port_log().lines().filter(QStringLiteral("15000")).size(), 40);
    QFile file(dir_.filePath(QStringLiteral("auto_waga.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One line only: the fixed clock's time, a tab and the weight, ended by CR LF. A load resting
    // for forty frames is written once.
    QCOMPARE(file.readAll(), QByteArray("2026-12-08, 10:20:05\t15000\r\n"));
    QVERIFY(s.scale->capture().capture_switch(false).ok());
}

void PeerSerial::trade_rules_over_the_line_data()
{
    // Frames at the times given ("ms:kg"); "S": the program stored a
    // weighing of the latest reading with the vehicle on the scale. The
    // indicator's plate: Max 60000, e 20, a second of stability.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("steady");
    QTest::addColumn<bool>("next_vehicle");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("captured");
    using R = ScaleRules::Refusal;
    // Equal frames from 0 to 750 ms have not rested for the plate's full second, so the reading is
    // not steady and is refused for motion. One more frame at 1000 ms makes it steady.
    QTest::newRow("equal frames under a second") << "0:12000 250:12000 500:12000 750:12000"
                                                 << "12000" << false << true << int(R::Motion) << 0;
    QTest::newRow("a second at rest") << "0:12000 250:12000 500:12000 750:12000 1000:12000"
                                      << "12000" << true << true << int(R::None) << 0;
    // Each step rises by e = 20 kg, so the reading never rests and stays refused for motion.
    QTest::newRow("creeping") << "0:12000 250:12020 500:12040 750:12060 1000:12080"
                              << "12080" << false << true << int(R::Motion) << 0;
    // After S stores 12000, a 15000 reading with no zero between is refused as NoZero for a new
    // vehicle but accepted for the same visit, and a 0 frame in between clears the refusal.
    QTest::newRow("next truck on a platform never emptied")
        << "0:12000 500:12000 1000:12000 S 1500:15000 2000:15000 2500:15000"
        << "15000" << true << true << int(R::NoZero) << 1;
    QTest::newRow("later weighing of the same visit")
        << "0:12000 500:12000 1000:12000 S 1500:15000 2000:15000 2500:15000"
        << "15000" << true << false << int(R::None) << 1;
    QTest::newRow("platform emptied between")
        << "0:12000 500:12000 1000:12000 S 1500:0 2000:15000 2500:15000 3000:15000"
        << "15000" << true << true << int(R::None) << 1;
    // 60200 exceeds Max 60000, so the display shows the overload text and the refusal is Overload.
    QTest::newRow("beyond capacity") << "0:60200 250:60200 500:60200 750:60200 1000:60200"
                                     << "PRZECIĄŻENIE" << true << true << int(R::Overload) << 0;
    QTest::newRow("below the minimum") << "0:380 250:380 500:380 750:380 1000:380"
                                       << "380" << true << true << int(R::BelowMinimum) << 0;
    // Capture takes a settled load once, and the next truck only after zero.
    QTest::newRow("capture: trucks back to back")
        << "0:12000 500:12000 1000:12000 1500:15000 2000:15000 2500:15000 3000:15000 "
           "3500:15000 4000:15000 4500:15000 5000:15000 5500:15000 6000:15000"
        << "15000" << true << true << int(R::NoZero) << 1;
    QTest::newRow("capture: platform emptied between")
        << "0:12000 500:12000 1000:12000 1500:0 2000:15000 2500:15000 3000:15000 3500:15000 "
           "4000:15000 4500:15000 5000:15000 5500:15000 6000:15000"
        << "15000" << true << false << int(R::None) << 2;
}

void PeerSerial::trade_rules_over_the_line()
{
    QFETCH(QString, script);
    QFETCH(QString, display);
    QFETCH(bool, steady);
    QFETCH(bool, next_vehicle);
    QFETCH(int, refusal);
    QFETCH(int, captured);
    PtyPair indicator(path("ind_a"), path("ind_b"));
    QVERIFY(indicator.start());
    QDir(dir_.path()).remove(QStringLiteral("auto_waga.txt"));
    SerialStation s(dir_.path(), 9600);
    s.station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    s.station.settings.Auto_waga_ilosc = 3;
    s.ports.devices = {{1, indicator.b()}};
    // The plate for indicator 1 is Max 60000 kg, e 20 kg and stability over 1000 ms, set before
    // start.
    s.ports.scale_data[0].max = 60000;
    s.ports.scale_data[0].e = 20;
    s.ports.scale_data[0].stability_ms = 1000;
    s.start();
    QVERIFY(s.scale->capture().capture_switch(true).ok());
    LiveScale &live = s.scale->live();
    int cut = 0;
    // Counts the frames that contain kg, so each step can wait until its own frame has been cut.
    connect(&live, &LiveScale::frame_assembled, [&](const QString &frame) {
        if (frame.contains(QLatin1String("kg")))
            ++cut;
    });

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    const QDateTime start = s.clock.now();
    double last = 0;
    // A frame is cut when the next one begins: each reading goes out with
    // the start of the next, at its own time.
    sim.send_raw(QByteArray("\x02"));
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step == QLatin1String("S")) {
            // S records a stored weighing of the latest reading and sends nothing.
            live.vehicle_stored(last);
            continue;
        }
        const QStringList p = step.split(QLatin1Char(':'));
        last = p[1].toDouble();
        // The clock is set before the bytes go out so the frame is stamped at the step's time, for
        // example 500 ms after start for "500:12000".
        s.clock.set(start.addMSecs(p[0].toLongLong()));
        const int before = cut;
        // Width 6 right-aligns the weight, so 12000 goes out as " 12000 kg" followed by CR LF and
        // the STX that cuts the frame.
        sim.send_raw(QStringLiteral("%1 kg\r\n\x02").arg(int(last), 6).toLatin1());
        // Waits for this frame before the next step moves the clock.
        QTRY_COMPARE(cut, before + 1);
    }
    QCOMPARE(s.display(), display);
    QCOMPARE(live.steady(), steady);
    // The refusal is asked for the last reading sent.
    QCOMPARE(int(live.refusal(last, next_vehicle)), refusal);
    QVERIFY(s.scale->capture().capture_switch(false).ok());
    QFile file(dir_.filePath(QStringLiteral("auto_waga.txt")));
    // A missing file counts as no captures, which is what the rows expecting 0 rely on.
    const int lines = file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    QCOMPARE(lines, captured);
}

QTEST_GUILESS_MAIN(PeerSerial)
#include "peer_serial.moc"
