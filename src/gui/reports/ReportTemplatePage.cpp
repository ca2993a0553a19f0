/*
 * Lists the stored report templates, opens the page's one ReportTemplateDialog to add or edit
 * them, deletes them after confirmation, and keeps the report's range of days as text in two
 * labels. activate() fills the range only when it is still empty and then reloads the list. A
 * confirmed add or edit reloads the list and selects the stored name. The generate button only
 * emits generate_requested(); the caller reads selected_template(), from(), to() and report_kind()
 * to write the report.
 */
#include "gui/reports/ReportTemplatePage.h"

#include "ui_ReportTemplatePage.h"

#include "core/report/report_templates.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/folder_check.h"
#include "gui/reports/DatePickerDialog.h"
#include "gui/reports/ReportTemplateDialog.h"

#include <QHeaderView>

namespace {

// The labels hold dates in this form and from() and to() parse them back with it, so text in any
// other form yields an invalid QDate.
const QString kDateForm = QStringLiteral("yyyy-MM-dd");

} // namespace

ReportTemplatePage::ReportTemplatePage(Station &station, Dialogs &dialogs,
                                       DatePickerDialog &calendar, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReportTemplatePage>()), station_(station),
      dialogs_(dialogs), calendar_(calendar)
{
    ui->setupUi(this);
    // Made once and parented to the page, so every add and edit reuses the same editor.
    editor_ = new ReportTemplateDialog(station_, dialogs_, this);
    QTreeWidget *list = ui->LVreport2_layout;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->resizeSection(0, 220);

    connect(ui->BBadd_layout, &QPushButton::clicked, this, &ReportTemplatePage::add_template);
    connect(ui->BBedit_layout, &QPushButton::clicked, this, &ReportTemplatePage::edit_template);
    connect(ui->BBdelete_layout, &QPushButton::clicked, this, &ReportTemplatePage::delete_template);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &ReportTemplatePage::edit_template);
    connect(ui->BBdate_today2, &QPushButton::clicked, this, &ReportTemplatePage::set_today);
    connect(ui->BBdate_current_month2, &QPushButton::clicked, this,
            &ReportTemplatePage::set_current_month);
    connect(ui->SBcalendar_from2, &QToolButton::clicked, this, [this] { pick_date(true); });
    connect(ui->SBcalendar_to2, &QToolButton::clicked, this, [this] { pick_date(false); });
    connect(ui->BBreport2_generate, &QPushButton::clicked, this,
            &ReportTemplatePage::generate_requested);
}

ReportTemplatePage::~ReportTemplatePage() = default;

void ReportTemplatePage::activate()
{
    // An empty label means no range was set yet; otherwise the range chosen earlier is kept
    // between openings.
    if (ui->Lday_from2->text().isEmpty())
        set_today();
    load_templates();
}

void ReportTemplatePage::load_templates()
{
    QTreeWidget *list = ui->LVreport2_layout;
    list->clear();
    QList<ReportTemplate> templates;
    // The list was cleared above, so a missing or failing file leaves it empty after the message.
    const Result read = read_report_template_list(station_.data, &templates);
    if (read.status == Result::Missing) {
        dialogs_.warning(this, report_template_texts::no_file());
        return;
    }
    if (read.failed()) {
        dialogs_.error(this, station_.messages.text(read.error));
        return;
    }
    for (const ReportTemplate &t : templates)
        new QTreeWidgetItem(list, QStringList{t.name, t.description});
    // The first template is selected so that edit and delete have a target at once; with no
    // templates, topLevelItem(0) is null and nothing is selected.
    if (QTreeWidgetItem *first = list->topLevelItem(0)) {
        list->setCurrentItem(first);
        list->setFocus();
    }
}

QString ReportTemplatePage::selected_template() const
{
    const QList<QTreeWidgetItem *> chosen = ui->LVreport2_layout->selectedItems();
    // Single selection allows at most one item; column 0 holds the name.
    return chosen.isEmpty() ? QString() : chosen.first()->text(0);
}

QDate ReportTemplatePage::from() const
{
    return QDate::fromString(ui->Lday_from2->text(), kDateForm);
}

QDate ReportTemplatePage::to() const
{
    return QDate::fromString(ui->Lday_to2->text(), kDateForm);
}

int ReportTemplatePage::report_kind() const
{
    return ui->RBreport2_detailed->isChecked() ? 1 : 0;
}

void ReportTemplatePage::set_today()
{
    const QString today = station_.clock->now().date().toString(kDateForm);
    ui->Lday_from2->setText(today);
    ui->Lday_to2->setText(today);
}

void ReportTemplatePage::set_current_month()
{
    const QDate today = station_.clock->now().date();
    // The range runs from day 1 of the current month through today.
    ui->Lday_from2->setText(QDate(today.year(), today.month(), 1).toString(kDateForm));
    ui->Lday_to2->setText(today.toString(kDateForm));
}

void ReportTemplatePage::pick_date(bool from)
{
    const QDate chosen = calendar_.choose();
    // An invalid date leaves both labels as they were.
    if (chosen.isValid())
        (from ? ui->Lday_from2 : ui->Lday_to2)->setText(chosen.toString(kDateForm));
}

void ReportTemplatePage::add_template()
{
    // Checked before the editor opens, so nothing is typed that could not be stored.
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    if (editor_->add_template())
        select_after_save(editor_->stored_name());
}

void ReportTemplatePage::edit_template()
{
    QTreeWidgetItem *item = nullptr;
    // The item itself is needed, not just the name, because the editor also takes the listed
    // description from column 1.
    if (const QList<QTreeWidgetItem *> chosen = ui->LVreport2_layout->selectedItems();
        !chosen.isEmpty())
        item = chosen.first();
    if (!item) {
        dialogs_.error(this, report_template_texts::not_selected());
        return;
    }
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    if (editor_->edit_template(item->text(0), item->text(1)))
        select_after_save(editor_->stored_name());
}

void ReportTemplatePage::delete_template()
{
    const QString name = selected_template();
    // The name is empty when nothing is selected, but the test is made on the selection itself.
    if (ui->LVreport2_layout->selectedItems().isEmpty()) {
        dialogs_.error(this, report_template_texts::not_selected());
        return;
    }
    // The order is selection, then confirmation, then reachability, then deletion.
    if (!dialogs_.confirm(this, report_template_texts::confirm_delete(name)))
        return;
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    const Result deleted = delete_report_template(station_.data, name);
    // A missing file only reports the error and does not reload the list.
    if (deleted.status == Result::Missing) {
        dialogs_.error(this, report_template_texts::file_vanished());
        return;
    }
    if (deleted.failed()) {
        dialogs_.error(this, station_.messages.text(deleted.error));
        return;
    }
    // Gone: another station deleted it first; the list shows what is left.
    load_templates();
}

void ReportTemplatePage::select_after_save(const QString &name)
{
    // The list is rebuilt and then searched for an exact match on the name. If loading failed, or
    // the name is absent, the search finds nothing and saved_not_found is shown.
    load_templates();
    QTreeWidget *list = ui->LVreport2_layout;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0) == name) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
            list->setFocus();
            return;
        }
    }
    dialogs_.error(this, report_template_texts::saved_not_found());
}
