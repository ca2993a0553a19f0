// The remote log seen from the user-interface thread, against the MariaDB
// server of scripts/mariadb.sh (started here when it is not running):
//  - the longest stall of the event loop, measured by a 1 ms timer probe,
//    while the log is fed as the main window feeds it (current weight every
//    9 ms with a period of 0, an event every 100 ms, a weighing every
//    500 ms) for 5 s and the server is down or behind a slow link (goal: < 20 ms);
//  - inserts per second through the worker against the local server;
//  - how long 2,000 weighing rows waiting in the outbox take to reach the
//    local server at start (goal: < 2 s).
#include "core/remotelog/remote_log.h"
#include "core/remotelog/remote_outbox.h"
#include "core/remotelog/remote_statements.h"
#include "stall_probe.h"
#include "support/core/delaying_proxy.h"
#include "support/core/remote_server.h"
#include "support/core/station_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

w_record row(int n)
{
    w_record r;
    r.weight_doc = QStringLiteral("dw-%1/2026").arg(n);
    r.registry = QStringLiteral("GD 12345");
    r.weight_type = 2;
    r.time_in = make_datetime(2026, 12, 8, 10, 5, 0);
    r.time_out = make_datetime(2026, 12, 8, 10, 20, 5);
    r.weight_in = 40200;
    r.weight_out = 14200;
    r.weight_net = 26000;
    r.driver = QStringLiteral("Kierowca");
    return r;
}

bool reset()
{
    OdbcConnection admin;
    QString error;
    return admin.connect(remote_connection_string(remote_server::admin_config()), 5, &error) &&
           remote_server::reset_tables(admin, &error);
}

qint64 count(const char *table)
{
    static OdbcConnection admin;
    QString error;
    QList<QStringList> rows;
    if (!admin.connected() &&
        !admin.connect(remote_connection_string(remote_server::admin_config()), 5, &error))
        return -1;
    if (!admin.query({QStringLiteral("select count(*) from ") + QLatin1String(table), {}}, &rows,
                     &error))
        return -1;
    return rows.value(0).value(0).toLongLong();
}

struct Stalls
{
    double longest_ms = 0;
    int over_20ms = 0;
};

// Feeds the log for `ms`: the longest gap between probe ticks, and how many
// gaps were longer than 20 ms.
Stalls stalls(RemoteLog &log, int ms)
{
    StallProbe probe;
    QTimer weight;
    weight.setTimerType(Qt::PreciseTimer);
    weight.setInterval(9);
    QObject::connect(&weight, &QTimer::timeout,
                     [&] { log.remote_log_current_weight(QStringLiteral("  26000 kg")); });
    int n = 0;
    QTimer event;
    event.setInterval(100);
    QObject::connect(&event, &QTimer::timeout, [&] {
        log.remote_log_event(10, QStringLiteral("%1").arg(++n), 100);
        if (n % 5 == 0)
            log.remote_log_weighing(row(n));
    });
    QElapsedTimer clock;
    clock.start();
    probe.start();
    weight.start();
    event.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return {probe.longest_ms(), probe.over_20ms()};
}

// range(0): 0 server down, -1 no remote log at all (the probe's own noise
// on this machine), else the relay's delay per chunk in ms.
void BM_ui_stall(benchmark::State &state)
{
    if (!reset()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    DelayingProxy proxy(remote_server::port());
    proxy.start();
    if (state.range(0) <= 0)
        proxy.stop();
    else
        proxy.set_delay_ms(int(state.range(0)));
    Stalls worst;
    for (auto _ : state) {
        StationFixture f;
        if (state.range(0) >= 0)
            remote_server::write_config(f.station.data.file(RemoteConfig::file_name()),
                                        remote_server::station_config(proxy.port()));
        RemoteLog log(f.station, QStringLiteral("bench"));
        log.remote_config_load();
        const Stalls run = stalls(log, 5000);
        worst.longest_ms = qMax(worst.longest_ms, run.longest_ms);
        worst.over_20ms += run.over_20ms;
        state.counters["dropped_events"] = log.status().events_dropped;
        proxy.stop(); // the worker must not wait on the link while the log closes
    }
    state.counters["longest_stall_ms"] = worst.longest_ms;
    state.counters["stalls_over_20ms"] = worst.over_20ms;
}
BENCHMARK(BM_ui_stall)->Arg(-1)->Arg(0)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_inserts_per_second(benchmark::State &state)
{
    if (!reset()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        StationFixture f;
        remote_server::write_config(f.station.data.file(RemoteConfig::file_name()),
                                    remote_server::station_config(remote_server::port()));
        RemoteLog log(f.station, QStringLiteral("bench"));
        log.remote_config_load();
        const qint64 before = count("QX_LOG_EVENT_NORDKLIENT");
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            log.remote_log_event(10, QStringLiteral("%1").arg(i), i);
        while (count("QX_LOG_EVENT_NORDKLIENT") < before + n && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["inserts_per_s"] =
            double(count("QX_LOG_EVENT_NORDKLIENT") - before) / seconds;
    }
}
BENCHMARK(BM_inserts_per_second)
    ->Arg(RemoteLog::kMaxPendingEvents - 1) // more are given up by design
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Rows an earlier run could not deliver: the time from the start of the log
// until the server holds them all and the outbox is empty.
void BM_outbox_drain(benchmark::State &state)
{
    if (!reset()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        StationFixture f;
        {
            RemoteOutbox outbox(f.station.data.dir, QStringLiteral("bench"));
            for (int i = 0; i < n; ++i)
                outbox.append(
                    {QStringLiteral("20261208102005000-1-%1").arg(i), weighing_values(row(i))});
        }
        remote_server::write_config(f.station.data.file(RemoteConfig::file_name()),
                                    remote_server::station_config(remote_server::port()));
        const qint64 before = count("QX_LOG_WEIGHT_NORDKLIENT");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        RemoteLog log(f.station, QStringLiteral("bench"));
        log.remote_config_load();
        while ((log.status().rows_waiting > 0 || count("QX_LOG_WEIGHT_NORDKLIENT") < before + n) &&
               t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["rows_on_server"] = double(count("QX_LOG_WEIGHT_NORDKLIENT") - before);
        state.counters["rows_per_s"] = double(n) / seconds;
    }
}
BENCHMARK(BM_outbox_drain)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same statement on one connection without the worker: what the driver
// and server give.
void BM_odbc_insert(benchmark::State &state)
{
    OdbcConnection db;
    QString error;
    if (!db.connect(remote_connection_string(remote_server::station_config(remote_server::port())),
                    5, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const SqlStatement s =
        event_statement(RemoteConfig::default_site(), make_datetime(2026, 12, 8, 10, 0, 0), 10,
                        QStringLiteral("x"), 1);
    for (auto _ : state)
        if (!db.execute(s, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_odbc_insert)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("WAGA_SOURCE_DIR", WAGA_SOURCE_PATH);
    const QString problem = remote_server::ensure_running();
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
