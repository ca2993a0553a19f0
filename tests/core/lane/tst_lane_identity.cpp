#include "core/devices/card_terminal.h"
#include "core/lane/lane_identity.h"
#include "core/lane/lane_station.h"
#include "core/scale/live_scale.h"
#include "support/core/station_fixture.h"

#include <QSignalSpy>
#include <QtTest>

// Who may use the unattended lane: a card or a PIN of a vehicle the site
// keeps, or the plate of one; and the PIN typed on the terminal's keys,
// taken while a truck waits to be identified.
Q_DECLARE_METATYPE(LaneId)

namespace {

// Two vehicles with cards and one without, as the vehicles window writes them.
const char kVehicles[] = "KR 12345\tNOWAK\tFIRMA\tUL. 1\t7\t\t\t\t0004711\r\n"
                         "WX 55-01\tKOWALSKI\tFIRMA\tUL. 1\t7\t\t\t\t8520\r\n"
                         "PO 999\tZIELINSKI\tFIRMA\tUL. 1\t7\t\t\t\t\r\n";

QByteArray code_message(const QByteArray &code)
{
    return "\x01s00A2\x02" + code + "\x03";
}

} // namespace

class TstLaneIdentity : public QObject
{
    Q_OBJECT

private slots:
    void the_check_data();
    void the_check();
    void a_pin_on_the_terminal_identifies_the_waiting_truck();
    void the_terminal_keys_do_not_weigh_past_the_lane();
    void a_plate_read_at_the_open_entry_is_the_next_trucks();
};

void TstLaneIdentity::the_check_data()
{
    QTest::addColumn<QByteArray>("vehicles");
    QTest::addColumn<LaneId>("kind");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("refused"); // a word of the reason; empty: accepted
    QTest::addColumn<QString>("registration");
    const QByteArray v(kVehicles);
    QTest::newRow("card of a vehicle") << v << LaneId::Card << "0004711"
                                       << ""
                                       << "KR 12345";
    QTest::newRow("card nobody has") << v << LaneId::Card << "0004712"
                                     << "karta"
                                     << "";
    // The number is the card's as read: leading zeros count.
    QTest::newRow("card without its zeros") << v << LaneId::Card << "4711"
                                            << "karta"
                                            << "";
    QTest::newRow("PIN of a vehicle") << v << LaneId::Pin << "8520"
                                      << ""
                                      << "WX 55-01";
    QTest::newRow("PIN nobody has") << v << LaneId::Pin << "1111"
                                    << "PIN"
                                    << "";
    // A vehicle without a card is no PIN of blanks.
    QTest::newRow("blank PIN") << v << LaneId::Pin << " "
                               << "pusty"
                               << "";
    QTest::newRow("plate as the desk typed it") << v << LaneId::Plate << "KR 12345"
                                                << ""
                                                << "KR 12345";
    QTest::newRow("plate as a camera reads it") << v << LaneId::Plate << "WX5501"
                                                << ""
                                                << "WX 55-01";
    QTest::newRow("plate of a vehicle without a card") << v << LaneId::Plate << "PO999"
                                                       << ""
                                                       << "PO 999";
    QTest::newRow("unknown plate") << v << LaneId::Plate << "KR 1234"
                                   << "spoza"
                                   << "";
    // A card number is not a registration, nor a registration a card.
    QTest::newRow("plate is no card") << v << LaneId::Card << "KR 12345"
                                      << "karta"
                                      << "";
    QTest::newRow("card is no plate") << v << LaneId::Plate << "8520"
                                      << "spoza"
                                      << "";
    QTest::newRow("no vehicles file") << QByteArray() << LaneId::Card << "0004711"
                                      << "brak"
                                      << "";
}

