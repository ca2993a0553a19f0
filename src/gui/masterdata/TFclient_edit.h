#pragma once

#include "core/masterdata/client_record.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFclient_edit;
}

struct Station;
class Dialogs;

// The client editor: one client's seven texts. OK closes it only when the
// checks pass; the caller then stores client().
class TFclient_edit : public QDialog
{
    Q_OBJECT
public:
    TFclient_edit(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TFclient_edit() override;

    // Fills the fields; the focus starts in the code.
    void set_client(const client_record &client);
    client_record client() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::TFclient_edit> ui;
    Station &station_;
    Dialogs &dialogs_;
};
