#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TicketPrintDialog;
}

class Dialogs;
class QIODevice;
struct PrintState;
struct Station;

// The ticket of the print record: once, twice, accepted without a ticket, or
// back to the weighing. Created once at start-up.
class TicketPrintDialog : public QDialog
{
    Q_OBJECT
public:
    TicketPrintDialog(Station &station, Dialogs &dialogs, const PrintState &state,
                      QWidget *parent = nullptr);
    ~TicketPrintDialog() override;

    // Shows the window modally. ok_button offers "Zatwierdź bez druk."
    // (storing a weighing) or not (a reprint from the report); port is the
    // ticket printer port, null when there is none. True when the ticket
    // went out or was declined; false for " Powrót" or a closed window.
    // After a failed ticket the window stays open for the operator to decide.
    bool run(bool ok_button, QIODevice *port);

private:
    void print(int copies);

    std::unique_ptr<Ui::TicketPrintDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    const PrintState &state_;
    QIODevice *port_ = nullptr;
};