void TstLaneIdentity::the_check()
{
    QFETCH(QByteArray, vehicles);
    QFETCH(LaneId, kind);
    QFETCH(QString, who);
    QFETCH(QString, refused);
    QFETCH(QString, registration);
    StationFixture f;
    if (!vehicles.isEmpty())
        f.dir.put(QStringLiteral("pojazdy.txt"), vehicles);
    const LaneIdCheck check = check_lane_identity(f.station, kind, who);
    if (refused.isEmpty())
        QVERIFY2(check.refused.isEmpty(), qPrintable(check.refused));
    else
        QVERIFY2(check.refused.contains(refused), qPrintable(check.refused));
    QCOMPARE(check.registration, registration);
}

namespace {

// A lane station as the main window builds it, its module standing in:
// the inputs come as the test sets them, the weight as it says.
struct LaneFixture
{
    StationFixture f;
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live{f.station, log};
    LaneWeight weight{true, 0, true, true};
    std::unique_ptr<LaneStation> lane;
    std::unique_ptr<CardTerminal> terminal;

    LaneFixture()
    {
        f.station.operator_name = QStringLiteral("JAN");
        f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
        f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
        f.dir.put(QStringLiteral("pojazdy.txt"), kVehicles);
        f.dir.put(QStringLiteral("pojazdy_tara.txt"), "KR 12345\t\t7000\t2026-12-01, 08:00:00\r\n"
                                                      "WX 55-01\t\t7000\t2026-12-01, 08:00:00\r\n"
                                                      "PO 999\t\t7000\t2026-12-01, 08:00:00\r\n");
        LaneConfig config;
        config.host = QStringLiteral("modul"); // stands in, never connected
        config.loop_entry = 2;
        lane = std::make_unique<LaneStation>(f.station, live, config);
        lane->controller().weight = [this] { return weight; };
        lane->controller().link_changed(true, {});
        lane->inputs_changed({{2, false}});
        // The terminal wired as the main window wires it, the weight shown.
        terminal = std::make_unique<CardTerminal>(
            f.station, log,
            CardTerminal::Context{[this] { return QString::number(weight.kg); },
                                  [] { return QStringLiteral("kg"); },
                                  [] { return true; },
                                  [] { return true; },
                                  {},
                                  {},
                                  {},
                                  {},
                                  [this](const QString &code) { return lane->take_code(code); }});
    }
    void truck_on(bool steady)
    {
        weight = {true, 18000, steady, true};
        lane->inputs_changed({{2, true}});
    }
};

} // namespace

void TstLaneIdentity::a_pin_on_the_terminal_identifies_the_waiting_truck()
{
    LaneFixture l;
    QList<w_record> stored;
    QObject::connect(l.lane.get(), &LaneStation::weighing_stored,
                     [&](const w_record &r) { stored << r; });
    QSignalSpy events(l.terminal.get(), &CardTerminal::event_text_changed);
    QSignalSpy faults(l.lane.get(), &LaneStation::fault);
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    l.truck_on(false);
    QCOMPARE(l.lane->controller().state(), LaneState::Identifying);

    l.terminal->receive(code_message("8520"));
    QCOMPARE(l.lane->controller().state(), LaneState::Weighing);
    QCOMPARE(events.last().at(0).toString(), QString::fromUtf8("PIN przyjęty"));
    // Steady: weighed, with the registration of the vehicle the PIN is of.
    l.truck_on(true);
    l.lane->tick();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.last().registry, QStringLiteral("WX 55-01"));
    QCOMPARE(l.lane->controller().state(), LaneState::Leaving);

    // The next truck types a PIN nobody has: red, and the operator told
    // without the digits.
    l.weight = {true, 0, true, true};
    l.lane->inputs_changed({{2, false}});
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    l.truck_on(false);
    l.terminal->receive(code_message("1357"));
    QCOMPARE(l.lane->controller().state(), LaneState::Fault);
    QCOMPARE(events.last().at(0).toString(), QString::fromUtf8("PIN odrzucony"));
    QCOMPARE(faults.size(), 1);
    const QString why = faults.last().at(0).toString();
    QVERIFY2(why.contains(QStringLiteral("PIN")) && !why.contains(QStringLiteral("1357")),
             qPrintable(why));
    QCOMPARE(stored.size(), 1);
}

