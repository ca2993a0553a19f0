/*
 * Lists vehicles with their stored tare and card number, and lets the operator search, add, edit,
 * delete, copy and print them. An eleven-column TableModel reads its cells from rows_, and the
 * MasterListWindow base handles the list, the search and the close button. add, edit and remove go
 * through one VehicleEditDialog and the core vehicle operations, then reload and reselect. Each
 * row keeps its file line as read, and edit and remove pass that line on so the stored entry is
 * matched exactly. take_card offers a card number to the editor first and then to this window's
 * card search; the constructor loads nothing, opening() does.
 */
#include "gui/masterdata/VehicleListWindow.h"

#include "ui_VehicleListWindow.h"

#include "core/masterdata/master_copy.h"
#include "core/masterdata/master_forms.h"
#include "core/masterdata/master_tables.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"
#include "gui/app/WaitCursor.h"
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/print/LinePrinter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Width of the card column while it is shown; set_card_reader_shown sets zero to hide it.
constexpr int kCardColumnWidth = 190;

} // namespace

VehicleListWindow::VehicleListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                                     QWidget *parent)
    : MasterListWindow(station, dialogs, platform, parent),
      ui(std::make_unique<Ui::VehicleListWindow>())
{
    ui->setupUi(this);
    // The column index is read straight as a VehicleColumn, so the headers follow that enum's
    // order; only the tare column is aligned right.
    model_ = new TableModel(
        {QStringLiteral("Nr rej."), QStringLiteral("Kierowca"), QStringLiteral("Kod ko."),
         QString::fromUtf8("Skrót ko."), QStringLiteral("Kontrahent"), QStringLiteral("Adres"),
         QStringLiteral("NIP"), QStringLiteral("Regon"), QStringLiteral("Tara"),
         QStringLiteral("Czas tarowania"), QStringLiteral("Karta czytnika")},
        [this](int row, int column, int role) -> QVariant {
            const auto c = VehicleColumn(column);
            if (role == Qt::DisplayRole)
                return rows_[row].cell(c);
            if (role == Qt::TextAlignmentRole && c == VehicleColumn::Tare)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        },
        this);
    // Only the close button is given, with no OK or cancel.
    Controls c;
    c.list = ui->LVcar;
    c.search = ui->Esearch_car;
    c.search_on = ui->Lsearch_enable;
    c.close = ui->BBclose;
    bind(c, model_);
    int column = 0;
    for (int width : {90, 140, 60, 90, 200, 200, 90, 90, 70, 140, kCardColumnWidth})
        ui->LVcar->setColumnWidth(column++, width);
    ui->SBcopy->setToolTip(QString::fromUtf8("Kopiuj tabelę pojazdów do schowka"));
    ui->SBprint->setToolTip(QString::fromUtf8("Drukuj tabelę pojazdów"));
    // Only pressing the search toggle shows the hint; releasing it does nothing.
    connect(ui->SBsearch_card, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            dialogs_.information(this, QString::fromUtf8("Naciśnij OK i zbliż kartę do czytnika, "
                                                         "aby wyszukać pojazd który jest do niej "
                                                         "przypisany."));
    });

    // The editor is a child of this window, so the window owns it.
    editor_ = new VehicleEditDialog(station_, dialogs_, this);
    connect(ui->BBadd, &QPushButton::clicked, this, &VehicleListWindow::add);
    connect(ui->BBedit, &QPushButton::clicked, this, &VehicleListWindow::edit);
    connect(ui->BBdelete, &QPushButton::clicked, this, &VehicleListWindow::remove);
    connect(ui->SBcopy, &QToolButton::clicked, this, &VehicleListWindow::copy);
    connect(ui->SBprint, &QToolButton::clicked, this, &VehicleListWindow::print);
}

VehicleListWindow::~VehicleListWindow() = default;

void VehicleListWindow::set_client_picker(ClientListWindow *clients)
{
    // Until this is called, the editor's client button leaves the fields unchanged.
    editor_->set_client_picker(clients);
}

void VehicleListWindow::set_card_reader_shown(bool shown)
{
    // A zero width hides the column without changing any column index; the search toggle and the
    // editor's toggle are shown or hidden with it.
    ui->LVcar->setColumnWidth(int(VehicleColumn::Card), shown ? kCardColumnWidth : 0);
    ui->SBsearch_card->setVisible(shown);
    editor_->set_card_reader_shown(shown);
}

bool VehicleListWindow::take_card(const QString &number)
{
    // The editor is asked first, so while its read toggle is down the card goes into the vehicle
    // being edited and this window's search toggle is left as it is.
    if (editor_->take_card(number))
        return true;
    // When the window is hidden or the search toggle is up, false lets the caller use the number
    // elsewhere.
    if (!isVisible() || !ui->SBsearch_card->isChecked())
        return false;
    // Signals are blocked so that releasing the toggle does not emit toggled.
    ui->SBsearch_card->blockSignals(true);
    ui->SBsearch_card->setChecked(false);
    ui->SBsearch_card->blockSignals(false);
    // As if typed: the search field's own rules (capitals, from three
    // characters on) apply to a card number too.
    ui->Esearch_car->setText(number);
    // setText alone does not emit textEdited; the explicit emit runs whatever search handling is
    // connected to that signal.
    emit ui->Esearch_car->textEdited(number);
    return true;
}

