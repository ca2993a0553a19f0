/*
 * Helpers for hand corrections in the weighing document: the note stamped on a corrected record,
 * time labels with their date or time retyped, and the stock change that corrected masses make.
 */
#include "core/weighing/mass_correction.h"

#include "core/store/record.h"
#include "core/store/texts.h"

QString correction_note(const QDateTime &now, const QString &operator_name)
{
    // At 2011-03-15 08:05 for operator "op" this gives "2011-03-15, 08:05, op", then cut to field
    // 33's width.
    const QString note =
        now.toString(QStringLiteral("yyyy-MM-dd, hh:mm")) + QStringLiteral(", ") + operator_name;
    return note.left(record_field_width(33));
}

bool label_with_date(const QString &label, const QString &typed_date, QString *out)
{
    QDateTime check;
    // The date is checked by parsing it with midnight appended; label.mid(10) keeps the label's ",
    // hh:nn:ss" after its ten date characters.
    if (!parse_datetime(typed_date + QStringLiteral(", 00:00:00"), &check))
        return false;
    *out = typed_date + label.mid(10);
    return true;
}

bool label_with_time(const QString &label, const QString &typed_time, QString *out)
{
    QDateTime check;
    // The fixed date only lets the typed time be validated; label.left(12) keeps the label's
    // "yyyy-mm-dd, ".
    if (!parse_datetime(QStringLiteral("2011-01-01, ") + typed_time, &check))
        return false;
    *out = label.left(12) + typed_time;
    return true;
}

double corrected_masses_stock_change(double old_first, double old_second, double new_first,
                                     double new_second)
{
    // Old masses 10000/4000 corrected to 10000/4100 give 0 + (4000 - 4100) = -100.
    return (new_first - old_first) + (old_second - new_second);
}