void TstLaneIdentity::the_terminal_keys_do_not_weigh_past_the_lane()
{
    LaneFixture l;
    int lane_stored = 0;
    int terminal_stored = 0;
    QObject::connect(l.lane.get(), &LaneStation::weighing_stored, [&] { ++lane_stored; });
    QObject::connect(l.terminal.get(), &CardTerminal::weighing_stored, [&] { ++terminal_stored; });
    QSignalSpy events(l.terminal.get(), &CardTerminal::event_text_changed);
    l.truck_on(true);
    // "C" is the weighing key, not a PIN; the lane waits for its driver.
    l.terminal->receive(code_message("C"));
    QCOMPARE(l.lane->controller().state(), LaneState::Identifying);
    QCOMPARE(terminal_stored, 0);
    QVERIFY(events.last().at(0).toString().contains(QString::fromUtf8("pominięty")));
    // A PIN while nobody waits for one identifies nobody.
    l.lane->take_over();
    l.lane->release();
    l.weight = {true, 0, true, true};
    l.lane->inputs_changed({{2, false}});
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    l.terminal->receive(code_message("8520"));
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    QCOMPARE(lane_stored + terminal_stored, 0);
    // By hand the terminal is the operator's again: "C" weighs.
    l.weight = {true, 15000, true, true};
    l.lane->take_over();
    l.terminal->receive(code_message("C"));
    QCOMPARE(terminal_stored, 1);
    // Where cameras read plates but no lane's cycle runs, the keys are the
    // terminal's.
    LaneConfig plates_only;
    plates_only.plate_port = 0;
    LaneStation plates(l.f.station, l.live, plates_only);
    QVERIFY(plates.take_code(QStringLiteral("C")).isEmpty());
}

void TstLaneIdentity::a_plate_read_at_the_open_entry_is_the_next_trucks()
{
    LaneFixture l;
    QList<w_record> stored;
    QObject::connect(l.lane.get(), &LaneStation::weighing_stored,
                     [&](const w_record &r) { stored << r; });
    QSignalSpy faults(l.lane.get(), &LaneStation::fault);
    auto plate = [&](const char *text) {
        return l.lane
            ->take_plate_event("application/json", QByteArray(R"({"plate":")") + text + "\"}")
            .status;
    };
    auto leave = [&] {
        l.weight = {true, 0, true, true};
        l.lane->inputs_changed({{2, false}});
    };
    // The camera reads the truck as it comes to the open entry.
    QCOMPARE(plate("WX5501"), 200);
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    l.truck_on(true);
    QCOMPARE(stored.size(), 1);
    // Stored as the site keeps the vehicle, not as the camera spelled it.
    QCOMPARE(stored.last().registry, QStringLiteral("WX 55-01"));
    QCOMPARE(l.lane->controller().state(), LaneState::Leaving);
    // Read again as it leaves: that plate is nobody's next.
    QCOMPARE(plate("WX5501"), 200);
    leave();
    QCOMPARE(l.lane->controller().state(), LaneState::Ready);
    l.truck_on(true);
    QCOMPARE(l.lane->controller().state(), LaneState::Identifying);
    QCOMPARE(stored.size(), 1);
    // An unknown plate read at the entry: its truck waits, red, for a card
    // or the operator, and the lane is not at fault for it.
    QSignalSpy notices(l.lane.get(), &LaneStation::notice);
    l.lane->take_over();
    l.lane->release();
    leave();
    QCOMPARE(plate("KR 9"), 200);
    l.truck_on(true);
    QCOMPARE(l.lane->controller().state(), LaneState::Identifying);
    QVERIFY(LaneOutputs{} == lane_outputs(l.lane->controller().state()));
    QVERIFY(notices.last().at(0).toString().contains(QStringLiteral("Tablica KR 9")));
    QCOMPARE(faults.size(), 0);
    QCOMPARE(stored.size(), 1);
    l.terminal->receive(code_message("8520"));
    QCOMPARE(stored.size(), 2);
}

QTEST_GUILESS_MAIN(TstLaneIdentity)
#include "tst_lane_identity.moc"
