#include "core/serve/http_connection.h"

#include "core/serve/http_reason.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// QHttpServerResponse of Qt 6.4 tells a header's values by its name only:
// these are the headers an answer of ours may carry besides the type and
// length. A handler that sets another must add it here.
const char *const kPassedHeaders[] = {
    "Allow",
    "Cache-Control",
    "Content-Disposition",
    "Content-Security-Policy",
    "ETag",
    "Last-Modified",
    "Link",
    "Location",
    "Referrer-Policy",
    "Retry-After",
    "Vary",
    "WWW-Authenticate",
    "X-Content-Type-Options",
    "X-Change-Sequence",
};

} // namespace

qint64 monotonic_ms()
{
    return QDeadlineTimer::current(Qt::CoarseTimer).deadline();
}

HttpConnection::HttpConnection(QTcpSocket *socket, HttpHost &host, const HttpLimits &limits,
                               quint64 id)
    : socket_(socket), host_(host), limits_(limits), id_(id), address_(socket->peerAddress())
{
    socket->setParent(this);
    socket->setReadBufferSize(read_buffer());
    // Answers go out as soon as they are written, not after the client's
    // delayed acknowledgement of a previous segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QIODevice::readyRead, this, &HttpConnection::read_more);
    connect(socket, &QIODevice::bytesWritten, this, &HttpConnection::written);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::written);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpConnection::gone);
    // The first request's head counts from the connection's opening.
    set_phase(Phase::Head, limits_.head_ms);
    phase_ = Phase::Waiting;
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::read_more);
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::idle() const
{
    if (phase_ != Phase::Waiting || !socket_)
        return false;
    if (socket_->bytesAvailable() > 0)
        return false;
    // A request that came while the server was busy accepting others is
    // still in the system's buffer, not yet read: its connection is no idle one.
    int unread = 0;
    return ::ioctl(int(socket_->socketDescriptor()), FIONREAD, &unread) != 0 || unread == 0;
}

void HttpConnection::set_phase(Phase phase, int deadline_ms)
{
    phase_ = phase;
    phase_since_ = monotonic_ms();
    deadline_ = phase_since_ + deadline_ms;
}

void HttpConnection::read_more()
{
    if (!socket_ || phase_ == Phase::Gone)
        return;
    if (phase_ == Phase::Busy || phase_ == Phase::Writing || phase_ == Phase::Closing)
        return;
    if (phase_ == Phase::Waiting) {
        // Blank lines before a request are allowed (some clients end a body
        // with one more CR LF).
        char c = 0;
        while (socket_->peek(&c, 1) == 1 && (c == '\r' || c == '\n'))
            socket_->skip(1);
        if (socket_->bytesAvailable() == 0)
            return;
        if (first_request_)
            phase_ = Phase::Head; // its time runs from the opening
        else
            set_phase(Phase::Head, limits_.head_ms);
    }
    const QByteArray bytes = socket_->peek(socket_->bytesAvailable());
    if (phase_ == Phase::Head) {
        int refusal = 0;
        const qsizetype head = head_length(bytes, limits_.head, &refusal);
        if (refusal == 414) {
            refuse(414, QStringLiteral("the request line is too long"));
            return;
        }
        if (refusal != 0) {
            refuse(431, QStringLiteral("the request's head is too large"));
            return;
        }
        if (head == 0)
            return;
        HttpRequest request;
        int status = 0;
        QString error;
        if (!parse_head(bytes.left(head), limits_.head, &request, &status, &error)) {
            refuse(status, error);
            return;
        }
        request.peer = address_;
        first_request_ = false;
        head_only_ = request.verb == HttpRequest::Method::Head;
        keep_alive_ = request.keeps_alive();
        HttpHost::Verdict verdict = host_.head_received(*this, request);
        if (verdict.taken)
            return;
        if (verdict.answer) {
            // A body that was not read ends the connection with the answer.
            if (request.content_length > 0)
                keep_alive_ = false;
            request_bytes_ = head;
            write_answer(*verdict.answer, keep_alive_);
            return;
        }
        if (request.content_length > std::min(verdict.body_limit, limits_.body_bytes)) {
            refuse(413, verdict.body_limit == 0 ? QStringLiteral("this resource takes no body")
                                                : QStringLiteral("the body is too large"));
            return;
        }
        request_bytes_ = head + request.content_length;
        head_bytes_ = head;
        pending_ = std::move(request);
        set_phase(Phase::Body, limits_.body_ms);
    }
    if (phase_ == Phase::Body) {
        if (bytes.size() < request_bytes_)
            return;
        HttpRequest request = std::move(pending_);
        pending_ = HttpRequest();
        request.content = bytes.mid(head_bytes_, request.content_length);
        set_phase(Phase::Busy, 0);
        // Nothing more is read until the answer is out: the end of the
        // client's stream stays unread, and so does a next request.
        socket_->setReadBufferSize(1);
        host_.request_received(*this, std::move(request));
    }
}

