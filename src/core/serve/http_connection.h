#pragma once

#include "core/serve/http_request.h"

#include <QByteArray>
#include <QHttpServerResponse>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <optional>

// The bounds of every connection of `waga serve`; tests shorten the times.
struct HttpLimits
{
    HeadLimits head;
    // A body no route may exceed; a route that takes none refuses any.
    qint64 body_bytes = 64 * 1024;
    // The head of a request within head_ms of its first byte (of the
    // connection, for its first request: a TLS handshake counts), its body
    // within body_ms of its head; a kept-alive connection waits idle_ms for
    // the next request; a client that reads nothing of its answer for
    // write_stall_ms is dropped.
    int head_ms = 5000;
    int body_ms = 5000;
    int idle_ms = 5000;
    int write_stall_ms = 30000;
    // After an answer that closes the connection the socket stays open this
    // long, unread, so the answer is not lost to a reset while the client
    // still writes a refused body.
    int linger_ms = 2000;
    // Open connections of one address and of all; beyond them the oldest
    // idle one gives way, or the new one is closed.
    int per_address = 64;
    int connections = 512;
    // Threads that make answers, and how many of them one client (a token
    // from one address) may have at once; its further requests wait.
    int threads = 8;
    int answers_per_client = 4;
};

class HttpConnection;

// What a connection asks of the server it belongs to.
class HttpHost
{
public:
    virtual ~HttpHost() = default;

    struct Verdict
    {
        // An answer at once (a refusal); the body, if any, is not read.
        std::optional<QHttpServerResponse> answer;
        // Bytes of body the request's route takes.
        qint64 body_limit = 0;
        // The socket was taken over (a WebSocket); the connection is done.
        bool taken = false;
    };
    // A request's head is in: its token, route and size are judged here.
    virtual Verdict head_received(HttpConnection &connection, const HttpRequest &request) = 0;
    // The whole request is in; the host answers it later through answer().
    virtual void request_received(HttpConnection &connection, HttpRequest request) = 0;
    // The connection is gone; the host forgets it (it deletes itself).
    virtual void connection_closed(HttpConnection &connection) = 0;
};

// One client's connection: reads requests within the limits, one at a
// time, and writes their answers in order. The bytes of a request stay in
// the socket's buffer until its answer is written, so a client that closes
// its sending side after the request still gets the answer (the end of its
// stream is not read before), and a WebSocket request can be handed over
// with its head unread.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, HttpHost &host, const HttpLimits &limits, quint64 id);
    ~HttpConnection() override;

    quint64 id() const { return id_; }
    const QHostAddress &address() const { return address_; }
    // Waiting for a request that has not begun: nothing is lost by closing it.
    bool idle() const;
    qint64 idle_since() const { return phase_since_; }

    // The answer of the request handed to request_received.
    void answer(const QHttpServerResponse &response);
    // Times out whatever is overdue at `now_ms` (of monotonic_ms()).
    void check_time(qint64 now_ms);
    // Closes at once (given way to a newer connection).
    void close_now();
    // The socket, with the current request's head unread, for the taker.
    QTcpSocket *release();

private:
    enum class Phase
    {
        Waiting, // for a request's first byte
        Head,
        Body,
        Busy,    // the host makes the answer
        Writing, // the answer is going out
        Closing, // after a closing answer: until the client closes, or the linger ends
        Gone,
    };

    void read_more();
    void refuse(int status, const QString &message);
    void write_answer(const QHttpServerResponse &response, bool keep_alive);
    void written();
    void finish();
    void gone();
    void set_phase(Phase phase, int deadline_ms);
    qint64 read_buffer() const { return limits_.head.head_bytes + limits_.body_bytes; }

    QPointer<QTcpSocket> socket_;
    HttpHost &host_;
    const HttpLimits &limits_;
    quint64 id_;
    QHostAddress address_;
    Phase phase_ = Phase::Waiting;
    qint64 phase_since_ = 0;
    qint64 deadline_ = 0;
    bool first_request_ = true;
    bool head_only_ = false;
    bool keep_alive_ = true;
    HttpRequest pending_; // its head read, its body awaited
    qint64 head_bytes_ = 0;
    qint64 request_bytes_ = 0; // of the socket's buffer, to drop once answered
};

// The clock of the connections' times: monotonic milliseconds.
qint64 monotonic_ms();

// The reason phrase of a status.
QByteArray reason_phrase(int status);
