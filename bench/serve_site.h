#pragma once

// The server benchmarks' site: a scratch data folder that a writer fills,
// and `waga serve` started on it, asked over loopback HTTP as the program
// itself; and how they report the times of the requests.
#include "support/core/serve_process.h"

#include "core/store/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

struct ServeSite
{
    QTemporaryDir dir;
    ServeProcess server;
    bool ok = false;

    explicit ServeSite(const std::function<bool(const DataFolder &)> &fill)
    {
        QDir(dir.path()).mkpath(QStringLiteral("dane"));
        const DataFolder data = DataFolder::in_working_directory(dir.path());
        QFile config(data.konfig());
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("Ilosc_miejsc_dziesietnych=0\r\n");
        config.close();
        ok = fill(data) && server.start(dir.path(), {"--rate", "100000"});
    }
};

// The median, 95th percentile and longest of the times (counters p50_ms,
// p95_ms, max_ms).
inline void report_percentiles(benchmark::State &state, std::vector<double> times_ms)
{
    if (times_ms.empty())
        return;
    std::sort(times_ms.begin(), times_ms.end());
    const auto at = [&](double q) { return times_ms[size_t(q * double(times_ms.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = times_ms.back();
}

// The main of a server benchmark: the program it starts is this build's
// (WAGA_BUILD_DIR, set for the benchmark's target) unless the caller names one.
inline int run_serve_benchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("WAGA_BINARY_DIR"))
        qputenv("WAGA_BINARY_DIR", WAGA_BUILD_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
