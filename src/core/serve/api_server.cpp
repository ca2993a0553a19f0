#include "core/serve/api_server.h"

#include <QJsonDocument>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Status = QHttpServerResponse::StatusCode;

QStringList split_path(const QString &path)
{
    QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &s : segments)
        s = QUrl::fromPercentEncoding(s.toUtf8());
    return segments;
}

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

namespace {

// Connections are taken here rather than from the pending queue of
// QTcpServer: each is counted and bounded before it costs more than its
// socket, and a TLS handshake runs within the first request's time.
class Listener : public QTcpServer
{
public:
    Listener(std::function<void(qintptr)> take, QObject *parent)
        : QTcpServer(parent), take_(std::move(take))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { take_(descriptor); }

private:
    std::function<void(qintptr)> take_;
};

// Sockets the process may still open for its files (months, pictures,
// journals, the tokens' and the station's files) besides its connections.
constexpr int kFilesBesideConnections = 128;

} // namespace

ApiServer::ApiServer(AccessTokens tokens, RateLimit limit, QObject *parent)
    : QObject(parent), tokens_(std::move(tokens)), limit_(limit)
{
    clock_.start();
    connect(&sweep_, &QTimer::timeout, this, &ApiServer::check_times);
}

ApiServer::~ApiServer()
{
    // No answer may come back to a server that is gone.
    pool_.waitForDone();
    sweep_.stop();
    const QList<HttpConnection *> open = connections_.values();
    connections_.clear();
    for (HttpConnection *c : open)
        delete c;
}

void ApiServer::set_limits(const HttpLimits &limits)
{
    limits_ = limits;
}

void ApiServer::add_route(QHttpServerRequest::Method method, const QString &pattern,
                          ApiHandler handler, RouteAccess access)
{
    routes_.append({method, split_path(pattern), std::move(handler), access, pattern});
}

void ApiServer::wrap_handlers(const std::function<ApiHandler(ApiHandler handler)> &wrap)
{
    for (Route &r : routes_)
        r.handler = wrap(std::move(r.handler));
}

void ApiServer::add_upgrade(const QString &path, Upgrade take)
{
    upgrades_.insert(path, std::move(take));
}

QStringList ApiServer::api_patterns() const
{
    QStringList patterns;
    for (const Route &r : routes_) {
        if (r.access == RouteAccess::Token && r.pattern.startsWith(QLatin1String("/api/")) &&
            !patterns.contains(r.pattern))
            patterns.append(r.pattern);
    }
    return patterns;
}

quint16 ApiServer::listen(const QHostAddress &address, quint16 port,
                          const std::optional<QSslConfiguration> &tls)
{
    tls_ = tls;
    cap_ = limits_.connections;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        cap_ = std::max(1, std::min(cap_, int(files.rlim_cur) - kFilesBesideConnections));
    pool_.setMaxThreadCount(limits_.threads);
    auto *listener = new Listener([this](qintptr d) { accept(d); }, this);
    if (!listener->listen(address, port)) {
        delete listener;
        return 0;
    }
    // Out of descriptors after all (other files of the process): Qt stops
    // accepting for good on such an error, so accepting resumes shortly.
    connect(listener, &QTcpServer::acceptError, this, [this, listener] {
        tell(QStringLiteral("a connection could not be accepted: %1").arg(listener->errorString()));
        QTimer::singleShot(100, listener, [listener] { listener->resumeAccepting(); });
    });
    listener_ = listener;
    sweep_.start(
        std::clamp(std::min({limits_.head_ms, limits_.idle_ms, limits_.body_ms}) / 10, 10, 250));
    return listener->serverPort();
}

void ApiServer::accept(qintptr descriptor)
{
    std::unique_ptr<QTcpSocket> socket;
    if (tls_)
        socket = std::make_unique<QSslSocket>();
    else
        socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        return;
    }
    const QString address = socket->peerAddress().toString();
    if (!make_room(address)) {
        socket->abort();
        return;
    }
    if (tls_) {
        auto *ssl = static_cast<QSslSocket *>(socket.get());
        ssl->setSslConfiguration(*tls_);
        ssl->startServerEncryption();
    }
    auto *connection = new HttpConnection(socket.release(), *this, limits_, ++next_id_);
    connection->setParent(this);
    connections_.insert(connection->id(), connection);
    opened(address);
}

bool ApiServer::make_room(const QString &address)
{
    const auto give_way = [this](const QString *only) {
        HttpConnection *oldest = nullptr;
        for (HttpConnection *c : std::as_const(connections_)) {
            if (!c->idle() || (only && c->address().toString() != *only))
                continue;
            // Of two idle since the same millisecond, the one opened first.
            if (!oldest ||
                std::pair(c->idle_since(), c->id()) < std::pair(oldest->idle_since(), oldest->id()))
                oldest = c;
        }
        if (oldest)
            oldest->close_now();
        return oldest != nullptr;
    };
    if (per_address_.value(address) >= limits_.per_address) {
        if (!give_way(&address)) {
            tell(QStringLiteral("connections of %1 refused: it has %2 open")
                     .arg(address)
                     .arg(limits_.per_address));
            return false;
        }
        tell(QStringLiteral("idle connections of %1 closed for its new ones (%2 open at most)")
                 .arg(address)
                 .arg(limits_.per_address));
    }
    if (open_ >= cap_) {
        if (!give_way(nullptr)) {
            tell(QStringLiteral("connections refused: %1 open, the most allowed").arg(cap_));
            return false;
        }
        tell(QStringLiteral("idle connections closed for new ones: %1 open, the most allowed")
                 .arg(cap_));
    }
    return true;
}

