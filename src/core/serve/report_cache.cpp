#include "core/serve/report_cache.h"

#include "core/store/record_file.h"

namespace {

// The months of the range that have a file, each with its version: a file
// that comes or goes changes the list as a changed one does.
QList<std::pair<QDate, FileSignature>> month_signatures(const DataFolder &data,
                                                        const ReportFilter &filter)
{
    QList<std::pair<QDate, FileSignature>> signatures;
    for (const QDate &month : month_files_present(data, filter.from, filter.to))
        signatures.append(
            {month, file_signature(month_file_path(data, QDateTime(month, QTime(0, 0), Qt::UTC)))});
    return signatures;
}

} // namespace

Result ReportCache::report(const ServeData &serve, const ReportFilter &filter, int decimals,
                           std::shared_ptr<const Report> *out)
{
    // Taken before the reading: a file replaced while it is read leaves a
    // report that the next request finds out of date and makes again.
    const QList<std::pair<QDate, FileSignature>> months = month_signatures(serve.data, filter);
    {
        QMutexLocker lock(&mutex_);
        for (Kept &k : kept_) {
            if (k.filter == filter && k.decimals == decimals && k.months == months) {
                k.used = ++uses_;
                *out = k.report;
                return Result::done(int(k.report->rows.size()));
            }
        }
    }
    auto made = std::make_shared<Report>();
    const Result generated =
        generate_report(serve.data, filter, decimals, made.get(), serve.months);
    if (!generated.ok())
        return generated;
    *out = made;
    QMutexLocker lock(&mutex_);
    kept_.removeIf([&](const Kept &k) { return k.filter == filter && k.decimals == decimals; });
    kept_.append({filter, decimals, months, made, ++uses_});
    qsizetype rows = 0;
    for (const Kept &k : kept_)
        rows += k.report->rows.size();
    // The report just made stays even when it alone is past the bound: its
    // client is about to ask for its next page, which would otherwise make
    // it anew each time. Its size is bounded by the longest range served.
    while (rows > most_rows_ && kept_.size() > 1) {
        auto oldest =
            std::min_element(kept_.begin(), kept_.end() - 1,
                             [](const Kept &a, const Kept &b) { return a.used < b.used; });
        rows -= oldest->report->rows.size();
        kept_.erase(oldest);
    }
    return generated;
}
