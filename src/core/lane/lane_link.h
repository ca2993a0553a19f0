#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Where the I/O module stands and how it is watched.
struct LaneLinkSettings
{
    QString host;
    int port = 502;
    int unit = 1;
    int poll_ms = 100;
    int answer_ms = 300;
};

struct LaneLinkHandlers
{
    // The discrete inputs read, by address, after every answered poll.
    std::function<void(const QMap<int, bool> &inputs)> inputs;
    // The module answers (up) or not; `why` in the operator's words.
    std::function<void(bool up, const QString &why)> state;
    // The module answered, but not as asked (another unit, another
    // transaction, an exception, a frame that does not add up): the answer
    // was not taken, and the module is not up until one is. Unset: reported
    // through `state` as not up.
    std::function<void(const QString &why)> refused;
};

// A connection to one I/O module, kept up until it is destroyed.
class LaneLink
{
public:
    virtual ~LaneLink() = default;
    // The coils to hold, by address: written now and again whenever the
    // module comes back, so a module that restarted shows what the lane
    // shows, not what it showed before.
    virtual void set_coils(const QMap<int, bool> &coils) = 0;
    virtual bool up() const = 0;
};

// What the station answers to a plate event: an HTTP status and a text.
struct PlateAnswer
{
    int status = 200;
    QString text;
};

// Where the receiver of plate events listens and whom it hears.
struct PlateListenSettings
{
    QString address;  // empty: this machine only (loopback)
    quint16 port = 0; // 0: any free one
    // The cameras' addresses; none: only this machine may post.
    QStringList cameras;
    // Asked of every event where set: "Authorization: Bearer", the password
    // of Basic authorisation, an X-Token header or a "token" query item.
    QByteArray token;
    qint64 max_body = 64 * 1024;
    int max_connections = 8;
    int idle_ms = 5000;
};

// The HTTP receiver of plate events, listening until it is destroyed.
class PlateReceiver
{
public:
    virtual ~PlateReceiver() = default;
    virtual quint16 port() const = 0;
};

// The lane module's Modbus TCP client and plate receiver. Implemented by libwaga_lane.so, which
// alone links the network and bus libraries (lane_module()).
class LaneIoModule
{
public:
    virtual ~LaneIoModule() = default;
    // Polls `inputs` and calls the handlers on the thread of `context`
    // (never once `context` is gone).
    virtual std::unique_ptr<LaneLink> open_modbus(const LaneLinkSettings &settings,
                                                  const QList<int> &inputs, QObject *context,
                                                  LaneLinkHandlers handlers) = 0;
    // Listens as `settings` say for events POSTed to "/" (or "/tablice") and
    // hands each body with its content type to `handle` on the thread of
    // `context`, answering what it returns; anything else is answered with
    // its refusal and never reaches `handle`. Null, and why, when it cannot
    // listen.
    using PlateHandler =
        std::function<PlateAnswer(const QByteArray &content_type, const QByteArray &body)>;
    virtual std::unique_ptr<PlateReceiver> receive_plates(const PlateListenSettings &settings,
                                                          QObject *context, PlateHandler handle,
                                                          QString *why) = 0;
};

#define WAGA_LANE_IO_IID "pl.waga.LaneIoModule/3"
Q_DECLARE_INTERFACE(LaneIoModule, WAGA_LANE_IO_IID)
