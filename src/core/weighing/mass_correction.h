#pragma once

#include <QDateTime>
#include <QString>

// Corrections the operator makes by hand in the weighing document. The
// document only shows them; what they change is stored on OK.

// The note a hand-made mass leaves in the record, so that corrected
// weighings can be told from measured ones: "yyyy-mm-dd, hh:nn, operator",
// cut to the width of its field.
QString correction_note(const QDateTime &now, const QString &operator_name);

// A time label ("yyyy-mm-dd, hh:nn:ss") with its date or its time typed anew.
// False when the typed text is not a valid date (or time) by the rule the
// record files are read with; `label` is then to be left as it was.
bool label_with_date(const QString &label, const QString &typed_date, QString *out);
bool label_with_time(const QString &label, const QString &typed_time, QString *out);

// The stock change that correcting the masses of a finished weighing makes:
// a larger first mass means more received, a larger second mass more issued.
double corrected_masses_stock_change(double old_first, double old_second, double new_first,
                                     double new_second);
