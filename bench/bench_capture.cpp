// The cost of one reading in automatic capture, beside frame parsing (the
// goal is under 1 µs: capture sees every frame the indicator sends).
#include "core/operations/operations.h"
#include "core/scale/auto_capture.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_capture_feed(benchmark::State &state)
{
    QTemporaryDir dir;
    FixedClock clock(make_datetime(2026, 12, 8, 22, 0, 0));
    Station station;
    station.data = DataFolder{dir.path() + QLatin1Char('/')};
    station.clock = &clock;
    station.monotonic = &clock;
    AutoCapture capture(station, captured_weighings_store(station));
    // A load that wanders within the band: the window fills and restarts,
    // and the mass stays too close to the last capture to be written again.
    const QStringList readings = {"15000", "15004", "14998", "15002", "150", "15001"};
    qsizetype i = 0;
    for (auto _ : state) {
        capture.capture_feed(readings[i]);
        i = (i + 1) % readings.size();
    }
}
BENCHMARK(BM_capture_feed);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
