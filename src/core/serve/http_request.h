#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// One HTTP/1.x request as `waga serve` reads it: the head parsed on its own
// (so the token and the body's size are judged before any body is read),
// then the body of its Content-Length.
struct HttpRequest
{
    using Method = QHttpServerRequest::Method;

    Method verb = Method::Unknown;
    QUrl target;           // path and query as sent (origin form)
    int minor_version = 1; // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> fields;
    qint64 content_length = 0;
    QByteArray content;
    QHostAddress peer;

    // What the handlers knew of QHttpServerRequest, by the same names.
    Method method() const { return verb; }
    QUrl url() const { return target; }
    QUrlQuery query() const { return QUrlQuery(target); }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return fields; }
    QByteArray body() const { return content; }
    QHostAddress remoteAddress() const { return peer; }
    // The first header of the name (any case), trimmed; empty when none.
    QByteArray value(const QByteArray &name) const;
    // Whether a comma-separated header holds `item` (any case): Connection: close.
    bool lists(const QByteArray &name, const QByteArray &item) const;
    // Whether the client lets the connection stay open after the answer.
    bool keeps_alive() const;
};

// Bounds of a request's head: a head past them is refused, never buffered.
struct HeadLimits
{
    int line_bytes = 8 * 1024; // the request line (its URL)
    int head_bytes = 16 * 1024;
    int fields = 100;
};

// The length of the head at the start of `bytes`, its empty line included:
// 0 while more is needed. A head that cannot end within the limits sets
// `refusal` (414 or 431) and returns 0.
qsizetype head_length(const QByteArray &bytes, const HeadLimits &limits, int *refusal);

// Parses a complete head. False with the status (400, 411, 501, 505) and the
// reason when it is not a request this server takes.
bool parse_head(const QByteArray &head, const HeadLimits &limits, HttpRequest *request, int *status,
                QString *error);
