#include "core/scale/serial_link.h"

#include <QDebug>

SerialLink::SerialLink(QObject *parent) : QObject(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = port_->readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
    connect(port_, &QSerialPort::errorOccurred, this, &SerialLink::on_error);
}

SerialLink::~SerialLink()
{
    // Closed before the QSerialPort child goes, so no error signal reaches a
    // half-destroyed link.
    disconnect(port_, nullptr, this, nullptr);
    port_->close();
}

QString SerialLink::name() const
{
    return QStringLiteral("COM%1 (%2)").arg(com_).arg(device_);
}

void SerialLink::open(int com, int rate, const QString &device)
{
    close();
    if (com < 1 || com > 16 || device.isEmpty())
        return;
    com_ = com;
    rate_ = rate;
    device_ = device;
    attempt_open();
}

void SerialLink::close()
{
    if (port_->isOpen())
        port_->close();
    set_state(State::Unused, QString());
}

void SerialLink::attempt_open()
{
    ticks_since_attempt_ = 0;
    port_->setPortName(device_);
    const bool opened = port_->open(QIODevice::ReadWrite);
    if (opened && port_->setBaudRate(rate_) && port_->setDataBits(QSerialPort::Data8) &&
        port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop) &&
        port_->setFlowControl(QSerialPort::NoFlowControl)) {
        // Modem lines are best effort: pseudo-terminals and some adapters
        // have none, and the indicators do not look at them.
        port_->setDataTerminalReady(false);
        port_->setRequestToSend(false);
        port_->clearError();
        set_state(State::Open, QStringLiteral("%1, %2 b/s").arg(name()).arg(rate_));
        return;
    }
    const QString reason = port_->errorString();
    if (port_->isOpen())
        port_->close();
    port_->clearError();
    // A pulled adapter stays "disconnected" while it is away; the reason of
    // the failed retry would tell the operator nothing new.
    if (state_ == State::Lost)
        return;
    set_state(State::Failed,
              QStringLiteral("%1: nie można otworzyć portu (%2)").arg(name(), reason));
}

void SerialLink::on_error(QSerialPort::SerialPortError error)
{
    // A vanished device shows as ResourceError, but a hung-up line (a pulled
    // USB adapter, a peer that closed its pseudo-terminal) reads as end of
    // file, which QSerialPort reports as ReadError again at every turn of the
    // event loop. Both end the connection; the retry finds out whether the
    // line is back. Other errors of an open port (an unsupported modem line)
    // do not.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!gone || state_ != State::Open)
        return;
    port_->close();
    port_->clearError();
    ticks_since_attempt_ = 0;
    set_state(State::Lost, QStringLiteral("%1: port odłączony").arg(name()));
}

void SerialLink::tick()
{
    if (state_ != State::Failed && state_ != State::Lost)
        return;
    if (++ticks_since_attempt_ >= retry_ticks_)
        attempt_open();
}

qint64 SerialLink::write(const QByteArray &bytes)
{
    if (state_ != State::Open)
        return -1;
    return port_->write(bytes);
}

qint64 SerialLink::pending_output() const
{
    return state_ == State::Open ? port_->bytesToWrite() : 0;
}

void SerialLink::set_state(State state, const QString &status)
{
    if (state == state_ && status == status_)
        return;
    const bool failure = (state == State::Failed || state == State::Lost) && state != state_;
    state_ = state;
    status_ = status;
    // One line in the journal per change, for whoever installs the station.
    if (failure)
        qWarning().noquote() << "waga:" << status;
    emit state_changed(state, status);
}
