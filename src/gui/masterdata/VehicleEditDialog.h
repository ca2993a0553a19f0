#pragma once

#include "core/masterdata/master_forms.h"

#include <QDialog>

#include <memory>

namespace Ui {
class VehicleEditDialog;
}

struct Station;
class Dialogs;
class ClientListWindow;

// The vehicle editor: registration, driver, card number, and a copy of the
// client's data chosen from the clients window. OK closes it only when the
// checks pass; the caller then stores vehicle().
class VehicleEditDialog : public QDialog
{
    Q_OBJECT
public:
    VehicleEditDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~VehicleEditDialog() override;

    void set_client_picker(ClientListWindow *clients) { clients_ = clients; }
    void set_card_reader_shown(bool shown);
    // A card read by the card reader while "Odczytaj kartę" is down goes
    // into the card field and releases the toggle; false when not taken.
    bool take_card(const QString &number);

    // Fills the fields and releases the card toggle; the focus starts in
    // the registration.
    void set_vehicle(const VehicleForm &vehicle);
    VehicleForm vehicle() const;

public slots:
    void accept() override;

private:
    void pick_client();
    void registration_left();

    std::unique_ptr<Ui::VehicleEditDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    ClientListWindow *clients_ = nullptr;
};
