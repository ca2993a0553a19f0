// The HTTP layer of `waga serve` on a real socket of loopback, spoken to
// byte by byte as clients and attackers do: what closes a connection, what
// is refused before its body is read, what times out, how many connections
// one address and all may hold, and that answers are made side by side and
// paid for by their time.
#include "core/serve/api_server.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kToken[] = "0123456789abcdefXYZ";

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool complete = false;
};

// A client that writes raw bytes and reads answers while the server, in
// this same thread, runs.
class RawClient
{
public:
    bool open(quint16 port, const QHostAddress &from = {})
    {
        if (!from.isNull() && !socket.bind(from))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // One answer: its head and the body of its Content-Length (none after HEAD).
    Answer read_answer(bool head_only = false, int ms = 10000)
    {
        Answer a;
        (void)QTest::qWaitFor(
            [&] {
                buffer += socket.readAll();
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return socket.state() != QAbstractSocket::ConnectedState;
                a.head = buffer.left(end + 4);
                const QByteArray length = header(a.head, "content-length");
                const qsizetype body = head_only ? 0 : length.toLongLong();
                if (buffer.size() < end + 4 + body)
                    return socket.state() != QAbstractSocket::ConnectedState;
                a.body = buffer.mid(end + 4, body);
                buffer.remove(0, end + 4 + body);
                a.complete = true;
                return true;
            },
            ms);
        if (a.complete)
            a.status = a.head.mid(9, 3).toInt();
        return a;
    }
    bool closed_by_server(int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                buffer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
    }
    static QByteArray header(const QByteArray &head, const QByteArray &name)
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    QTcpSocket socket;
    QByteArray buffer;
};

// A client socket of the system's own, connected and written to without
// the event loop: the server sees nothing of it until the test waits.
class SystemSocket
{
public:
    SystemSocket(quint16 port, const char *from)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &own.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&own), sizeof own) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0;
    }
    ~SystemSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool send(const QByteArray &bytes)
    {
        return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // What arrives until `end` is among it, the server closes, or 10 s pass.
    QByteArray read_until(const QByteArray &end)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                char chunk[4096];
                const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0)
                    got.append(chunk, n);
                return got.contains(end) || n == 0 || (n < 0 && errno != EAGAIN);
            },
            10000);
        return got;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

QByteArray get(const QByteArray &path, const QByteArray &version = "HTTP/1.1",
               const QByteArray &more = {})
{
    return "GET " + path + " " + version + "\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           kToken + "\r\n" + more + "\r\n";
}

} // namespace

class HttpServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connection_after_answer_data();
    void connection_after_answer();
    void not_modified_has_no_body();
    void refused_before_its_body_data();
    void refused_before_its_body();
    void slow_and_idle_connections_closed_data();
    void slow_and_idle_connections_closed();
    void connections_capped();
    void slow_answer_holds_no_quick_one();
    void one_client_fills_no_pool();
    void answer_time_counts_in_the_rate();

private:
    void start(const HttpLimits &limits, RateLimit rate = RateLimit{1000, 1000, 100});

    QTemporaryDir dir_;
    AccessTokens tokens_;
    std::unique_ptr<ApiServer> server_;
    quint16 port_ = 0;
    QStringList log_;
    std::atomic<bool> quick_answered_{false};
};

void HttpServerTest::init()
{
    QFile file(dir_.filePath(QStringLiteral("tokens")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kToken) + " biuro\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(tokens_.load(file.fileName()), QString());
    log_.clear();
    quick_answered_ = false;
}

void HttpServerTest::cleanup()
{
    server_.reset();
}

void HttpServerTest::start(const HttpLimits &limits, RateLimit rate)
{
    server_ = std::make_unique<ApiServer>(tokens_, rate);
    server_->set_limits(limits);
    server_->set_log([this](const QString &line) { log_ << line; });
    server_->add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/things"),
                       [](const ApiRequest &) {
                           return json_response(QJsonObject{{QStringLiteral("things"), 3}});
                       });
    // Waits for a quick answer made beside it (or gives up after a while).
    server_->add_route(
        QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/slow"),
        [this](const ApiRequest &) {
            QElapsedTimer waited;
            waited.start();
            while (!quick_answered_ && waited.elapsed() < 8000)
                QThread::msleep(5);
            return json_response(QJsonObject{{QStringLiteral("saw_quick"), bool(quick_answered_)}});
        });
    server_->add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/quick"),
                       [this](const ApiRequest &) {
                           quick_answered_ = true;
                           return json_response(QJsonObject());
                       });
    server_->add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/costly"),
                       [](const ApiRequest &) {
                           QThread::msleep(300);
                           return json_response(QJsonObject());
                       });
    server_->add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/unchanged"),
                       [](const ApiRequest &) {
                           QHttpServerResponse r(QHttpServerResponse::StatusCode::NotModified);
                           r.setHeader("ETag", "\"7\"");
                           return r;
                       });
    port_ = server_->listen(QHostAddress::LocalHost, 0);
    QVERIFY(port_ != 0);
}

