#pragma once

#include <QDate>
#include <QDialog>

#include <memory>

namespace Ui {
class DatePickerDialog;
}

// The date picker of the report window. Created once; it starts at the date
// it is created with and afterwards keeps the last date shown.
class DatePickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DatePickerDialog(const QDate &today, QWidget *parent = nullptr);
    ~DatePickerDialog() override;

    // Shows the window modally; the chosen date on OK, none otherwise.
    QDate choose();

private:
    std::unique_ptr<Ui::DatePickerDialog> ui; // made at the first choice
    QDate today_;
};
