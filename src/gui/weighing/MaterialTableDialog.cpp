/*
 * Edits the split of one weighing's net mass among several materials: rows_ holds each material's
 * code, name and mass, and net_ the net the rows must account for. prepare sets both; each edit
 * changes rows_ and then calls recompute, which prices the rows again with price_material_table,
 * redraws the table and the sums, and shows what net_ still lacks. The table widget only shows
 * rows_; its selection, the top row of the first selected range, names the row an edit applies to.
 * accept closes the dialog only when the remainder shown is zero and at least two rows are
 * present.
 */
#include "gui/weighing/MaterialTableDialog.h"

#include "ui_MaterialTableDialog.h"

#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"

#include <QTableWidgetItem>

namespace {

const char *const kNoneSelected = "Nie wybrano żadnego materiału!";
const char *const kBadMass = "Podano nieprawidłową wartość";

} // namespace

MaterialTableDialog::MaterialTableDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MaterialTableDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    connect(ui->BBadd, &QPushButton::clicked, this, &MaterialTableDialog::add_material);
    connect(ui->BBdelete, &QPushButton::clicked, this, &MaterialTableDialog::remove_material);
    connect(ui->BBchange, &QPushButton::clicked, this, &MaterialTableDialog::change_mass);
    connect(ui->BBfill, &QPushButton::clicked, this, &MaterialTableDialog::fill_missing);
    connect(ui->BBok, &QPushButton::clicked, this, &MaterialTableDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &MaterialTableDialog::reject);
}

MaterialTableDialog::~MaterialTableDialog() = default;

QString MaterialTableDialog::mass(double v) const
{
    // Mass texts use the station's decimal places; accept compares these texts, not the doubles.
    return mass_text(v, station_.settings.Ilosc_miejsc_dziesietnych);
}

void MaterialTableDialog::prepare(const QList<MaterialTableRow> &rows, double net)
{
    rows_ = rows;
    net_ = net;
    recompute();
}

double MaterialTableDialog::missing_mass() const
{
    // Net minus the summed masses: net 1000 with rows of 600 and 350 leaves 50; it turns negative
    // when the rows outweigh the net.
    return net_ - table_sums(rows_).mass;
}

int MaterialTableDialog::selected() const
{
    const QList<QTableWidgetSelectionRange> ranges = ui->LVmaterial->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

// Prices change in material.txt meanwhile, so every change prices the
// whole table again.
void MaterialTableDialog::recompute()
{
    // Read before the table is refilled, then reapplied below only if that row still exists.
    const int keep = selected();
    // A pricing error is reported, but the table is still drawn from rows_ as they stand.
    if (const Result priced = price_material_table(station_, &rows_); !priced.ok())
        dialogs_.error(this, station_.messages.text(priced.error));
    QTableWidget *t = ui->LVmaterial;
    // Setting the row count also drops table rows left over after a removal.
    t->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const MaterialTableRow &r = rows_[i];
        const QStringList cells = {r.code,
                                   r.name,
                                   mass(r.mass),
                                   money_text(r.total_net),
                                   money_text(r.total_vat),
                                   money_text(r.total_gross)};
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    if (keep >= 0 && keep < rows_.size())
        t->selectRow(keep);
    const MaterialTableSums sums = table_sums(rows_);
    ui->Lsum_mass->setText(mass(sums.mass));
    ui->Lsum_net->setText(money_text(sums.net));
    ui->Lsum_vat->setText(money_text(sums.vat));
    ui->Lsum_gross->setText(money_text(sums.gross));
    ui->Lmissing->setText(mass(missing_mass()));
}

bool MaterialTableDialog::ask_mass(const QString &name, const QString &shown, double *value)
{
    Dialogs::Prompt prompt{QString::fromUtf8("Masa materiału"),
                           QString::fromUtf8("Podaj masę materiału [") + name + QLatin1Char(']'),
                           shown};
    if (!dialogs_.input(this, prompt))
        return false;
    // An unparsable entry is reported and gives false with the value 0, so change_mass leaves the
    // row's mass as it was.
    if (!parse_number(prompt.text.trimmed(), value)) {
        dialogs_.error(this, QString::fromUtf8(kBadMass));
        *value = 0;
        return false;
    }
    *value = table_mass(*value, station_.settings.Ilosc_miejsc_dziesietnych);
    return true;
}

void MaterialTableDialog::add_material()
{
    m_record picked;
    // With no picker set, or none chosen, the button does nothing.
    if (!picker_ || !picker_(&picked))
        return;
    Dialogs::Prompt prompt{
        QString::fromUtf8("Masa materiału"),
        QString::fromUtf8("Podaj masę materiału [") + picked.name + QLatin1Char(']'), QString()};
    // Without a mass the row could not be summed: a cancelled prompt adds nothing.
    if (!dialogs_.input(this, prompt))
        return;
    MaterialTableRow row;
    row.code = picked.code;
    row.name = picked.name;
    // A mass that does not parse is reported, yet the row is still added with mass 0; change_mass
    // can correct it afterwards.
    if (!parse_number(prompt.text.trimmed(), &row.mass)) {
        dialogs_.error(this, QString::fromUtf8(kBadMass));
        row.mass = 0;
    }
    row.mass = table_mass(row.mass, station_.settings.Ilosc_miejsc_dziesietnych);
    rows_.append(row);
    // The table grows and selects the new last row before recompute, so recompute's kept selection
    // is the new material.
    ui->LVmaterial->setRowCount(int(rows_.size()));
    ui->LVmaterial->selectRow(int(rows_.size()) - 1);
    recompute();
}

void MaterialTableDialog::remove_material()
{
    const int row = selected();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8(kNoneSelected));
        return;
    }
    rows_.removeAt(row);
    // Clearing the selection makes recompute keep nothing, so no other row is left selected after
    // the one below moves up.
    ui->LVmaterial->clearSelection();
    recompute();
}

void MaterialTableDialog::change_mass()
{
    const int row = selected();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8(kNoneSelected));
        return;
    }
    double value = 0;
    if (!ask_mass(rows_[row].name, mass(rows_[row].mass), &value))
        return;
    rows_[row].mass = value;
    recompute();
}

void MaterialTableDialog::fill_missing()
{
    const int row = selected();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8(kNoneSelected));
        return;
    }
    // Adds the remainder to the selected row: net 1000, rows 600 and 350, the 350 row selected
    // becomes 400 and the remainder 0. A negative remainder lowers the row's mass.
    rows_[row].mass += missing_mass();
    recompute();
}

void MaterialTableDialog::accept()
{
    // Priced again first, so the totals and the remainder follow the current prices before they
    // are checked.
    recompute();
    // Compared as shown: what the operator sees as 0 is 0.
    if (mass(missing_mass()) != mass(0)) {
        dialogs_.error(this, QString::fromUtf8("Brakująca masa jest różna od zera!"));
        return;
    }
    // Checked only after the mass balances, so a single row covering the whole net is still
    // refused.
    if (rows_.size() < 2) {
        dialogs_.error(this,
                       QString::fromUtf8("Ekran służy do wprowadzania 2 lub więcej materiałów!"));
        return;
    }
    QDialog::accept();
}