void ApiServer::opened(const QString &address)
{
    ++open_;
    ++per_address_[address];
}

void ApiServer::closed(const QString &address)
{
    --open_;
    auto it = per_address_.find(address);
    if (it != per_address_.end() && --*it <= 0)
        per_address_.erase(it);
}

void ApiServer::connection_closed(HttpConnection &connection)
{
    if (connections_.remove(connection.id()) == 0)
        return;
    pending_.remove(connection.id());
    closed(connection.address().toString());
    connection.deleteLater();
}

void ApiServer::check_times()
{
    const qint64 now = monotonic_ms();
    const QList<HttpConnection *> open = connections_.values();
    for (HttpConnection *c : open)
        if (connections_.contains(c->id()))
            c->check_time(now);
}

void ApiServer::tell(const QString &what)
{
    if (!log_)
        return;
    // One line a kind in ten seconds: a flood must not fill the journal.
    const QString kind = what.left(what.indexOf(QLatin1Char(':')));
    const qint64 now = clock_.elapsed();
    int &count = told_count_[kind];
    ++count;
    const auto at = told_at_.constFind(kind);
    if (at != told_at_.constEnd() && now - *at < 10000)
        return;
    told_at_.insert(kind, now);
    log_(count > 1 ? QStringLiteral("%1 (%2 times since the last such line)").arg(what).arg(count)
                   : what);
    count = 0;
}

QByteArray ApiServer::bearer_token(const HttpRequest &request)
{
    for (const auto &[name, value] : request.fields) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray v = value.trimmed();
        if (v.size() > 7 && v.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
            return v.mid(7).trimmed();
    }
    return {};
}

QString ApiServer::bucket_key(const QString &holder, const QHostAddress &address)
{
    // Guessing tokens costs from the same budget as using one; a known
    // token is counted with its address, so one runaway client does not
    // stop the others.
    return holder.isEmpty() ? QStringLiteral("?") + address.toString()
                            : holder + QLatin1Char('@') + address.toString();
}

void ApiServer::forget_full_buckets(qint64 now)
{
    // A bucket that has filled up again holds nothing worth keeping: many
    // addresses that asked once leave no trace.
    buckets_.removeIf([&](QHash<QString, Bucket>::iterator it) {
        return it->level + (now - it->at_ms) / 1000.0 * limit_.per_second >= limit_.burst;
    });
}

bool ApiServer::take_from_bucket(const QString &key, double *wait_seconds)
{
    const qint64 now = clock_.elapsed();
    if (buckets_.size() >= 4096)
        forget_full_buckets(now);
    auto it = buckets_.find(key);
    if (it == buckets_.end())
        it = buckets_.insert(key, Bucket{limit_.burst, now});
    Bucket &b = *it;
    b.level = std::min(limit_.burst, b.level + (now - b.at_ms) / 1000.0 * limit_.per_second);
    b.at_ms = now;
    if (b.level >= 1) {
        b.level -= 1;
        return true;
    }
    *wait_seconds = (1 - b.level) / limit_.per_second;
    return false;
}

void ApiServer::charge(const QString &key, double requests)
{
    auto it = buckets_.find(key);
    if (it == buckets_.end() || requests <= 0)
        return;
    // The bucket may go below empty: a long answer is paid for by waiting.
    it->level -= requests;
}

bool ApiServer::admit(const QByteArray &token, const QHostAddress &address, QString *holder,
                      Refusal *refusal)
{
    const QString who = tokens_.holder(token);
    double wait = 0;
    if (!take_from_bucket(bucket_key(who, address), &wait)) {
        refusal->status = Status::TooManyRequests;
        refusal->message = QStringLiteral("too many requests");
        refusal->retry_after = std::max(1, int(std::ceil(wait)));
        return false;
    }
    if (who.isEmpty()) {
        refusal->status = Status::Unauthorized;
        refusal->message = token.isEmpty() ? QStringLiteral("a token is required: send the header "
                                                            "Authorization: Bearer <token>")
                                           : QStringLiteral("the token is not valid");
        return false;
    }
    if (holder)
        *holder = who;
    return true;
}

