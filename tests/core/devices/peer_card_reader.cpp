/*
 * Drives a CardTerminal through a real pseudo-terminal pair. The test writes framed bytes into one
 * end with a QSerialPort, and each ReaderStation's SerialLink on the other end passes whatever
 * chunks arrive to CardTerminal::receive. initTestCase must run first, because it starts the pair
 * and opens the writing end. Each test then builds a fresh ReaderStation and counts the terminal's
 * signals in an Outcome. One test cuts every message at each inner byte; the other streams noise
 * and torn frames and checks that only whole messages count.
 */
#include "core/devices/card_terminal.h"
#include "core/scale/serial_link.h"
#include "support/core/serial_peers.h"
#include "support/core/station_fixture.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The terminal on a real serial line (a socat pseudo-terminal pair): every
// message arrives whole however the line cuts it, and noise between
// messages costs none of them.
namespace {

// Frames a message as SOH, header, STX, payload, ETX; message("s00A2", "C") is 1 + 5 + 1 + 1 + 1 =
// 9 bytes.
QByteArray message(const char *header, const char *payload)
{
    return QByteArray("\x01") + header + '\x02' + payload + '\x03';
}

// Everything the terminal reported, in arrival order; stored only counts weighing_stored signals
// and keeps no record.
struct Outcome
{
    QStringList events;
    QStringList cards;
    int stored = 0;
};

// The station's end: the card reader port feeding the terminal, with 15000
// on the display.
struct ReaderStation
{
    StationFixture f;
    PortLog log;
    SerialLink port;
    // The Context callbacks give a fixed display of 15000 kg and report steady and active as true,
    // so code C is never refused for the display, steadiness or an open dialog.
    CardTerminal terminal{f.station, log,
                          CardTerminal::Context{[] { return QStringLiteral("15000"); },
                                                [] { return QStringLiteral("kg"); },
                                                [] { return true; }, [] { return true; }}};
    Outcome seen;

    explicit ReaderStation(const QString &device)
    {
        // The wiring comes before port.open below, so the first chunk off the line already reaches
        // the terminal.
        QObject::connect(&port, &SerialLink::received, &terminal, &CardTerminal::receive);
        QObject::connect(&terminal, &CardTerminal::event_text_changed,
                         [this](const QString &text) { seen.events.append(text); });
        QObject::connect(&terminal, &CardTerminal::card_read,
                         [this](const QString &card) { seen.cards.append(card); });
        QObject::connect(&terminal, &CardTerminal::weighing_stored,
                         [this](const w_record &) { ++seen.stored; });
        // Same 9600 baud that initTestCase sets on the writing end.
        port.open(5, 9600, device);
    }
    // Events plus cards. A stored weighing also emits its event, so code C counts once here, not
    // twice.
    int outcomes() const { return int(seen.events.size() + seen.cards.size()); }
};

} // namespace

class PeerCardReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void message_split_at_every_byte_data();
    void message_split_at_every_byte();
    void garbage_between_messages();

private:
    // Writes all the bytes, then waits up to a second per round until the port's buffer is empty.
    // Returns false if the write came up short or a wait ended with bytes still queued.
    bool write(const QByteArray &bytes)
    {
        if (terminal_end_.write(bytes) != bytes.size())
            return false;
        terminal_end_.flush();
        while (terminal_end_.bytesToWrite() > 0 && terminal_end_.waitForBytesWritten(1000)) {
        }
        return terminal_end_.bytesToWrite() == 0;
    }

    QTemporaryDir dir_;
    std::unique_ptr<PtyPair> pair_;
    QSerialPort terminal_end_;
};

void PeerCardReader::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed: the serial-line tests need it to make pseudo-terminals");
    QVERIFY(dir_.isValid());
    // Both link paths sit in the temporary directory: end a is written by the test, end b is
    // opened by each ReaderStation.
    pair_ = std::make_unique<PtyPair>(dir_.filePath(QStringLiteral("a")),
                                      dir_.filePath(QStringLiteral("b")));
    QVERIFY(pair_->start());
    terminal_end_.setPortName(pair_->a());
    // Write-only: the test only feeds the terminal and never reads anything back.
    QVERIFY(terminal_end_.open(QIODevice::WriteOnly));
    terminal_end_.setBaudRate(9600);
}

