/*
 * Exercises the lane module's Modbus TCP encoding and decoding on plain byte arrays: building
 * read-discrete-inputs and write-multiple-coils requests, cutting whole frames from a byte stream
 * with frame_size, and judging an answer against the request it should answer with judge_answer.
 * Two well-formed answers, kReadAnswer and kWriteAnswer, serve as baselines, and most faulty cases
 * are built by overwriting one of their bytes with `with`. The data-driven tests feed each row to
 * a single check, and the last test tears one stream at every byte.
 */
#include "lane/modbus_frame.h"

#include <QtTest>

// The lane module's Modbus TCP frames without a socket: what is sent, and
// which answers are taken. The link on a real server is peer_lane_modbus.
namespace {

// Each int is narrowed to one char, so a value from 0 to 255 becomes exactly that byte.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// The answer to read_discrete_inputs(0x1234, 1, 0, 4) with inputs 0 and 2 on,
// and to write_multiple_coils(0x1235, 1, 0, 6 coils).
const QByteArray kReadAnswer = bytes({0x12, 0x34, 0, 0, 0, 4, 1, 0x02, 1, 0x05});
// Transaction 0x1235, protocol 0, length 6, unit 1, function 0x0F, first coil 0, quantity 6. In
// kReadAnswer the single data byte 0x05 sets inputs 0 and 2.
const QByteArray kWriteAnswer = bytes({0x12, 0x35, 0, 0, 0, 6, 1, 0x0F, 0, 0, 0, 6});

// The frame is taken by value, so the baselines are never modified.
QByteArray with(QByteArray frame, int at, int value)
{
    frame[at] = char(value);
    return frame;
}

} // namespace

// Needed so a Request can be a QTest data column.
Q_DECLARE_METATYPE(modbus::Request)

class TstModbusFrame : public QObject
{
    Q_OBJECT

private slots:
    void requests_as_the_module_reads_them();
    void frames_cut_from_a_stream_data();
    void frames_cut_from_a_stream();
    void answers_judged_data();
    void answers_judged();
    void every_cut_of_an_answer_is_refused();
};

void TstModbusFrame::requests_as_the_module_reads_them()
{
    // Transaction 0x1234, unit 7, first input 0x0102 and count 12 appear big-endian after a length
    // of 6 (unit, function, address and count).
    QCOMPARE(modbus::read_discrete_inputs(0x1234, 7, 0x0102, 12).frame,
             bytes({0x12, 0x34, 0, 0, 0, 6, 7, 0x02, 0x01, 0x02, 0, 12}));
    // Coils 0..9: 0, 1, 4 and 9 on, packed from the lowest bit.
    QList<bool> coils(10, false);
    coils[0] = coils[1] = coils[4] = coils[9] = true;
    // Coils 0, 1 and 4 give 0x13 in the first byte and coil 9 gives 0x02 in the second. The length
    // is 9: unit, function, start, quantity, byte count and two data bytes.
    QCOMPARE(modbus::write_multiple_coils(0xFFFF, 1, 3, coils).frame,
             bytes({0xFF, 0xFF, 0, 0, 0, 9, 1, 0x0F, 0, 3, 0, 10, 2, 0x13, 0x02}));
}

// frame_size returns 0 while more bytes are needed, −1 when the header cannot start a frame, and
// otherwise the size of the first frame.
void TstModbusFrame::frames_cut_from_a_stream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    QTest::newRow("header in part") << kReadAnswer.left(5) << qsizetype(0);
    QTest::newRow("body in part") << kReadAnswer.left(9) << qsizetype(0);
    QTest::newRow("whole") << kReadAnswer << qsizetype(10);
    QTest::newRow("and the next") << kReadAnswer + kWriteAnswer << qsizetype(10);
    QTest::newRow("length 0") << with(kReadAnswer, 5, 0) << qsizetype(-1);
    QTest::newRow("length 1") << with(kReadAnswer, 5, 1) << qsizetype(-1);
    QTest::newRow("length 255") << with(kReadAnswer, 5, 255) << qsizetype(-1);
    // Byte 4 set to 1 with byte 5 still 4 gives length 0x0104 = 260, which is beyond the largest
    // accepted length.
    QTest::newRow("length 0x0100") << with(kReadAnswer, 4, 1) << qsizetype(-1);
    QTest::newRow("text") << QByteArray("HTTP/1.1 400 Bad Request\r\n") << qsizetype(-1);
    // The header length of 254 is the largest accepted: 6 + 254 = 260 bytes.
    QTest::newRow("longest") << bytes({0, 1, 0, 0, 0, 254}) + QByteArray(254, '\0')
                             << qsizetype(260);
}

