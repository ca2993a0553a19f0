#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// Makes a field at least wide enough to show `sample` whole, whatever the
// desktop's font and style: the fields of names and registrations must not
// cut a long one at the window's default size.
void show_whole(QLineEdit *edit, const QString &sample);
void show_whole(QComboBox *box, const QString &sample);
