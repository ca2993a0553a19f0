#include "gui/reports/TFcalendar.h"

#include "ui_TFcalendar.h"

TFcalendar::TFcalendar(const QDate &today, QWidget *parent) : QDialog(parent), today_(today) {}

TFcalendar::~TFcalendar() = default;

QDate TFcalendar::choose()
{
    // The month view is made when first asked for: it looks its arrows up in
    // the desktop's icon theme, which would slow every start of the program.
    if (!ui) {
        ui = std::make_unique<Ui::TFcalendar>();
        ui->setupUi(this);
        ui->MC->setSelectedDate(today_);
        // A double click on a day is the same as choosing it and pressing OK.
        connect(ui->MC, &QCalendarWidget::activated, this, &QDialog::accept);
    }
    return exec() == QDialog::Accepted ? ui->MC->selectedDate() : QDate();
}