void TstModbusFrame::frames_cut_from_a_stream()
{
    QFETCH(QByteArray, stream);
    QFETCH(qsizetype, size);
    QCOMPARE(modbus::frame_size(stream), size);
}

void TstModbusFrame::answers_judged_data()
{
    const modbus::Request read = modbus::read_discrete_inputs(0x1234, 1, 0, 4);
    const modbus::Request write = modbus::write_multiple_coils(0x1235, 1, 0, QList<bool>(6));
    QTest::addColumn<modbus::Request>("asked");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("why"); // empty: accepted
    // The exception code the answer reports; 0 when it carries none.
    QTest::addColumn<int>("exception");

    QTest::newRow("inputs") << read << kReadAnswer << QString() << 0;
    QTest::newRow("write") << write << kWriteAnswer << QString() << 0;
    QTest::newRow("another unit") << read << with(kReadAnswer, 6, 2)
                                  << QString::fromUtf8("jednostka 2 zamiast 1") << 0;
    QTest::newRow("broadcast unit")
        << read << with(kReadAnswer, 6, 0) << QString::fromUtf8("jednostka 0 zamiast 1") << 0;
    // Byte 1 set to 0x33 turns transaction 0x1234 (4660) into 0x1233 (4659).
    QTest::newRow("another transaction") << read << with(kReadAnswer, 1, 0x33)
                                         << QString::fromUtf8("transakcja 4659 zamiast 4660") << 0;
    // kWriteAnswer carries transaction 0x1235 = 4661, so it is refused by transaction before
    // anything else.
    QTest::newRow("the write's answer to the read")
        << read << kWriteAnswer << QString::fromUtf8("transakcja 4661 zamiast 4660") << 0;
    QTest::newRow("another protocol")
        << read << with(kReadAnswer, 3, 1) << QString::fromUtf8("protokół 1 zamiast 0") << 0;
    QTest::newRow("another function")
        << read << with(kReadAnswer, 7, 0x01) << QString::fromUtf8("funkcja 1 zamiast 2") << 0;
    // 0x81 is function 1 with its exception bit, so it is refused as the wrong function, not
    // reported as an exception.
    QTest::newRow("another function's exception")
        << read << bytes({0x12, 0x34, 0, 0, 0, 3, 1, 0x81, 2})
        << QString::fromUtf8("funkcja 129 zamiast 2") << 0;
    QTest::newRow("exception") << read << bytes({0x12, 0x34, 0, 0, 0, 3, 1, 0x82, 2})
                               << QString::fromUtf8("wyjątek Modbus 2 (niedozwolony adres)") << 2;
    // 0x8F is the write's function 0x0F with the exception bit. Code 0x42 = 66 has no name but is
    // still reported.
    QTest::newRow("exception unnamed") << write << bytes({0x12, 0x35, 0, 0, 0, 3, 1, 0x8F, 0x42})
                                       << QString::fromUtf8("wyjątek Modbus 66") << 0x42;
    // Length 4 leaves three bytes after the unit, one more than an exception has, so no exception
    // code is reported.
    QTest::newRow("exception with a tail") << read << bytes({0x12, 0x34, 0, 0, 0, 4, 1, 0x82, 2, 0})
                                           << QString::fromUtf8("wyjątek o długości 3 B") << 0;
    QTest::newRow("truncated header")
        << read << kReadAnswer.left(6) << QString::fromUtf8("ramka niepełna (6 B)") << 0;
    QTest::newRow("truncated body")
        << read << kReadAnswer.left(9) << QString::fromUtf8("długość w nagłówku 4 B, w ramce 3 B")
        << 0;
    QTest::newRow("length beyond the frame")
        << read << with(kReadAnswer, 5, 5)
        << QString::fromUtf8("długość w nagłówku 5 B, w ramce 4 B") << 0;
    QTest::newRow("no byte count") << read << bytes({0x12, 0x34, 0, 0, 0, 2, 1, 0x02})
                                   << QString::fromUtf8("ramka niepełna (8 B)") << 0;
    QTest::newRow("byte count too high")
        << read << bytes({0x12, 0x34, 0, 0, 0, 5, 1, 0x02, 2, 0x05, 0})
        << QString::fromUtf8("liczba bajtów danych 2 zamiast 1") << 0;
    QTest::newRow("byte count too low")
        << modbus::read_discrete_inputs(0x1234, 1, 0, 12)
        << bytes({0x12, 0x34, 0, 0, 0, 4, 1, 0x02, 1, 0x05})
        << QString::fromUtf8("liczba bajtów danych 1 zamiast 2") << 0;
    QTest::newRow("byte count beyond the data")
        << modbus::read_discrete_inputs(0x1234, 1, 0, 12)
        << bytes({0x12, 0x34, 0, 0, 0, 4, 1, 0x02, 2, 0x05})
        << QString::fromUtf8("liczba bajtów danych 2, w ramce 1 B") << 0;
    QTest::newRow("write of other coils")
        << write << with(kWriteAnswer, 11, 5)
        << QString::fromUtf8("potwierdzenie zapisu cewek 0-4 zamiast 0-5") << 0;
    QTest::newRow("write confirmed short")
        << write << bytes({0x12, 0x35, 0, 0, 0, 4, 1, 0x0F, 0, 0})
        << QString::fromUtf8("potwierdzenie zapisu o długości 3 B") << 0;
}

