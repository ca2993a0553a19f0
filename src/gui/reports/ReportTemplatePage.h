#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

namespace Ui {
class ReportTemplatePage;
}

class Dialogs;
class DatePickerDialog;
class ReportTemplateDialog;
struct Station;

// The report window's page of template reports: the templates of
// szablon.txt (added, edited and deleted here), the range of days and the
// kind of report. Writing the report itself is left to whoever listens to
// generate_requested().
class ReportTemplatePage : public QWidget
{
    Q_OBJECT
public:
    ReportTemplatePage(Station &station, Dialogs &dialogs, DatePickerDialog &calendar,
                       QWidget *parent = nullptr);
    ~ReportTemplatePage() override;

    // Each opening of the report window: today's range when none is set yet,
    // and the templates read afresh.
    void activate();
    void load_templates();

    // The chosen template's name; empty when none is chosen.
    QString selected_template() const;
    QDate from() const;
    QDate to() const;
    // 0: summary (one sheet, daily totals); 1: detailed (a sheet a day).
    int report_kind() const;

    ReportTemplateDialog &editor() const { return *editor_; }

    void add_template();    // "Dodaj szablon"
    void edit_template();   // "Edytuj szablon", a double click
    void delete_template(); // "Usuń szablon"

signals:
    void generate_requested();

private:
    void set_today();
    void set_current_month();
    void pick_date(bool from);
    // Reloads the list and chooses the template of that name.
    void select_after_save(const QString &name);

    std::unique_ptr<Ui::ReportTemplatePage> ui;
    Station &station_;
    Dialogs &dialogs_;
    DatePickerDialog &calendar_;
    ReportTemplateDialog *editor_;
};
