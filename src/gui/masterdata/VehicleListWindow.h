#pragma once

#include "core/masterdata/master_lists.h"
#include "gui/masterdata/MasterListWindow.h"

#include <memory>

namespace Ui {
class VehicleListWindow;
}

class TableModel;
class VehicleEditDialog;
class ClientListWindow;
struct VehicleForm;

// The vehicles window: lists pojazdy.txt with each vehicle's stored tare,
// searches, adds, edits, deletes, copies and prints vehicles. It only
// manages; the weighing document finds vehicles on its own.
class VehicleListWindow : public MasterListWindow
{
    Q_OBJECT
public:
    VehicleListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                      QWidget *parent = nullptr);
    ~VehicleListWindow() override;

    // The clients window that the vehicle editor picks clients from.
    void set_client_picker(ClientListWindow *clients);
    // The card-number column and the card toggles.
    void set_card_reader_shown(bool shown);
    // A card read by the card reader: the vehicle editor takes it while its
    // toggle is down, else this window searches for it while "Wyszukaj z
    // karty" is down. False when neither waits for a card.
    bool take_card(const QString &number);

    const QList<VehicleRow> &rows() const { return rows_; }
    VehicleEditDialog &editor() const { return *editor_; }

protected:
    void load(const QString &filter) override;
    void opening() override;

private:
    void add();
    void edit();
    void remove();
    void copy();
    void print();
    void select_vehicle(const VehicleForm &vehicle);
    QString missing_file_text() const override;
    QString record_gone_text() const override;

    std::unique_ptr<Ui::VehicleListWindow> ui;
    TableModel *model_;
    VehicleEditDialog *editor_;
    QList<VehicleRow> rows_;
};
