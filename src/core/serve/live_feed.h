#pragma once

#include "core/serve/live_weight.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocketServer>

#include <vector>

class ApiServer;
class QWebSocket;

// The live weight pushed to browsers over a WebSocket on the port of the API
// (`/api/v1/live`). Each client gets the weight on connecting and then every
// change of it. The API's server checks the token before the upgrade (see
// ApiServer::add_upgrade): a browser cannot set a header on a WebSocket, so
// it offers the token as a second protocol beside kProtocol, which the feed
// answers with; `?token=` in the URL is still taken from old clients.
class LiveFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kPath = "/api/v1/live";
    static constexpr const char *kProtocol = "waga.live";
    enum CloseCode
    {
        kTooManyClients = 4429,
    };
    // Enough for every office screen and phone of a site; beyond it a
    // runaway client would only eat sockets.
    static constexpr int kMaxClients = 64;
    // A phone that went out of range leaves its connection open with no one
    // at the other end: each client is pinged this often and dropped when it
    // has not answered for two of these, so it neither keeps its place among
    // kMaxClients nor gathers unsent weights. A browser answers by itself.
    static constexpr int kPingMs = 30000;
    // A client that does not read is dropped before its unsent weights
    // grow past this (the page connects again when it reads again).
    static constexpr qint64 kMaxBacklog = 64 * 1024;

    // Takes the feed's path of `server`; the server must outlive the feed.
    LiveFeed(ApiServer &server, LiveWeight &live, QObject *parent = nullptr);
    ~LiveFeed() override;

    int clients() const { return int(clients_.size()); }
    // For tests: another ping interval.
    void set_ping_interval(int ms);

private:
    void take_pending();
    void send_to_all(const LiveWeight::Snapshot &snapshot);
    void forget(QWebSocket *socket);
    void drop(QWebSocket *socket);
    void heard(QWebSocket *socket);
    void ping_all();

    struct Client
    {
        QWebSocket *socket;
        qint64 heard_ms; // of clock_: when it last answered a ping or sent anything
    };
    LiveWeight &live_;
    std::vector<Client> clients_;
    QElapsedTimer clock_;
    QTimer ping_timer_;
    QWebSocketServer sockets_;
};