namespace {

QHttpServerResponse refusal_response(const ApiServer::Refusal &refused)
{
    QHttpServerResponse r = json_error(refused.status, refused.message);
    if (refused.retry_after > 0)
        r.setHeader("Retry-After", QByteArray::number(refused.retry_after));
    return r;
}

bool is_websocket_request(const HttpRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

// The token of a WebSocket request: a browser can set no header on one, so
// it is offered as one of its protocols, or (old clients) put in the URL.
QByteArray websocket_token(const HttpRequest &request)
{
    if (const QByteArray bearer = ApiServer::bearer_token(request); !bearer.isEmpty())
        return bearer;
    const QByteArray prefix(ApiServer::kTokenProtocol);
    for (const auto &[name, value] : request.fields) {
        if (name.compare("sec-websocket-protocol", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QByteArray p = part.trimmed();
            if (p.startsWith(prefix))
                return p.mid(prefix.size());
        }
    }
    return QUrlQuery(request.target)
        .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded)
        .toUtf8();
}

} // namespace

HttpHost::Verdict ApiServer::head_received(HttpConnection &connection, const HttpRequest &request)
{
    const QStringList path = split_path(request.target.path());
    QHttpServerRequest::Method method = request.verb;
    if (method == QHttpServerRequest::Method::Head)
        method = QHttpServerRequest::Method::Get;

    if (is_websocket_request(request) && method == QHttpServerRequest::Method::Get) {
        const auto upgrade = upgrades_.constFind(request.target.path());
        if (upgrade != upgrades_.constEnd()) {
            Refusal refused;
            if (!admit(websocket_token(request), request.peer, nullptr, &refused)) {
                if (refused.status == Status::Unauthorized)
                    refused.message =
                        QStringLiteral(
                            "a valid token is required: as the WebSocket protocol %1<token>, "
                            "or as ?token=")
                            .arg(QLatin1String(kTokenProtocol));
                return Verdict{refusal_response(refused)};
            }
            const QString address = connection.address().toString();
            QTcpSocket *socket = connection.release();
            // Counted among the connections while it lives.
            opened(address);
            connect(socket, &QObject::destroyed, this, [this, address] { closed(address); });
            (*upgrade)(socket);
            Verdict taken;
            taken.taken = true;
            return taken;
        }
    }

    const Route *found = nullptr;
    bool other_method = false;
    QHash<QString, QString> params;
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
    Pending pending;
    if (!found || found->access == RouteAccess::Token) {
        // Nothing, not even whether a path exists, is told without a token.
        Refusal refused;
        if (!admit(bearer_token(request), request.peer, &pending.holder, &refused))
            return Verdict{refusal_response(refused)};
        pending.bucket = bucket_key(pending.holder, request.peer);
    }
    if (!found) {
        if (other_method)
            return Verdict{
                json_error(Status::MethodNotAllowed, QStringLiteral("method not allowed"))};
        return Verdict{json_error(Status::NotFound, QStringLiteral("no such resource"))};
    }
    pending.route = found;
    pending.params = params;
    pending_.insert(connection.id(), pending);
    // No route takes a body.
    return Verdict{std::nullopt, 0};
}

void ApiServer::request_received(HttpConnection &connection, HttpRequest request)
{
    Job job{connection.id(), std::make_shared<const HttpRequest>(std::move(request)),
            pending_.take(connection.id())};
    if (!job.pending.route)
        return;
    const QString &client = job.pending.bucket;
    // One client's answers take a few of the threads at most; its others
    // wait their turn, so it cannot fill the pool against everyone else.
    if (!client.isEmpty() && running_.value(client) >= limits_.answers_per_client) {
        waiting_[client].append(std::move(job));
        return;
    }
    start(std::move(job));
}

void ApiServer::start(Job job)
{
    if (!job.pending.bucket.isEmpty())
        ++running_[job.pending.bucket];
    pool_.start([this, job = std::move(job)] {
        QElapsedTimer took;
        took.start();
        auto response = std::make_shared<QHttpServerResponse>(job.pending.route->handler(
            ApiRequest{*job.http, job.pending.params, job.http->query(), job.pending.holder}));
        const qint64 ms = took.elapsed();
        QMetaObject::invokeMethod(
            this,
            [this, id = job.connection, response, ms, bucket = job.pending.bucket] {
                deliver(id, *response, ms, bucket);
            },
            Qt::QueuedConnection);
    });
}

void ApiServer::deliver(quint64 id, const QHttpServerResponse &response, qint64 elapsed_ms,
                        const QString &bucket)
{
    if (!bucket.isEmpty() && limit_.answer_ms > 0)
        charge(bucket, double(elapsed_ms) / limit_.answer_ms);
    if (HttpConnection *c = connections_.value(id))
        c->answer(response);
    if (bucket.isEmpty())
        return;
    if (--running_[bucket] <= 0)
        running_.remove(bucket);
    // The client's next waiting request whose connection is still open.
    auto waiting = waiting_.find(bucket);
    while (waiting != waiting_.end() && !waiting->isEmpty()) {
        Job next = waiting->takeFirst();
        if (waiting->isEmpty())
            waiting_.erase(waiting);
        if (connections_.contains(next.connection)) {
            start(std::move(next));
            return;
        }
        waiting = waiting_.find(bucket);
    }
}
