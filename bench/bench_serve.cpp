// `waga serve` on a year of a busy weighbridge (120,000 weighings), asked over
// loopback HTTP as the program itself: the time of each request, reported
// as its median and 95th percentile (the counters p50_ms and p95_ms).
//
//   ListRequests  the lists a client asks for in turn: the year's weighings
//                 under each filter of the report (a page of them and their
//                 totals), the yard, clients, materials, vehicles
//   PageOf100     pages of 100 rows of the year's weighings, at offsets
//                 over the whole list
//   NewFilter     a filter never asked before each time: no kept report
//                 answers, the year is filtered anew
//   Concurrent/<what>/<clients>  1, 8 or 32 clients at once, each on its
//                 own kept-alive connection from its own address, asking
//                 again as soon as it is answered: what 0 a page of 100
//                 rows, 1 a new filter, 2 a month as CSV
#include "serve_site.h"
#include "support/core/generated_weighing.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

ServeSite &site()
{
    static ServeSite s(
        [](const DataFolder &data) { return write_generated_year(data, 2026, 10000); });
    return s;
}

void timed_requests(benchmark::State &state, const QStringList &paths)
{
    ServeSite &s = site();
    if (!s.ok) {
        state.SkipWithError("the server did not start");
        return;
    }
    // The months are read once, as a running server has them.
    s.server.get(paths.first());
    std::vector<double> times;
    qsizetype i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const HttpAnswer a = s.server.get(paths[i++ % paths.size()]);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        if (a.status != 200)
            state.SkipWithError(a.body.constData());
    }
    report_percentiles(state, times);
}

void BM_ListRequests(benchmark::State &state)
{
    const QString year = QStringLiteral("/api/v1/weighings?from=2026-01-01&to=2026-12-31");
    timed_requests(state,
                   {year, year + "&client=transportowych%2012",
                    year + "&material=nr%207&kind=unloading", year + "&registration=kr10042",
                    year + "&kind=loading",
                    QStringLiteral("/api/v1/weighings?from=2026-03-01&to=2026-03-31"),
                    QStringLiteral("/api/v1/yard"), QStringLiteral("/api/v1/clients"),
                    QStringLiteral("/api/v1/materials"), QStringLiteral("/api/v1/vehicles")});
}

void BM_PageOf100(benchmark::State &state)
{
    QStringList pages;
    for (int offset = 0; offset < 120000; offset += 11900)
        pages << QStringLiteral(
                     "/api/v1/weighings?from=2026-01-01&to=2026-12-31&limit=100&offset=%1")
                     .arg(offset);
    timed_requests(state, pages);
}

// Every request a filter not asked before, so no kept report answers it:
// the year filtered anew (from the parsed months) each time.
void BM_NewFilter(benchmark::State &state)
{
    QStringList paths;
    for (int i = 0; i < 400; ++i)
        paths << QStringLiteral("/api/v1/weighings?from=2026-01-01&to=2026-12-31&driver=%1").arg(i);
    timed_requests(state, paths);
}

// `total` requests from `clients` connections at once; the time of each.
std::vector<double> concurrent_requests(quint16 port, int clients, int total,
                                        const std::function<QByteArray(int)> &path_of,
                                        QString *error)
{
    struct Client
    {
        QTcpSocket socket;
        QByteArray buffer;
        QElapsedTimer asked;
    };
    std::vector<std::unique_ptr<Client>> all;
    std::vector<double> times;
    int started = 0;
    QEventLoop loop;
    const auto ask = [&](Client &c) {
        if (started >= total)
            return;
        const QByteArray path = path_of(started++);
        c.asked.start();
        c.socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                       ServeProcess::kToken + "\r\n\r\n");
    };
    for (int i = 0; i < clients; ++i) {
        all.push_back(std::make_unique<Client>());
        Client &c = *all.back();
        QObject::connect(&c.socket, &QTcpSocket::readyRead, [&] {
            c.buffer += c.socket.readAll();
            const qsizetype end = c.buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const qsizetype at = c.buffer.indexOf("Content-Length: ");
            const qsizetype line = c.buffer.indexOf("\r\n", at);
            const qsizetype length = c.buffer.mid(at + 16, line - at - 16).toLongLong();
            if (c.buffer.size() < end + 4 + length)
                return;
            if (!c.buffer.startsWith("HTTP/1.1 200"))
                *error = QString::fromLatin1(c.buffer.left(200));
            c.buffer.remove(0, end + 4 + length);
            times.push_back(double(c.asked.nsecsElapsed()) / 1e6);
            if (int(times.size()) == total)
                loop.quit();
            else
                ask(c);
        });
        QObject::connect(&c.socket, &QTcpSocket::disconnected, [&] {
            *error = QStringLiteral("the server closed a connection");
            loop.quit();
        });
        // Each from an address of its own, as clients at their own desks:
        // the server counts a client's share of its threads by address.
        c.socket.bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + i)));
        c.socket.connectToHost(QHostAddress::LocalHost, port);
        if (!c.socket.waitForConnected(5000)) {
            *error = c.socket.errorString();
            return {};
        }
    }
    for (auto &c : all)
        ask(*c);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    for (auto &c : all)
        c->socket.disconnect();
    return times;
}

void BM_Concurrent(benchmark::State &state)
{
    ServeSite &s = site();
    if (!s.ok) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int what = int(state.range(0));
    const int clients = int(state.range(1));
    static int filters = 0;
    const std::function<QByteArray(int)> paths[] = {
        [](int i) {
            return QByteArray("/api/v1/weighings?from=2026-01-01&to=2026-12-31&limit=100&offset=") +
                   QByteArray::number((i * 11900) % 120000);
        },
        [](int) {
            return QByteArray("/api/v1/weighings?from=2026-01-01&to=2026-12-31&driver=c") +
                   QByteArray::number(filters++);
        },
        [](int) { return QByteArray("/api/v1/weighings.csv?from=2026-03-01&to=2026-03-31"); },
    };
    const int total = what == 0 ? 640 : 96;
    // The months are read and the page's report kept, as a running server has them.
    QString error;
    concurrent_requests(quint16(s.server.port()), 1, 1, paths[what], &error);
    std::vector<double> times;
    for (auto _ : state)
        times = concurrent_requests(quint16(s.server.port()), clients, total, paths[what], &error);
    if (!error.isEmpty())
        state.SkipWithError(error.toUtf8().constData());
    report_percentiles(state, times);
}

} // namespace

BENCHMARK(BM_Concurrent)
    ->ArgsProduct({{0, 1, 2}, {1, 8, 32}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewFilter)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRequests)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOf100)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return run_serve_benchmarks(argc, argv);
}
