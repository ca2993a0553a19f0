// The data archive of a folder ten years old: 120 monthly files of 5,000
// finished weighings each, beside `zip -q -r` packing the same files in the
// same run (the archiver the operators knew). Goal: under 3 s, and at most
// 1.5 times the time of zip.

#include "core/store/data_archive.h"
#include "core/store/record.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// 120 months is ten years: the fixture maps month index m to year 2016 + m / 12 and month 1 + m %
// 12, so m = 0 gives 2016-01 and m = 119 gives 2025-12.
constexpr int kMonths = 120;
// 120 files of 5,000 records makes 600,000 weighings in all.
constexpr int kRecordsPerMonth = 5000;

w_record generated(int i, int year, int month)
{
    return generated_weighing(i, year, month, i + 1);
}

struct DataFolderOfTenYears
{
    QTemporaryDir work;
    QString data;
    // Sums only the 120 monthly files, not plac.txt, so the reported throughput is measured
    // against the month data alone.
    qint64 bytes = 0;

    DataFolderOfTenYears()
    {
        QDir(work.path()).mkpath(QStringLiteral("dane"));
        // The trailing slash lets file names be appended straight to data.
        data = work.filePath(QStringLiteral("dane/"));
        for (int m = 0; m < kMonths; ++m) {
            const int year = 2016 + m / 12;
            const int month = 1 + m % 12;
            QStringList lines;
            for (int i = 0; i < kRecordsPerMonth; ++i)
                lines << format_record(generated(i, year, month), 0);
            // The year is followed by the month padded to two digits, e.g. m = 13 gives
            // "201702.txt".
            const QString path =
                data + QStringLiteral("%1%2.txt").arg(year).arg(month, 2, 10, QLatin1Char('0'));
            write_lines(path, lines);
            bytes += QFile(path).size();
        }
        write_lines(data + QStringLiteral("plac.txt"), {format_record(generated(1, 2025, 12), 0)});
    }

    // The archive is placed in the work directory beside dane, not inside the folder being packed.
    QString target() const { return work.filePath(QStringLiteral("Arch_vorlan_bench.zip")); }
};

const DataFolderOfTenYears &folder()
{
    // Built once, on the first call, and shared by both benchmarks; since each benchmark calls
    // folder() before its timed loop, generating the files is never timed.
    static const DataFolderOfTenYears f;
    return f;
}

void BM_ArchiveDataFolder(benchmark::State &state)
{
    const DataFolderOfTenYears &f = folder();
    for (auto _ : state) {
        const Result r = archive_data_folder(f.data, f.target());
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error.text() + QLatin1Char(' ') + r.error.detail));
    }
    // Each of the three iterations counts the full month bytes, so the rate shown is input bytes
    // per second.
    state.SetBytesProcessed(state.iterations() * f.bytes);
    // Reports the size of the last archive written, in millions of bytes.
    state.counters["archive_MB"] = double(QFile(f.target()).size()) / 1e6;
    QFile::remove(f.target());
}

void BM_ZipBaseline(benchmark::State &state)
{
    const DataFolderOfTenYears &f = folder();
    const std::string target = QFile::encodeName(f.target()).toStdString();
    // The command runs from the work directory so the stored paths begin with dane/. It removes
    // the old archive first because zip -r would otherwise update an existing archive instead of
    // building a new one.
    const std::string command = "cd '" + QFile::encodeName(f.work.path()).toStdString() +
                                "' && rm -f '" + target + "' && zip -q -r '" + target +
                                "' dane/*.txt";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed (is it installed?)");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["archive_MB"] = double(QFile(f.target()).size()) / 1e6;
    QFile::remove(f.target());
}

} // namespace

// Wall time is used because zip runs in a child process whose processor time this thread does not
// see.
BENCHMARK(BM_ArchiveDataFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
