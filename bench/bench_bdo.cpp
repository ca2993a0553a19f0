// The transfer cards of the waste database seen from the user-interface
// thread, against the stand-in of tests/bdo on loopback:
//  - the longest stall of the event loop, measured by a 1 ms timer probe,
//    while a weighing's confirmation is queued every 200 ms and the site's
//    cards are looked up every second, for 10 s: with the database up, down
//    for the first 5 s and back, and with tokens that expire every second
//    (goal: < 20 ms);
//  - how long 50 confirmations queued during an outage take to be sent
//    once the database is back (goal: < 60 s), and how long one takes from
//    the weighing to the database (goal: < 10 s).
#include "core/bdo/bdo_link.h"
#include "stall_probe.h"
#include "support/core/bdo_standin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QDate kDay(2026, 12, 8);

QJsonArray cards(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list << standin_card(QStringLiteral("k%1").arg(i), QStringLiteral("Nadawca"),
                             QStringLiteral("GD 1"), QStringLiteral("20 03 01"), kDay);
    return list;
}

PendingConfirmation confirmation(int n)
{
    PendingConfirmation c;
    c.id = QStringLiteral("dw-%1/2026").arg(n);
    c.card_id = QStringLiteral("k%1").arg(n);
    c.card_number = c.card_id;
    c.net_kg = 20000 + n;
    c.weighed = QDateTime(kDay, QTime(10, 0));
    c.document = c.id;
    return c;
}

struct Site
{
    QTemporaryDir data;
    QTemporaryDir server;
    std::optional<BdoStandIn> standin;
    std::unique_ptr<BdoLink> link;

    bool open(int n, double token_life_s = 3600)
    {
        standin.emplace(server.path(), cards(n), token_life_s);
        if (!standin->start())
            return false;
        link =
            std::make_unique<BdoLink>(BdoSite{standin->root(), BdoStandIn::client_id(),
                                              QStringLiteral("eup-1"), BdoStandIn::client_secret()},
                                      data.path(), QStringLiteral("bench"));
        return link->start();
    }
};

void run_for(int ms, const std::function<bool()> &done = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// range(0): 0 the database up, 1 down for the first 5 s, 2 tokens that
// expire every second.
void BM_ui_stall(benchmark::State &state)
{
    const int mode = int(state.range(0));
    for (auto _ : state) {
        Site site;
        if (!site.open(60, mode == 2 ? 1.0 : 3600)) {
            state.SkipWithError("no stand-in");
            return;
        }
        if (mode == 1)
            site.standin->stop();
        StallProbe probe;
        int n = 0;
        QTimer weighing;
        weighing.setInterval(200);
        QObject::connect(&weighing, &QTimer::timeout,
                         [&] { site.link->confirm(confirmation(n++)); });
        QObject context;
        QTimer lookup;
        lookup.setInterval(1000);
        QObject::connect(&lookup, &QTimer::timeout, [&] {
            site.link->find_cards(&context, [](const QList<BdoCard> &, const QString &) {});
        });
        if (mode == 1)
            QTimer::singleShot(5000, [&] { site.standin->restart_in_background(); });
        probe.start();
        weighing.start();
        lookup.start();
        run_for(10000);
        probe.stop();
        weighing.stop();
        run_for(60000, [&] { return site.standin->log("confirm").size() >= qsizetype(n); });
        state.counters["longest_stall_ms"] = probe.longest_ms();
        state.counters["stalls_over_20ms"] = probe.over_20ms();
        state.counters["queued"] = n;
        state.counters["confirmed"] = double(site.standin->log("confirm").size());
    }
}
BENCHMARK(BM_ui_stall)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// 50 confirmations queued while the database is down: the time from its
// return until the last is taken.
void BM_outage_recovery(benchmark::State &state)
{
    constexpr int kWeighings = 50;
    for (auto _ : state) {
        Site site;
        if (!site.open(kWeighings)) {
            state.SkipWithError("no stand-in");
            return;
        }
        site.standin->stop();
        for (int i = 0; i < kWeighings; ++i)
            site.link->confirm(confirmation(i));
        run_for(3000);
        site.standin->start();
        QElapsedTimer since_return;
        since_return.start();
        run_for(120000, [&] { return site.standin->log("confirm").size() >= kWeighings; });
        state.counters["sent_after_return_ms"] = double(since_return.elapsed());
        state.counters["confirmed"] = double(site.standin->log("confirm").size());
    }
}
BENCHMARK(BM_outage_recovery)->Iterations(1)->Unit(benchmark::kMillisecond);

// One confirmation from the weighing to the database.
void BM_weighing_to_confirmed(benchmark::State &state)
{
    for (auto _ : state) {
        Site site;
        if (!site.open(1)) {
            state.SkipWithError("no stand-in");
            return;
        }
        run_for(500);
        QElapsedTimer clock;
        clock.start();
        site.link->confirm(confirmation(0));
        run_for(30000, [&] { return !site.standin->log("confirm").isEmpty(); });
        state.counters["confirmed_after_ms"] = double(clock.elapsed());
    }
}
BENCHMARK(BM_weighing_to_confirmed)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Run by hand from the build folder: the stand-in and the module of this tree.
    if (qEnvironmentVariableIsEmpty("WAGA_SOURCE_DIR"))
        qputenv("WAGA_SOURCE_DIR", WAGA_SOURCE_PATH);
    if (qEnvironmentVariableIsEmpty("WAGA_MODULE_DIR"))
        qputenv("WAGA_MODULE_DIR", WAGA_MODULE_PATH);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
