// The weighing ticket: its bytes, the code page of the printer, lumo.txt and
// the line-by-line output with pauses.
#include "core/print/ticket.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"

#include "support/core/test_files.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A port stand-in that keeps every write as one chunk and when it came.
class ChunkDevice : public QIODevice
{
public:
    // Holds one entry per writeData call, so every line that send_ticket writes separately shows
    // up as its own chunk.
    QList<QByteArray> chunks;
    // Holds the milliseconds since construction at which each chunk arrived, kept in step with
    // chunks.
    QList<qint64> times;
    QElapsedTimer clock;
    // When set to 0 or more, a write fails (returns -1) once that many chunks are stored, and
    // every later write fails too. At -1 no write fails.
    qint64 fail_after = -1; // writes that succeed before the "cable is pulled"

    ChunkDevice()
    {
        // The device opens itself write-only, so the ticket sender sees an open port; the failure
        // rows close it again to imitate a closed port.
        open(QIODevice::WriteOnly);
        clock.start();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Refuses the write before storing anything, so chunks.size() counts only the lines that
        // got through.
        if (fail_after >= 0 && chunks.size() >= fail_after)
            return -1;
        chunks << QByteArray(data, size);
        times << clock.elapsed();
        return size;
    }
};

OwnerData owner()
{
    // The second address line is left empty to show that the ticket still prints a line for it.
    return {"Kamieniołom", "ul. Żwirowa 1", "", "Kalisz", "123456789"};
}

w_record weighing()
{
    // Only the document, the first time and the first mass are set, as for a weighing with one
    // pass.
    w_record r;
    r.weight_doc = "dw-12/2026";
    r.time_in = make_datetime(2013, 5, 7, 14, 5, 33);
    r.weight_in = 32000;
    return r;
}

QByteArray line_of(const QByteArray &ticket, const QByteArray &prefix)
{
    for (const QByteArray &l : ticket.split('\n')) {
        if (l.startsWith(prefix))
            return l.chopped(1); // without its CR
    }
    return "<none>";
}

} // namespace

// Registered so that TicketStatus can be used as a column of the failure table.
Q_DECLARE_METATYPE(TicketStatus)

class TestTicket : public QObject
{
    Q_OBJECT
private slots:
    void printer_bytes_of_a_ticket();
    void mass_line_data();
    void mass_line();
    void record_without_first_time();
    void code_page_852_letters();
    void output_line_by_line_with_pauses();
    void output_failures_data();
    void output_failures();
    void test_record_keeps_first_time();
};

void TestTicket::printer_bytes_of_a_ticket()
{
    Settings settings;
    settings.Masa_w_Mg = false;
    // Kilograms with no decimals give the mass field "   32000 kg", right-aligned in eight
    // characters before the unit.
    settings.Ilosc_miejsc_dziesietnych = 0;
    // ticket_text gives the ticket in the Windows-1250 bytes of the program, and
    // to_printer_code_page converts it for the printer. The expected bytes below are after
    // conversion.
    const QByteArray bytes = to_printer_code_page(ticket_text(weighing(), owner(), settings));
    // ł is 88, Ż BD and ż BE in code page 852; the empty second address line
    // still has its line; the cut command ESC "i" has a line of its own.
    const QByteArray expected = "\r\n"
                                "Kamienio\x88om\r\n"
                                "ul. \xBDwirowa 1\r\n"
                                "\r\n"
                                "\r\n"
                                "Kwit wagowy nr: dw-12/2026\r\n"
                                "\r\n"
                                "Czas wa\xBE"
                                "enia: 2013-05-07, 14:05\r\n"
                                "\r\n"
                                "Masa zwa\xBE"
                                "ona:    32000 kg\r\n"
                                "\r\n\r\n\r\n\r\n"
                                "\x1Bi\r\n"
                                "\r\n";
    QCOMPARE(bytes, expected);
}

void TestTicket::mass_line_data()
{
    QTest::addColumn<double>("mass");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<QByteArray>("line");
    // The number with its unit is right-aligned in eleven characters.
    QTest::newRow("kg, padded to 11") << 32000.0 << 0 << false << QByteArray("   32000 kg");
    // In Mg the stored mass is printed as given, here with three decimals: 32.5 becomes "32.500".
    QTest::newRow("Mg with decimals") << 32.5 << 3 << true << QByteArray("  32.500 Mg");
    // Here 12345678.9 kg is printed as 12345679.000. It is longer than the field, so the line
    // grows instead of being cut.
    QTest::newRow("longer is not cut") << 12345678.9 << 3 << false << QByteArray("12345679.000 kg");
}

void TestTicket::mass_line()
{
    QFETCH(double, mass);
    QFETCH(int, decimals);
    QFETCH(bool, megagrams);
    Settings settings;
    settings.Masa_w_Mg = megagrams;
    settings.Ilosc_miejsc_dziesietnych = decimals;
    w_record r = weighing();
    r.weight_in = mass;
    const QByteArray text = ticket_text(r, owner(), settings);
    QFETCH(QByteArray, line);
    // The expected line is in the unconverted ticket bytes, which is why this byte differs from
    // the converted one in the previous test.
    QCOMPARE(line_of(text, "Masa zwa"), QByteArray("Masa zwa\xBF"
                                                   "ona: ") +
                                            line);
}

