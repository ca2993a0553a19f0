/*
 * Drives LiveScale::tick with a FakePort to check the query cycle: when a query is written, when
 * an unanswered query times out and is logged, and how failed writes and a closed port change
 * that. The same ticks then decide what the display shows for a silent, down or unused source,
 * whether a time-out empties the frame assembler, and whether a picked weighing stays shown. Log
 * lines are tagged with query_cycle().counter(), so each expected entry names the tick at which it
 * was written.
 */
#include "support/core/scale_fixture.h"

#include <QtTest>

// The query cycle as TimerComPort drives it, and the no-connection display
// that follows from a silent or failed source.
namespace {

// A port whose open state and write result the test switches between ticks. A write returns -1
// while fail is set, and otherwise reports every byte as written.
struct FakePort : QueryPort
{
    bool open = true;
    bool fail = false;
    bool is_open() const override { return open; }
    qint64 write(const QByteArray &bytes) override { return fail ? -1 : bytes.size(); }
};

} // namespace

class TestQueryCycle : public QObject
{
    Q_OBJECT

private slots:
    void tick_sequence_data();
    void tick_sequence();
    void time_out_empties_assembly_buffer_data();
    void time_out_empties_assembly_buffer();
    void silence_shows_no_connection_data();
    void silence_shows_no_connection();
    void failed_port_shows_no_connection_at_once();
    void picked_weighing_outlives_silence();
};

void TestQueryCycle::tick_sequence_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("frames"); // a text reaches the parser after these ticks
    QTest::addColumn<int>("close_after");   // tick after which the port closes; -1 never
    QTest::addColumn<int>("fail_until");    // writes fail up to this tick; -1 never
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("expected"); // "<tick> <log entry>"

    const QString failed = QStringLiteral(" !! błąd wysyłania danych: ");
    // The first query goes out at the delay, tick 10. A silent wait times out 201 ticks later, at
    // 211, and the next query goes out at the following tick. So 212 leads to 413 and then 414.
    QTest::newRow("silent port") << 10 << 1 << QList<int>{} << -1 << -1 << 420
                                 << QStringList{"10 >> ", "211 !! timeout", "212 >> ",
                                                "413 !! timeout", "414 >> "};
    // A text arrives every 5 ticks, and the first one comes before the 10-tick delay runs out. The
    // expected log holds only received lines, so each text restarts the delay and no query is ever
    // sent.
    QList<int> every5;
    QStringList received;
    for (int t = 5; t <= 100; t += 5) {
        every5 << t;
        received << QStringLiteral("%1 << x").arg(t);
    }
    QTest::newRow("texts every 5 ticks, delay 10")
        << 10 << 1 << every5 << -1 << -1 << 100 << received;
    // With no delay the first query goes out at tick 1, and each later one the tick after a text
    // arrives.
    QTest::newRow("delay 0") << 0 << 1 << QList<int>{3, 10} << -1 << -1 << 12
                             << QStringList{"1 >> ", "3 << x", "4 >> ", "10 << x", "11 >> "};
    // With indicator 2 the time-out writes no error line, but the next query still follows at 212.
    QTest::newRow("indicator 2 selected: silent time-out")
        << 10 << 2 << QList<int>{} << -1 << -1 << 215 << QStringList{"10 >> ", "212 >> "};
    // The port closes at tick 50. The time-out at 211 is still logged, but no query follows on the
    // closed port.
    QTest::newRow("port closed while waiting")
        << 10 << 1 << QList<int>{} << 50 << -1 << 420 << QStringList{"10 >> ", "211 !! timeout"};
    // Writes fail through tick 12, so each of ticks 10 to 12 logs a failed send. The write at 13
    // succeeds, and its time-out falls at 13 + 201 = 214.
    QTest::newRow("failed send retried next tick")
        << 10 << 1 << QList<int>{} << -1 << 12 << 214
        << QStringList{"10" + failed, "11" + failed, "12" + failed, "13 >> ", "214 !! timeout"};
}

void TestQueryCycle::tick_sequence()
{
    QFETCH(int, delay);
    QFETCH(int, selected);
    QFETCH(QList<int>, frames);
    QFETCH(int, close_after);
    QFETCH(int, fail_until);
    QFETCH(int, ticks);
    QFETCH(QStringList, expected);

    ScaleFixture f;
    FakePort port;
    f.live->set_query_port(&port);
    f.live->configure_query(delay);
    f.live->select_indicator(Indicator(selected));
    QStringList seen;
    connect(&f.log, &PortLog::line_added, [&](const QString &line) {
        // mid(13) drops the 12-character time stamp and its space, leaving the marker and text.
        seen << QStringLiteral("%1 %2").arg(f.live->query_cycle().counter()).arg(line.mid(13));
    });

    for (int t = 1; t <= ticks; ++t) {
        // The fail flag is set before each tick, so the first fail_until ticks fail. A text is
        // parsed and the port is closed after the tick with the same number.
        port.fail = t <= fail_until;
        f.live->tick();
        if (frames.contains(t))
            f.live->parse_frame(QStringLiteral("x"), Indicator(selected));
        if (t == close_after)
            port.open = false;
    }
    QCOMPARE(seen, expected);
}

void TestQueryCycle::time_out_empties_assembly_buffer_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("indicator 1") << 1;
    QTest::newRow("indicator 2") << 2;
}

