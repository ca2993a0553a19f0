/*
 * The report window's page that writes one waste record card per checked material, for the year in
 * the spin box. activate sets the year and fills the list with the material rows sorted by name,
 * and the count label is refreshed on each change of a check. generate gathers the checked
 * materials into a RecordCardBatch and hands the writing to CardBatchRun, which asks for the
 * folder and passes it to the batch through the lambda.
 */
#include "gui/reports/RecordCardPage.h"

#include "ui_RecordCardPage.h"

#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/wastecards/waste_card_batch.h"
#include "gui/app/Dialogs.h"
#include "gui/reports/CardBatchRun.h"

#include <QHeaderView>

#include <algorithm>

namespace {

enum Column
{
    Code = 0,
    Name = 1
};

} // namespace

RecordCardPage::RecordCardPage(Station &station, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RecordCardPage>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    // CardBatchRun is parented to this page, so it ends with the page; the raw pointer is not
    // deleted here.
    run_ = new CardBatchRun(this, dialogs_, ui->PBreport3, ui->BBreport3_cancel);
    QTreeWidget *list = ui->LVreport3_material;
    list->header()->resizeSection(Code, 120);
    list->setSortingEnabled(false);
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        // Only a change in the check column changes the count.
        if (column == Code)
            count_checked();
    });
    connect(ui->SBreport3_check_all_material, &QToolButton::clicked, this,
            &RecordCardPage::check_all);
    connect(ui->BBreport3_generate, &QPushButton::clicked, this, &RecordCardPage::generate);
    // Neither button is auto-default, so neither becomes the button that Enter presses.
    ui->BBreport3_generate->setAutoDefault(false);
    ui->BBreport3_cancel->setAutoDefault(false);
}

RecordCardPage::~RecordCardPage() = default;

bool RecordCardPage::activate()
{
    ui->SEreport3_year->setValue(station_.clock->now().date().year());
    load_materials();
    // Only a missing file makes this false; any other read status leaves it true.
    return !materials_missing_;
}

void RecordCardPage::load_materials()
{
    QList<MaterialRow> rows;
    const Result read = material_rows(station_, {}, &rows);
    materials_missing_ = read.status == Result::Missing;
    // Stable sort, so materials with equal names keep the order material_rows returned them in.
    std::stable_sort(rows.begin(), rows.end(), [](const MaterialRow &a, const MaterialRow &b) {
        return list_text_compare(a.material.name, b.material.name) < 0;
    });
    QTreeWidget *list = ui->LVreport3_material;
    // Signals are blocked while items are added and checked, so itemChanged does not recount for
    // each row; count_checked runs once at the end.
    const QSignalBlocker quiet(list);
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const MaterialRow &row : std::as_const(rows)) {
        auto *item = new QTreeWidgetItem(QStringList{row.material.code, row.material.name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Code, Qt::Unchecked);
        items.append(item);
    }
    list->addTopLevelItems(items);
    count_checked();
}

void RecordCardPage::check_all()
{
    QTreeWidget *list = ui->LVreport3_material;
    if (list->topLevelItemCount() == 0)
        return;
    // The first row decides: if it is checked, every row is unchecked, otherwise every row is
    // checked. Rows checked/unchecked/checked all become unchecked.
    const Qt::CheckState state =
        list->topLevelItem(0)->checkState(Code) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    {
        const QSignalBlocker quiet(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(Code, state);
    }
    // With signals blocked, the view is not told of the new checks, so it is repainted and the
    // count refreshed by hand.
    list->viewport()->update();
    count_checked();
}

void RecordCardPage::count_checked()
{
    ui->Lreport3_count->setText(QString::number(checked_rows(ui->LVreport3_material, Code)));
}

void RecordCardPage::generate()
{
    if (run_->running())
        return;
    if (const QString problem = card_template_problem(station_.data.waste_record_template());
        !problem.isEmpty()) {
        dialogs_.error(this, problem);
        return;
    }
    QTreeWidget *list = ui->LVreport3_material;
    RecordCardBatch batch;
    batch.year = ui->SEreport3_year->value();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->checkState(Code) != Qt::Checked)
            continue;
        // The first checked row without a code stops the whole batch, and that row is selected so
        // the operator sees which one it is.
        if (item->text(Code).isEmpty()) {
            list->setCurrentItem(item);
            list->setFocus();
            dialogs_.error(this, QString::fromUtf8(
                                     "Błąd! Nie można zaznaczyć materiału nie posiadającego kodu.\r"
                                     "Odznacz materiał lub wprowadź mu kod w bazie materiałów."));
            return;
        }
        batch.materials.append({item->text(Code), item->text(Name), batch.year});
    }
    if (batch.materials.isEmpty()) {
        dialogs_.error(this, QString::fromUtf8("Błąd! Nie zaznaczono żadnego materiału."));
        return;
    }
    run_->run(
        station_.reports_dir(),
        [&](const QString &folder, const CardWriter &writer, const CardBatchEvents &events) {
            // run calls this before it returns, so the batch captured by reference is still alive;
            // the folder chosen in run is set on the batch here.
            batch.target_folder = folder;
            return write_record_cards(station_, batch, writer, events);
        },
        QString::fromUtf8("Karty ewidencji odpadu zostały zapisane."));
}