void PeerCardReader::cleanupTestCase()
{
    terminal_end_.close();
    pair_.reset();
}

void PeerCardReader::message_split_at_every_byte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("stored");

    const QString weighed = QString::fromUtf8("Zdarzenie: ważenie pojedyncze (15000 kg)");
    struct Example
    {
        const char *name;
        QByteArray bytes;
        QString event;
        QString card;
        int stored;
    };
    const Example examples[] = {
        {"code C", message("s00A2", "C"), weighed, {}, 1},
        {"code 55", message("s00A2", "55"), CardTerminal::wrong_code_text(), {}, 0},
        {"card", message("s00A1", "123456"), {}, QStringLiteral("123456"), 0},
    };
    for (const Example &e : examples) {
        // Cuts run from 1 to size-1, so both parts are non-empty; the 9-byte code C message gives
        // 8 rows.
        for (int cut = 1; cut < e.bytes.size(); ++cut)
            QTest::addRow("%s, cut after %d", e.name, cut)
                << e.bytes << cut << e.event << e.card << e.stored;
    }
}

void PeerCardReader::message_split_at_every_byte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cut);
    QFETCH(QString, event);
    QFETCH(QString, card);
    QFETCH(int, stored);

    // A new station for each row, so no pending bytes from an earlier row carry over.
    ReaderStation s(pair_->b());
    QCOMPARE(s.port.state(), SerialLink::State::Open);
    QVERIFY(write(bytes.left(cut)));
    // The first part is in and waits for the rest: the cut reached the
    // station as a chunk of its own.
    QTRY_COMPARE(s.log.lines().size(), 1);
    // pending() holds what followed SOH. For cut 3 of code C, the test wrote SOH "s0", and pending
    // is "s0"; for cut 1 it is empty.
    QCOMPARE(s.terminal.reader().pending(), bytes.left(cut).mid(1));
    QCOMPARE(s.outcomes(), 0);
    QVERIFY(write(bytes.mid(cut)));
    // The second write completes the frame, so exactly one event or card follows it.
    QTRY_COMPARE(s.outcomes(), 1);
    QCOMPARE(s.seen.events, event.isEmpty() ? QStringList() : QStringList{event});
    QCOMPARE(s.seen.cards, card.isEmpty() ? QStringList() : QStringList{card});
    QCOMPARE(s.seen.stored, stored);
    // One log line per received chunk: two lines show that the halves reached the terminal apart
    // and were joined by its reader.
    QCOMPARE(s.log.lines().size(), 2);
}

void PeerCardReader::garbage_between_messages()
{
    ReaderStation s(pair_->b());
    // Line noise, a torn message and bytes a terminal sends between
    // messages; each real message after them still counts once.
    const QByteArray stream = QByteArray("\x03\xff\x02noise") + message("s00A2", "C") +
                              QByteArray("\r\n\x02\x03junk\x01s00A2\x02") + // torn by the next SOH
                              message("s00A1", "987") + QByteArray(300, '\x7f') +
                              message("s00A2", "55") + QByteArray("\x01s0") + message("s00A2", "C");
    // Sent in one write, though the line may still deliver it in chunks cut anywhere.
    QVERIFY(write(stream));
    // Four outcomes: two code C events, the wrong-code event and card 987. The torn s00A2 frame,
    // cut off by the SOH of the 987 message, and the trailing SOH "s0", cut off by the last
    // message, count nothing.
    QTRY_COMPARE(s.outcomes(), 4);
    QCOMPARE(s.seen.events, (QStringList{QString::fromUtf8("Zdarzenie: ważenie pojedyncze "
                                                           "(15000 kg)"),
                                         CardTerminal::wrong_code_text(),
                                         QString::fromUtf8("Zdarzenie: ważenie pojedyncze "
                                                           "(15000 kg)")}));
    QCOMPARE(s.seen.cards, QStringList{QStringLiteral("987")});
    // Both code C messages stored; the wrong-code one did not.
    QCOMPARE(s.seen.stored, 2);
    // A short extra wait shows that no late outcome comes from leftover bytes.
    QTest::qWait(50);
    QCOMPARE(s.outcomes(), 4);
}

QTEST_GUILESS_MAIN(PeerCardReader)
#include "peer_card_reader.moc"
