#include "core/serve/live_feed.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace {

bool is_websocket_request(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

QString token_of(const QUrl &url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
}

// Takes a WebSocket request of the feed's path only with a valid token: the
// server upgrades whatever a route takes.
class LiveRule : public QHttpServerRouterRule
{
public:
    LiveRule(LiveFeed::TokenCheck token_ok, const QString &path, RouterHandler handler)
        : QHttpServerRouterRule(path, QHttpServerRequest::Method::Get, std::move(handler)),
          token_ok_(std::move(token_ok))
    {
    }

protected:
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *match) const override
    {
        if (!is_websocket_request(request) || !QHttpServerRouterRule::matches(request, match))
            return false;
        const QString token = token_of(request.url());
        return !token.isEmpty() && token_ok_(request, token);
    }

private:
    LiveFeed::TokenCheck token_ok_;
};

QString message(const LiveWeight::Snapshot &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(LiveWeight::to_json(snapshot)).toJson(QJsonDocument::Compact));
}

void refuse(QWebSocket *socket, LiveFeed::CloseCode code, const QString &reason)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

} // namespace

bool PlainHttpRule::matches(const QHttpServerRequest &request, QRegularExpressionMatch *match) const
{
    return !is_websocket_request(request) && QHttpServerRouterRule::matches(request, match);
}

LiveFeed::LiveFeed(QHttpServer &server, LiveWeight &live, TokenCheck token_ok, QObject *parent)
    : QObject(parent), live_(live)
{
    // The route answers nothing itself: the server's upgrade answers.
    server.route<LiveRule>(std::move(token_ok), QString::fromLatin1(kPath),
                           [](const QHttpServerRequest &, QHttpServerResponder &&) {});
    connect(&server, &QHttpServer::newWebSocketConnection, this,
            [this, &server] { take_pending(server); });
    connect(&live_, &LiveWeight::changed, this, &LiveFeed::send_to_all);
    clock_.start();
    connect(&ping_timer_, &QTimer::timeout, this, &LiveFeed::ping_all);
    ping_timer_.start(kPingMs);
}

void LiveFeed::set_ping_interval(int ms)
{
    ping_timer_.start(ms);
}

LiveFeed::~LiveFeed()
{
    for (const Client &client : clients_) {
        client.socket->disconnect(this);
        client.socket->abort();
        delete client.socket;
    }
}

bool LiveFeed::answer_refused(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    if (!is_websocket_request(request) || request.url().path() != QLatin1String(kPath))
        return false;
    const QJsonObject error{
        {QStringLiteral("error"), QStringLiteral("a valid token is required as ?token=")}};
    responder.write(QJsonDocument(error).toJson(QJsonDocument::Compact), "application/json",
                    QHttpServerResponder::StatusCode::Unauthorized);
    return true;
}

void LiveFeed::take_pending(QHttpServer &server)
{
    while (server.hasPendingWebSocketConnections()) {
        QWebSocket *socket = server.nextPendingWebSocketConnection().release();
        if (!socket)
            continue;
        // The feed's route checked the token of every socket of its path.
        if (socket->requestUrl().path() != QLatin1String(kPath)) {
            refuse(socket, kUnknownPath, QStringLiteral("no such resource"));
        } else if (clients() >= kMaxClients) {
            refuse(socket, kTooManyClients, QStringLiteral("too many connections"));
        } else {
            socket->setParent(this);
            // Nothing is expected from a client; what it sends is read and dropped.
            socket->setMaxAllowedIncomingMessageSize(1024);
            clients_.push_back({socket, clock_.elapsed()});
            connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
            connect(socket, &QWebSocket::pong, this, [this, socket] { heard(socket); });
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket] { heard(socket); });
            socket->sendTextMessage(message(live_.current()));
        }
    }
}

void LiveFeed::send_to_all(const LiveWeight::Snapshot &snapshot)
{
    const QString text = message(snapshot);
    // A copy: dropping a client changes the list.
    const std::vector<Client> clients = clients_;
    for (const Client &client : clients) {
        if (client.socket->bytesToWrite() > kMaxBacklog)
            drop(client.socket);
        else
            client.socket->sendTextMessage(text);
    }
}

void LiveFeed::ping_all()
{
    const qint64 now = clock_.elapsed();
    const std::vector<Client> clients = clients_;
    for (const Client &client : clients) {
        if (now - client.heard_ms > 2 * qint64(ping_timer_.interval()))
            drop(client.socket);
        else
            client.socket->ping();
    }
}

void LiveFeed::heard(QWebSocket *socket)
{
    for (Client &client : clients_)
        if (client.socket == socket)
            client.heard_ms = clock_.elapsed();
}

void LiveFeed::drop(QWebSocket *socket)
{
    socket->disconnect(this);
    socket->abort();
    forget(socket);
}

void LiveFeed::forget(QWebSocket *socket)
{
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [socket](const Client &c) { return c.socket == socket; }),
                   clients_.end());
    socket->deleteLater();
}
