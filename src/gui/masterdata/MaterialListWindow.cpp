/*
 * Lists materials with prices, VAT, stock state and card code, and lets the operator search, add,
 * edit, delete, copy and print them. The constructor builds a ten-column TableModel whose cells
 * come from cell(), hands the shared widgets to the MasterListWindow base through bind(), and
 * loads every material. load() refills rows_ through material_rows and warns once per run about
 * each unreadable line. add, edit and remove go through the one MaterialEditDialog and the core
 * material operations, then reload and reselect through store_added_or_changed. copy and print use
 * the same rows_ the table shows, so they follow the current search filter.
 */
#include "gui/masterdata/MaterialListWindow.h"

#include "ui_MaterialListWindow.h"

#include "core/masterdata/master_copy.h"
#include "core/masterdata/master_forms.h"
#include "core/masterdata/master_tables.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"
#include "gui/app/WaitCursor.h"
#include "gui/app/icons.h"
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/print/LinePrinter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Width of the card-reader column while it is shown; set_card_reader_shown sets zero to hide it,
// and the constructor's width list ends with this value so both agree.
constexpr int kCardColumnWidth = 90;

} // namespace

MaterialListWindow::MaterialListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                                       QWidget *parent)
    : MasterListWindow(station, dialogs, platform, parent),
      ui(std::make_unique<Ui::MaterialListWindow>()), below_zero_(icons::stock_below_zero()),
      at_minimum_(icons::stock_at_minimum())
{
    ui->setupUi(this);
    // cell() reads the column index straight as a MaterialColumn, so these headers are taken in
    // that enum's order.
    model_ = new TableModel(
        {QStringLiteral("i"), QStringLiteral("O"), QStringLiteral("Kod"),
         QString::fromUtf8("Nazwa materiału"), QStringLiteral("Cena netto"), QStringLiteral("VAT"),
         QStringLiteral("Cena brutto"), QStringLiteral("Min."), QStringLiteral("Magazyn"),
         QStringLiteral("Kod czytn.")},
        [this](int row, int column, int role) { return cell(row, column, role); }, this);
    // The base class takes over the list, search field, search indicator and OK, cancel and close
    // buttons; this window wires only its own add, edit, delete, copy and print buttons.
    Controls c;
    c.list = ui->LVmaterial;
    c.search = ui->Esearch_mat;
    c.search_on = ui->Lsearch_enable;
    c.ok = ui->BBok;
    c.cancel = ui->BBcancel;
    c.close = ui->BBclose;
    c.pick_hint = QString::fromUtf8("Kliknij dwukrotnie aby wybrać materiał");
    c.not_selected_key = "M_FMATERIAL_MATERIAL_NOT_SELECTED";
    bind(c, model_);
    int column = 0;
    // Widths are applied to columns 0 to 9 in order, one per header above.
    for (int width : {24, 24, 70, 280, 80, 50, 80, 90, 90, kCardColumnWidth})
        ui->LVmaterial->setColumnWidth(column++, width);
    ui->SBcopy->setToolTip(QString::fromUtf8("Kopiuj tabelę materiałów do schowka"));
    ui->SBprint->setToolTip(QString::fromUtf8("Drukuj tabelę materiałów"));

    // One editor serves both add and edit; as a child of this window it is owned by it, and
    // set_card_reader_shown forwards to it.
    editor_ = new MaterialEditDialog(station_, dialogs_, this);
    connect(ui->BBadd, &QPushButton::clicked, this, &MaterialListWindow::add);
    connect(ui->BBedit, &QPushButton::clicked, this, &MaterialListWindow::edit);
    connect(ui->BBdelete, &QPushButton::clicked, this, &MaterialListWindow::remove);
    connect(ui->SBcopy, &QToolButton::clicked, this, &MaterialListWindow::copy);
    connect(ui->SBprint, &QToolButton::clicked, this, &MaterialListWindow::print);
    // An empty filter reads every material, so the list is filled before the window is first
    // opened.
    load({});
}

MaterialListWindow::~MaterialListWindow() = default;

int MaterialListWindow::decimals() const
{
    // The station's number of decimal places, used for every price shown, copied or printed.
    return station_.settings.Ilosc_miejsc_dziesietnych;
}

void MaterialListWindow::set_edit_allowed(bool allowed)
{
    ui->BBedit->setEnabled(allowed);
    ui->BBdelete->setEnabled(allowed);
}

void MaterialListWindow::set_card_reader_shown(bool shown)
{
    // Hiding by a zero width instead of removing the column keeps every column index, and so the
    // MaterialColumn mapping, unchanged.
    ui->LVmaterial->setColumnWidth(int(MaterialColumn::CardCode), shown ? kCardColumnWidth : 0);
    editor_->set_card_reader_shown(shown);
}

m_record MaterialListWindow::picked() const
{
    // selected_row() is negative when nothing is selected, and then an empty m_record is returned.
    const int row = selected_row();
    return row >= 0 ? rows_[row].material : m_record{};
}

void MaterialListWindow::load(const QString &filter)
{
    // begin_reset before the read and end_reset after it keep the view from reading rows_ while it
    // is replaced; end_reset receives the new row count.
    WaitCursor wait;
    QList<StoreError> problems;
    model_->begin_reset();
    const Result read = material_rows(station_, filter, &rows_, &problems);
    model_->end_reset(int(rows_.size()));
    report_read(read, QString::fromUtf8("Nie znaleziono pliku z materiałami!"));
    // A line mended by hand is shown once a run, not at every key of a search.
    for (const StoreError &e : problems) {
        const QString key = QString::number(e.line) + QLatin1Char(':') + e.message;
        if (!reported_.contains(key)) {
            reported_.insert(key);
            dialogs_.warning(this, e.text());
        }
    }
}

