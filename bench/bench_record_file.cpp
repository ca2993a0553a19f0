// A month of a busy weighbridge: 50,000 finished weighings in one file, read
// and changed in this process. Reading is compared with awk as whole
// processes on both sides by bench/compare.sh (waga_bench_tool sum); the
// rewrites here run beside a copy of the same bytes made durably the same
// way, in this process too.

#include "core/store/record_file.h"
#include "core/store/record_scan.h"
#include "core/store/texts.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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
};

const MonthFile &month()
{
    static const MonthFile m;
    return m;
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

// The same records one at a time, none kept.
void BM_ScanMonth(benchmark::State &state)
{
    const MonthFile &m = month();
    for (auto _ : state) {
        int count = 0;
        const Result read = scan_records(m.path, [&](const w_record &) {
            ++count;
            return true;
        });
        if (count != kRecords || !read.ok())
            state.SkipWithError("not every record was read");
    }
    state.SetBytesProcessed(state.iterations() * m.bytes.size());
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

// A key that another station already removed: nothing to write.
void BM_DeleteMissingRecord(benchmark::State &state)
{
    const MonthFile &m = month();
    const RecordKey key = RecordKey::doc_and_time_in(QStringLiteral("dw-0/0"), QDateTime());
    for (auto _ : state) {
        const Result deleted = delete_records(m.path, key);
        if (!deleted.ok() || deleted.affected != 0)
            state.SkipWithError("delete failed");
    }
}

// The floor of any rewrite that survives a power cut: the file's bytes read,
// written to a scratch file, synced and renamed over a copy.
void BM_CopyAndSyncMonth(benchmark::State &state)
{
    const MonthFile &m = month();
    const QString copy = m.path + QStringLiteral(".copy");
    const QString scratch = m.path + QStringLiteral(".scratch");
    for (auto _ : state) {
        QFile in(m.path);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("read failed");
        const QByteArray bytes = in.readAll();
        QFile out(scratch);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0)
            state.SkipWithError("write failed");
        out.close();
        if (std::rename(QFile::encodeName(scratch).constData(),
                        QFile::encodeName(copy).constData()) != 0)
            state.SkipWithError("rename failed");
    }
    QFile::remove(copy);
}

} // namespace

BENCHMARK(BM_ParseMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteMiddleRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeleteMissingRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndSyncMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
