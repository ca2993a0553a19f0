#pragma once

#include <QDateTime>
#include <QString>

// The document number made from the pattern (Format_dokumentu_wagowego):
// the first %n% becomes the counter, the first %y%, %m% and %d% the year,
// month and day of the weighing time. Placeholders are found whatever their
// letter case; later occurrences stay as written.
QString doc_number_compose(const QString &pattern, int counter, const QDateTime &weighing_time);

// The number as a weighing record stores it: its first 15 characters.
QString doc_number_cut(const QString &number);
