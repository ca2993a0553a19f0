/*
 * Builds the receipt printer's weighing ticket as CR LF text encoded in Windows-1250, maps
 * Windows-1250 bytes to the printer's code page, and sends given bytes to the printer. send_ticket
 * first stores a copy in lumo.txt in the working folder. It then writes to the serial port line by
 * line, pausing after each line. ticket_test_record gives a sample record that can go through the
 * same steps.
 */
#include "core/print/ticket.h"

#include "core/print/document_texts.h"
#include "core/store/codepage.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include <QEventLoop>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <array>

namespace {

// Ends each line of the ticket and also splits the bytes in send_ticket, so every line sent keeps
// its two-byte ending.
const char *const kEol = "\r\n";

// The zero time of an empty time field is the start of the day count that the
// record files share: a ticket of a record without a first weighing shows it.
QString ticket_time_text(const QDateTime &dt)
{
    if (dt.isNull() || !dt.isValid())
        return QStringLiteral("1899-12-30, 00:00");
    return weighing_time_text(dt);
}

} // namespace

QByteArray ticket_text(const w_record &record, const OwnerData &owner, const Settings &settings)
{
    // Only the first weighing's mass is printed, with the configured decimals and unit. It is
    // right-justified to 11 characters, and a longer text is not cut.
    QString mass = mass_text(record.weight_in, settings.Ilosc_miejsc_dziesietnych) +
                   QLatin1Char(' ') + settings.mass_unit();
    mass = mass.rightJustified(11, QLatin1Char(' '));
    const QString eol = QString::fromLatin1(kEol);
    QString t;
    t += eol;
    t += owner.company + eol;
    t += owner.address1 + eol;
    t += owner.address2 + eol;
    t += eol;
    t += QStringLiteral("Kwit wagowy nr: ") + record.weight_doc + eol;
    t += eol;
    t += QString::fromUtf8("Czas ważenia: ") + ticket_time_text(record.time_in) + eol;
    t += eol;
    t += QString::fromUtf8("Masa zważona: ") + mass + eol;
    // The check code line appears only when the setting asks for it. The journal computes it from
    // the record at the same decimals as the mass.
    if (settings.Drukuj_kod_kontrolny)
        t += eol + QStringLiteral("Kod kontrolny: ") +
             weighing_journal::check_code(record, settings.Ilosc_miejsc_dziesietnych) + eol;
    t += eol + eol + eol + eol;
    t += QChar(27) + QStringLiteral("i") + eol; // the printer cuts the paper here
    t += eol;
    return cp1250_encode(t);
}

QByteArray to_printer_code_page(const QByteArray &cp1250)
{
    // Built once per run. Every byte maps to itself except the first byte of each listed pair,
    // which maps to the second.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = (unsigned char)i;
        const unsigned char pairs[][2] = {{0xA5, 0xA4}, {0xB9, 0xA5}, {0xC6, 0x8F}, {0xE6, 0x86},
                                          {0xCA, 0xA8}, {0xEA, 0xA9}, {0xA3, 0x9D}, {0xB3, 0x88},
                                          {0xD1, 0xE3}, {0xF1, 0xE4}, {0xD3, 0xE0}, {0xF3, 0xA2},
                                          {0x8C, 0x97}, {0x9C, 0x98}, {0x8F, 0x8D}, {0x9F, 0xAB},
                                          {0xAF, 0xBD}, {0xBF, 0xBE}, {0x7C, 0xB3}};
        for (const auto &p : pairs)
            t[p[0]] = p[1];
        return t;
    }();
    // The output has the same length as the input, each byte replaced through the table.
    QByteArray out(cp1250.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < cp1250.size(); ++i)
        out[i] = char(table[(unsigned char)cp1250[i]]);
    return out;
}

QString ticket_file_path(const QString &working_directory)
{
    return working_directory + QStringLiteral("/lumo.txt");
}

// Starts from the print record so its first weighing time and any unlisted fields stay as they
// are. The listed fields get fixed sample values.
w_record ticket_test_record(const w_record &print_record)
{
    w_record r = print_record;
    r.weight_doc = QStringLiteral("345/2013");
    r.weight_in = 32000;
    r.weight_out = 15000;
    r.weight_net = 17000;
    r.price_gross = 0.5;
    r.total_price_gross = 8500;
    r.registry = QStringLiteral("GD 12345");
    r.client_name = QString::fromUtf8("Przedsiębiorstwo Przykładowe");
    r.material_name = QStringLiteral("Piasek");
    r.driver = QStringLiteral("Jan Kowalski");
    return r;
}

TicketStatus send_ticket(const QByteArray &printer_bytes, const QString &working_directory,
                         QIODevice *port, int pause_ms, StoreError *file_error)
{
    // The file is written before anything goes to the port. A port failure therefore still leaves
    // the copy, while a file failure sends nothing.
    if (const Result written = write_file_bytes(ticket_file_path(working_directory), printer_bytes);
        !written.ok()) {
        if (file_error)
            *file_error = written.error;
        return TicketStatus::FileFailed;
    }

    // The port belongs to the main window; the pauses run the event loop, so
    // hold it by a guard rather than trust it to live through them.
    QPointer<QIODevice> device(port);
    // This check is repeated before every write, because the pauses run the event loop and the
    // port may close or be destroyed meanwhile.
    if (!device || !device->isOpen() || !device->isWritable())
        return TicketStatus::NoConnection;
    qsizetype from = 0;
    while (from < printer_bytes.size()) {
        // Each line runs up to and including its CR LF, and a last piece without one runs to the
        // end. For example, "A\r\nB" is sent as "A\r\n" and then "B".
        qsizetype end = printer_bytes.indexOf(kEol, from);
        end = end < 0 ? printer_bytes.size() : end + 2;
        const QByteArray line = printer_bytes.mid(from, end - from);
        from = end;
        // A short or failed write ends the ticket as no connection; the lines before it have
        // already gone out.
        if (!device || !device->isOpen() || device->write(line) != line.size())
            return TicketStatus::NoConnection;
        // Waits up to two seconds for the buffered bytes before the pause. A time-out here does
        // not stop the ticket.
        if (device->bytesToWrite() > 0)
            device->waitForBytesWritten(2000);
        if (pause_ms > 0) {
            QEventLoop loop;
            QTimer::singleShot(pause_ms, &loop, &QEventLoop::quit);
            // Painting goes on; a second click on a print button must not
            // start a second ticket in the middle of this one.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    return TicketStatus::Sent;
}