// HTTP/1.0 and Connection: close end the connection after the answer, so a
// client that reads to the end is not left hanging; HEAD has the head of
// GET and no body; a client that closes its sending side after its request
// still gets the answer; otherwise the connection stays for the next one.
void HttpServerTest::connection_after_answer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("half_close");
    QTest::addColumn<bool>("stays_open");
    QTest::newRow("HTTP/1.1") << get("/api/v1/things") << false << true;
    QTest::newRow("HTTP/1.0") << get("/api/v1/things", "HTTP/1.0") << false << false;
    QTest::newRow("HTTP/1.0 keep-alive")
        << get("/api/v1/things", "HTTP/1.0", "Connection: keep-alive\r\n") << false << true;
    QTest::newRow("Connection: close")
        << get("/api/v1/things", "HTTP/1.1", "Connection: close\r\n") << false << false;
    QTest::newRow("HEAD") << get("/api/v1/things").replace("GET ", "HEAD ") << false << true;
    // (Its answer takes a while: the end of its stream arrives meanwhile.)
    QTest::newRow("half-closed") << get("/api/v1/costly") << true << false;
    QTest::newRow("two at once") << get("/api/v1/things") + get("/api/v1/things") << false << true;
}

void HttpServerTest::connection_after_answer()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, half_close);
    QFETCH(bool, stays_open);
    start(HttpLimits{});
    RawClient client;
    QVERIFY(client.open(port_));
    client.send(request);
    if (half_close)
        QCOMPARE(::shutdown(int(client.socket.socketDescriptor()), SHUT_WR), 0);
    const bool head = request.startsWith("HEAD");
    const Answer a = client.read_answer(head);
    QVERIFY2(a.complete, client.buffer.constData());
    QCOMPARE(a.status, 200);
    QVERIFY(RawClient::header(a.head, "date").endsWith(" GMT"));
    const QByteArray body = half_close ? "{}" : R"({"things":3})";
    QCOMPARE(RawClient::header(a.head, "content-length"), QByteArray::number(body.size()));
    QCOMPARE(a.body, head ? QByteArray() : body);
    if (request.count("GET ") == 2)
        QCOMPARE(client.read_answer().status, 200);
    if (!stays_open) {
        // (A half-closed client is seen to have ended only after its answer.)
        if (!half_close)
            QCOMPARE(RawClient::header(a.head, "connection"), QByteArray("close"));
        QVERIFY(client.closed_by_server());
        QVERIFY(client.buffer.isEmpty());
        return;
    }
    // Nothing after the answer (no body after HEAD), and the next request
    // is taken on the same connection.
    QTest::qWait(50);
    QCOMPARE(client.socket.readAll(), QByteArray());
    client.send(get("/api/v1/things"));
    QCOMPARE(client.read_answer().status, 200);
}

// A 304 carries its validator and nothing that could pass for a body: the
// next answer on the connection is read as the next answer.
void HttpServerTest::not_modified_has_no_body()
{
    start(HttpLimits{});
    RawClient client;
    QVERIFY(client.open(port_));
    client.send(get("/api/v1/unchanged") + get("/api/v1/things"));
    const Answer a = client.read_answer();
    QCOMPARE(a.status, 304);
    QCOMPARE(RawClient::header(a.head, "etag"), QByteArray("\"7\""));
    QCOMPARE(RawClient::header(a.head, "content-length"), QByteArray());
    const Answer next = client.read_answer();
    QCOMPARE(next.status, 200);
    QCOMPARE(next.body, QByteArray(R"({"things":3})"));
}

