#include "core/report/report_month_cache.h"

#include "core/store/record_scan.h"

Result ReportMonthCache::records(const QString &path, RecordFields texts, Records *out)
{
    const FileSignature before = file_signature(path);
    {
        QMutexLocker lock(&mutex_);
        auto it = months_.find(path);
        if (it != months_.end() && before.exists && it->signature == before &&
            (it->texts & texts) == texts) {
            it->used = ++uses_;
            *out = it->records;
            return Result::done(int(it->records->size()));
        }
    }
    auto read = std::make_shared<QList<w_record>>();
    const Result scanned = scan_records(
        path,
        [&read](const w_record &record) {
            read->append(record);
            return true;
        },
        texts);
    if (!scanned.ok()) {
        *out = std::make_shared<const QList<w_record>>();
        return scanned;
    }
    *out = read;
    // Kept only when the file was the same version all through the reading.
    if (!before.exists || file_signature(path) != before)
        return Result::done(int(read->size()));
    QMutexLocker lock(&mutex_);
    if (const auto kept = months_.constFind(path); kept != months_.cend())
        records_ -= kept->records->size();
    months_.insert(path, Month{before, texts, read, ++uses_});
    records_ += read->size();
    // The month just read stays even when it alone is past the bound: it is
    // what the reader is using.
    while (months_.size() > 1 && (months_.size() > capacity_ || records_ > most_records_)) {
        auto oldest = months_.begin();
        for (auto it = months_.begin(); it != months_.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        records_ -= oldest->records->size();
        months_.erase(oldest);
    }
    return Result::done(int(read->size()));
}
