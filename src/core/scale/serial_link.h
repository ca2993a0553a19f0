#pragma once

#include "core/scale/query_cycle.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// One serial device of the station (an indicator, the remote display, the
// ticket printer, the card reader) on its own QSerialPort: 8N1, no flow
// control, DTR and RTS off, the configured rate.
//
// A port that cannot be opened, or that goes away (a USB adapter pulled
// out), is retried from tick() every few seconds until it opens again. Its
// state is reported once per change, never once per attempt, so a missing
// adapter does not flood the operator.
class SerialLink : public QObject, public QueryPort
{
    Q_OBJECT
public:
    enum class State
    {
        Unused, // no port configured ("none"), or closed on purpose
        Open,
        Failed, // could not be opened; retried
        Lost,   // was open and went away; retried
    };

    // About 2 s of 9 ms ticks.
    static constexpr int kDefaultRetryTicks = 222;

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // com 1 to 16 opens `device` (the COM number is kept for the texts);
    // anything else leaves the link unused.
    void open(int com, int rate, const QString &device);
    // Closes for good: no retry until the next open().
    void close();
    // Retries a failed or lost port when its interval has passed.
    void tick();
    void set_retry_ticks(int ticks) { retry_ticks_ = qMax(1, ticks); }

    State state() const { return state_; }
    bool is_open() const override { return state_ == State::Open; }
    // Bytes written (queued for sending), or -1 when the port is not open.
    qint64 write(const QByteArray &bytes) override;
    // Bytes written but not yet sent out on the line.
    qint64 pending_output() const;

    int com() const { return com_; }
    int rate() const { return rate_; }
    QString device() const { return device_; }
    // The open port as a plain device, for writers that pace their own
    // output (the ticket); null while the port is not open.
    QIODevice *open_device() const { return is_open() ? port_ : nullptr; }
    // "COM1 (/dev/ttyUSB0), 9600 b/s", or the reason it is not open; empty
    // while unused.
    QString status_text() const { return status_; }

signals:
    // Everything that was waiting on the line, as one chunk.
    void received(const QByteArray &bytes);
    void state_changed(SerialLink::State state, const QString &status_text);

private:
    void attempt_open();
    void on_error(QSerialPort::SerialPortError error);
    void set_state(State state, const QString &status);
    QString name() const;

    QSerialPort *port_;
    State state_ = State::Unused;
    QString status_;
    int com_ = 0;
    int rate_ = 0;
    QString device_;
    int retry_ticks_ = kDefaultRetryTicks;
    int ticks_since_attempt_ = 0;
};
