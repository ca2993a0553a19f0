// What the data-folder lock and the operation journal cost a station that
// works alone: storing a final weighing with and without the lock, the lock
// by itself, and the same final weighing against the month file of a busy
// site. Run with --benchmark_repetitions=7 on the disk the data live on.
#include "support/core/operation_catalogue.h"

#include "core/store/data_lock.h"
#include "core/store/text_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Puts the open weighing back that the final weighing takes off the yard.
void reopen(const Station &s)
{
    append_line(s.data.plac(), QString::fromUtf8("PKA 100\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, "
                                                 "08:00:00\t\t25000\t0\t25000\t\t\tOla"));
}

void store_final(benchmark::State &state, bool locked, int month_lines)
{
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    catalogue::Probe probe(dir.path());
    probe.station.settings.Drukowanie_dok_wazenia = 3;
    probe.station.settings.Drukowanie_dok_wazenia_lumo = 3;
    QStringList month;
    for (int i = 0; i < month_lines; ++i)
        month << QStringLiteral("PKX %1\tdw-%1/2026\t\t\tPiasek\t\t\t2026-12-01, 07:00:00\t"
                                "2026-12-01, 07:20:00\t30000\t12000\t18000")
                     .arg(i);
    write_lines(probe.station.data.file("202612.txt"), month);
    // The open weighing must not be in the file before the fixture's own.
    write_lines(probe.station.data.plac(), {});
    DataLock::set_enabled_for_tests(locked);
    const WeighingForm form =
        catalogue::final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        reopen(probe.station);
        state.ResumeTiming();
        if (!catalogue::stored(probe.station, form))
            state.SkipWithError("not stored");
    }
    DataLock::set_enabled_for_tests(true);
}

} // namespace

static void BM_final_weighing_locked(benchmark::State &state)
{
    store_final(state, true, 0);
}
BENCHMARK(BM_final_weighing_locked)->Unit(benchmark::kMillisecond);

static void BM_final_weighing_unlocked(benchmark::State &state)
{
    store_final(state, false, 0);
}
BENCHMARK(BM_final_weighing_unlocked)->Unit(benchmark::kMillisecond);

static void BM_final_weighing_locked_busy_month(benchmark::State &state)
{
    store_final(state, true, 50000);
}
BENCHMARK(BM_final_weighing_locked_busy_month)->Unit(benchmark::kMillisecond);

static void BM_lock_alone(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        DataLock lock(dir.path(), QStringLiteral("pomiar"));
        benchmark::DoNotOptimize(lock.held());
    }
}
BENCHMARK(BM_lock_alone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
