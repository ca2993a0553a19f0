/*
 * Pushes the live weight as compact JSON text to every WebSocket client that the API server hands
 * over after its upgrade. The constructor wires the chain: the server passes the raw TCP socket to
 * sockets_, whose newConnection runs take_pending, and LiveWeight::changed runs send_to_all on
 * every change. take_pending admits up to kMaxClients and sends the current snapshot at once.
 * clients_ is the shared list: heard stamps a client's last sign of life from clock_, ping_all
 * drops clients that stay silent too long, and drop and forget remove entries and schedule each
 * socket's deletion.
 */
#include "core/serve/live_feed.h"

#include "core/serve/api_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <algorithm>

namespace {

QString message(const LiveWeight::Snapshot &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(LiveWeight::to_json(snapshot)).toJson(QJsonDocument::Compact));
}

void refuse(QWebSocket *socket, LiveFeed::CloseCode code, const QString &reason)
{
    // A refused socket never enters clients_, so nothing else frees it; it deletes itself once the
    // close completes.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

} // namespace

LiveFeed::LiveFeed(ApiServer &server, LiveWeight &live, QObject *parent)
    : QObject(parent), live_(live),
      sockets_(QStringLiteral("waga"), QWebSocketServer::NonSecureMode)
{
    sockets_.setSupportedSubprotocols({QString::fromLatin1(kProtocol)});
    // The server has read the head by its time limits and checked the token.
    server.add_upgrade(QString::fromLatin1(kPath),
                       [this](QTcpSocket *socket) { sockets_.handleConnection(socket); });
    connect(&sockets_, &QWebSocketServer::newConnection, this, &LiveFeed::take_pending);
    connect(&live_, &LiveWeight::changed, this, &LiveFeed::send_to_all);
    // clock_ must be running before take_pending stamps the first client, because heard_ms holds
    // its elapsed times.
    clock_.start();
    connect(&ping_timer_, &QTimer::timeout, this, &LiveFeed::ping_all);
    ping_timer_.start(kPingMs);
}

void LiveFeed::set_ping_interval(int ms)
{
    // QTimer::start restarts the timer with the new interval; ping_all reads the interval too, so
    // the silence limit becomes twice the new value.
    ping_timer_.start(ms);
}

LiveFeed::~LiveFeed()
{
    for (const Client &client : clients_) {
        // Cutting the feed's connections first keeps the disconnected signal from abort from
        // calling forget, which would erase from clients_ while this loop walks it.
        client.socket->disconnect(this);
        client.socket->abort();
        delete client.socket;
    }
}

void LiveFeed::take_pending()
{
    while (sockets_.hasPendingConnections()) {
        QWebSocket *socket = sockets_.nextPendingConnection();
        if (!socket)
            continue;
        if (clients() >= kMaxClients) {
            refuse(socket, kTooManyClients, QStringLiteral("too many connections"));
        } else {
            // With the feed as parent, a socket still listed is also freed with the feed.
            socket->setParent(this);
            // Nothing is expected from a client; what it sends is read and dropped.
            socket->setMaxAllowedIncomingMessageSize(1024);
            clients_.push_back({socket, clock_.elapsed()});
            connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
            connect(socket, &QWebSocket::pong, this, [this, socket] { heard(socket); });
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket] { heard(socket); });
            // A new client gets the current snapshot at once rather than waiting for the next
            // change.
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
        // bytesToWrite counts data still queued for the socket; a client past kMaxBacklog is cut
        // instead of being sent more.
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
        // With the default 30000 ms interval, a client last heard 60001 ms ago is dropped and one
        // heard 60000 ms ago is pinged again. A client that has never answered is measured from
        // its connecting time.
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
    // Disconnecting first keeps the disconnected signal from abort from running forget a second
    // time; forget is then called directly.
    socket->disconnect(this);
    socket->abort();
    forget(socket);
}

void LiveFeed::forget(QWebSocket *socket)
{
    // Erasing by pointer removes the client wherever it sits. A socket that is not in the list
    // leaves the list unchanged but is still deleted later.
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [socket](const Client &c) { return c.socket == socket; }),
                   clients_.end());
    socket->deleteLater();
}