// Judged from the head alone: the answer comes although the body is never
// sent, so no one makes the server read (and keep) a body it refuses.
void HttpServerTest::refused_before_its_body_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    const QByteArray auth = QByteArray("Authorization: Bearer ") + kToken + "\r\n";
    QTest::newRow("body without a token")
        << QByteArray("POST /api/v1/things HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n") << 401;
    QTest::newRow("body with a wrong token")
        << QByteArray("POST /api/v1/things HTTP/1.1\r\nAuthorization: Bearer 0123456789abcdefXYQ"
                      "\r\nContent-Length: 100000000\r\n\r\n")
        << 401;
    QTest::newRow("body on a route that takes none")
        << "GET /api/v1/things HTTP/1.1\r\n" + auth + "Content-Length: 10\r\n\r\n"
        << 413;
    QTest::newRow("large body") << "GET /api/v1/things HTTP/1.1\r\n" + auth +
                                       "Content-Length: 100000000\r\n\r\n"
                                << 413;
    QTest::newRow("chunked body") << "GET /api/v1/things HTTP/1.1\r\n" + auth +
                                         "Transfer-Encoding: chunked\r\n\r\n"
                                  << 411;
    QTest::newRow("two lengths") << "GET /api/v1/things HTTP/1.1\r\n" + auth +
                                        "Content-Length: 1\r\nContent-Length: 2\r\n\r\n"
                                 << 400;
    QTest::newRow("head too large") << "GET /api/v1/things HTTP/1.1\r\n" + auth +
                                           "X-Fill: " + QByteArray(20000, 'a') + "\r\n\r\n"
                                    << 431;
    QTest::newRow("request line too long")
        << "GET /api/v1/things?" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n"
        << 414;
    QTest::newRow("not a request") << QByteArray("HELLO\r\n\r\n") << 400;
    QTest::newRow("folded header")
        << "GET /api/v1/things HTTP/1.1\r\n" + auth + "X-A: 1\r\n  2\r\n\r\n"
        << 400;
    QTest::newRow("HTTP/2") << QByteArray("GET /api/v1/things HTTP/2.0\r\n\r\n") << 505;
}

void HttpServerTest::refused_before_its_body()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    start(HttpLimits{});
    RawClient client;
    QVERIFY(client.open(port_));
    client.send(head);
    const Answer a = client.read_answer();
    QVERIFY2(a.complete, client.buffer.constData());
    QCOMPARE(a.status, status);
    QVERIFY2(a.body.startsWith("{\"error\":"), a.body.constData());
    // What follows the head cannot be told from the next request.
    QVERIFY(client.closed_by_server());
}

// A connection that sends nothing, or its request too slowly, or stays
// idle after an answer, is closed, with a 408 when a request had begun.
void HttpServerTest::slow_and_idle_connections_closed_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("then");
    QTest::addColumn<int>("status");
    QTest::newRow("silent") << QByteArray() << QByteArray() << 0;
    QTest::newRow("head never ends")
        << QByteArray("GET /api/v1/things HTTP/1.1\r\n") << QByteArray("X-A: 1\r\n") << 408;
    QTest::newRow("idle after an answer") << get("/api/v1/things") << QByteArray() << 200;
}

void HttpServerTest::slow_and_idle_connections_closed()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, then);
    QFETCH(int, status);
    HttpLimits limits;
    limits.head_ms = limits.body_ms = limits.idle_ms = 300;
    start(limits);
    RawClient client;
    QVERIFY(client.open(port_));
    client.send(first);
    QTest::qWait(100);
    client.send(then);
    QVERIFY(client.closed_by_server());
    const QByteArray got = client.buffer;
    if (status == 0)
        QCOMPARE(got, QByteArray());
    else
        QVERIFY2(got.startsWith("HTTP/1.1 " + QByteArray::number(status)), got.constData());
}

