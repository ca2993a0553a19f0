// 100 waste transfer cards in one batch, written by LibreOffice through the
// office helper: a month of 10,000 weighings of 500 clients, the first 50
// clients chosen, two materials each, about ten vehicles a card. The suite's
// start is timed on its own; the goal is the whole batch under a minute.
#include "core/station/station.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/wastecards/waste_card_batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWeighings = 10000;
constexpr int kClients = 50;

struct Month
{
    QTemporaryDir dir;
    Station station;
    QList<CardClient> clients;

    // Builds a working directory holding one month file of 10,000 generated March records and the
    // two card forms, copied from data/dane under WAGA_SOURCE_DIR. It also builds the list of
    // clients to issue cards for.
    Month()
    {
        station.working_directory = dir.path();
        station.data = DataFolder::in_working_directory(dir.path());
        // The data folder is only a path until it is created here; the writes and copies below
        // need it to exist.
        QDir().mkpath(station.data.dir);
        station.settings.Masa_w_Mg = false;
        station.operator_name = QStringLiteral("Operator");
        QStringList lines;
        for (int i = 0; i < kWeighings; ++i)
            lines << format_record(generated_weighing(i, 2026, 3, i + 1), 0);
        write_lines(station.data.file(QStringLiteral("202603.txt")), lines);
        const QString forms =
            qEnvironmentVariable("WAGA_SOURCE_DIR") + QStringLiteral("/data/dane/");
        for (const QString &form : {QStringLiteral("WZOR_karty_przekazania_odpadu.xls"),
                                    QStringLiteral("WZOR_karty_ewidencji_odpadu.xls")})
            QFile::copy(forms + form, station.data.file(form));
        for (int c = 0; c < kClients; ++c) {
            // Client c's code, short name and name come from its generated record, so each chosen
            // client matches clients in the month file.
            const w_record r = generated_weighing(c, 2026, 3, 0);
            clients.append({r.client_code, r.client_shortname, r.client_name});
        }
    }
};

void BM_SuiteStart(benchmark::State &state)
{
    for (auto _ : state) {
        // A new suite is built and destroyed in each iteration, so every run times a start from
        // nothing.
        OfficeSuite suite;
        if (!suite.start().ok())
            state.SkipWithError("the office suite does not start");
    }
}

void BM_HundredTransferCards(benchmark::State &state)
{
    Month month;
    int cards = 0;
    for (auto _ : state) {
        QTemporaryDir target;
        // A suite of its own and a new target folder per run put the suite's start inside the
        // batch time. Cards from earlier runs never sit in the target.
        OfficeSuite suite;
        const CardBatchOutcome outcome =
            write_transfer_cards(month.station, {2026, 3, false, month.clients, target.path()},
                                 CardWriter::of(suite), {});
        if (!outcome.ok())
            state.SkipWithError(qPrintable(outcome.error));
        // The count from the last run is kept; with one iteration, that is the only run.
        cards = int(outcome.written.size());
    }
    state.counters["cards"] = cards;
}

} // namespace

// Real time is used because the cards are written by another process. Wall-clock time includes the
// waits on it, which this process's CPU time would miss.
BENCHMARK(BM_SuiteStart)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HundredTransferCards)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs, for the Qt objects the suite and
    // the batch create.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
