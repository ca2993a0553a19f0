/*
 * Feeds framed messages straight into CardTerminal::receive, with no serial line, and checks what
 * each comes to: the event text, the code-time and card signals, the month file, the counter in
 * nast_dok.txt and the journal. The Terminal fixture pins the log clock. Its Context lambdas read
 * the fixture's display, steady and active fields when a message completes, so a test can change
 * them between messages or between chunks. The last test swaps those fields for a LiveScale with a
 * data plate, so refusals come from the scale's own rules.
 */
#include "core/devices/card_terminal.h"
#include "core/journal/journal_verify.h"
#include "core/scale/live_scale.h"
#include "core/store/codepage.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QSignalSpy>
#include <QtTest>

// The terminal's messages as they reach the station, and what each comes to:
// the single weighing of key "C", the refusals and their texts, cards.
namespace {

// Frames SOH, header, STX, payload, ETX; message("s00A2", "C") is 9 bytes.
QByteArray message(const char *header, const char *payload)
{
    return QByteArray("\x01") + header + '\x02' + payload + '\x03';
}

struct Terminal
{
    StationFixture f;
    // A fixed log clock makes the code-time signal and every log line read 10-00-05, whatever the
    // fixture clock says.
    PortLog log{[] { return QTime(10, 0, 5); }};
    QString display = QStringLiteral("15000");
    bool active = true;
    bool steady = true;
    // The lambdas capture this, so setting display, steady or active on the fixture takes effect
    // for the next message without rebuilding the terminal.
    CardTerminal terminal{
        f.station, log,
        CardTerminal::Context{[this] { return display; }, [] { return QStringLiteral("kg"); },
                              [this] { return steady; }, [this] { return active; }}};
    QSignalSpy events{&terminal, &CardTerminal::event_text_changed};
    QSignalSpy code_times{&terminal, &CardTerminal::code_time_changed};
    QSignalSpy cards{&terminal, &CardTerminal::card_read};
    QList<w_record> stored;

    // Seeds counter 7, the VAT list and a document format of number, month and year, so the first
    // weighing is document 7 of the fixture clock's month.
    Terminal()
    {
        f.station.operator_name = QStringLiteral("JAN");
        f.station.settings.Format_dokumentu_wagowego = QStringLiteral("%n%/%m%/%y%");
        f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
        f.dir.put(QStringLiteral("vat.txt"), "23\r\n8\r\n");
        QObject::connect(&terminal, &CardTerminal::weighing_stored,
                         [this](const w_record &r) { stored.append(r); });
    }
    // The month file for the fixture clock's time; the refusal tests check that it is never
    // created.
    QString month_file() const { return month_file_path(f.station.data, f.clock.now()); }
    // Flattens the spy into its texts, taking the first argument of each emission.
    QStringList events_shown() const
    {
        QStringList texts;
        for (const QList<QVariant> &e : events)
            texts.append(e.at(0).toString());
        return texts;
    }
};

} // namespace

class TstCardTerminal : public QObject
{
    Q_OBJECT

private slots:
    void code_C_stores_a_single_weighing();
    void messages_that_store_nothing_data();
    void messages_that_store_nothing();
    void weight_that_comes_and_goes_between_chunks_data();
    void weight_that_comes_and_goes_between_chunks();
    void a_counter_that_cannot_be_read_stores_nothing();
    void endless_noise_is_dropped_until_the_next_message();
    void code_C_follows_the_data_plate();
};

