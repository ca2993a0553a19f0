#include "lane/lane_module.h"

#include "lane/plate_receiver.h"

#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// One connection to one I/O module. Polls the inputs; a poll unanswered
// within the answer time, or a dropped connection, is a lost module, and
// it is connected again every half second until it answers.
class ModbusLink : public QObject, public LaneLink
{
public:
    ModbusLink(const LaneLinkSettings &settings, const QList<int> &inputs, QObject *context,
               LaneLinkHandlers handlers)
        : settings_(settings), inputs_(inputs), context_(context), handlers_(std::move(handlers))
    {
        client_.setConnectionParameter(QModbusDevice::NetworkAddressParameter, settings.host);
        client_.setConnectionParameter(QModbusDevice::NetworkPortParameter, settings.port);
        client_.setTimeout(settings.answer_ms);
        // A retry would double the time to notice a lost module.
        client_.setNumberOfRetries(0);
        connect(&client_, &QModbusDevice::stateChanged, this, [this](QModbusDevice::State s) {
            if (s == QModbusDevice::ConnectedState)
                on_connected();
            else if (s == QModbusDevice::UnconnectedState)
                lost(client_.errorString().isEmpty() ? QString::fromUtf8("połączenie zerwane")
                                                     : client_.errorString());
        });
        poll_.setInterval(settings.poll_ms);
        connect(&poll_, &QTimer::timeout, this, &ModbusLink::poll);
        retry_.setInterval(500);
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, [this] { client_.connectDevice(); });
        client_.connectDevice();
        poll_.start();
    }

    ~ModbusLink() override
    {
        poll_.stop();
        retry_.stop();
        client_.disconnect(this);
        client_.disconnectDevice();
    }

    void set_coils(const QMap<int, bool> &coils) override
    {
        coils_ = coils;
        write_coils();
    }

    bool up() const override { return up_; }

private:
    void report(bool up, const QString &why)
    {
        if (up == up_ && !first_)
            return;
        first_ = false;
        up_ = up;
        if (context_ && handlers_.state)
            handlers_.state(up, why);
    }

    void on_connected()
    {
        // Reported up only once an answer came: a module that accepts the
        // connection and says nothing is still lost.
        write_coils();
        poll();
    }

    void lost(const QString &why)
    {
        pending_ = false;
        report(false, why);
        if (client_.state() != QModbusDevice::UnconnectedState) {
            client_.disconnectDevice();
            return; // the state change comes back here
        }
        if (!retry_.isActive())
            retry_.start();
    }

    void write_coils()
    {
        if (coils_.isEmpty() || client_.state() != QModbusDevice::ConnectedState)
            return;
        const int first = coils_.firstKey();
        const int last = coils_.lastKey();
        QModbusDataUnit unit(QModbusDataUnit::Coils, first, quint16(last - first + 1));
        for (auto it = coils_.constBegin(); it != coils_.constEnd(); ++it)
            unit.setValue(it.key() - first, it.value() ? 1 : 0);
        if (QModbusReply *reply = client_.sendWriteRequest(unit, settings_.unit)) {
            connect(reply, &QModbusReply::finished, this, [this, reply] {
                reply->deleteLater();
                if (reply->error() != QModbusDevice::NoError &&
                    reply->error() != QModbusDevice::ReplyAbortedError)
                    lost(reply->errorString());
            });
        }
    }

    void poll()
    {
        if (client_.state() != QModbusDevice::ConnectedState || pending_)
            return;
        if (inputs_.isEmpty()) {
            report(true, {});
            return;
        }
        const auto [lo, hi] = std::minmax_element(inputs_.begin(), inputs_.end());
        QModbusDataUnit unit(QModbusDataUnit::DiscreteInputs, *lo, quint16(*hi - *lo + 1));
        QModbusReply *reply = client_.sendReadRequest(unit, settings_.unit);
        if (!reply) {
            lost(client_.errorString());
            return;
        }
        pending_ = true;
        connect(reply, &QModbusReply::finished, this, [this, reply] {
            reply->deleteLater();
            pending_ = false;
            if (reply->error() != QModbusDevice::NoError) {
                if (reply->error() != QModbusDevice::ReplyAbortedError)
                    lost(reply->errorString());
                return;
            }
            const QModbusDataUnit got = reply->result();
            QMap<int, bool> read;
            for (int address : inputs_)
                read.insert(address, got.value(address - got.startAddress()) != 0);
            report(true, {});
            if (context_ && handlers_.inputs)
                handlers_.inputs(read);
        });
    }

    LaneLinkSettings settings_;
    QList<int> inputs_;
    QPointer<QObject> context_;
    LaneLinkHandlers handlers_;
    QModbusTcpClient client_;
    QTimer poll_;
    QTimer retry_;
    QMap<int, bool> coils_;
    bool pending_ = false;
    bool up_ = false;
    bool first_ = true;
};

} // namespace

std::unique_ptr<PlateReceiver> LaneModule::receive_plates(const PlateListenSettings &settings,
                                                          QObject *context, PlateHandler handle,
                                                          QString *why)
{
    return listen_for_plates(settings, context, std::move(handle), why);
}

std::unique_ptr<LaneLink> LaneModule::open_modbus(const LaneLinkSettings &settings,
                                                  const QList<int> &inputs, QObject *context,
                                                  LaneLinkHandlers handlers)
{
    auto link = std::make_unique<ModbusLink>(settings, inputs, context, std::move(handlers));
    return link;
}