void TestTicket::record_without_first_time()
{
    // A default record has an empty first time, and the line shows what that empty time formats to
    // instead of leaving the line out.
    const QByteArray text = ticket_text(w_record(), owner(), Settings());
    QCOMPARE(line_of(text, "Czas"), QByteArray("Czas wa\xBF"
                                               "enia: 1899-12-30, 00:00"));
}

void TestTicket::code_page_852_letters()
{
    // Every Polish capital and small letter goes in, then a bar, ASCII letters, digits, a space
    // and a letter from outside Polish.
    const QByteArray in = cp1250_encode(QString::fromUtf8("ĄąĆćĘęŁłŃńÓóŚśŹźŻż|AZaz09 \xC3\xA9"));
    const QByteArray out = to_printer_code_page(in);
    // Comparing the hex of the whole output shows where any single byte goes wrong.
    QCOMPARE(out.toHex(' '), QByteArray("a4 a5 8f 86 a8 a9 9d 88 e3 e4 e0 a2 97 98 8d ab bd be b3 "
                                        "41 5a 61 7a 30 39 20 e9"));
}

void TestTicket::output_line_by_line_with_pauses()
{
    QTemporaryDir dir;
    Settings settings;
    const QByteArray bytes = to_printer_code_page(ticket_text(weighing(), owner(), settings));
    ChunkDevice port;
    // The ticket is sent with a 20 ms pause after each line.
    QCOMPARE(send_ticket(bytes, dir.path(), &port, 20), TicketStatus::Sent);
    // The ticket has sixteen CRLF-ended lines, and each one goes to the port in its own write.
    QCOMPARE(port.chunks.size(), 16);
    QCOMPARE(port.chunks.join(), bytes);
    for (const QByteArray &chunk : port.chunks)
        QVERIFY(chunk.endsWith("\r\n") && chunk.count('\n') == 1);
    // Each gap is required to be at least 19 ms rather than 20, which leaves room for the
    // millisecond granularity of the timer.
    for (int i = 1; i < port.times.size(); ++i)
        QVERIFY2(port.times[i] - port.times[i - 1] >= 19, "each line waits for the pause");
    // The ticket's bytes are also stored in the ticket file in the given folder.
    QCOMPARE(file_bytes(ticket_file_path(dir.path())), bytes);

    // A second ticket replaces the file rather than adding to it.
    QCOMPARE(send_ticket(bytes, dir.path(), &port, 0), TicketStatus::Sent);
    QCOMPARE(port.chunks.size(), 32);
    QCOMPARE(file_bytes(ticket_file_path(dir.path())), bytes);
}

void TestTicket::output_failures_data()
{
    // The "null" port is passed as a null pointer, "closed" closes the device, "failing" lets
    // three writes through, and "open" uses the device as built.
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("folder_exists");
    QTest::addColumn<TicketStatus>("status");
    QTest::addColumn<int>("lines_sent");
    QTest::newRow("no port (none)") << "null" << true << TicketStatus::NoConnection << 0;
    QTest::newRow("port not open") << "closed" << true << TicketStatus::NoConnection << 0;
    QTest::newRow("cable pulled after 3 lines")
        << "failing" << true << TicketStatus::NoConnection << 3;
    // When the ticket file cannot be written, the port receives nothing.
    QTest::newRow("file cannot be written") << "open" << false << TicketStatus::FileFailed << 0;
}

void TestTicket::output_failures()
{
    QFETCH(QString, port);
    QFETCH(bool, folder_exists);
    QTemporaryDir dir;
    // The "missing" subfolder is never created, so writing the ticket file there fails.
    const QString folder = folder_exists ? dir.path() : dir.path() + "/missing";
    // The ticket bytes are sent unconverted, since the code page makes no difference to sending.
    const QByteArray bytes = ticket_text(weighing(), owner(), Settings());
    ChunkDevice device;
    if (port == "closed")
        device.close();
    if (port == "failing")
        device.fail_after = 3;
    StoreError error;
    const TicketStatus got =
        send_ticket(bytes, folder, port == "null" ? nullptr : &device, 0, &error);
    QFETCH(TicketStatus, status);
    QFETCH(int, lines_sent);
    QCOMPARE(got, status);
    QCOMPARE(device.chunks.size(), lines_sent);
    if (status == TicketStatus::FileFailed) {
        // A failed file write names the ticket file's path in the error.
        QCOMPARE(error.file, ticket_file_path(folder));
        QVERIFY(!error.ok());
    } else {
        // The file is written before the port is tried.
        QCOMPARE(file_bytes(ticket_file_path(folder)), bytes);
    }
}

void TestTicket::test_record_keeps_first_time()
{
    w_record last = weighing();
    last.weight_doc = "dw-99/2026";
    last.weight_in = 5;
    // The sample ticket has its own document number and masses, but its first time is taken from
    // the last record.
    const w_record sample = ticket_test_record(last);
    QCOMPARE(sample.weight_doc, QStringLiteral("345/2013"));
    QCOMPARE(sample.weight_in, 32000.0);
    QCOMPARE(sample.weight_net, 17000.0);
    QCOMPARE(sample.time_in, last.time_in);
}

QTEST_GUILESS_MAIN(TestTicket)
#include "tst_ticket.moc"