void TstCardTerminal::code_C_stores_a_single_weighing()
{
    Terminal t;
    // Display 15000, steady and active: nothing refuses, so there is one event, one code time and
    // one record.
    t.terminal.receive(message("s00A2", "C"));

    QCOMPARE(t.events_shown(), QStringList{QString::fromUtf8("Zdarzenie: ważenie pojedyncze "
                                                             "(15000 kg)")});
    QCOMPARE(t.code_times.size(), 1);
    QCOMPARE(t.code_times.at(0).at(0).toString(), QStringLiteral("10:00:05"));
    QCOMPARE(t.stored.size(), 1);
    QCOMPARE(t.log.lines(), QStringList{QStringLiteral("10-00-05.000 << \x01s00A2\x02"
                                                       "C\x03")});

    const QByteArray month = t.f.dir.get(QStringLiteral("202612.txt"));
    const QList<QByteArray> lines = month.split('\n');
    // Splitting on \n leaves an empty tail after the one CRLF-ended line, hence 2; chopped(1)
    // below drops the \r.
    QCOMPARE(lines.size(), 2); // one line and its end
    w_record r;
    QString why;
    QVERIFY2(parse_record(QString::fromLatin1(lines[0]).chopped(1), &r, &why),
             qPrintable(why + QLatin1Char('|') + QString::fromLatin1(lines[0])));
    QCOMPARE(r.weight_doc, QStringLiteral("7/12/2026"));
    QCOMPARE(r.time_in, t.f.clock.now());
    QCOMPARE(r.time_out, t.f.clock.now());
    // A single weighing books the whole display as the entry weight with zero exit, so net equals
    // entry: 15000 - 0 = 15000.
    QCOMPARE(r.weight_in, 15000.0);
    QCOMPARE(r.weight_out, 0.0);
    QCOMPARE(r.weight_net, 15000.0);
    QCOMPARE(r.weight_type, 3);
    QCOMPARE(r.operator_name, QStringLiteral("JAN"));
    // VAT comes from the first line of vat.txt, 23 rather than 8.
    QCOMPARE(r.vat, QStringLiteral("23"));
    QCOMPARE(r.price_net, w_record::kNone);
    QCOMPARE(r.total_price_gross, 0.0);
    QVERIFY(r.registry.isEmpty() && r.client_name.isEmpty() && r.material_name.isEmpty());
    // The counter file now starts at 8, which the next press picks up below.
    QVERIFY(t.f.dir.get(QStringLiteral("nast_dok.txt")).startsWith("8\r\n"));

    // The next press takes the next number.
    t.terminal.receive(message("s00A2", "C"));
    QCOMPARE(t.stored.size(), 2);
    QCOMPARE(t.stored.at(1).weight_doc, QStringLiteral("8/12/2026"));

    // Journalled like every weighing, so the folder verifies.
    JournalCheck check;
    QVERIFY(check_journal(t.f.station.data.dir, {}, {}, &check).ok());
    QCOMPARE(check.journal_lines, 3); // the station's start and the two weighings
    QVERIFY(check.holds());
}

void TstCardTerminal::messages_that_store_nothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("steady");
    QTest::addColumn<QString>("event");  // empty: panel 8 untouched
    QTest::addColumn<bool>("code_time"); // panel 3 shows the time
    QTest::addColumn<QString>("card");

    const QString none;
    const QByteArray c = message("s00A2", "C");
    // A well-formed A2 message with an unknown code gets the wrong-code text and a code time, but
    // no record.
    QTest::newRow("wrong code") << message("s00A2", "55") << "15000" << true << true
                                << CardTerminal::wrong_code_text() << true << none;
    // Malformed frames (no STX, a short header, STX right after SOH) are dropped silently: no
    // event and no code time.
    QTest::newRow("no STX") << QByteArray("\x01s00A2C\x03") << "15000" << true << true << none
                            << false << none;
    QTest::newRow("header too short")
        << message("A2", "C") << "15000" << true << true << none << false << none;
    QTest::newRow("STX first") << QByteArray("\x01\x02s00A2C\x03") << "15000" << true << true
                               << none << false << none;
    // A1 messages are cards: only card_read fires, with no event and no code time.
    QTest::newRow("card") << message("s00A1", "123456") << "15000" << true << true << none << false
                          << "123456";
    QTest::newRow("other kind") << message("s00B7", "C") << "15000" << true << true << none << false
                                << none;
    // With active false the code time still updates, but no event is shown, even for a wrong code.
    QTest::newRow("dialog open") << c << "15000" << false << true << none << true << none;
    QTest::newRow("dialog open, wrong code")
        << message("s00A2", "55") << "15000" << false << true << none << true << none;
    // A disconnected display and an empty one both count as no weight.
    QTest::newRow("no connection")
        << c << "- - - - -" << true << true << CardTerminal::no_weight_text() << true << none;
    QTest::newRow("empty display")
        << c << "" << true << true << CardTerminal::no_weight_text() << true << none;
    QTest::newRow("not steady") << c << "15000" << true << false << CardTerminal::not_steady_text()
                                << true << none;
}

