// Settings file load and save, and an in-place rewrite of a 50,000-line file.
#include "core/settings/config_file.h"
#include "core/store/text_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Each iteration loads the saved file into a fresh Settings and saves it back to the same path, so
// the time covers one full load-and-save round trip. The file is saved once with frame_log set
// before the loop, so the first load reads a written file rather than falling back to defaults.
static void BM_config_load_save(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("konfig.ini");
    Settings s;
    s.frame_log = true;
    config_save(s, path);
    const QStringList printers = {"PDF"};
    for (auto _ : state) {
        Settings loaded;
        config_load(loaded, path, printers);
        benchmark::DoNotOptimize(config_save(loaded, path));
    }
}
BENCHMARK(BM_config_load_save)->Unit(benchmark::kMicrosecond);

static void BM_rewrite_50000_lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("202611.txt");
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines << QStringLiteral("PKA %1\tdw-%1/2026\tJan Kowalski\t\tPiasek płukany\tŻwirek Sp. z "
                                "o.o.\tul. Kamienna 12\t2026-11-03, 07:12:44\t2026-11-03, "
                                "07:40:02\t32460\t14200\t18260\t1\t6181234567\tADMINISTRATOR\t38.00"
                                "\t23\t46.74\t693.88\t159.59\t853.47\t1\tŻWIREK")
                     .arg(i);
    // The file is written once; every iteration rewrites this same file in place.
    write_lines(path, lines);
    // The trailing tab pins the match to the one line numbered 25000; without it, "PKA 25000"
    // would also be the prefix of any longer number such as 250001.
    const QString victim = QStringLiteral("PKA 25000\t");
    for (auto _ : state) {
        // Replace one line in the middle: the whole file is read and written.
        const Result s = rewrite_file(path, [&](const QString &line, int) {
            // The matched line is replaced by its own text, so the content never changes and each
            // iteration starts from the same 50,000 lines.
            return line.startsWith(victim) ? LineAction::replace(line) : LineAction::copy();
        });
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_rewrite_50000_lines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
