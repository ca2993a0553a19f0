#pragma once

#include "core/serve/access_tokens.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

// The HTTP side of `waga serve`: one QHttpServer whose every request passes
// the access check (a token of the tokens file, then the rate limit) before
// it reaches a route. Routes are paths with {name} segments, matched here
// rather than by QHttpServer, so that the check wraps every one of them and
// the routes can be listed (the API's description must name each).

struct ApiRequest
{
    const QHttpServerRequest &http;
    QHash<QString, QString> params; // the {name} segments, percent-decoded
    QUrlQuery query;
    QString holder; // whose token it came with; empty on an open route
};

using ApiHandler = std::function<QHttpServerResponse(const ApiRequest &request)>;

enum class RouteAccess
{
    Token, // only with a valid token, counted by the rate limit
    Open,  // for anyone: what a browser fetches before it knows a token (the page, its assets)
};

// Requests a client may make: `per_second` on average, up to `burst` at once.
struct RateLimit
{
    double per_second = 20;
    double burst = 40;
};

class ApiServer : public QObject
{
public:
    ApiServer(AccessTokens tokens, RateLimit limit, QObject *parent = nullptr);

    QHttpServer &http() { return http_; }

    // Routes are added before listen(). A GET route also answers HEAD.
    void add_route(QHttpServerRequest::Method method, const QString &pattern, ApiHandler handler,
                   RouteAccess access = RouteAccess::Token);
    // Puts `wrap` around the handler of every route added so far: what
    // each of their answers must be made within.
    void wrap_handlers(const std::function<ApiHandler(ApiHandler handler)> &wrap);
    // The patterns of the token routes under /api/, in the order added.
    QStringList api_patterns() const;

    // The access check on its own, for what comes another way: a WebSocket
    // (upgraded before any route sees it; it carries its token as ?token=)
    // is closed with `refusal->message` when this is false. `status` is 401
    // or 429, `retry_after` the seconds to wait for a 429.
    struct Refusal
    {
        QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Unauthorized;
        QString message;
        int retry_after = 0;
    };
    bool admit(const QByteArray &token, const QHostAddress &address, QString *holder,
               Refusal *refusal);

    // The same for a request, with the answer to give when it is refused.
    std::optional<QHttpServerResponse> refusal(const QHttpServerRequest &request,
                                               const QByteArray &token, QString *holder = nullptr);

    // The port listened on, 0 when the address could not be taken. With a
    // TLS configuration the server speaks HTTPS only.
    quint16 listen(const QHostAddress &address, quint16 port,
                   const std::optional<QSslConfiguration> &tls = std::nullopt);

    // Takes the token of an "Authorization: Bearer" header.
    static QByteArray bearer_token(const QHttpServerRequest &request);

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

    QHttpServerResponse dispatch(const QHttpServerRequest &request);
    bool take_from_bucket(const QString &key, double *wait_seconds);

    QHttpServer http_;
    AccessTokens tokens_;
    RateLimit limit_;
    QList<Route> routes_;
    void forget_full_buckets(qint64 now);

    QHash<QString, Bucket> buckets_;
    QElapsedTimer clock_;
};

// A JSON body and its status; errors are {"error": "..."}.
QHttpServerResponse
json_response(const QJsonObject &body,
              QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok);
QHttpServerResponse json_response(const QJsonArray &body);
QHttpServerResponse json_error(QHttpServerResponse::StatusCode status, const QString &message);
