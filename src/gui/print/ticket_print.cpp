/*
 * Sends a weighing ticket to the ticket printer and turns each result of send_ticket into a
 * message for the operator. The test print takes the same path with a sample record.
 */
#include "gui/print/ticket_print.h"

#include "core/print/ticket.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/print/PrintState.h"

bool print_ticket(const Station &station, Dialogs &dialogs, QWidget *parent, const w_record &record,
                  const OwnerData &owner, QIODevice *port)
{
    // The ticket text is converted to the printer's code page before it is sent, so send_ticket
    // gets the bytes as the printer reads them.
    const QByteArray bytes = to_printer_code_page(ticket_text(record, owner, station.settings));
    StoreError error;
    switch (send_ticket(bytes, station.working_directory, port,
                        station.settings.Drukarka_term_pauza, &error)) {
    case TicketStatus::Sent:
        return true;
    case TicketStatus::FileFailed:
        dialogs.error(parent, station.messages.text(error));
        return false;
    case TicketStatus::NoConnection:
        dialogs.error(parent, station.messages.text("M_FPRINT_COMPORTPRINTER_NO_CONNECTION"));
        return false;
    }
    // Reached only for a status outside the three cases above, and it counts as not printed.
    return false;
}

bool print_test_ticket(const Station &station, Dialogs &dialogs, QWidget *parent,
                       const PrintState &state, QIODevice *port)
{
    if (!print_ticket(station, dialogs, parent, ticket_test_record(state.print.record), state.owner,
                      port))
        return false;
    dialogs.information(parent,
                        station.messages.text("M_FPARAMS_CONFIRM_COMPORTPRINTER_TEST_COMPLETED"));
    return true;
}
