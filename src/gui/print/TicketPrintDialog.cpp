/*
 * The ticket dialog for the print record. run keeps the given port only while the window is shown
 * modally, and each print button sends its copies one by one through print_ticket.
 */
#include "gui/print/TicketPrintDialog.h"

#include "ui_TicketPrintDialog.h"

#include "gui/print/PrintState.h"
#include "gui/print/ticket_print.h"

TicketPrintDialog::TicketPrintDialog(Station &station, Dialogs &dialogs, const PrintState &state,
                                     QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TicketPrintDialog>()), station_(station),
      dialogs_(dialogs), state_(state)
{
    ui->setupUi(this);
    connect(ui->BBprint1, &QPushButton::clicked, this, [this] { print(1); });
    connect(ui->BBprint2, &QPushButton::clicked, this, [this] { print(2); });
}

TicketPrintDialog::~TicketPrintDialog() = default;

bool TicketPrintDialog::run(bool ok_button, QIODevice *port)
{
    port_ = port;
    ui->BBok->setVisible(ok_button);
    const bool accepted = exec() == QDialog::Accepted;
    port_ = nullptr;
    return accepted;
}

void TicketPrintDialog::print(int copies)
{
    // No clicks are taken while tickets go out. Sending ends at the first ticket that fails, and
    // the window is accepted only when every copy was sent, so a failure leaves the operator in
    // it.
    setEnabled(false);
    bool sent = true;
    for (int i = 0; i < copies && sent; ++i)
        sent = print_ticket(station_, dialogs_, this, state_.print.record, state_.owner, port_);
    setEnabled(true);
    if (sent)
        accept();
}
