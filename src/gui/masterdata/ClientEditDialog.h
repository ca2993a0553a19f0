#pragma once

#include "core/masterdata/client_record.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class ClientEditDialog;
}

struct Station;
class Dialogs;

// The client editor: one client's seven texts. OK closes it only when the
// checks pass; the caller then stores client().
class ClientEditDialog : public QDialog
{
    Q_OBJECT
public:
    ClientEditDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ClientEditDialog() override;

    // Fills the fields; the focus starts in the code.
    void set_client(const client_record &client);
    client_record client() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::ClientEditDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
};