void TstCardTerminal::messages_that_store_nothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, display);
    QFETCH(bool, active);
    QFETCH(bool, steady);
    QFETCH(QString, event);
    QFETCH(bool, code_time);
    QFETCH(QString, card);

    Terminal t;
    t.display = display;
    t.active = active;
    t.steady = steady;
    t.terminal.receive(bytes);

    QCOMPARE(t.events_shown(), event.isEmpty() ? QStringList() : QStringList{event});
    QCOMPARE(t.code_times.size(), code_time ? 1 : 0);
    QCOMPARE(t.cards.size(), card.isEmpty() ? 0 : 1);
    if (!card.isEmpty())
        QCOMPARE(t.cards.at(0).at(0).toString(), card);
    QCOMPARE(t.stored.size(), 0);
    // Refused messages leave no month file and the counter unchanged; the one log line is the
    // single chunk received.
    QVERIFY(!QFile::exists(t.month_file()));
    QCOMPARE(t.f.dir.get(QStringLiteral("nast_dok.txt")), QByteArray("7\r\n2026-12-12\r\n"));
    QCOMPARE(t.log.lines().size(), 1);
}

void TstCardTerminal::weight_that_comes_and_goes_between_chunks_data()
{
    QTest::addColumn<QString>("first");  // the display while the message begins
    QTest::addColumn<QString>("second"); // ... and while it ends
    QTest::addColumn<bool>("weighed");
    QTest::newRow("begun without a weight, ended with one") << "- - - - -"
                                                            << "15000" << true;
    QTest::newRow("begun with a weight, ended without") << "15000"
                                                        << "- - - - -" << false;
    QTest::newRow("begun on an empty display") << ""
                                               << "15000" << true;
}

void TstCardTerminal::weight_that_comes_and_goes_between_chunks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, weighed);

    Terminal t;
    t.display = first;
    // The first chunk stops mid-header; pending keeps it without the SOH.
    t.terminal.receive("\x01s00A");
    QCOMPARE(t.terminal.reader().pending(), QByteArray("s00A"));
    // Only the display at the end counts, because the weight is read once ETX completes the
    // message.
    t.display = second;
    t.terminal.receive("2\x02"
                       "C\x03");
    QCOMPARE(t.stored.size(), weighed ? 1 : 0);
    QCOMPARE(t.events_shown().value(0), weighed ? QString::fromUtf8("Zdarzenie: ważenie "
                                                                    "pojedyncze (15000 kg)")
                                                : CardTerminal::no_weight_text());
    QCOMPARE(t.log.lines().size(), 2);

    // Nothing of the refused message is left over to spoil the next one.
    t.display = QStringLiteral("15000");
    // A refused message leaves the reader empty, so the next one stores.
    t.terminal.receive(message("s00A2", "C"));
    QCOMPARE(t.stored.size(), weighed ? 2 : 1);
}

void TstCardTerminal::a_counter_that_cannot_be_read_stores_nothing()
{
    Terminal t;
    t.f.dir.put(QStringLiteral("nast_dok.txt"), "siedem\r\n");
    // An unreadable counter refuses the weighing with a text that names the file, writes no record
    // and leaves the counter file as it was.
    t.terminal.receive(message("s00A2", "C"));
    QCOMPARE(t.stored.size(), 0);
    QCOMPARE(t.events.size(), 1);
    QVERIFY(t.events_shown().at(0).contains(QStringLiteral("nast_dok.txt")));
    QVERIFY(!QFile::exists(t.month_file()));
    QCOMPARE(t.f.dir.get(QStringLiteral("nast_dok.txt")), QByteArray("siedem\r\n"));
}

void TstCardTerminal::endless_noise_is_dropped_until_the_next_message()
{
    Terminal t;
    const QByteArray noise(100000, 'x');
    t.terminal.receive("\x01s00A2\x02");
    // 100000 bytes after an open frame: the reader keeps at most kMaxMessageBytes pending and
    // gives up the frame it was building.
    t.terminal.receive(noise);
    QVERIFY(t.terminal.reader().pending().size() <= CardMessageReader::kMaxMessageBytes);
    // The ETX that ends the noise ends no message.
    t.terminal.receive("C\x03");
    // Nothing stored or shown for the C after the noise; the reader takes up again at the next
    // SOH.
    QCOMPARE(t.stored.size(), 0);
    QVERIFY(t.events.isEmpty());
    t.terminal.receive(message("s00A2", "C"));
    QCOMPARE(t.stored.size(), 1);
}

