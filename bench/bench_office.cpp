// The office helper under a month's load: 100 transfer cards (three vehicles
// each, so two inserted rows a card) in one session of the suite, and a
// 100,000-row by 17-column report list converted to .xls, whose sheets keep
// 65,536 rows of it. The session's start (LibreOffice on a fresh profile)
// and the making of the source workbook are not timed.
#include "core/workbooks/office_suite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Session
{
    // Declared before the suite, so it is destroyed after it: the directory is removed only once
    // the suite is gone.
    QTemporaryDir dir;
    std::unique_ptr<OfficeSuite> suite;

    Session()
    {
        qputenv("WAGA_OFFICE_PROFILE", QFile::encodeName(dir.path() + QStringLiteral("/profile")));
        // The profile variable is set before the suite is constructed and points inside this
        // session's temporary directory, so each Session gets a fresh profile that is removed
        // along with the directory.
        suite = std::make_unique<OfficeSuite>(QStringLiteral(WAGA_OFFICE_HELPER_PATH), 600000);
    }
    // Joins a file name onto the temporary directory, so every file the benchmarks write is
    // removed with the session.
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};

// Builds the fill for card n: the fixed header cells, then three vehicle lines of three cells
// each, 22 cells in all.
OfficeFill transfer_card(const QString &target, int n)
{
    OfficeFill fill;
    fill.template_path =
        QStringLiteral(WAGA_SOURCE_PATH "/data/dane/WZOR_karty_przekazania_odpadu.xls");
    fill.target_path = target;
    fill.template_row = 18;
    fill.inserted_rows = 2;
    fill.cells = {{3, 16, QString::number(n)},
                  {3, 21, 2026},
                  {7, 1, QStringLiteral("Żwirownia „Pod Lasem” sp. z o.o.")},
                  {9, 1, QStringLiteral("ul. Leśna 1, 20-001 Lublin")},
                  {11, 6, QStringLiteral("123456789")},
                  {7, 9, QStringLiteral("Transport Kowalski")},
                  {9, 9, QStringLiteral("ul. Polna 2, 21-100 Lubartów")},
                  {11, 13, QStringLiteral("987654321")},
                  {7, 16, QStringLiteral("Właściciel wagi")},
                  {9, 16, QStringLiteral("ul. Wagowa 3, 20-002 Lublin")},
                  {11, 20, QStringLiteral("111222333")},
                  {16, 4, QStringLiteral("17 01 01")},
                  {16, 12, QStringLiteral("Gruz betonowy")}};
    // Vehicle v's cells count up from 18, the template row, to 20. The weight is 10.5 + n + v, so
    // card 7 carries 17.5, 18.5 and 19.5.
    for (int v = 0; v < 3; ++v) {
        fill.cells.append({18 + v, 4, QStringLiteral("'2026-3")});
        fill.cells.append({18 + v, 12, 10.5 + n + v});
        fill.cells.append({18 + v, 17, QStringLiteral("LU %1").arg(1000 + v)});
    }
    return fill;
}

// The suite is started before the timed loop, so its start is not timed. The first failed card
// skips the benchmark with the suite's detail and stops the remaining cards.
void BM_transfer_cards_100(benchmark::State &state)
{
    Session s;
    if (!s.suite->start().ok()) {
        state.SkipWithError("the office suite does not start");
        return;
    }
    for (auto _ : state) {
        for (int n = 1; n <= 100; ++n) {
            const Result r = s.suite->fill(
                transfer_card(s.path(QStringLiteral("KPO_2026-3_K%1_M1.xls").arg(n)), n));
            if (!r.ok()) {
                state.SkipWithError(qPrintable(r.error.detail));
                return;
            }
        }
    }
    // The iteration-invariant rate turns the loop's time into cards per second (100 cards in 50 s
    // gives 2), and the inversion makes that seconds per card (0.5).
    state.counters["per_card"] = benchmark::Counter(
        100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Real time is reported because the work runs outside this process, in the office suite, and this
// process mostly waits.
BENCHMARK(BM_transfer_cards_100)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Returns true only when python3 finished within 600,000 ms and exited with 0. A failed start also
// fails the wait. In the script, net is (i * 7919) % 40000 + 100; row i = 1 gives net 8019, gross
// 22019 and tare 14000.
bool make_list(const QString &path, int rows)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('Raport')\n"
        "for i in range(int(sys.argv[2])):\n"
        "    net = 100 + i * 7919 % 40000\n"
        "    ws.append([i + 1, 'WZ/%d/2026' % i, '2026-03-01 08:00', '2026-03-01 09:00',\n"
        "               'Klient %d' % (i % 300), 'LU %05d' % (i % 2000), 'Kruszywo %d' % (i % "
        "40),\n"
        "               net + 14000, 14000, net, 1 + i % 2, 'Operator', '', 'Jan Kowalski', '',\n"
        "               12.5, net * 12.5 / 1000])\n"
        "wb.save(sys.argv[1])\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), script, path, QString::number(rows)});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// The 100,000-row workbook is made and the suite is started outside the timed loop. If either
// fails, the benchmark is skipped before timing.
void BM_convert_100000_rows(benchmark::State &state)
{
    Session s;
    const QString source = s.path(QStringLiteral("raport.xlsx"));
    if (!make_list(source, 100000) || !s.suite->start().ok()) {
        state.SkipWithError("no source workbook or no office suite");
        return;
    }
    for (auto _ : state) {
        const Result r = s.suite->convert(source, s.path(QStringLiteral("raport.xls")));
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error.detail));
            return;
        }
    }
    // Read after the loop, in millions of bytes, from the .xls that the last conversion wrote.
    state.counters["xls_MB"] = QFileInfo(s.path(QStringLiteral("raport.xls"))).size() / 1e6;
}
BENCHMARK(BM_convert_100000_rows)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks run, so the QProcess and suite objects they make have an
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
