#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// The text forms of numbers and times shared by every file, list and printout.

// Fixed notation with `decimals` places (0 to 3 for masses, 2 for money), at
// most 8 significant digits (the digits beyond are shown as 0), rounded half
// away from zero, "." as point, no grouping, a leading "-" for negatives.
QString mass_text(double value, int decimals, int significant_digits = 8);
inline QString money_text(double value)
{
    return mass_text(value, 2);
}

// Reads a number written with "." or "," as decimal point, whatever the
// locale. Blanks around the number are allowed; grouping is not.
bool parse_number(const QString &text, double *value);
bool parse_int(const QString &text, int *value);

// Date-time values are wall-clock times of the weighbridge with no time zone
// (held as Qt::UTC so that no daylight-saving gap or fold can move them).
// A null QDateTime is the zero time of an empty field.
QDateTime make_datetime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
QDateTime wall_clock(const QDateTime &local);

// yyyy-mm-dd, hh:nn:ss — 20 characters; empty for the zero time.
QString datetime_text(const QDateTime &dt);
QString date_text(const QDateTime &dt);

// Strict reading by character positions: year 1-4, month 6-7, day 9-10, hour
// 13-14, minute 16-17, second 19-20; separators are not looked at, every part
// must be digits and the whole a valid date and time.
bool parse_datetime(const QString &text, QDateTime *dt);

// The separator the system's number conversions expect: 1.23 formatted by
// the system locale, second character. Taken once at start-up; used where
// numbers are handed to other programs (clipboard copies for spreadsheets).
QChar detect_system_decimal_separator();
QString with_decimal_separator(QString number_text, QChar separator);

// Capitals for registrations and searches: ą ć ę ł ń ó ś ź ż become
// Ą Ć Ę Ł Ń Ó Ś Ź Ż, a to z become A to Z, every other character stays.
QString polish_upper(const QString &text);

// The order of every list: letters a to z compared without regard to case,
// every other character by its Windows-1250 code.
int list_text_compare(const QString &a, const QString &b);
// Sorts texts in that order.
void sort_list_texts(QStringList *texts);
