/*
 * Tests the live weight feed that LiveFeed serves as a WebSocket on the ApiServer port. init
 * builds a fresh station fixture, a token file with two tokens, the server, a LiveWeight over the
 * station and the feed joining them, then listens on a free local port; cleanup takes them down
 * feed first. Tests open clients through connect_client, which records each text frame and the
 * disconnect, or write a raw HTTP upgrade over a QTcpSocket to read the server's answer before any
 * WebSocket exists. Weight changes are driven by writing a line to the station's rs() file and
 * calling LiveWeight::tick, and feed_->clients() counts the sockets the feed holds.
 */
#include "support/core/station_fixture.h"

#include "core/serve/api_server.h"
#include "core/serve/live_feed.h"
#include "core/serve/site_view.h"
#include "core/store/text_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <QtTest>

#include <memory>

// The live weight over a WebSocket on the API's port: the weight on
// connecting and each change after it, and nothing at all without the token,
// which comes as a WebSocket protocol (out of the URL) or, from old
// clients, as ?token=.
class TestLiveFeed : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so each one gets its own server, feed and port and no client carries
    // over.
    void init();
    void cleanup();
    void pushes_the_weight_and_its_changes();
    void token_ways_data();
    void token_ways();
    void refuses_without_a_valid_token_data();
    void refuses_without_a_valid_token();
    void keeps_away_upgrades_of_other_routes();
    void drops_a_client_that_no_longer_answers();

private:
    // Kept on the heap by connect_client so its address stays fixed while the unique_ptr moves to
    // the caller; the lambdas connected to the socket hold that address.
    struct Client
    {
        QWebSocket socket;
        QStringList messages;
        // Set when the socket disconnects, whether the server refused, closed or dropped it.
        bool closed = false;
    };
    // Starts the handshake and returns at once; callers wait on messages or closed with
    // QTest::qWaitFor.
    std::unique_ptr<Client> connect_client(const QString &path_and_query,
                                           const QStringList &protocols = {});

    std::unique_ptr<StationFixture> fixture_;
    QTemporaryDir dir_;
    std::unique_ptr<ApiServer> server_;
    std::unique_ptr<LiveWeight> live_;
    std::unique_ptr<LiveFeed> feed_;
    // Port the server took in init; 0 there means it could not listen and init fails.
    quint16 port_ = 0;
};

namespace {

// One token with characters a WebSocket protocol cannot carry (for the URL
// form), one that it can.
const char kUrlToken[] = "t+k/1-0123456789abcdef";
// Sent as the protocol "waga.token." followed by these characters; the refusal rows change its
// last character or drop the prefix.
const char kToken[] = "0123456789abcdefXYZ";

} // namespace

void TestLiveFeed::init()
{
    fixture_ = std::make_unique<StationFixture>();
    QFile file(dir_.filePath(QStringLiteral("tokens")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One token and its name per line, separated by a blank.
    file.write(QByteArray(kUrlToken) + " kierownik\n" + kToken + " biuro\n");
    file.close();
    // The file is narrowed to owner read and write before loading, and load must then report no
    // error, which it gives as an empty string.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    AccessTokens tokens;
    QCOMPARE(tokens.load(file.fileName()), QString());
    server_ = std::make_unique<ApiServer>(tokens, RateLimit{});
    live_ = std::make_unique<LiveWeight>(fixture_->station, StationFile{});
    // The feed is built on references to the server and the live weight, which is why cleanup
    // resets it before them.
    feed_ = std::make_unique<LiveFeed>(*server_, *live_);
    // Port 0 asks for any free port; the port taken is kept for the URLs.
    port_ = server_->listen(QHostAddress::LocalHost, 0);
    QVERIFY(port_ != 0);
}

void TestLiveFeed::cleanup()
{
    // Order matters: feed_ refers to *server_ and *live_, so it must go before either of them.
    feed_.reset();
    live_.reset();
    server_.reset();
    fixture_.reset();
}

std::unique_ptr<TestLiveFeed::Client> TestLiveFeed::connect_client(const QString &path_and_query,
                                                                   const QStringList &protocols)
{
    auto client = std::make_unique<Client>();
    // The lambdas capture this raw pointer; they are connected to c->socket and so cannot outlive
    // the Client.
    Client *c = client.get();
    connect(&c->socket, &QWebSocket::textMessageReceived,
            [c](const QString &text) { c->messages << text; });
    connect(&c->socket, &QWebSocket::disconnected, [c] { c->closed = true; });
    QWebSocketHandshakeOptions options;
    options.setSubprotocols(protocols);
    c->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port_).arg(path_and_query)),
                   options);
    return client;
}

