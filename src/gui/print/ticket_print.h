#pragma once

#include "core/print/owner_data.h"
#include "core/store/record.h"

class Dialogs;
class QIODevice;
class QWidget;
struct PrintState;
struct Station;

// Prints the ticket of `record` once: lumo.txt in the working folder, then
// the ticket printer port (null when its number is "none" or it did not
// open). A failure is shown to the operator; true when the ticket went out.
bool print_ticket(const Station &station, Dialogs &dialogs, QWidget *parent, const w_record &record,
                  const OwnerData &owner, QIODevice *port);

// The settings window's "Test wydruku": a ticket of the fixed sample (with
// the print record's first weighing time) and, when it went out, the
// message that the test print is done. The print record is left as it is.
bool print_test_ticket(const Station &station, Dialogs &dialogs, QWidget *parent,
                       const PrintState &state, QIODevice *port);