void TstModbusFrame::answers_judged()
{
    QFETCH(modbus::Request, asked);
    QFETCH(QByteArray, frame);
    QFETCH(QString, why);
    QFETCH(int, exception);
    const modbus::Answer a = modbus::judge_answer(asked, frame);
    QCOMPARE(a.why, why);
    QCOMPARE(a.accepted, why.isEmpty());
    QCOMPARE(a.exception, exception);
    // An accepted read of four inputs yields the bits of 0x05, lowest first.
    if (a.accepted && asked.function == modbus::ReadDiscreteInputs)
        QCOMPARE(a.bits, (QList<bool>{true, false, true, false}));
    if (!a.accepted)
        QVERIFY(a.bits.isEmpty());
}

void TstModbusFrame::every_cut_of_an_answer_is_refused()
{
    // Cut short, or run on into the next frame, as a stream torn at any byte.
    const modbus::Request read = modbus::read_discrete_inputs(0x1234, 1, 0, 4);
    const QByteArray stream = kReadAnswer + kWriteAnswer;
    for (qsizetype n = 0; n <= stream.size(); ++n) {
        // The only prefix that is exactly one whole frame is skipped, and it alone is accepted.
        if (n == kReadAnswer.size())
            continue;
        const modbus::Answer a = modbus::judge_answer(read, stream.left(n));
        QVERIFY2(!a.accepted && !a.why.isEmpty(), qPrintable(QString::number(n)));
        // Shorter prefixes still wait for bytes, and longer ones cut off the first 10-byte frame.
        QCOMPARE(modbus::frame_size(stream.left(n)), n < kReadAnswer.size() ? 0 : 10);
    }
}

QTEST_GUILESS_MAIN(TstModbusFrame)
#include "tst_modbus_frame.moc"