void VehicleListWindow::load(const QString &filter)
{
    WaitCursor wait;
    model_->begin_reset();
    // vehicle_rows replaces rows_ between the two model resets; unlike the materials window, no
    // per-line problems are gathered.
    const Result read = vehicle_rows(station_, filter, &rows_);
    model_->end_reset(int(rows_.size()));
    report_read(read, QString::fromUtf8("Nie znaleziono pliku z pojazdami!"));
}

void VehicleListWindow::opening()
{
    // Each opening releases the card search toggle without emitting toggled, then clears the
    // search and reads the file.
    ui->SBsearch_card->blockSignals(true);
    ui->SBsearch_card->setChecked(false);
    ui->SBsearch_card->blockSignals(false);
    clear_search_and_load();
}

void VehicleListWindow::select_vehicle(const VehicleForm &v)
{
    // Matched on registration, driver and client code, the three fields the delete question shows;
    // the first match wins, and with none row 0 is selected and an error shown.
    for (int i = 0; i < rows_.size(); ++i) {
        const VehicleRow &r = rows_[i];
        if (r.cell(VehicleColumn::Registry) == v.registry &&
            r.cell(VehicleColumn::Driver) == v.driver &&
            r.cell(VehicleColumn::ClientCode) == v.client_code) {
            select_row(i, true);
            return;
        }
    }
    select_row(0);
    dialogs_.error(this, QString::fromUtf8("Błąd!? Brak pojazdu."));
}

QString VehicleListWindow::missing_file_text() const
{
    return QString::fromUtf8(
        "Plik z pojazdami nie istnieje !?!?!? Błąd systemu lub uszkodzony dysk?!?!?");
}

QString VehicleListWindow::record_gone_text() const
{
    return station_.messages.text("M_FCAR_CAR_GONE");
}

void VehicleListWindow::add()
{
    // A new vehicle starts from an empty form.
    editor_->set_vehicle({});
    if (editor_->exec() != QDialog::Accepted)
        return;
    const VehicleForm added = editor_->vehicle();
    // vehicle_line builds the file line from the form; even after a failure the list is reloaded
    // and searched for the vehicle.
    const Result result = vehicle_add(station_, vehicle_line(added));
    if (!result.ok())
        dialogs_.error(this, station_.messages.text(result.error));
    clear_search_and_load();
    select_vehicle(added);
}

void VehicleListWindow::edit()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8("Nie wskazano pojazdu!"));
        return;
    }
    // The line as read, not one rebuilt from the cells: a line with fewer
    // than nine fields would otherwise never be found again.
    const QString old_line = rows_[row].line;
    editor_->set_vehicle(vehicle_form(old_line));
    if (editor_->exec() != QDialog::Accepted)
        return;
    const VehicleForm changed = editor_->vehicle();
    // The old line as read and the new line built from the edited form are passed, so the core
    // replaces exactly the stored entry.
    if (change_failed(vehicle_change(station_, old_line, vehicle_line(changed))))
        return;
    clear_search_and_load();
    select_vehicle(changed);
}

void VehicleListWindow::remove()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FCAR_CAR_NOT_SELECTED"));
        return;
    }
    // A reference into rows_, used only before the reload replaces the list.
    const VehicleRow &r = rows_[row];
    const QString question =
        station_.messages.text("M_FCAR_CONFIRM_DELETE_CAR") + QLatin1Char(' ') +
        r.cell(VehicleColumn::Registry) + QStringLiteral(" / ") + r.cell(VehicleColumn::Driver) +
        QStringLiteral(" / ") + r.cell(VehicleColumn::ClientCode) + QStringLiteral(" ?");
    if (!dialogs_.confirm(this, question)) {
        ui->LVcar->setFocus();
        return;
    }
    // The vehicle is removed by its line as read, not by the shown cells.
    if (change_failed(vehicle_remove(station_, r.line)))
        return;
    clear_search_and_load();
    // The same row index is selected after the reload, so the vehicle that followed the deleted
    // one is highlighted.
    select_row(row, true);
}

void VehicleListWindow::copy()
{
    WaitCursor wait;
    // The clipboard text is built from the rows now listed.
    QGuiApplication::clipboard()->setText(vehicles_clipboard_text(rows_));
}

void VehicleListWindow::print()
{
    // print_table asks for confirmation first and then prints the rows now listed.
    print_table(station_, dialogs_, platform_, this, vehicles_table(station_.messages),
                vehicles_table_rows(rows_));
}
