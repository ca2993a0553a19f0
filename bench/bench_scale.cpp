// Frames per second through the live-weight path on one core: assembly,
// parsing and normalising (port log included), then with the weight display
// and with the frame log; and the memory of a long stream.

#include "core/scale/live_scale.h"
#include "core/scale/port_log.h"
#include "core/scale/weight_text.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/scale/WeightDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// An indicator's stream: frames of 12 bytes with a load that keeps changing,
// as while a vehicle drives on.
QByteArray indicator_stream(int frames)
{
    QByteArray stream;
    for (int i = 0; i < frames; ++i)
        stream += QStringLiteral("\x02%1 kg\r\n").arg(1000 + (i * 37) % 40000, 6).toLatin1();
    return stream;
}

struct BenchStation
{
    QTemporaryDir dir;
    FixedClock clock{make_datetime(2026, 12, 8, 10, 20)};
    Station station;
    PortLog log;
    std::unique_ptr<LiveScale> live;

    explicit BenchStation(bool frame_log)
    {
        QDir(dir.path()).mkdir(QStringLiteral("dane"));
        station.data = DataFolder::in_working_directory(dir.path());
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = true;
        station.settings.Ilosc_miejsc_dziesietnych = 2;
        station.settings.frame_log = frame_log;
        live = std::make_unique<LiveScale>(station, log);
    }
};

// Feeds the stream in 64-byte reads, about what a port hands over at a time.
void feed(LiveScale &live, const QByteArray &stream)
{
    constexpr qsizetype kRead = 64;
    for (qsizetype at = 0; at < stream.size(); at += kRead)
        live.frame_assembler_feed(stream.constData() + at, qMin(kRead, stream.size() - at),
                                  Indicator::One);
}

constexpr int kFrames = 1000;

void BM_Normalise(benchmark::State &state)
{
    const QString cut = QStringLiteral("  1234,5");
    for (auto _ : state)
        benchmark::DoNotOptimize(normalise_weight(cut, 2, true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Normalise);

void BM_AssembleParseNormalise(benchmark::State &state)
{
    BenchStation s(false);
    const QByteArray stream = indicator_stream(kFrames);
    for (auto _ : state)
        feed(*s.live, stream);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel("frames");
}
BENCHMARK(BM_AssembleParseNormalise);

void BM_WithDisplay(benchmark::State &state)
{
    BenchStation s(false);
    WeightDisplay display(*s.live);
    display.show();
    const QByteArray stream = indicator_stream(kFrames);
    for (auto _ : state) {
        feed(*s.live, stream);
        // Lets the label repaint as the window would between reads.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel("frames");
}
BENCHMARK(BM_WithDisplay);

void BM_WithFrameLog(benchmark::State &state)
{
    BenchStation s(true);
    const QByteArray stream = indicator_stream(100);
    for (auto _ : state)
        feed(*s.live, stream);
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetLabel("frames");
}
BENCHMARK(BM_WithFrameLog);

long resident_kib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// A long stream in one run: the resident size after a warm-up and after
// state.range(0) frames. Nothing may grow with the stream (the port log and
// the assembly buffer are bounded).
void BM_LongStreamMemory(benchmark::State &state)
{
    BenchStation s(false);
    WeightDisplay display(*s.live);
    const QByteArray stream = indicator_stream(kFrames);
    const long rounds = state.range(0) / kFrames;
    long before = 0, after = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            feed(*s.live, stream);
        before = resident_kib();
        for (long i = 0; i < rounds; ++i)
            feed(*s.live, stream);
        after = resident_kib();
    }
    state.SetItemsProcessed(state.iterations() * rounds * kFrames);
    state.counters["rss_before_kib"] = double(before);
    state.counters["rss_growth_kib"] = double(after - before);
}
BENCHMARK(BM_LongStreamMemory)->Arg(2'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
