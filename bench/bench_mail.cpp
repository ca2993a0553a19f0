// The clients' weighing documents by mail, against a real SMTP server on
// loopback (aiosmtpd with STARTTLS and a login, tests/mail/smtp_server.py):
//  - the time from a weighing's mail being queued (committed) to the server
//    having taken the message with its PDF, one weighing at a time;
//  - the longest stall of the window thread's event loop, measured by a 1 ms
//    timer probe, while 100 mails are queued on it one every 20 ms and the
//    worker draws and sends them (goal: < 20 ms), the longest of those
//    queuings themselves, and how long until the last has arrived.
#include "core/mail/mail_outbox.h"
#include "core/mail/mail_worker.h"
#include "gui/print/document_pdf.h"
#include "stall_probe.h"
#include "support/core/operation_catalogue.h"
#include "support/core/smtp_peer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace smtp_peer;

namespace {

void run_for(int ms, const std::function<bool()> &done = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Site
{
    QTemporaryDir keys;
    QTemporaryDir dir;
    std::unique_ptr<catalogue::Probe> probe;
    std::unique_ptr<SmtpServer> server;
    std::unique_ptr<MailLink> link;
    std::unique_ptr<MailOutbox> outbox;

    bool open()
    {
        const QString cert = keys.filePath(QStringLiteral("c.pem"));
        const QString key = keys.filePath(QStringLiteral("k.pem"));
        if (!make_certificate(cert, key))
            return false;
        catalogue::write_fixture(dir.filePath(QStringLiteral("dane")));
        probe = std::make_unique<catalogue::Probe>(dir.path());
        server = std::make_unique<SmtpServer>(cert, key, free_port());
        if (!server->start(false))
            return false;
        MailSetup s;
        s.account.server = QStringLiteral("127.0.0.1");
        s.account.port = server->port();
        s.account.user = kUser;
        s.account.password = kPassword;
        s.account.sender = QStringLiteral("waga@stacja.example");
        s.account.ca_file = cert;
        s.data_dir = probe->station.data.dir;
        s.host = QStringLiteral("bench");
        s.unit = QStringLiteral("kg");
        const DocumentPdfSource source =
            mailed_document_source(probe->station.settings, probe->station.messages, OwnerData{},
                                   QImage(), probe->station.data, false);
        s.render = [source](const w_record &record, QByteArray *pdf, QString *name,
                            QString *error) {
            *name = document_pdf_name(record.weight_doc);
            return document_pdf(source, record, QDateTime::currentDateTime(), pdf, error);
        };
        link = std::make_unique<MailLink>(s);
        outbox = std::make_unique<MailOutbox>(probe->station.data.dir, s.host);
        link->start();
        return true;
    }

    // One weighing's mail, as its operation queues it.
    void queue(int n)
    {
        w_record r;
        r.registry = QStringLiteral("PKE %1").arg(n);
        r.weight_doc = QStringLiteral("dw-%1/2026").arg(100 + n);
        r.client_name = QStringLiteral("Klient");
        r.material_name = QStringLiteral("Piasek");
        r.time_in = QDateTime(QDate(2026, 12, 12), QTime(8, 0)).addSecs(n * 60);
        r.time_out = r.time_in.addSecs(600);
        r.weight_in = 14000;
        r.weight_out = 40000 + n;
        r.weight_net = r.weight_out - r.weight_in;
        MailItem item;
        item.id = QStringLiteral("bench-%1").arg(n);
        item.document = r.weight_doc;
        item.weighing = mail_weighing_key(r.weight_doc, r.time_in);
        item.client_code = QStringLiteral("1");
        item.addresses = {QStringLiteral("biuro@klient.example")};
        item.record = format_record(r, 0);
        outbox->append(item);
        link->wake();
    }
};

void BM_weighing_to_mail(benchmark::State &state)
{
    for (auto _ : state) {
        Site site;
        if (!site.open()) {
            state.SkipWithError("no SMTP server");
            return;
        }
        std::vector<double> ms;
        for (int n = 0; n < 10; ++n) {
            QElapsedTimer clock;
            clock.start();
            site.queue(n);
            run_for(30000, [&] { return site.server->count() >= n + 1; });
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
        state.counters["arrived"] = site.server->count();
    }
}
BENCHMARK(BM_weighing_to_mail)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_stall_100_mails(benchmark::State &state)
{
    constexpr int kMails = 100;
    for (auto _ : state) {
        Site site;
        if (!site.open()) {
            state.SkipWithError("no SMTP server");
            return;
        }
        StallProbe probe;
        int n = 0;
        QTimer weighing;
        weighing.setInterval(20);
        double longest_queue_ms = 0;
        QObject::connect(&weighing, &QTimer::timeout, [&] {
            if (n >= kMails)
                return;
            QElapsedTimer call;
            call.start();
            site.queue(n++);
            longest_queue_ms = std::max(longest_queue_ms, double(call.nsecsElapsed()) / 1e6);
        });
        QElapsedTimer clock;
        clock.start();
        probe.start();
        weighing.start();
        run_for(180000, [&] { return site.server->count() >= kMails; });
        probe.stop();
        state.counters["longest_stall_ms"] = probe.longest_ms();
        state.counters["stalls_over_20ms"] = probe.over_20ms();
        // The part of the stall that is the queuing itself: the line written
        // and synced under the folder's lock, as any weighing's operation.
        state.counters["longest_queue_ms"] = longest_queue_ms;
        state.counters["all_arrived_ms"] = double(clock.elapsed());
        state.counters["arrived"] = site.server->count();
    }
}
BENCHMARK(BM_stall_100_mails)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same probe with nothing queued and nothing sent, for as long: the
// stalls the machine's load alone gives the thread.
void BM_stall_baseline(benchmark::State &state)
{
    for (auto _ : state) {
        StallProbe probe;
        probe.start();
        run_for(3000);
        probe.stop();
        state.counters["longest_stall_ms"] = probe.longest_ms();
        state.counters["stalls_over_20ms"] = probe.over_20ms();
    }
}
BENCHMARK(BM_stall_baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("WAGA_SOURCE_DIR"))
        qputenv("WAGA_SOURCE_DIR", WAGA_SOURCE_PATH);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