void TestQueryCycle::time_out_empties_assembly_buffer()
{
    QFETCH(int, selected);
    ScaleFixture f;
    FakePort port;
    f.live->set_query_port(&port);
    const auto indicator = Indicator(selected);
    f.live->select_indicator(indicator);

    const QByteArray half("\x02  12");
    f.live->frame_assembler_feed(half.constData(), half.size(), indicator);
    // Through tick 210 the query sent at 10 has not timed out, so the half frame is still
    // buffered.
    for (int t = 1; t <= 210; ++t)
        f.live->tick();
    QCOMPARE(f.live->assembly_buffer(), QByteArray("  12"));
    // Tick 211 is the time-out, and it empties the buffer.
    f.live->tick();
    QVERIFY(f.live->assembly_buffer().isEmpty());

    // The tail of the old frame no longer completes it.
    const QByteArray tail("34 kg\x02");
    // The tail alone now forms the frame, shown as 34 without its unit.
    f.live->frame_assembler_feed(tail.constData(), tail.size(), indicator);
    QCOMPARE(f.live->display_text(), QStringLiteral("34"));
}

void TestQueryCycle::silence_shows_no_connection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("state"); // of the selected indicator's port
    QTest::addColumn<bool>("zero"); // Wyswietl_0_gdy_brak_polaczenia
    QTest::addColumn<QString>("shown");
    const int open = int(LiveScale::SourceState::Open);
    // A silent open port shows dashes by default, or 0.00 when Wyswietl_0_gdy_brak_polaczenia is
    // set.
    QTest::newRow("indicator 1 silent") << 1 << open << false << "- - - - -";
    QTest::newRow("indicator 1 silent, zero shown") << 1 << open << true << "0.00";
    QTest::newRow("indicator 2 silent") << 2 << open << false << "- - - - -";
    // With Unused, the time-out leaves the last reading on show.
    QTest::newRow("no port: simulation stays")
        << 1 << int(LiveScale::SourceState::Unused) << false << "7.00";
}

void TestQueryCycle::silence_shows_no_connection()
{
    QFETCH(int, selected);
    QFETCH(int, state);
    QFETCH(bool, zero);
    QFETCH(QString, shown);
    ScaleFixture f;
    f.station.settings.Ilosc_miejsc_dziesietnych = 2;
    f.station.settings.Wyswietl_0_gdy_brak_polaczenia = zero;
    FakePort port;
    f.live->set_query_port(&port);
    const auto indicator = Indicator(selected);
    f.live->select_indicator(indicator);
    f.live->set_source_state(indicator, LiveScale::SourceState(state));
    // With two decimals, 7 is shown as 7.00.
    f.live->parse_frame(QStringLiteral("7"), indicator);

    // The query goes out after 10 ticks and times out 201 ticks later.
    for (int t = 1; t <= 210; ++t)
        f.live->tick();
    // Tick 210 is one tick before the time-out, so the reading is still shown.
    QCOMPARE(f.live->display_text(), QStringLiteral("7.00"));
    f.live->tick();
    QCOMPARE(f.live->display_text(), shown);

    // The next text replaces it; so does the next silence.
    f.live->parse_frame(QStringLiteral("8"), indicator);
    // The new text restarts the cycle. 211 ticks again reach the time-out, and the display is then
    // the same as after the first silence.
    QCOMPARE(f.live->display_text(), QStringLiteral("8.00"));
    for (int t = 1; t <= 211; ++t)
        f.live->tick();
    QCOMPARE(f.live->display_text(), LiveScale::SourceState(state) != LiveScale::SourceState::Unused
                                         ? shown
                                         : QStringLiteral("8.00"));
}

void TestQueryCycle::failed_port_shows_no_connection_at_once()
{
    using State = LiveScale::SourceState;
    ScaleFixture f;
    // A port already down shows dashes from activation on.
    f.live->set_source_state(Indicator::One, State::Down);
    f.live->activate();
    QCOMPARE(f.live->display_text(), QStringLiteral("- - - - -"));

    // The port comes back: the display waits for the first reading.
    f.live->set_source_state(Indicator::One, State::Open);
    // Opening the port alone does not clear the dashes; a parsed frame does, shown without its
    // spaces and unit.
    QCOMPARE(f.live->display_text(), QStringLiteral("- - - - -"));
    f.live->parse_frame(QStringLiteral("  1234 kg"), Indicator::One);
    QCOMPARE(f.live->display_text(), QStringLiteral("1234"));

    // Indicator 2 failing does not concern the display while it is not the source...
    f.live->set_source_state(Indicator::Two, State::Down);
    // A failure on the indicator that is not selected leaves the display as it is.
    QCOMPARE(f.live->display_text(), QStringLiteral("1234"));
    // ...but switching to it does.
    f.live->select_indicator(Indicator::Two);
    // Selecting the indicator that is down shows dashes at once, with no time-out needed.
    QCOMPARE(f.live->display_text(), QStringLiteral("- - - - -"));
    f.live->select_indicator(Indicator::One);
    f.live->parse_frame(QStringLiteral("  1234 kg"), Indicator::One);
    // The selected port going down replaces a fresh reading with dashes straight away.
    f.live->set_source_state(Indicator::One, State::Down);
    QCOMPARE(f.live->display_text(), QStringLiteral("- - - - -"));
}

void TestQueryCycle::picked_weighing_outlives_silence()
{
    ScaleFixture f;
    FakePort port;
    f.live->set_query_port(&port);
    f.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
    f.live->pick(QStringLiteral("15000"));
    // 300 ticks pass the 211-tick time-out, and the picked mass is still shown.
    for (int t = 1; t <= 300; ++t)
        f.live->tick();
    QCOMPARE(f.live->display_text(), QStringLiteral("15000"));

    // Back to the current mass: there is none.
    f.live->unpick();
    // The time-out has already passed with no live reading, so the dashes appear as soon as the
    // pick is dropped.
    QCOMPARE(f.live->display_text(), QStringLiteral("- - - - -"));
}

QTEST_GUILESS_MAIN(TestQueryCycle)
#include "tst_query_cycle.moc"
