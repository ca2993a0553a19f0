#pragma once

#include "core/print/table_printout.h"
#include "core/report/report.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The text report: the same lines on paper (the line device, with a left
// margin, styles and fewer columns) and in a text file (every column, no
// margin). The header names the range and the filters the report was
// generated with, not what the window's fields hold meanwhile.

// 2011-03-15, 08:45.10: the creation time of the report and its print job.
QString report_time_text(const QDateTime &now);

// The lines of the file, without line ends.
QStringList report_file_lines(const Report &report, const ReportWords &words, const QDateTime &now);
// The file's bytes: Windows-1250, CR LF after every line.
QByteArray report_file_bytes(const Report &report, const ReportWords &words, const QDateTime &now);

// The lines for the printer, margin and styles included.
QList<PrintoutLine> report_paper_lines(const Report &report, const ReportWords &words,
                                       const QDateTime &now);

constexpr int kReportFontSize = 8;
constexpr int kReportMargin = 8;

// The print job's title: `prefix` ("Raport ważeń ") and the time.
QString report_job_title(const QString &prefix, const QDateTime &now);
