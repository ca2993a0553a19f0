#pragma once

#include "core/lane/lane_link.h"
#include "lane/modbus_frame.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

// One connection to one I/O module over Modbus TCP. Polls the inputs; a poll
// unanswered within the answer time, or a dropped connection, is a lost
// module, and it is connected again every half second until it answers. An
// answer that is not the one asked is refused and never read as inputs.
//
// One request is on the wire at a time, so "the one asked" is exactly one
// transaction; a coil write waiting for it goes before the next poll.
class ModbusLink : public QObject, public LaneLink
{
public:
    ModbusLink(const LaneLinkSettings &settings, const QList<int> &inputs, QObject *context,
               LaneLinkHandlers handlers);
    ~ModbusLink() override;

    void set_coils(const QMap<int, bool> &coils) override;
    bool up() const override { return link_ == Link::Up; }

private:
    enum class Link
    {
        Unknown,
        Up,
        Lost,
        Refused,
    };

    void connect_now();
    void on_connected();
    void on_read();
    void take(const modbus::Answer &answer, bool poll);
    void poll();
    void send_next();
    void send(modbus::Request request, bool poll);
    void refuse(const QString &why);
    // Drops the connection and connects again in half a second.
    void drop(Link state, const QString &why);
    void report(Link state, const QString &why);
    // A configuration no request can carry: lost for good, nothing sent.
    void give_up(const QString &why);

    LaneLinkSettings settings_;
    QList<int> inputs_;
    QPointer<QObject> context_;
    LaneLinkHandlers handlers_;
    QTcpSocket socket_;
    QTimer poll_;
    QTimer retry_;
    QTimer answer_; // the answer time of the request on the wire, or of connecting
    QByteArray received_;
    std::optional<modbus::Request> asked_;
    bool asked_poll_ = false;
    bool poll_due_ = false;
    bool coils_due_ = false;
    bool dropping_ = false;
    bool unusable_ = false;
    quint16 transaction_ = 0;
    QMap<int, bool> coils_;
    Link link_ = Link::Unknown;
};
