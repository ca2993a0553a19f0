#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

// Small behaviours the master data editors share.

// Enter in one of the fields moves the focus to the next control instead of
// pressing a button of the dialog.
void move_focus_on_enter(QWidget *dialog, const QList<QWidget *> &fields);

// Puts a stored text into a field whose length limit is meant for typing.
// The limit grows to hold the whole text, so that opening and saving a
// record never cuts what the file holds.
void set_stored_text(QLineEdit *edit, const QString &text, int typing_limit);