void TestLiveFeed::pushes_the_weight_and_its_changes()
{
    // The query carries kUrlToken with its + and / percent-encoded as %2B and %2F.
    auto client = connect_client(QStringLiteral("/api/v1/live?token=t%2Bk%2F1-0123456789abcdef"));
    // The first frame comes on connecting, before any tick, and says there is no data yet.
    QVERIFY(QTest::qWaitFor([&] { return client->messages.size() == 1; }));
    QCOMPARE(QJsonDocument::fromJson(client->messages[0].toUtf8()).object()["data"], false);
    QCOMPARE(feed_->clients(), 1);

    const QString rs = fixture_->station.data.rs();
    // The first tick only finds a file already there and announces nothing; the second sees it
    // change to 2340 kg, so that is the client's second frame.
    QVERIFY(write_transient_lines(rs, {QStringLiteral("  1000 kg")}).ok());
    live_->tick();
    QVERIFY(write_transient_lines(rs, {QStringLiteral("  2340 kg")}).ok());
    live_->tick();
    QVERIFY(QTest::qWaitFor([&] { return client->messages.size() == 2; }));
    const QJsonObject weight = QJsonDocument::fromJson(client->messages[1].toUtf8()).object();
    QCOMPARE(weight["data"], true);
    QCOMPARE(weight["display"], QStringLiteral("2340"));
    QCOMPARE(weight["mass"], 2340);

    // A late comer gets the weight at once; a reading that changes nothing
    // is not sent again.
    auto late = connect_client(QStringLiteral("/api/v1/live?token=t%2Bk%2F1-0123456789abcdef"));
    QVERIFY(QTest::qWaitFor([&] { return late->messages.size() == 1; }));
    // The late client's first frame is the same snapshot the first client last got.
    QCOMPARE(late->messages[0], client->messages[1]);
    // 2340 was read once at the last tick; these two ticks make three equal readings, so only the
    // second turns steady true and sends one frame to each client.
    live_->tick();
    live_->tick();
    QVERIFY(QTest::qWaitFor([&] { return client->messages.size() == 3; }));
    QVERIFY(client->messages[2].contains(QLatin1String("\"steady\":true")));
    QVERIFY(QTest::qWaitFor([&] { return late->messages.size() == 2; }));
    // Gives a stray extra frame time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(client->messages.size(), 3);

    // A client that leaves is forgotten.
    late->socket.close();
    // The feed notices the close asynchronously, so the count is awaited rather than compared.
    QVERIFY(QTest::qWaitFor([&] { return feed_->clients() == 1; }));
}

// Each way of giving the token opens the feed; with the protocol form the
// feed answers its protocol, as a browser that offers protocols requires.
void TestLiveFeed::token_ways_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QString>("answered");
    // Offers the feed protocol and the token protocol; the server must answer with waga.live, not
    // the token.
    QTest::newRow("protocol") << "/api/v1/live"
                              << QStringList{"waga.live", QStringLiteral("waga.token.") + kToken}
                              << "waga.live";
    // Same protocols in reverse order, so the answer must not depend on which comes first.
    QTest::newRow("protocol first")
        << "/api/v1/live" << QStringList{QStringLiteral("waga.token.") + kToken, "waga.live"}
        << "waga.live";
    // No protocol offered, so none is answered and subprotocol() stays empty.
    QTest::newRow("url, old clients")
        << "/api/v1/live?token=t%2Bk%2F1-0123456789abcdef" << QStringList{} << "";
}

void TestLiveFeed::token_ways()
{
    QFETCH(QString, path);
    QFETCH(QStringList, protocols);
    QFETCH(QString, answered);
    auto client = connect_client(path, protocols);
    // Also stops on close, so a refused connection fails at once on the count check below instead
    // of waiting out the timeout.
    QVERIFY(QTest::qWaitFor([&] { return client->messages.size() == 1 || client->closed; }));
    QCOMPARE(client->messages.size(), 1);
    QCOMPARE(client->socket.subprotocol(), answered);
    QCOMPARE(feed_->clients(), 1);
}

