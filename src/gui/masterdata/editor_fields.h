#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Small behaviours the master data editors share.

// Enter in one of the fields moves the focus to the next control instead of
// pressing a button of the dialog; in the last field, on any other control
// and with Ctrl from anywhere it presses `ok`, when given.
void move_focus_on_enter(QWidget *dialog, const QList<QWidget *> &fields,
                         QPushButton *ok = nullptr);

// Puts a stored text into a field whose length limit is meant for typing.
// The limit grows to hold the whole text, so that opening and saving a
// record never cuts what the file holds.
void set_stored_text(QLineEdit *edit, const QString &text, int typing_limit);
