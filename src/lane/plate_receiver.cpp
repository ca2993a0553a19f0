/*
 * A small HTTP/1.1 server for POSTed plate events. TcpPlateReceiver listens and turns away, before
 * reading anything, peers that are not named cameras and connections over the limit. Each accepted
 * socket gets a PlateConnection. It reads at most kMaxHeader bytes of head and checks the request
 * line, path, token and Content-Length. Only then does it read exactly that many body bytes and
 * pass the type and body to the handler. Every outcome, refusal or handler answer, goes through
 * answer(). answer() writes one plain-text response, then drains and closes the socket on timers.
 */
#include "lane/plate_receiver.h"

#include "core/serve/http_reason.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Header lines a camera's notification needs fit in far less.
constexpr qsizetype kMaxHeader = 8 * 1024;
// After an answer: how long, and how much, the peer may still send.
constexpr int kLingerMs = 300;
constexpr qint64 kMaxLinger = 256 * 1024;

// Compares without stopping at the first difference, so the time taken
// says nothing of how much of a guessed token was right.
bool same_secret(const QByteArray &a, const QByteArray &b)
{
    // Unequal lengths return at once, so only inputs of the same length are compared byte by byte.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Turns a v4-mapped v6 address into its v4 form, so that a camera named in v4 matches a peer seen
// on a dual-stack socket.
QHostAddress plain(const QHostAddress &address)
{
    // A v4 peer on a dual-stack socket comes as ::ffff:a.b.c.d.
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

// One camera's connection: the request line and headers, checked before a
// byte of the body is read, then the body up to its length.
class PlateConnection : public QObject
{
public:
    PlateConnection(
        QTcpSocket *socket, const PlateListenSettings &settings,
        const std::function<PlateAnswer(const QByteArray &, const QByteArray &)> &handle)
        : socket_(socket), settings_(settings), handle_(handle)
    {
        // The socket becomes this connection's child, so it is deleted with it when the disconnect
        // below triggers deleteLater.
        socket_->setParent(this);
        idle_.setSingleShot(true);
        idle_.setInterval(settings_.idle_ms);
        // Restarted on every read, so a peer that stays silent for idle_ms is answered 408, during
        // the head or the body.
        connect(&idle_, &QTimer::timeout, this, [this] { answer(408, "za długo bez danych"); });
        connect(socket_, &QTcpSocket::readyRead, this, &PlateConnection::read);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        idle_.start();
    }

    void answer(int status, const QString &text)
    {
        // The first answer wins; later calls, such as a late idle timeout or a second refusal,
        // write nothing.
        if (answered_)
            return;
        answered_ = true;
        idle_.stop();
        const QByteArray body = text.toUtf8() + '\n';
        socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + http_reason_phrase(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Whatever else the peer sends is thrown away unread for a moment
        // before the connection closes: closed on bytes not read, the
        // connection would be reset and the peer might lose the answer.
        disconnect(socket_, &QTcpSocket::readyRead, this, nullptr);
        // skip takes at most kMaxLinger per signal. Once the running total passes 256 KiB, for
        // example 200 KiB and then 100 KiB, the socket is aborted instead of drained.
        connect(socket_, &QTcpSocket::readyRead, this, [this] {
            discarded_ += socket_->skip(kMaxLinger);
            if (discarded_ > kMaxLinger)
                socket_->abort();
        });
        // Drains what arrived since the last signal, then asks for an orderly close once the
        // written answer has gone out.
        QTimer::singleShot(kLingerMs, this, [this] {
            socket_->skip(kMaxLinger);
            socket_->disconnectFromHost();
        });
        // A peer that never reads its answer does not hold the connection.
        QTimer::singleShot(kLingerMs + 2000, this, [this] { socket_->abort(); });
    }

private:
    void read()
    {
        idle_.start();
        if (!headed_) {
            // Never reads more than kMaxHeader + 4 bytes in total, so a head that just fits can
            // still bring its blank-line terminator. Past kMaxHeader with no terminator found, the
            // answer is 431.
            buffer_ += socket_->read(kMaxHeader + 4 - buffer_.size());
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer_.size() > kMaxHeader)
                    answer(431, "nagłówki za długie");
                return;
            }
            // Body bytes that came in the same read as the head are kept as the start of the body.
            const QByteArray rest = buffer_.mid(end + 4);
            // head() has already answered when it returns false.
            if (!head(buffer_.left(end)))
                return;
            headed_ = true;
            buffer_ = rest;
        }
        // Reads only the bytes still missing, so bytes after the body stay unread until answer()
        // drains them.
        if (buffer_.size() < length_)
            buffer_ += socket_->read(length_ - buffer_.size());
        // The head's leftover can exceed Content-Length: with length 10 and 14 bytes after the
        // head, the last 4 are cut.
        if (buffer_.size() > length_)
            buffer_.truncate(length_);
        if (buffer_.size() < length_)
            return;
        // Runs once, with exactly length_ bytes; a Content-Length of 0 calls it as soon as the
        // head is in.
        const PlateAnswer a = handle_(content_type_, buffer_);
        answer(a.status, a.text);
    }

    // The request's head; false once it was answered.
    bool head(const QByteArray &text)
    {
        // Lines split on LF only; trimming below removes the CR of each CRLF.
        const QList<QByteArray> lines = text.split('\n');
        // Splitting on single spaces means a doubled space gives more than three parts and is
        // answered 400.
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
            answer(400, "żądanie niezrozumiałe");
            return false;
        }
        if (request[0] != "POST") {
            answer(405, "tylko POST");
            return false;
        }
        // The query stays in url, where the token may be looked up below.
        const QUrl url(QString::fromLatin1(request[1]));
        const QString path = url.path();
        if (path != QLatin1String("/") && path != QLatin1String("/tablice")) {
            answer(404, "nieznana ścieżka " + path);
            return false;
        }
        QByteArray authorization;
        QByteArray token_header;
        bool has_length = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                length_ = value.toLongLong(&ok);
                // An unparsable or negative value leaves no length even if an earlier
                // Content-Length line was valid.
                has_length = ok && length_ >= 0;
            } else if (name == "content-type") {
                content_type_ = value;
            } else if (name == "transfer-encoding") {
                // Refused as soon as the header is seen, before the token check or any later
                // header.
                answer(501, "tylko treść o podanej długości (Content-Length)");
                return false;
            } else if (name == "authorization") {
                authorization = value;
            } else if (name == "x-token") {
                token_header = value;
            }
        }
        // The token is taken from a Bearer or Basic Authorization if present. Otherwise it comes
        // from X-Token, and only when that is empty from the query's token item. With no token
        // configured, none of this is checked.
        if (!settings_.token.isEmpty()) {
            QByteArray given = token_header;
            if (authorization.startsWith("Bearer "))
                given = authorization.mid(7).trimmed();
            else if (authorization.startsWith("Basic ")) {
                // A camera that knows only a user and a password for its
                // notification host sends the token as the password.
                const QByteArray pair = QByteArray::fromBase64(authorization.mid(6).trimmed());
                // With no colon, indexOf gives -1 and the whole decoded text is taken as the
                // token.
                given = pair.mid(pair.indexOf(':') + 1);
            } else if (given.isEmpty())
                given = QUrlQuery(url).queryItemValue(QStringLiteral("token")).toUtf8();
            if (!same_secret(given, settings_.token)) {
                answer(401, "brak lub zły token");
                return false;
            }
        }
        // Checked after the token, so a peer without the token gets 401 whatever its length
        // headers say.
        if (!has_length) {
            answer(411, "brak Content-Length");
            return false;
        }
        if (length_ > settings_.max_body) {
            answer(413, QStringLiteral("treść ponad %1 bajtów").arg(settings_.max_body));
            return false;
        }
        return true;
    }

    QTcpSocket *socket_;
    PlateListenSettings settings_;
    std::function<PlateAnswer(const QByteArray &, const QByteArray &)> handle_;
    QTimer idle_;
    QByteArray buffer_;
    QByteArray content_type_;
    // Set from Content-Length by head(); read() waits until the buffer holds exactly this many
    // bytes.
    qint64 length_ = 0;
    bool headed_ = false;
    bool answered_ = false;
    qint64 discarded_ = 0;
};

