#include "gui/reports/TFcalendar.h"

#include "ui_TFcalendar.h"

TFcalendar::TFcalendar(const QDate &today, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFcalendar>())
{
    ui->setupUi(this);
    ui->MC->setSelectedDate(today);
    // A double click on a day is the same as choosing it and pressing OK.
    connect(ui->MC, &QCalendarWidget::activated, this, &QDialog::accept);
}

TFcalendar::~TFcalendar() = default;

QDate TFcalendar::choose()
{
    return exec() == QDialog::Accepted ? ui->MC->selectedDate() : QDate();
}
