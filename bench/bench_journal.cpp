// What the weighing journal costs: one record stored in its own data-folder
// operation with and without its journal line, beside a month's journal
// that already holds a busy month; and `waga verify` over ten years of
// 5,000 weighings a month with their journals.
#include "support/core/generated_weighing.h"

#include "core/journal/journal_verify.h"
#include "core/store/codepage.h"
#include "core/store/data_operation.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kStation = QStringLiteral("waga1");

// Writes `records` of a month and the journal line of each, as stations
// would have appended them: the chain goes on from `chain`, the end of the
// previous month, the first month opening with the station's start.
void write_month(const QString &data, int year, int month, int records, QByteArray &chain)
{
    QByteArray lines, journal;
    if (chain.isEmpty()) {
        chain = weighing_journal::chain_start();
        const QString seal = weighing_journal::seal_name(
            weighing_journal::file_name(make_datetime(year, month, 1), kStation).chopped(4));
        write_file_bytes(QDir(data).filePath(QStringLiteral("dziennik/") + seal), {});
        JournalLine start;
        start.time = weighing_journal::time_text(make_datetime(year, month, 1));
        start.station = kStation;
        start.change = u'*';
        start.file = seal;
        start.weight_doc = QStringLiteral("0");
        start.hash = weighing_journal::record_hash({});
        const QByteArray bytes = cp1250_encode(weighing_journal::format_line(start, chain));
        chain = bytes.mid(bytes.lastIndexOf('\t') + 1);
        journal += bytes + "\r\n";
    }
    const QString file = QStringLiteral("%1%2.txt").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < records; ++i) {
        const w_record r = generated_weighing(i, year, month, i + 1);
        const QByteArray line = cp1250_encode(format_record(r, 0));
        lines += line + "\r\n";
        JournalLine j;
        j.time = weighing_journal::time_text(r.time_out);
        j.station = kStation;
        j.operator_name = r.operator_name;
        j.operation = QStringLiteral("ważenie końcowe");
        j.change = u'+';
        j.file = file;
        j.weight_doc = r.weight_doc;
        j.registry = r.registry;
        j.time_in = datetime_text(r.time_in);
        j.hash = weighing_journal::record_hash(line);
        const QByteArray bytes = cp1250_encode(weighing_journal::format_line(j, chain));
        chain = bytes.mid(bytes.lastIndexOf('\t') + 1);
        journal += bytes + "\r\n";
    }
    write_file_bytes(QDir(data).filePath(file), lines);
    write_file_bytes(
        QDir(data).filePath(QStringLiteral("dziennik/") +
                            weighing_journal::file_name(make_datetime(year, month, 1), kStation)),
        journal);
}

// A single weighing stored alone in its operation, the month's journal
// already 40,000 lines long.
void store_one(benchmark::State &state, bool journalled)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/dane";
    QDir().mkpath(data + "/dziennik");
    QByteArray chain;
    write_month(data, 2026, 12, 40000, chain);
    QFile::remove(data + "/202612.txt");
    int i = 0;
    for (auto _ : state) {
        w_record r = generated_weighing(i, 2026, 12, 50000 + i);
        ++i;
        std::optional<JournalScope> scope;
        if (journalled)
            scope.emplace(kStation, r.operator_name, QStringLiteral("ważenie jednorazowe"),
                          r.time_out);
        DataOperation op(data, QStringLiteral("zapis ważenia"));
        if (!append_record(r, data + "/202612.txt", 0).ok() || !op.commit().ok())
            state.SkipWithError("not stored");
    }
}

} // namespace

static void BM_store_without_journal(benchmark::State &state)
{
    store_one(state, false);
}
BENCHMARK(BM_store_without_journal)->Unit(benchmark::kMillisecond);

static void BM_store_with_journal(benchmark::State &state)
{
    store_one(state, true);
}
BENCHMARK(BM_store_with_journal)->Unit(benchmark::kMillisecond);

static void BM_verify_120_months(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/dane";
    QDir().mkpath(data + "/dziennik");
    QByteArray chain;
    for (int m = 0; m < 120; ++m)
        write_month(data, 2017 + m / 12, 1 + m % 12, 5000, chain);
    for (auto _ : state) {
        JournalCheck check;
        if (!check_journal(data, {}, {}, &check).ok() || !check.holds() ||
            check.journal_lines != 600001)
            state.SkipWithError("not verified");
    }
}
// The check reads files side by side: its processor time is that of the
// whole process, beside the wall time.
BENCHMARK(BM_verify_120_months)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