// Owns the listening socket and the PlateConnections. Each connection is its child until its
// socket disconnects.
class TcpPlateReceiver : public QObject, public PlateReceiver
{
public:
    TcpPlateReceiver(const PlateListenSettings &settings, QObject *context,
                     LaneIoModule::PlateHandler handle)
        : settings_(settings), context_(context), handle_(std::move(handle))
    {
        // The camera list is normalised the same way as peers in allowed(), so both sides compare
        // in v4 form where possible.
        for (const QString &camera : settings_.cameras)
            cameras_ << plain(QHostAddress(camera));
        connect(&server_, &QTcpServer::newConnection, this, &TcpPlateReceiver::accept);
    }

    bool listen(QString *why)
    {
        // An empty address setting listens on loopback only.
        const QHostAddress address = settings_.address.isEmpty()
                                         ? QHostAddress(QHostAddress::LocalHost)
                                         : QHostAddress(settings_.address);
        if (address.isNull()) {
            *why = QString::fromUtf8("adres_tablic %1 nie jest adresem").arg(settings_.address);
            return false;
        }
        if (!server_.listen(address, settings_.port)) {
            *why = QString::fromUtf8("nie można nasłuchiwać zdarzeń tablic na %1:%2 (%3)")
                       .arg(address.toString())
                       .arg(settings_.port)
                       .arg(server_.errorString());
            return false;
        }
        return true;
    }
    // The port actually bound, which differs from settings_.port when that is 0.
    quint16 port() const override { return server_.serverPort(); }

private:
    bool allowed(const QHostAddress &peer) const
    {
        const QHostAddress p = plain(peer);
        // Named cameras only; with none named, only this machine.
        if (cameras_.isEmpty())
            return p.isLoopback();
        return cameras_.contains(p);
    }