// One address holds at most per_address connections, all of them together
// at most `connections`: past that the oldest idle one gives way, and with
// none idle the new one is closed at once. Each is said in the log.
void HttpServerTest::connections_capped()
{
    HttpLimits limits;
    limits.per_address = 3;
    limits.connections = 5;
    start(limits);
    // Idle ones give way to a newcomer of their address.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<RawClient>());
        QVERIFY(idle.back()->open(port_));
    }
    QVERIFY(QTest::qWaitFor([&] { return server_->connections() == 3; }));
    RawClient newcomer;
    QVERIFY(newcomer.open(port_));
    QVERIFY(idle.front()->closed_by_server());
    newcomer.send(get("/api/v1/things"));
    QCOMPARE(newcomer.read_answer().status, 200);
    QVERIFY2(log_.join('\n').contains("idle connections of 127.0.0.1 closed"),
             qPrintable(log_.join('\n')));

    // Connections in the middle of a request do not give way: with three
    // of one address and two of another busy, a third address is refused.
    idle.clear();
    newcomer.socket.abort();
    QVERIFY(QTest::qWaitFor([&] { return server_->connections() == 0; }));
    std::vector<std::unique_ptr<RawClient>> busy;
    const QStringList from = {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"};
    for (const QString &address : from) {
        busy.push_back(std::make_unique<RawClient>());
        QVERIFY(busy.back()->open(port_, QHostAddress(address)));
        busy.back()->send("GET /api/v1/things HTTP/1.1\r\n");
    }
    QVERIFY(QTest::qWaitFor([&] { return server_->connections() == 5; }));
    QTest::qWait(100);
    RawClient refused;
    QVERIFY(refused.open(port_, QHostAddress("127.0.0.4")));
    QVERIFY(refused.closed_by_server());
    QVERIFY2(log_.join('\n').contains("connections refused: 5 open"), qPrintable(log_.join('\n')));
    for (const auto &b : busy)
        QCOMPARE(b->socket.state(), QAbstractSocket::ConnectedState);
    busy.clear();
    refused.socket.abort();
    QVERIFY(QTest::qWaitFor([&] { return server_->connections() == 0; }));

    // A request that came while the server was busy accepting, still unread
    // in the system's buffer, is no idle connection: newcomers of its address
    // arriving in the same breath do not close it. The server runs on this
    // thread, so nothing is accepted or read until the test waits.
    SystemSocket early(port_, "127.0.0.5");
    QVERIFY(early.connected());
    QVERIFY(early.send(get("/api/v1/things")));
    std::vector<std::unique_ptr<SystemSocket>> later;
    for (int i = 0; i < 3; ++i) {
        later.push_back(std::make_unique<SystemSocket>(port_, "127.0.0.5"));
        QVERIFY(later.back()->connected());
    }
    const QByteArray answer = early.read_until("\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
}

// A slow answer is made on its own thread: a quick one asked after it is
// answered meanwhile (the slow handler waits to see it made).
void HttpServerTest::slow_answer_holds_no_quick_one()
{
    start(HttpLimits{});
    RawClient slow, quick;
    QVERIFY(slow.open(port_));
    QVERIFY(quick.open(port_));
    slow.send(get("/api/v1/slow"));
    QTest::qWait(50);
    quick.send(get("/api/v1/quick"));
    QCOMPARE(quick.read_answer().status, 200);
    const Answer a = slow.read_answer();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray(R"({"saw_quick":true})"));
}

// A client's answers take a few threads at most: with two threads and one
// each, a client's two slow requests leave a thread for another client's
// quick one (the first slow one waits to see it made).
void HttpServerTest::one_client_fills_no_pool()
{
    HttpLimits limits;
    limits.threads = 2;
    limits.answers_per_client = 1;
    start(limits);
    RawClient slow, slower, other;
    QVERIFY(slow.open(port_));
    QVERIFY(slower.open(port_));
    QVERIFY(other.open(port_, QHostAddress("127.0.0.2")));
    slow.send(get("/api/v1/slow"));
    QTest::qWait(50);
    slower.send(get("/api/v1/slow"));
    QTest::qWait(50);
    other.send(get("/api/v1/quick"));
    QCOMPARE(other.read_answer().status, 200);
    QCOMPARE(slow.read_answer().body, QByteArray(R"({"saw_quick":true})"));
    QCOMPARE(slower.read_answer().status, 200);
}

// The time an answer takes is charged to the client's budget: after one
// costly answer the same client waits, told how long.
void HttpServerTest::answer_time_counts_in_the_rate()
{
    start(HttpLimits{}, RateLimit{1, 3, 10});
    RawClient client;
    QVERIFY(client.open(port_));
    client.send(get("/api/v1/costly"));
    QCOMPARE(client.read_answer().status, 200);
    client.send(get("/api/v1/things"));
    const Answer a = client.read_answer();
    QCOMPARE(a.status, 429);
    QVERIFY(RawClient::header(a.head, "retry-after").toInt() >= 1);
}

QTEST_GUILESS_MAIN(HttpServerTest)
#include "tst_http_server.moc"
