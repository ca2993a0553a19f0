#pragma once

#include "core/print/owner_data.h"
#include "core/settings/settings.h"
#include "core/store/record.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The weighing ticket of the receipt printer on a serial line: a few text
// lines in the printer's code page 852, ending with its paper cut.

// The ticket in Windows-1250, lines ended by CR LF.
QByteArray ticket_text(const w_record &record, const OwnerData &owner, const Settings &settings);

// Windows-1250 bytes to what the printer shows: the Polish letters become
// their code page 852 codes and "|" a vertical box line; every other byte
// goes through unchanged.
QByteArray to_printer_code_page(const QByteArray &cp1250);

// The copy of the last ticket in the working folder, "lumo.txt".
QString ticket_file_path(const QString &working_directory);

// The print record as the settings window's test print shows it: its own
// first weighing time, everything else a fixed sample.
w_record ticket_test_record(const w_record &print_record);

enum class TicketStatus
{
    Sent,
    FileFailed,   // lumo.txt could not be written; nothing was sent
    NoConnection, // the file was written; the port is absent, closed or failed
};

// Writes the ticket's bytes to lumo.txt (replacing it), then to the port line
// by line, each with its CR LF, pausing `pause_ms` milliseconds after every
// line so a slow printer keeps up. The pause runs the event loop: the port
// writes its buffer meanwhile and the window stays painted. `port` null or
// not open is no connection. `file_error` says why the file was not written.
TicketStatus send_ticket(const QByteArray &printer_bytes, const QString &working_directory,
                         QIODevice *port, int pause_ms, StoreError *file_error = nullptr);
