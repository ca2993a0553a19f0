#include "gui/reports/DatePickerDialog.h"

#include "ui_DatePickerDialog.h"

DatePickerDialog::DatePickerDialog(const QDate &today, QWidget *parent)
    : QDialog(parent), today_(today)
{
}

DatePickerDialog::~DatePickerDialog() = default;

QDate DatePickerDialog::choose()
{
    // The month view is made when first asked for: it looks its arrows up in
    // the desktop's icon theme, which would slow every start of the program.
    if (!ui) {
        ui = std::make_unique<Ui::DatePickerDialog>();
        ui->setupUi(this);
        ui->MC->setSelectedDate(today_);
        // A double click on a day is the same as choosing it and pressing OK.
        connect(ui->MC, &QCalendarWidget::activated, this, &QDialog::accept);
    }
    return exec() == QDialog::Accepted ? ui->MC->selectedDate() : QDate();
}
