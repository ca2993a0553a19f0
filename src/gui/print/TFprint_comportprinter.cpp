/*
 * A dialog that sends the print record's ticket to a port. run holds the port only for the length
 * of the modal exec and clears it afterwards. The two print buttons send one or two tickets
 * through print_ticket.
 */
#include "gui/print/TFprint_comportprinter.h"

#include "ui_TFprint_comportprinter.h"

#include "gui/print/print_state.h"
#include "gui/print/ticket_print.h"

TFprint_comportprinter::TFprint_comportprinter(Station &station, Dialogs &dialogs,
                                               const PrintState &state, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFprint_comportprinter>()), station_(station),
      dialogs_(dialogs), state_(state)
{
    ui->setupUi(this);
    connect(ui->BBprint1, &QPushButton::clicked, this, [this] { print(1); });
    connect(ui->BBprint2, &QPushButton::clicked, this, [this] { print(2); });
}

TFprint_comportprinter::~TFprint_comportprinter() = default;

bool TFprint_comportprinter::run(bool ok_button, QIODevice *port)
{
    port_ = port;
    ui->BBok->setVisible(ok_button);
    const bool accepted = exec() == QDialog::Accepted;
    port_ = nullptr;
    return accepted;
}

void TFprint_comportprinter::print(int copies)
{
    // Disabled while sending, so further clicks start no more tickets. The loop stops at the first
    // failed ticket, and only a run in which every copy went out accepts the dialog; otherwise it
    // stays open.
    setEnabled(false);
    bool sent = true;
    for (int i = 0; i < copies && sent; ++i)
        sent = print_ticket(station_, dialogs_, this, state_.print.record, state_.owner, port_);
    setEnabled(true);
    if (sent)
        accept();
}