void HttpConnection::refuse(int status, const QString &message)
{
    const QJsonObject error{{QStringLiteral("error"), message}};
    QHttpServerResponse response(QByteArrayLiteral("application/json"),
                                 QJsonDocument(error).toJson(QJsonDocument::Compact),
                                 QHttpServerResponse::StatusCode(status));
    head_only_ = false;
    write_answer(response, false);
}

void HttpConnection::answer(const QHttpServerResponse &response)
{
    if (phase_ != Phase::Busy)
        return;
    write_answer(response, keep_alive_);
}

void HttpConnection::write_answer(const QHttpServerResponse &response, bool keep_alive)
{
    if (!socket_)
        return;
    keep_alive_ = keep_alive;
    const int status = int(response.statusCode());
    const QByteArray body = response.data();
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + http_reason_phrase(status) + "\r\n";
    // 204 and 304 have no body, and no length that could be taken for one.
    const bool bodiless = status == 204 || status == 304;
    if (!response.mimeType().isEmpty() && !bodiless)
        head += "Content-Type: " + response.mimeType() + "\r\n";
    if (!bodiless)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const char *name : kPassedHeaders)
        for (const QByteArray &value : response.headers(name))
            head += QByteArray(name) + ": " + value + "\r\n";
    // The answer's own time, as caches and conditional requests compare it
    // with Last-Modified.
    head += "Date: " +
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'")
                .toLatin1() +
            "\r\n";
    head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    set_phase(Phase::Writing, limits_.write_stall_ms);
    // While the answer goes out nothing more is read (see request_received).
    if (socket_->bytesAvailable() > 0)
        socket_->setReadBufferSize(1);
    socket_->write(head);
    if (!head_only_ && !bodiless)
        socket_->write(body);
    written();
}

void HttpConnection::written()
{
    if (!socket_ || phase_ != Phase::Writing)
        return;
    // Each piece the client takes gives it time for the next.
    deadline_ = monotonic_ms() + limits_.write_stall_ms;
    qint64 pending = socket_->bytesToWrite();
    if (auto *ssl = qobject_cast<QSslSocket *>(socket_.data()))
        pending += ssl->encryptedBytesToWrite();
    if (pending > 0)
        return;
    if (!keep_alive_) {
        finish();
        return;
    }
    socket_->skip(std::min(request_bytes_, socket_->bytesAvailable()));
    request_bytes_ = 0;
    set_phase(Phase::Waiting, limits_.idle_ms);
    socket_->setReadBufferSize(read_buffer());
    // A request the client sent before this answer (pipelined) is there.
    if (socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::read_more);
}

void HttpConnection::finish()
{
    set_phase(Phase::Closing, limits_.linger_ms);
    if (qobject_cast<QSslSocket *>(socket_.data())) {
        socket_->disconnectFromHost();
        return;
    }
    // Our side ends here, and the socket stays open a moment longer: closed
    // at once over bytes of the client not read (a refused body still
    // coming), it would reset the connection and the client could lose our
    // answer. Nothing more is read (at most one byte), so the client's
    // own close is seen, and a body it keeps sending waits in its buffers
    // until the linger ends.
    socket_->skip(socket_->bytesAvailable());
    socket_->setReadBufferSize(1);
    ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
}

void HttpConnection::check_time(qint64 now_ms)
{
    if (phase_ == Phase::Gone || phase_ == Phase::Busy || now_ms < deadline_)
        return;
    switch (phase_) {
    case Phase::Head:
    case Phase::Body:
        refuse(408, QStringLiteral("the request did not arrive in time"));
        break;
    default:
        close_now();
        break;
    }
}

void HttpConnection::close_now()
{
    if (socket_)
        socket_->abort();
    gone();
}

QTcpSocket *HttpConnection::release()
{
    QTcpSocket *socket = socket_.data();
    if (!socket)
        return nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    socket->setReadBufferSize(0);
    socket_.clear();
    phase_ = Phase::Gone;
    host_.connection_closed(*this);
    return socket;
}

void HttpConnection::gone()
{
    if (phase_ == Phase::Gone)
        return;
    phase_ = Phase::Gone;
    host_.connection_closed(*this);
}