void TstCardTerminal::code_C_follows_the_data_plate()
{
    // Nobody is at the desk when the driver presses C: the plate's rules are
    // all that stand between the next truck and a wrong document.
    StationFixture f;
    f.station.settings.Format_dokumentu_wagowego = QStringLiteral("%n%/%m%/%y%");
    f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
    f.dir.put(QStringLiteral("vat.txt"), "23\r\n8\r\n");
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live(f.station, log);
    live.set_steady_frames(1);
    ScaleData plate;
    // Plate capacity 60000 with division 20: the 70000 readings later exceed it, and 300 falls
    // below the plate's minimum load.
    plate.max = 60000;
    plate.e = 20;
    live.set_scale_data(Indicator::One, plate);
    // The three extra callbacks hand the decisions to LiveScale: a refusal text for the mass,
    // notice that a vehicle was stored, and the rules line journalled with each weighing.
    CardTerminal terminal{
        f.station, log,
        CardTerminal::Context{
            [&] { return live.display_text(); }, [] { return QStringLiteral("kg"); },
            [&] { return live.steady(); }, [] { return true; },
            [&](double mass) { return live.refusal_text(live.refusal(mass, true)); },
            [&](double mass) { live.vehicle_stored(mass); }, [&] { return live.rules_record(); }}};
    QSignalSpy events{&terminal, &CardTerminal::event_text_changed};
    int stored = 0;
    connect(&terminal, &CardTerminal::weighing_stored, [&] { ++stored; });
    const QDateTime start = f.clock.now();
    // One reading every 250 ms of fixture time, from from_ms to to_ms inclusive; readings(0, 750,
    // 15000) gives frames at 0, 250, 500 and 750.
    auto readings = [&](int from_ms, int to_ms, int kg) {
        for (int ms = from_ms; ms <= to_ms; ms += 250) {
            f.clock.set(start.addMSecs(ms));
            live.parse_frame(QString::number(kg), Indicator::One);
        }
    };
    // Presses C and checks that exactly one event came and that it starts with the expected text.
    auto press = [&](const char *expected) {
        events.clear();
        terminal.receive(message("s00A2", "C"));
        QCOMPARE(events.size(), 1);
        QVERIFY2(events.at(0).at(0).toString().startsWith(QString::fromUtf8(expected)),
                 qPrintable(events.at(0).at(0).toString()));
    };

    readings(0, 750, 15000);
    // After 0 to 750 ms of 15000 the press is refused as unsteady; one more frame at 1000 ms lets
    // the next press store.
    press("Masa niestabilna");
    readings(1000, 1000, 15000);
    press("Zdarzenie: ważenie pojedyncze");
    QCOMPARE(stored, 1);
    // The next truck drives on before the platform emptied.
    readings(1250, 3000, 18000);
    // 18000 follows the stored 15000 with no zero between, so the press is refused. A zero frame
    // at 3250 clears that, and the next press stores.
    press("Waga nie wróciła do zera");
    readings(3250, 3250, 0);
    readings(3500, 5000, 18000);
    press("Zdarzenie: ważenie pojedyncze");
    readings(5250, 6500, 70000);
    QCOMPARE(live.display_text(), QStringLiteral("PRZECIĄŻENIE"));
    // 70000 is over the plate's capacity: the display shows the overload text and the press
    // reports it.
    press("PRZECIĄŻENIE");
    readings(6750, 6750, 0);
    readings(7000, 8500, 300);
    press("Masa poniżej obciążenia minimalnego");
    // Only the two accepted presses stored.
    QCOMPARE(stored, 2);

    // The journal says which rules held.
    const QDir journals(f.station.data.dir + QStringLiteral("dziennik"));
    const QStringList files = journals.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile journal(journals.filePath(files.at(0)));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString text = cp1250_decode(journal.readAll());
    // Each stored weighing journals the rules it held, so this line appears twice.
    QCOMPARE(journal_changes_of(text, QString::fromUtf8("ważenie z terminala [stała 1000 ms: tak, "
                                                        "zero od poprzedniego pojazdu: tak]")),
             2);
    // And the journal still checks as a whole.
    JournalCheck check;
    QVERIFY(check_journal(f.station.data.dir, {}, {}, &check).ok());
    QCOMPARE(check.journal_lines, 3); // the station's start line and the two weighings
    QVERIFY(check.holds());
}

QTEST_GUILESS_MAIN(TstCardTerminal)
#include "tst_card_terminal.moc"
