/*
 * Carries each HTTP request from QHttpServer to a route handler through one access check. dispatch
 * splits and percent-decodes the path, looks for a route with the same segments and method, runs
 * refusal when the route needs a token or none matched, and calls the handler with the {name}
 * parameters. admit is that check: a token bucket per key from buckets_, then the token lookup in
 * tokens_. Routes are read from routes_ on each request, so they are added and wrapped before
 * listen; listen creates a TCP or TLS server owned by this object and binds it to the QHttpServer.
 */
#include "core/serve/api_server.h"

#include "core/serve/live_feed.h"

#include <QJsonDocument>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using Status = QHttpServerResponse::StatusCode;

// Empty segments are dropped, so "/api//x/" and "/api/x" match alike; decoding after the split
// keeps an encoded "%2F" inside its segment.
QStringList split_path(const QString &path)
{
    QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &s : segments)
        s = QUrl::fromPercentEncoding(s.toUtf8());
    return segments;
}

// A braced pattern segment takes any path segment under its name; others must be equal. params is
// written only on a full match: pattern {api, weighings, {id}} against path {api, weighings, 42}
// gives id = 42.
bool matches(const QStringList &pattern, const QStringList &path, QHash<QString, QString> *params)
{
    if (pattern.size() != path.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &p = pattern[i];
        if (p.startsWith(QLatin1Char('{')) && p.endsWith(QLatin1Char('}')))
            found.insert(p.mid(1, p.size() - 2), path[i]);
        else if (p != path[i])
            return false;
    }
    *params = found;
    return true;
}

} // namespace

