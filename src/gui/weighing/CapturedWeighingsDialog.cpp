/*
 * Lists the automatically captured weighings that captured_weighings reads into rows_, and lets
 * the operator pick one or delete them by time. choose drives the modal run: fill reads the file
 * and redraws the list, exec waits, and on acceptance the selected row is copied out to the
 * caller. rows_ is the source for the tree, and each change to it is followed by show_rows, which
 * rebuilds every item in order, so a tree row's index is its index in rows_. Deleting goes by
 * time, so all lines sharing the picked time leave the file and the list together.
 */
#include "gui/weighing/CapturedWeighingsDialog.h"

#include "ui_CapturedWeighingsDialog.h"

#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/WaitCursor.h"

#include <QSet>

CapturedWeighingsDialog::CapturedWeighingsDialog(Station &station, Dialogs &dialogs,
                                                 QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CapturedWeighingsDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    // Column 1 holds the masses; the header is right-aligned to line up with the items aligned the
    // same way in show_rows.
    ui->LVweights->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ui->LVweights->setColumnWidth(0, 200);
    connect(ui->BBok, &QPushButton::clicked, this, &CapturedWeighingsDialog::choose_selected);
    connect(ui->LVweights, &QTreeWidget::itemDoubleClicked, this,
            &CapturedWeighingsDialog::choose_selected);
    connect(ui->BBdelete, &QPushButton::clicked, this, &CapturedWeighingsDialog::delete_selected);
    connect(ui->BBdelete_all, &QPushButton::clicked, this, &CapturedWeighingsDialog::delete_all);
    connect(ui->BBcancel, &QPushButton::clicked, this, &QDialog::reject);
}

CapturedWeighingsDialog::~CapturedWeighingsDialog() = default;

bool CapturedWeighingsDialog::choose(CapturedRow *chosen)
{
    fill();
    // The dialog is accepted only through choose_selected, which refuses when nothing is selected,
    // so selected_row is not -1 on the next line.
    if (exec() != QDialog::Accepted)
        return false;
    *chosen = rows_[selected_row()];
    return true;
}

void CapturedWeighingsDialog::fill()
{
    Result read;
    {
        // The wait cursor lives only for the read, so it is gone before any message box below
        // opens.
        WaitCursor wait;
        read = captured_weighings(station_, &rows_);
    }
    // Drawn before the messages, so whatever rows were read are on screen while the error or
    // warning is shown.
    show_rows();
    if (read.failed())
        dialogs_.error(this, station_.messages.text(read.error));
    else if (!read.error.ok()) // the rest is listed; the line to mend is named
        dialogs_.warning(this, station_.messages.text(read.error));
}

void CapturedWeighingsDialog::show_rows()
{
    ui->LVweights->clear();
    for (const CapturedRow &row : std::as_const(rows_)) {
        auto *item = new QTreeWidgetItem(ui->LVweights, {row.time, row.mass});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    ui->LVweights->setFocus();
    if (!rows_.isEmpty())
        ui->LVweights->setCurrentItem(ui->LVweights->topLevelItem(0));
}

int CapturedWeighingsDialog::row_count() const
{
    return int(rows_.size());
}

int CapturedWeighingsDialog::selected_row() const
{
    QTreeWidgetItem *item = ui->LVweights->currentItem();
    // A current item that is not selected counts as no choice and gives -1, the same as an empty
    // list.
    return item && item->isSelected() ? ui->LVweights->indexOfTopLevelItem(item) : -1;
}

void CapturedWeighingsDialog::choose_selected()
{
    if (selected_row() < 0) {
        dialogs_.error(this, station_.messages.text("M_FAUTOADD_WEIGHTS_WEIGHT_NOT_SELECTED"));
        return;
    }
    accept();
}

void CapturedWeighingsDialog::delete_selected()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, QStringLiteral("Nie wskazano ważenia!"));
        return;
    }
    const QString time = rows_[row].time;
    // Several lines can share one time; with rows 10:00, 10:00, 10:05 and the first picked, lines
    // is 2 and the question says both will go.
    const auto lines = std::count_if(rows_.cbegin(), rows_.cend(),
                                     [&](const CapturedRow &r) { return r.time == time; });
    QString question = station_.messages.text("M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_WEIGHT") +
                       QLatin1Char(' ') + time + QStringLiteral(" ?");
    // Every line of the time goes: say so when it is more than the one row.
    if (lines > 1)
        question +=
            QStringLiteral("\r(ważeń o tym czasie: %1, wszystkie zostaną usunięte)").arg(lines);
    if (dialogs_.confirm(this, question)) {
        // Removal is by time, so the file loses every line with that time, matching the count
        // shown in the question.
        const Result removed = remove_captured_weighings(station_, {time});
        if (removed.failed())
            dialogs_.error(this, station_.messages.text(removed.error));
        else
            rows_.removeIf([&](const CapturedRow &r) { return r.time == time; });
        // Redrawn on failure too; rows_ is then unchanged and the list looks as before.
        show_rows();
        // Keeps the cursor near the deleted row: with 5 rows, row 4 picked and 2 lines of its time
        // removed, 3 rows remain and min(4, 2) selects the last one.
        if (!rows_.isEmpty())
            ui->LVweights->setCurrentItem(
                ui->LVweights->topLevelItem(std::min<int>(row, int(rows_.size()) - 1)));
    }
    ui->LVweights->setFocus();
}

void CapturedWeighingsDialog::delete_all()
{
    if (!dialogs_.confirm(
            this, station_.messages.text("M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_ALL_WEIGHTS"))) {
        ui->LVweights->setFocus();
        return;
    }
    // The weighings listed, not the file: a capture written since the list
    // was read is not deleted unseen.
    QStringList times;
    for (const CapturedRow &r : std::as_const(rows_))
        times << r.time;
    const Result removed = remove_captured_weighings(station_, times);
    // On failure rows_ is kept, so the list still shows what may remain in the file.
    if (removed.failed()) {
        dialogs_.error(this, station_.messages.text(removed.error));
        return;
    }
    rows_.clear();
    show_rows();
}
