// `waga serve` on 50 months of a busy weighbridge (6,000 weighings a month,
// 300,000 in all), asked over loopback HTTP as the program itself: what a
// client paging through the whole range costs, and the server's memory.
//
//   WholeRange     the 50 months' list, first page, as the first request
//                  after the start (every month read)
//   PageOf100      pages of 100 rows over the 50 months' list, at offsets
//                  over the whole list (the kept report answers)
//   NewFilter      a filter never asked before over the 50 months (the kept
//                  months answer, filtered anew)
//   CalendarRange  from=0001-01-01&to=9999-12-31: refused at once
//
// Counters: p50_ms, p95_ms, max_ms, and rss_mb, peak_mb of the server (its
// /proc status after the benchmark).
#include "serve_site.h"
#include "support/core/generated_weighing.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPerMonth = 6000;
const QString kRange = QStringLiteral("/api/v1/weighings?from=2022-11-01&to=2026-12-31");

ServeSite &site()
{
    // 2022-11 to 2026-12: 50 months; the files of 2022 before November go.
    static ServeSite s([](const DataFolder &data) {
        for (int year = 2022; year <= 2026; ++year)
            if (!write_generated_year(data, year, kPerMonth))
                return false;
        for (int month = 1; month <= 10; ++month)
            QFile::remove(month_file_path(data, make_datetime(2022, month, 1)));
        return true;
    });
    return s;
}

// The server's resident and peak memory in MB, from its /proc status.
void report_memory(benchmark::State &state)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(site().server.process().processId()));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "VmRSS:")
            state.counters["rss_mb"] = words.value(1).toDouble() / 1024;
        if (words.value(0) == "VmHWM:")
            state.counters["peak_mb"] = words.value(1).toDouble() / 1024;
    }
}

void timed_requests(benchmark::State &state, const QStringList &paths, int status = 200,
                    bool warm = true)
{
    ServeSite &s = site();
    if (!s.ok) {
        state.SkipWithError("the server did not start");
        return;
    }
    if (warm)
        s.server.get(paths.first());
    std::vector<double> times;
    qsizetype i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const HttpAnswer a = s.server.get(paths[i++ % paths.size()]);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        if (a.status != status)
            state.SkipWithError(a.body.constData());
    }
    report_percentiles(state, times);
    report_memory(state);
}

void BM_WholeRange(benchmark::State &state)
{
    timed_requests(state, {kRange}, 200, false);
}

void BM_PageOf100(benchmark::State &state)
{
    QStringList pages;
    for (int offset = 0; offset < 50 * kPerMonth; offset += 29900)
        pages << kRange + QStringLiteral("&limit=100&offset=%1").arg(offset);
    timed_requests(state, pages);
}

void BM_NewFilter(benchmark::State &state)
{
    QStringList paths;
    for (int i = 0; i < 400; ++i)
        paths << kRange + QStringLiteral("&driver=%1").arg(i);
    timed_requests(state, paths);
}

void BM_CalendarRange(benchmark::State &state)
{
    timed_requests(state, {QStringLiteral("/api/v1/weighings?from=0001-01-01&to=9999-12-31")}, 400);
}

} // namespace

BENCHMARK(BM_WholeRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOf100)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewFilter)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarRange)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return run_serve_benchmarks(argc, argv);
}
