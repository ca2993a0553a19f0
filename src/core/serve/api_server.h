#pragma once

#include "core/serve/access_tokens.h"
#include "core/serve/http_connection.h"
#include "core/serve/http_request.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The HTTP side of `waga serve`: connections read by HttpConnection within
// their limits, every request passing the access check (a token of the
// tokens file, then the rate limit) as soon as its head is in, before any
// body is read. Answers are made on a pool of threads, so a slow one never
// holds a quick one; each is written by the thread of the connection (this
// object's). Routes are paths with {name} segments, so that the check wraps
// every one of them and the routes can be listed (the API's description
// must name each).

struct ApiRequest
{
    const HttpRequest &http;
    QHash<QString, QString> params; // the {name} segments, percent-decoded
    QUrlQuery query;
    QString holder; // whose token it came with; empty on an open route
};

// Handlers run on the pool's threads, several at once: what they share
// must be guarded (the caches are).
using ApiHandler = std::function<QHttpServerResponse(const ApiRequest &request)>;

enum class RouteAccess
{
    Token, // only with a valid token, counted by the rate limit
    Open,  // for anyone: what a browser fetches before it knows a token (the page, its assets)
};

// Requests a client may make: `per_second` on average, up to `burst` at
// once. An answer's time costs too: each `answer_ms` of it counts as one
// more request, so a client asking for years at a time waits its turn.
struct RateLimit
{
    double per_second = 20;
    double burst = 40;
    double answer_ms = 100;
};

class ApiServer : public QObject, private HttpHost
{
public:
    ApiServer(AccessTokens tokens, RateLimit limit, QObject *parent = nullptr);
    ~ApiServer() override;

    // Before listen(); tests shorten the times.
    void set_limits(const HttpLimits &limits);
    const HttpLimits &limits() const { return limits_; }
    // Where the server says what it refused or dropped (standard error for
    // `waga serve`); at most one line in ten seconds of each kind.
    void set_log(std::function<void(const QString &line)> log) { log_ = std::move(log); }

    // Routes are added before listen(). A GET route also answers HEAD.
    void add_route(QHttpServerRequest::Method method, const QString &pattern, ApiHandler handler,
                   RouteAccess access = RouteAccess::Token);
    // Puts `wrap` around the handler of every route added so far: what
    // each of their answers must be made within.
    void wrap_handlers(const std::function<ApiHandler(ApiHandler handler)> &wrap);
    // The patterns of the token routes under /api/, in the order added.
    QStringList api_patterns() const;

    // A WebSocket path: a GET of it asking for the upgrade, with a token that
    // passes the access check, is handed to `take` with its head unread (for
    // QWebSocketServer::handleConnection). The token comes as a bearer
    // header, as the WebSocket protocol `kTokenProtocol` + token, or as
    // ?token= (old clients). Refused ones get a 401 over HTTP.
    using Upgrade = std::function<void(QTcpSocket *socket)>;
    void add_upgrade(const QString &path, Upgrade take);
    static constexpr const char *kTokenProtocol = "waga.token.";

    // The access check on its own. `status` is 401 or 429, `retry_after`
    // the seconds to wait for a 429.
    struct Refusal
    {
        QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Unauthorized;
        QString message;
        int retry_after = 0;
    };
    bool admit(const QByteArray &token, const QHostAddress &address, QString *holder,
               Refusal *refusal);

    // The port listened on, 0 when the address could not be taken. With a
    // TLS configuration the server speaks HTTPS only.
    quint16 listen(const QHostAddress &address, quint16 port,
                   const std::optional<QSslConfiguration> &tls = std::nullopt);

    // Open connections, WebSockets included.
    int connections() const { return open_; }
    // The cap of all connections: limits().connections, lowered to stay
    // well within the process's open-files limit.
    int connection_cap() const { return cap_; }

    // Takes the token of an "Authorization: Bearer" header.
    static QByteArray bearer_token(const HttpRequest &request);

private:
    struct Route
    {
        QHttpServerRequest::Method method;
        QStringList segments;
        ApiHandler handler;
        RouteAccess access;
        QString pattern;
    };
    struct Bucket
    {
        double level = 0;
        qint64 at_ms = 0;
    };
    struct Pending
    {
        const Route *route = nullptr;
        QHash<QString, QString> params;
        QString holder;
        QString bucket; // charged with the answer's time; empty on an open route
    };

    struct Job
    {
        quint64 connection = 0;
        std::shared_ptr<const HttpRequest> http;
        Pending pending;
    };

    Verdict head_received(HttpConnection &connection, const HttpRequest &request) override;
    void request_received(HttpConnection &connection, HttpRequest request) override;
    void connection_closed(HttpConnection &connection) override;

    void accept(qintptr descriptor);
    bool make_room(const QString &address);
    void opened(const QString &address);
    void closed(const QString &address);
    void start(Job job);
    void deliver(quint64 id, const QHttpServerResponse &response, qint64 elapsed_ms,
                 const QString &bucket);
    void check_times();
    void tell(const QString &what);

    bool take_from_bucket(const QString &key, double *wait_seconds);
    void charge(const QString &key, double requests);
    void forget_full_buckets(qint64 now);
    static QString bucket_key(const QString &holder, const QHostAddress &address);

    AccessTokens tokens_;
    RateLimit limit_;
    HttpLimits limits_;
    QList<Route> routes_;
    QHash<QString, Upgrade> upgrades_;
    std::function<void(const QString &)> log_;

    QTcpServer *listener_ = nullptr;
    std::optional<QSslConfiguration> tls_;
    QHash<quint64, HttpConnection *> connections_;
    QHash<quint64, Pending> pending_;
    QHash<QString, int> running_;        // answers being made, per client
    QHash<QString, QList<Job>> waiting_; // requests waiting for a client's turn
    QHash<QString, int> per_address_;
    int open_ = 0;
    int cap_ = 0;
    quint64 next_id_ = 0;
    QTimer sweep_;
    QThreadPool pool_;

    QHash<QString, Bucket> buckets_;
    QElapsedTimer clock_;
    QHash<QString, qint64> told_at_;
    QHash<QString, int> told_count_;
};

// A JSON body and its status; errors are {"error": "..."}.
QHttpServerResponse
json_response(const QJsonObject &body,
              QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok);
QHttpServerResponse json_response(const QJsonArray &body);
QHttpServerResponse json_error(QHttpServerResponse::StatusCode status, const QString &message);