QVariant MaterialListWindow::cell(int row, int column, int role) const
{
    // row is taken as within rows_, since the model asks only for rows below the count given to
    // end_reset.
    const MaterialRow &r = rows_[row];
    const auto c = MaterialColumn(column);
    switch (role) {
    case Qt::DisplayRole:
        return material_cell(r.material, c, decimals());
    // Only the Icon column gets a picture, and only for BelowZero or AtMinimum stock; any other
    // state shows none.
    case Qt::DecorationRole:
        if (c == MaterialColumn::Icon && r.state == StockState::BelowZero)
            return below_zero_;
        if (c == MaterialColumn::Icon && r.state == StockState::AtMinimum)
            return at_minimum_;
        break;
    case Qt::TextAlignmentRole:
        // The numeric columns are aligned right so their digits line up.
        if (c == MaterialColumn::PriceNet || c == MaterialColumn::Vat ||
            c == MaterialColumn::PriceGross || c == MaterialColumn::Minimum ||
            c == MaterialColumn::Stock)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    // An empty QVariant for any other role or column leaves the view's defaults in place.
    return {};
}

void MaterialListWindow::opening()
{
    // Every opening starts from an empty search and a fresh read of the file.
    clear_search_and_load();
}

QString MaterialListWindow::missing_file_text() const
{
    return QString::fromUtf8(
        "Plik z materiałami nie istnieje !?!?!? Błąd systemu lub uszkodzony dysk?!?!?");
}

QString MaterialListWindow::record_gone_text() const
{
    return station_.messages.text("M_FMATERIAL_MATERIAL_GONE");
}

void MaterialListWindow::store_added_or_changed(const m_record &material)
{
    // Reloading with the search cleared makes the stored material appear in rows_ whatever the
    // earlier filter was; if no row has its name, row 0 is selected and an error is shown.
    clear_search_and_load();
    for (int i = 0; i < rows_.size(); ++i) {
        // Matched by name only, so the first row with the same name is the one selected.
        if (rows_[i].material.name == material.name) {
            select_row(i, true);
            return;
        }
    }
    select_row(0);
    dialogs_.error(this, QString::fromUtf8("Błąd!? Brak materiału."));
}

void MaterialListWindow::add()
{
    // The VAT rates must be read first; the new form takes the first rate, and value(0) gives a
    // default value when the list is empty.
    if (editor_->read_vat_rates() == Result::Failed)
        return;
    MaterialForm fresh;
    // The next free code is proposed, and the card code starts as "1".
    fresh.code = material_next_code(station_);
    fresh.vat = editor_->vat_list().value(0);
    fresh.card_code = QStringLiteral("1");
    editor_->set_form(fresh);
    if (editor_->exec() != QDialog::Accepted)
        return;
    m_record added = editor_->material();
    // The proposed code is passed alongside the edited record, which material_add can change
    // through the pointer; even after a failure store_added_or_changed runs, reloading the list
    // and looking for the material by name.
    const Result result = material_add(station_, &added, fresh.code);
    if (!result.ok())
        dialogs_.error(this, station_.messages.text(result.error));
    store_added_or_changed(added);
}

void MaterialListWindow::edit()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8("Nie wskazano materiału!"));
        return;
    }
    const m_record &shown = rows_[row].material;
    m_record old;
    // The record is read again from the file by code and name, so the editor shows what is stored
    // now rather than the possibly stale row; when change_failed says the lookup failed, nothing
    // is edited.
    if (change_failed(material_find(station_, shown.code, shown.name, &old)))
        return;
    if (editor_->read_vat_rates() == Result::Failed)
        return;
    editor_->set_form(material_form(old, decimals()));
    if (editor_->exec() != QDialog::Accepted)
        return;
    const m_record changed = editor_->material();
    // Both the record as stored and the edited one are passed, so the core can find the old entry
    // to replace.
    if (change_failed(material_change(station_, old, changed)))
        return;
    store_added_or_changed(changed);
}

void MaterialListWindow::remove()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FMATERIAL_MATERIAL_NOT_SELECTED"));
        return;
    }
    const m_record shown = rows_[row].material;
    const QString question = station_.messages.text("M_FMATERIAL_CONFIRM_DELETE_MATERIAL") +
                             QLatin1Char(' ') + shown.code + QStringLiteral(" ?");
    if (!dialogs_.confirm(this, question)) {
        // Declining returns the focus to the list and leaves the material in place.
        ui->LVmaterial->setFocus();
        return;
    }
    m_record old;
    if (change_failed(material_find(station_, shown.code, shown.name, &old)))
        return;
    if (change_failed(material_remove(station_, old)))
        return;
    clear_search_and_load();
    // The same row index is selected after the reload, so the material that followed the deleted
    // one is highlighted.
    select_row(row, true);
}

void MaterialListWindow::copy()
{
    WaitCursor wait;
    // The clipboard text is built from the rows now listed, with the station's decimal separator.
    QGuiApplication::clipboard()->setText(
        materials_clipboard_text(rows_, decimals(), station_.decimal_separator));
}

void MaterialListWindow::print()
{
    // print_table asks for confirmation first and then prints the rows now listed, formatted with
    // the same decimals.
    print_table(station_, dialogs_, platform_, this, materials_table(station_.messages),
                materials_table_rows(rows_, decimals()));
}
