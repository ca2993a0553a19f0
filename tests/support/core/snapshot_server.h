#pragma once

// Network cameras for tests: a small HTTP server on loopback that answers
// like a camera's snapshot address, or fails to.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

inline const QByteArray kSnapshotJpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) +
                                        QByteArray(2000, 'j') + QByteArray("\xFF\xD9", 2);

// Answers by path: /ok.jpg the picture, /auth.jpg the picture for
// admin:tajne only (Basic), /missing 404, /page a page that is no picture;
// /hang reads the request and never answers.
class SnapshotServer : public QObject
{
public:
    SnapshotServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void serve(QTcpSocket *s)
    {
        QByteArray &request = requests_[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        if (path == "/hang")
            return;
        const bool authorised =
            request.contains("Authorization: Basic " + QByteArray("admin:tajne").toBase64());
        if (path == "/ok.jpg" || (path == "/auth.jpg" && authorised))
            answer(s, "200 OK", "image/jpeg", kSnapshotJpeg);
        else if (path == "/auth.jpg")
            answer(s, "401 Unauthorized", "text/plain", "login",
                   "WWW-Authenticate: Basic "
                   "realm=\"cam\"\r\n");
        else if (path == "/page")
            answer(s, "200 OK", "text/html", "<html>camera</html>");
        else
            answer(s, "404 Not Found", "text/plain", "none");
        requests_.remove(s);
    }
    void answer(QTcpSocket *s, const char *status, const char *type, const QByteArray &body,
                const QByteArray &extra = {})
    {
        s->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
                 "\r\n" + body);
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> requests_;
};