QHttpServerResponse json_response(const QJsonObject &body, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"),
                               QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

QHttpServerResponse json_response(const QJsonArray &body)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"),
                               QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QHttpServerResponse json_error(QHttpServerResponse::StatusCode status, const QString &message)
{
    return json_response(QJsonObject{{QStringLiteral("error"), message}}, status);
}

ApiServer::ApiServer(AccessTokens tokens, RateLimit limit, QObject *parent)
    : QObject(parent), tokens_(std::move(tokens)), limit_(limit)
{
    // Bucket times are milliseconds of this clock.
    clock_.start();
    // One route of QHttpServer takes every path; ours are matched in
    // dispatch, behind the access check. WebSocket requests are left to the
    // live weight's route (see PlainHttpRule).
    http_.route<PlainHttpRule>(
        QStringLiteral("/<arg>"),
        [this](const QUrl &, const QHttpServerRequest &request) { return dispatch(request); });
}

void ApiServer::add_route(QHttpServerRequest::Method method, const QString &pattern,
                          ApiHandler handler, RouteAccess access)
{
    // The pattern goes through split_path like request paths, so both compare segment by segment;
    // its text is kept for api_patterns.
    routes_.append({method, split_path(pattern), std::move(handler), access, pattern});
}

void ApiServer::wrap_handlers(const std::function<ApiHandler(ApiHandler handler)> &wrap)
{
    // Each handler is moved into wrap and replaced by what it returns; routes added afterwards
    // stay unwrapped.
    for (Route &r : routes_)
        r.handler = wrap(std::move(r.handler));
}

QStringList ApiServer::api_patterns() const
{
    QStringList patterns;
    for (const Route &r : routes_) {
        // A pattern registered for both GET and POST is listed once.
        if (r.access == RouteAccess::Token && r.pattern.startsWith(QLatin1String("/api/")) &&
            !patterns.contains(r.pattern))
            patterns.append(r.pattern);
    }
    return patterns;
}

namespace {

// Answers go out as soon as they are written: QHttpServer writes the head
// and the body of an answer apart, and with Nagle's rule the body would wait
// for the client's delayed acknowledgement of the head (40 ms on Linux).
template <class Server> class LowDelayServer : public Server
{
public:
    using Server::Server;
    QTcpSocket *nextPendingConnection() override
    {
        // Every accepted connection passes here, so the option is set before QHttpServer writes
        // anything to it.
        QTcpSocket *socket = Server::nextPendingConnection();
        if (socket)
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return socket;
    }
};

} // namespace

quint16 ApiServer::listen(const QHostAddress &address, quint16 port,
                          const std::optional<QSslConfiguration> &tls)
{
    QTcpServer *server = nullptr;
    if (tls) {
        // Parented to this object; a server that fails to listen is deleted at once.
        auto *ssl = new LowDelayServer<QSslServer>(this);
        ssl->setSslConfiguration(*tls);
        server = ssl;
    } else {
        server = new LowDelayServer<QTcpServer>(this);
    }
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    // Bound only after listening succeeded.
    http_.bind(server);
    return server->serverPort();
}

QByteArray ApiServer::bearer_token(const QHttpServerRequest &request)
{
    // The first Authorization header with the Bearer scheme gives the token; other schemes are
    // skipped. The value is trimmed first, so "Bearer " alone shrinks to 6 characters and yields
    // no token.
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray v = value.trimmed();
        if (v.size() > 7 && v.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
            return v.mid(7).trimmed();
    }
    return {};
}

void ApiServer::forget_full_buckets(qint64 now)
{
    // A bucket that has filled up again holds nothing worth keeping: many
    // addresses that asked once leave no trace.
    buckets_.removeIf([&](QHash<QString, Bucket>::iterator it) {
        // The same refill as take_from_bucket: at 20 per second and a burst of 40, a bucket
        // emptied to 0 is full again after 2 s and is dropped.
        return it->level + (now - it->at_ms) / 1000.0 * limit_.per_second >= limit_.burst;
    });
}

bool ApiServer::take_from_bucket(const QString &key, double *wait_seconds)
{
    const qint64 now = clock_.elapsed();
    // Pruning runs only once 4096 keys are held, and then on every request while that many remain.
    if (buckets_.size() >= 4096)
        forget_full_buckets(now);
    auto it = buckets_.find(key);
    if (it == buckets_.end())
        it = buckets_.insert(key, Bucket{limit_.burst, now});
    Bucket &b = *it;
    // Refill by elapsed time, capped at burst: a level of 0.5 after 100 ms at 20 per second
    // becomes 2.5.
    b.level = std::min(limit_.burst, b.level + (now - b.at_ms) / 1000.0 * limit_.per_second);
    b.at_ms = now;
    if (b.level >= 1) {
        b.level -= 1;
        return true;
    }
    *wait_seconds = (1 - b.level) / limit_.per_second;
    return false;
}

bool ApiServer::admit(const QByteArray &token, const QHostAddress &address, QString *holder,
                      Refusal *refusal)
{
    // Looked up first because the key depends on it: a wrong token shares the "?address" bucket
    // with requests that carry none from that address.
    const QString who = tokens_.holder(token);
    // Guessing tokens costs from the same budget as using one; a known
    // token is counted with its address, so one runaway client does not
    // stop the others.
    const QString key = who.isEmpty() ? QStringLiteral("?") + address.toString()
                                      : who + QLatin1Char('@') + address.toString();
    double wait = 0;
    if (!take_from_bucket(key, &wait)) {
        refusal->status = Status::TooManyRequests;
        refusal->message = QStringLiteral("too many requests");
        // Retry-After is whole seconds, so 0.03 s is announced as 1.
        refusal->retry_after = std::max(1, int(std::ceil(wait)));
        return false;
    }
    if (who.isEmpty()) {
        refusal->status = Status::Unauthorized;
        // A missing token and a wrong one get different messages, both 401.
        refusal->message = token.isEmpty() ? QStringLiteral("a token is required: send the header "
                                                            "Authorization: Bearer <token>")
                                           : QStringLiteral("the token is not valid");
        return false;
    }
    // holder is optional; it is written only on success.
    if (holder)
        *holder = who;
    return true;
}

std::optional<QHttpServerResponse> ApiServer::refusal(const QHttpServerRequest &request,
                                                      const QByteArray &token, QString *holder)
{
    Refusal refused;
    // nullopt means admitted.
    if (admit(token, request.remoteAddress(), holder, &refused))
        return std::nullopt;
    QHttpServerResponse r = json_error(refused.status, refused.message);
    // Only a 429 sets retry_after, so only those answers carry Retry-After.
    if (refused.retry_after > 0)
        r.setHeader("Retry-After", QByteArray::number(refused.retry_after));
    return r;
}

QHttpServerResponse ApiServer::dispatch(const QHttpServerRequest &request)
{
    const QStringList path = split_path(request.url().path());
    QHttpServerRequest::Method method = request.method();
    // HEAD is matched as GET, which is how every GET route also answers HEAD.
    const bool head = method == QHttpServerRequest::Method::Head;
    if (head)
        method = QHttpServerRequest::Method::Get;

    const Route *found = nullptr;
    bool other_method = false;
    QHash<QString, QString> params;
    // Routes are tried in the order added and the first with the same path and method wins; a path
    // that matched only under another method is remembered for the 405.
    for (const Route &r : routes_) {
        QHash<QString, QString> p;
        if (!matches(r.segments, path, &p))
            continue;
        if (r.method != method) {
            other_method = true;
            continue;
        }
        found = &r;
        params = p;
        break;
    }
    QString holder;
    // Open routes skip both the token and the rate limit and reach their handler with an empty
    // holder.
    if (!found || found->access == RouteAccess::Token) {
        // Nothing, not even whether a path exists, is told without a token.
        if (auto refused = refusal(request, bearer_token(request), &holder))
            return std::move(*refused);
    }
    if (!found) {
        // 405 and 404 are only told after the token check has passed.
        if (other_method)
            return json_error(Status::MethodNotAllowed, QStringLiteral("method not allowed"));
        return json_error(Status::NotFound, QStringLiteral("no such resource"));
    }
    // params holds the decoded {name} segments of the route that matched.
    return found->handler(ApiRequest{request, params, request.query(), holder});
}
