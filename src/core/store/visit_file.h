#pragma once

#include "core/store/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One visit of the platform of an unattended lane: from the first sign of a
// vehicle (a loop, a sensor, a weight, a plate read) until the platform has
// stood empty a while, with the weighing it led to, if any. A line of
// przejazdy.txt, fields separated by TAB:
//   start, end (yyyy-mm-dd, hh:nn:ss), station, what was seen (comma
//   separated), the largest mass in kg, the plates read (comma separated),
//   the document of the weighing (empty: none).
struct Visit
{
    QDateTime start;
    QDateTime end;
    QString station;
    QStringList seen;
    double max_kg = 0;
    QStringList plates;
    QString document;
};

QString visit_line(const Visit &visit);
// The visits that began on the days from `from` to `to`, in the file's
// order; of the lines of one visit (its station and start), the last. A line that cannot be read
// fails the whole read, naming it.
Result read_visits(const QString &path, const QDate &from, const QDate &to, QList<Visit> *visits);
