// `waga serve` run as the real program, under the open-files limit of the
// manual's systemd unit, while a stranger without a token holds more idle
// connections than that limit and pushes a 100 MB body: the client with a
// token is still answered, and the server neither dies nor swells.
#include "support/core/scratch_station.h"
#include "support/core/serve_process.h"

#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// What systemd gives a service that sets no LimitNOFILE (the unit of
// docs/serve.md sets none).
constexpr rlim_t kUnitOpenFiles = 1024;

qint64 resident_kib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

class ServeTransportTest : public QObject
{
    Q_OBJECT

private slots:
    void stranger_shuts_no_one_out();
};

void ServeTransportTest::stranger_shuts_no_one_out()
{
    ScratchStation station;
    rlimit files{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit ours = files;
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 2 * kUnitOpenFiles)
        QSKIP("the open-files limit of this machine is below what the test needs");
    // The server starts with the unit's limit; the test then takes more,
    // for its own connections.
    files.rlim_cur = kUnitOpenFiles;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);
    ServeProcess server;
    const bool started = server.start(station.working_directory());
    files.rlim_cur = std::max<rlim_t>(ours.rlim_cur, 4 * kUnitOpenFiles);
    if (ours.rlim_max != RLIM_INFINITY)
        files.rlim_cur = std::min(files.rlim_cur, ours.rlim_max);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);
    QVERIFY2(started, server.output().constData());
    QCOMPARE(server.get("/api/v1/clients").status, 200);
    // The server's memory as it starts to work: what the connections and the
    // body add comes on top (a sanitizer build starts far bigger).
    const qint64 rss_at_start = resident_kib(server.process().processId());
    QVERIFY(rss_at_start > 0);

    // The stranger is another machine than the clients: its connections
    // come from an address of their own.
    const QHostAddress stranger(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(idle.back()->bind(stranger));
        idle.back()->connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    }

    // The body goes out as fast as the server takes it, beside everything
    // else; its answer (or the end of the connection) is kept.
    QTcpSocket upload;
    const qint64 body = 100 * 1024 * 1024;
    qint64 sent = 0;
    QByteArray answer;
    const QByteArray chunk(1024 * 1024, 'x');
    connect(&upload, &QTcpSocket::connected, [&] {
        upload.write("POST /api/v1/weighings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/json\r\nContent-Length: " +
                     QByteArray::number(body) + "\r\n\r\n");
    });
    connect(&upload, &QTcpSocket::bytesWritten, [&] {
        if (upload.bytesToWrite() < qint64(chunk.size()) && sent < body &&
            upload.state() == QAbstractSocket::ConnectedState) {
            upload.write(chunk);
            sent += chunk.size();
        }
    });
    connect(&upload, &QTcpSocket::readyRead, [&] { answer += upload.readAll(); });
    upload.connectToHost(QHostAddress::LocalHost, quint16(server.port()));

    // Their connecting over (accepted or refused), as far as it goes soon.
    (void)QTest::qWaitFor(
        [&] {
            return std::none_of(idle.begin(), idle.end(), [](const auto &socket) {
                return socket->state() == QAbstractSocket::ConnectingState ||
                       socket->state() == QAbstractSocket::HostLookupState;
            });
        },
        30000);

    // The client with a token, meanwhile.
    for (int i = 0; i < 10; ++i) {
        const HttpAnswer a = server.get("/api/v1/clients");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json().value("total_count").toInt(), 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return upload.state() == QAbstractSocket::UnconnectedState; },
                            60000));
    answer += upload.readAll();
    if (!answer.startsWith("HTTP/1.1 401"))
        QFAIL((answer.left(200) + '\n' + server.process().readAllStandardError().right(2000))
                  .constData());
    QVERIFY2(sent < body, QByteArray::number(sent).constData());

    QCOMPARE(server.process().state(), QProcess::Running);
    const qint64 rss = resident_kib(server.process().processId());
    qInfo("server's memory: %lld kB at the start, %lld kB after", rss_at_start, rss);
    QVERIFY2(rss > 0 && rss - rss_at_start < 64 * 1024,
             qPrintable(QStringLiteral("%1 kB more").arg(rss - rss_at_start)));
    QCOMPARE(server.get("/api/v1/clients").status, 200);
    const QString said = QString::fromUtf8(server.process().readAllStandardError());
    QVERIFY2(said.contains("closed for its new ones"), qPrintable(said));
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &ours), 0);
}

QTEST_GUILESS_MAIN(ServeTransportTest)
#include "tst_serve_transport.moc"
