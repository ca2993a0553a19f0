#pragma once

#include "core/serve/live_weight.h"

#include <QElapsedTimer>
#include <QHttpServerRouterRule>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

// A route of QHttpServer that leaves WebSocket requests alone. Qt 6.4
// upgrades whatever request a route takes, after the route has answered it
// over HTTP, so a route that takes any path (the API's) must not take them:
// the live weight's own route decides whether one is upgraded.
class PlainHttpRule : public QHttpServerRouterRule
{
public:
    using QHttpServerRouterRule::QHttpServerRouterRule;

protected:
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *match) const override;
};

// The live weight pushed to browsers over a WebSocket on the port of the API
// (`/api/v1/live?token=...`: a browser cannot set headers on a WebSocket).
// Each client gets the weight on connecting and then every change of it.
//
// The HTTP server of Qt 6.4 upgrades a WebSocket request as soon as any
// route takes it, and answers one that no route takes with its missing
// handler. So the feed's route takes only a request with a valid token, and
// a refused one gets the missing handler's answer (refusal_response()) with
// no upgrade: no socket is made for it. Another route could still take an
// upgrade request of its own path; such a socket is closed at once, before
// any weight, with a code of the 4xxx range that mirrors the HTTP status.
class LiveFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kPath = "/api/v1/live";
    enum CloseCode
    {
        kUnknownPath = 4404,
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

    // Whether `token` may read, for this request; the API's own check (tokens
    // and rate limit), so one token file rules both.
    using TokenCheck = std::function<bool(const QHttpServerRequest &request, const QString &token)>;

    // Adds the feed's route to `server`; the server must outlive the feed.
    LiveFeed(QHttpServer &server, LiveWeight &live, TokenCheck token_ok, QObject *parent = nullptr);
    ~LiveFeed() override;

    int clients() const { return int(clients_.size()); }
    // For tests: another ping interval.
    void set_ping_interval(int ms);

    // The server's missing handler calls this first: a WebSocket request for
    // the feed that reaches it was refused by the feed's route, and gets a 401
    // with a JSON error here (returns true). Other requests are left alone.
    static bool answer_refused(const QHttpServerRequest &request, QHttpServerResponder &responder);

private:
    void take_pending(QHttpServer &server);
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
};