    void accept()
    {
        // Takes every connection pending at this signal, not only one.
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            auto *connection = new PlateConnection(
                socket, settings_, [this](const QByteArray &type, const QByteArray &body) {
                    // Once the context object is gone, the handler is not called and a 503 is
                    // answered instead.
                    if (!context_)
                        return PlateAnswer{503, QString::fromUtf8("stanowisko zamykane")};
                    return handle_(type, body);
                });
            // Connections still answering count as children too, and the count includes the one
            // just added. With max_connections 4, a fifth live connection is answered 503.
            connection->setParent(this);
            // Refused before anything it sends is read.
            if (!allowed(socket->peerAddress()))
                connection->answer(403, QString::fromUtf8("adres %1 nie jest kamerą stanowiska")
                                            .arg(plain(socket->peerAddress()).toString()));
            else if (children().size() > settings_.max_connections)
                connection->answer(503, QString::fromUtf8("za wiele połączeń"));
        }
    }

    PlateListenSettings settings_;
    QList<QHostAddress> cameras_;
    QPointer<QObject> context_;
    LaneIoModule::PlateHandler handle_;
    QTcpServer server_;
};

} // namespace

// Returns null when the address cannot be parsed or listening fails. The reason goes to why when
// it is given.
std::unique_ptr<PlateReceiver> listen_for_plates(const PlateListenSettings &settings,
                                                 QObject *context,
                                                 LaneIoModule::PlateHandler handle, QString *why)
{
    auto receiver = std::make_unique<TcpPlateReceiver>(settings, context, std::move(handle));
    QString failed;
    if (!receiver->listen(&failed)) {
        if (why)
            *why = failed;
        return nullptr;
    }
    return receiver;
}
