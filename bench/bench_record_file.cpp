// A month of a busy weighbridge: 50,000 finished weighings in one file.
// Each operation runs beside a baseline on the same file: `awk` splitting
// every line into fields for reading, `cp` for rewriting.

#include "core/store/record_file.h"
#include "core/store/texts.h"

#include <QFile>
#include <QTemporaryDir>

#include "generated_weighing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <unistd.h>

namespace {

constexpr int kRecords = 50000;

w_record generated(int i)
{
    return generated_weighing(i, 2011, 3, i + 1);
}

struct MonthFile
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;

    MonthFile()
    {
        path = dir.filePath(QStringLiteral("201103.txt"));
        QStringList lines;
        for (int i = 0; i < kRecords; ++i)
            lines.append(format_record(generated(i), 0));
        write_lines(path, lines);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }

    // Synced, so that the timed operation does not pay for flushing the
    // restored file as well.
    void restore() const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.flush();
        ::fsync(f.handle());
    }

    std::string shell_path() const { return QFile::encodeName(path).toStdString(); }
};

const MonthFile &month()
{
    static const MonthFile m;
    return m;
}

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void BM_ParseMonth(benchmark::State &state)
{
    const MonthFile &m = month();
    for (auto _ : state) {
        QList<w_record> records;
        const Result read = read_records(m.path, &records);
        if (records.size() != kRecords || !read.ok() || !read.error.ok())
            state.SkipWithError("not every record was read");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(state.iterations() * m.bytes.size());
}

void BM_AwkScanMonth(benchmark::State &state)
{
    const std::string command =
        "awk -F'\\t' '{ s += $10 + $12 } END { print s }' " + month().shell_path() + " >/dev/null";
    for (auto _ : state)
        run(command);
    state.SetBytesProcessed(state.iterations() * month().bytes.size());
}

void BM_AppendRecord(benchmark::State &state)
{
    const MonthFile &m = month();
    const w_record r = generated(kRecords);
    for (auto _ : state) {
        if (!append_record(r, m.path, 0).ok())
            state.SkipWithError("append failed");
    }
    m.restore();
}

void BM_DeleteMiddleRecord(benchmark::State &state)
{
    const MonthFile &m = month();
    const w_record middle = generated(kRecords / 2);
    const RecordKey key = RecordKey::doc_and_time_in(middle.weight_doc, middle.time_in);
    for (auto _ : state) {
        state.PauseTiming();
        m.restore();
        state.ResumeTiming();
        const Result deleted = delete_records(m.path, key);
        if (!deleted.ok() || deleted.affected != 1)
            state.SkipWithError("delete failed");
    }
    m.restore();
}

void BM_CopyMonth(benchmark::State &state)
{
    const std::string command = "cp " + month().shell_path() + " " + month().shell_path() + ".cp";
    for (auto _ : state)
        run(command);
}

// A rewrite syncs its scratch file before it takes the target's place, so
// that a power cut leaves the old or the new content; cp does not. This
// shows what the same durability costs the copy.
void BM_CopyAndSyncMonth(benchmark::State &state)
{
    const std::string copy = month().shell_path() + ".cp";
    const std::string command = "cp " + month().shell_path() + " " + copy + " && sync " + copy;
    for (auto _ : state)
        run(command);
}

} // namespace

BENCHMARK(BM_ParseMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AwkScanMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteMiddleRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndSyncMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
