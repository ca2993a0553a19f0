#pragma once

#include "core/report/report.h"
#include "core/serve/serve_data.h"
#include "core/store/file_signature.h"

#include <QList>
#include <QMutex>

#include <memory>

// Reports made for the API, kept while every monthly file of their range
// stays the version they were made from: a client paging through a year,
// or a page that asks for today's list every few seconds, is answered
// without filtering the year again. Bounded by the rows kept, the
// least recently used report going first; the newest is kept whatever its
// size.
class ReportCache
{
public:
    explicit ReportCache(qsizetype most_rows = 300000) : most_rows_(most_rows) {}

    // The report of `filter`, as generate_report makes it (through the
    // month cache of `serve`).
    Result report(const ServeData &serve, const ReportFilter &filter, int decimals,
                  std::shared_ptr<const Report> *out);

private:
    struct Kept
    {
        ReportFilter filter;
        int decimals = 0;
        QList<std::pair<QDate, FileSignature>> months;
        std::shared_ptr<const Report> report;
        quint64 used = 0;
    };
    QMutex mutex_;
    QList<Kept> kept_;
    qsizetype most_rows_;
    quint64 uses_ = 0;
};