void TestLiveFeed::refuses_without_a_valid_token_data()
{
    QTest::addColumn<QString>("path");
    // Raw Sec-WebSocket-Protocol header value, comma-separated, since the request is written by
    // hand; empty means no such header.
    QTest::addColumn<QByteArray>("protocols");
    QTest::newRow("no token") << "/api/v1/live" << QByteArray();
    QTest::newRow("empty token") << "/api/v1/live?token=" << QByteArray();
    // Differs from the valid URL token only in the case of its last character.
    QTest::newRow("wrong token") << "/api/v1/live?token=t%2Bk%2F1-0123456789abcdeF" << QByteArray();
    // The valid token under the parameter tok instead of token.
    QTest::newRow("token of another parameter")
        << "/api/v1/live?tok=t%2Bk%2F1-0123456789abcdef" << QByteArray();
    // kToken with its last character changed.
    QTest::newRow("wrong protocol token")
        << "/api/v1/live" << QByteArray("waga.live, waga.token.0123456789abcdefXYQ");
    // kToken offered without the waga.token. prefix.
    QTest::newRow("token as a protocol of another name")
        << "/api/v1/live" << QByteArray("waga.live, 0123456789abcdefXYZ");
}

// Refused before the upgrade: the HTTP answer is a 401 with a JSON error and
// no WebSocket is made.
void TestLiveFeed::refuses_without_a_valid_token()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, protocols);
    // A plain TCP socket, so the HTTP answer to the upgrade can be read as it is.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(socket.waitForConnected(5000));
    // Both placeholders are filled in one arg call, so the %2B and %2F inside path are not taken
    // for the second placeholder; the blank line that ends the headers follows the optional
    // protocol line.
    socket.write(
        QStringLiteral("GET %1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                       "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "Sec-WebSocket-Version: 13\r\n%2\r\n")
            .arg(path,
                 protocols.isEmpty()
                     ? QString()
                     : QStringLiteral("Sec-WebSocket-Protocol: %1\r\n").arg(QString(protocols)))
            .toLatin1());
    QByteArray answer;
    connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // Waits until the headers are complete and a JSON body has begun, then gives the rest of the
    // body 100 ms to arrive.
    QVERIFY(QTest::qWaitFor([&] { return answer.contains("\r\n\r\n{"); }));
    QTest::qWait(100);
    answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 401"), answer.constData());
    QVERIFY2(answer.contains("a valid token is required"), answer.constData());
    QCOMPARE(feed_->clients(), 0);
}

// An upgrade request for another path is answered over HTTP, never
// upgraded: it gets no weight from the feed.
void TestLiveFeed::keeps_away_upgrades_of_other_routes()
{
    // A second GET route, so the upgrade below targets a path the server does answer.
    server_->add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/weighings"),
                       [](const ApiRequest &) { return json_response(QJsonArray()); });
    auto client = connect_client(QStringLiteral("/api/v1/weighings?token=t%2Bk%2F1"));
    // The server answers over HTTP rather than switching protocols, so the handshake fails and the
    // socket ends closed.
    QVERIFY(QTest::qWaitFor([&] { return client->closed; }));
    // Leaves time for any frame that would arrive late.
    QTest::qWait(200);
    QVERIFY(client->messages.isEmpty());
    QCOMPARE(feed_->clients(), 0);
}

// A peer that stopped answering (a phone gone out of range) loses its place;
// a browser answers the pings by itself and stays.
void TestLiveFeed::drops_a_client_that_no_longer_answers()
{
    // Pings every 100 ms so the drop shows well within the wait timeouts.
    feed_->set_ping_interval(100);
    auto browser = connect_client(QStringLiteral("/api/v1/live?token=t%2Bk%2F1-0123456789abcdef"));
    // Completes the handshake by hand and then reads nothing, so it never answers a ping.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(silent.waitForConnected(5000));
    silent.write(
        "GET /api/v1/live?token=t%2Bk%2F1-0123456789abcdef HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Upgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // Both are held at first; then only the silent one is dropped and its connection closed by the
    // server.
    QVERIFY(QTest::qWaitFor([&] { return feed_->clients() == 2; }));
    QVERIFY(QTest::qWaitFor([&] { return feed_->clients() == 1; }));
    QVERIFY(QTest::qWaitFor([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    // Five ping intervals more, in which the browser must keep its place.
    QTest::qWait(500);
    QCOMPARE(feed_->clients(), 1);
    QVERIFY(!browser->closed);
}

QTEST_GUILESS_MAIN(TestLiveFeed)
#include "tst_live_feed.moc"
