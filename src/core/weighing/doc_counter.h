#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QString>

// The running number of new weighing documents, kept between runs in
// nast_dok.txt with the date of its last save. It can start again from 1 on
// a new day, month or year (Nowa_numeracja_dokumentu_wagowego).
struct DocCounter
{
    int next = 1; // the number the next new document carries
};

enum DocCounterReset
{
    ResetNever = 0,
    ResetDaily = 1,
    ResetMonthly = 2,
    ResetYearly = 3
};

// Reads the counter and applies the reset rule against the date of `now`;
// the file is not changed. A missing file, a first line that is not an
// integer, or a second line that is not a yyyy-mm-dd date leave the
// respective part alone. The monthly reset compares the month digits only,
// so that existing numbering goes on as it always has: a counter saved in May
// restarts in June, but not in May of the next year. A file that is there
// but cannot be read fails and leaves the counter alone.
Result doc_counter_load(DocCounter *counter, const QString &path, int reset_mode,
                        const QDateTime &now);

// The same for taking a number: a file that exists but cannot be read, or
// whose first line is not an integer, fails (the error's message says why),
// so that numbering never silently starts again at 1.
Result doc_counter_read(DocCounter *counter, const QString &path, int reset_mode,
                        const QDateTime &now);

// Writes the counter and the date of `now`, replacing the file whole.
Result doc_counter_save(const DocCounter &counter, const QString &path, const QDateTime &now);
