#pragma once

#include "core/report/report.h"

#include <QByteArray>

// The report for other programs (accounting exports): UTF-8, a header row
// of the captions, one row per listed weighing with the cells as the list
// shows them ("." as decimal point), fields quoted as RFC 4180 says and
// CR LF after every row. The totals row is left out: a program sums itself.
QByteArray report_csv(const Report &report, const ReportWords &words);

// One row of such a file appended to `out`: the cells quoted as RFC 4180
// says, CR LF after it. `line` is a buffer the caller may keep between rows.
void append_csv_line(QByteArray *out, QString *line, const QStringList &cells);
