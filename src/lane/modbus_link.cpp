/*
 * Keeps one TCP connection to a lane's Modbus module and has at most one request outstanding
 * (asked_). A pending coil write goes before a poll, and a poll reads the span of all inputs in
 * one request. A lost connection or a silent module leads to drop(), which reconnects after 500
 * ms. Every state change goes through report(), which passes on changes only and calls the
 * handlers only while context_ is set. give_up() stops the link for good when the settings cannot
 * be sent.
 */
#include "lane/modbus_link.h"

#include <QDebug>

#include <algorithm>

ModbusLink::ModbusLink(const LaneLinkSettings &settings, const QList<int> &inputs, QObject *context,
                       LaneLinkHandlers handlers)
    : settings_(settings), inputs_(inputs), context_(context), handlers_(std::move(handlers))
{
    // Socket errors and disconnects are ignored while this link aborts the socket itself
    // (dropping_) or waits to reconnect. This keeps one loss from being dropped and reported
    // twice.
    connect(&socket_, &QTcpSocket::connected, this, &ModbusLink::on_connected);
    connect(&socket_, &QTcpSocket::readyRead, this, &ModbusLink::on_read);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (!dropping_ && !retry_.isActive())
            drop(Link::Lost, QString::fromUtf8("połączenie zerwane"));
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (!dropping_ && !retry_.isActive())
            drop(Link::Lost, socket_.errorString());
    });
    poll_.setInterval(settings.poll_ms);
    connect(&poll_, &QTimer::timeout, this, &ModbusLink::poll);
    // Reconnects 500 ms after a drop, once per drop.
    retry_.setInterval(500);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ModbusLink::connect_now);
    answer_.setSingleShot(true);
    // One timer bounds both the connect and each request. asked_ decides which of the two the
    // message names.
    answer_.setInterval(settings.answer_ms);
    connect(&answer_, &QTimer::timeout, this, [this] {
        drop(Link::Lost,
             asked_ ? QString::fromUtf8("brak odpowiedzi w ciągu %1 ms").arg(settings_.answer_ms)
                    : QString::fromUtf8("brak połączenia w ciągu %1 ms").arg(settings_.answer_ms));
    });
    // Refused here rather than cut to a byte the module would take for
    // another unit or another range.
    const auto [lo, hi] = std::minmax_element(inputs_.begin(), inputs_.end());
    // The unit is sent as one byte, so it must be 0–255. The inputs must be non-negative and span
    // at most one read. Otherwise the link never connects.
    if (settings.unit < 0 || settings.unit > 255)
        give_up(QString::fromUtf8("jednostka %1 poza zakresem Modbus 0-255").arg(settings.unit));
    else if (!inputs_.isEmpty() && (*hi - *lo + 1 > modbus::kMaxReadInputs || *lo < 0))
        give_up(QString::fromUtf8("wejścia %1-%2 poza zakresem jednego odczytu").arg(*lo).arg(*hi));
    else {
        connect_now();
        poll_.start();
    }
}

void ModbusLink::give_up(const QString &why)
{
    // unusable_ makes set_coils ignore later calls. No retry is started, so the link stays down.
    unusable_ = true;
    poll_.stop();
    retry_.stop();
    answer_.stop();
    dropping_ = true;
    socket_.abort();
    dropping_ = false;
    report(Link::Lost, why);
}

ModbusLink::~ModbusLink()
{
    // The socket's signals are cut before abort, so aborting cannot call drop() on an object being
    // destroyed.
    poll_.stop();
    retry_.stop();
    answer_.stop();
    socket_.disconnect(this);
    socket_.abort();
}

void ModbusLink::set_coils(const QMap<int, bool> &coils)
{
    // After give_up, coil writes are ignored.
    if (unusable_)
        return;
    // QMap keeps its keys sorted, so firstKey to lastKey is the whole span to write. Example:
    // coils 3 and 5 span 3 coils.
    if (!coils.isEmpty() && (coils.firstKey() < 0 || coils.lastKey() > 0xFFFF ||
                             coils.lastKey() - coils.firstKey() + 1 > modbus::kMaxWriteCoils)) {
        give_up(QString::fromUtf8("cewki %1-%2 poza zakresem jednego zapisu")
                    .arg(coils.firstKey())
                    .arg(coils.lastKey()));
        return;
    }
    // The new map replaces the old one. It is sent now if the link is idle, otherwise after the
    // current answer.
    coils_ = coils;
    coils_due_ = !coils_.isEmpty();
    send_next();
}

void ModbusLink::connect_now()
{
    // Bytes left over from the previous connection must not be parsed as frames of the new one.
    received_.clear();
    socket_.connectToHost(settings_.host, quint16(settings_.port));
    // If the connection does not open within answer_ms, the timer drops it as lost.
    answer_.start();
}

void ModbusLink::on_connected()
{
    answer_.stop();
    // Reported up only once an answer came: a module that accepts the
    // connection and says nothing is still lost. A module that restarted
    // shows what the lane shows before anything is read from it.
    coils_due_ = !coils_.isEmpty();
    // A new connection writes the coils again and then polls at once.
    poll_due_ = true;
    send_next();
}

void ModbusLink::poll()
{
    // A tick while a request is outstanding is skipped, not queued.
    if (socket_.state() != QAbstractSocket::ConnectedState || asked_)
        return;
    poll_due_ = true;
    send_next();
}

void ModbusLink::send_next()
{
    if (socket_.state() != QAbstractSocket::ConnectedState || asked_)
        return;
    // The coil write goes first. Gaps in the map are written as off. Example: {3: on, 5: on}
    // writes 3..5 as on, off, on.
    if (coils_due_) {
        coils_due_ = false;
        const int first = coils_.firstKey();
        QList<bool> values(coils_.lastKey() - first + 1, false);
        for (auto it = coils_.constBegin(); it != coils_.constEnd(); ++it)
            values[it.key() - first] = it.value();
        send(modbus::write_multiple_coils(++transaction_, quint8(settings_.unit), quint16(first),
                                          values),
             false);
        return;
    }
    if (!poll_due_)
        return;
    poll_due_ = false;
    // With no inputs there is nothing to read, so a connection alone is reported as up.
    if (inputs_.isEmpty()) {
        report(Link::Up, {});
        return;
    }
    const auto [lo, hi] = std::minmax_element(inputs_.begin(), inputs_.end());
    // One read covers every input from the lowest to the highest address.
    send(modbus::read_discrete_inputs(++transaction_, quint8(settings_.unit), quint16(*lo),
                                      quint16(*hi - *lo + 1)),
         true);
}

void ModbusLink::send(modbus::Request request, bool poll)
{
    // asked_ holds the request for judging its answer and blocks further sends until the answer
    // arrives or the timer drops the link.
    socket_.write(request.frame);
    asked_ = std::move(request);
    asked_poll_ = poll;
    answer_.start();
}

void ModbusLink::on_read()
{
    received_.append(socket_.readAll());
    // Handlers called through take() or drop() may destroy this link, so the loop stops as soon as
    // it is gone.
    QPointer<ModbusLink> alive(this);
    while (alive && socket_.state() == QAbstractSocket::ConnectedState) {
        const qsizetype size = modbus::frame_size(received_);
        // frame_size returns -1 only with at least 6 bytes, so bytes 4 and 5 exist. The reconnect
        // restarts the stream at a frame boundary.
        if (size < 0) {
            // Nothing after it can be cut into frames: a fresh connection
            // starts the stream again.
            drop(Link::Refused,
                 QString::fromUtf8("ramka nie do odczytania (długość %1 B)")
                     .arg(quint16((quint8(received_[4]) << 8) | quint8(received_[5]))));
            return;
        }
        if (size == 0)
            break;
        const QByteArray frame = received_.left(size);
        received_.remove(0, size);
        // A frame when nothing was asked is refused and skipped. The loop goes on with the rest of
        // the stream.
        if (!asked_) {
            refuse(QString::fromUtf8("odpowiedź bez zapytania (transakcja %1)")
                       .arg(quint16((quint8(frame[0]) << 8) | quint8(frame[1]))));
            continue;
        }
        // The request is copied and cleared before take(), so a refusal or a handler sees the link
        // idle.
        const modbus::Request asked = *asked_;
        const bool was_poll = asked_poll_;
        asked_.reset();
        answer_.stop();
        take(modbus::judge_answer(asked, frame), was_poll);
    }
    // Sends any pending coil write or poll once all whole frames are consumed.
    if (alive)
        send_next();
}

void ModbusLink::take(const modbus::Answer &answer, bool poll)
{
    if (!answer.accepted) {
        // A refused poll leaves the inputs as last read, and the lane
        // already at fault for it; the next poll asks again.
        refuse(answer.why);
        return;
    }
    // An accepted coil write reports nothing; only a poll answer marks the link up.
    if (!poll)
        return;
    const int lo = *std::min_element(inputs_.begin(), inputs_.end());
    QMap<int, bool> read;
    for (int address : inputs_)
        read.insert(address, answer.bits.value(address - lo));
    QPointer<ModbusLink> alive(this);
    // If the state handler destroys this link, the inputs handler is not called.
    report(Link::Up, {});
    if (alive && context_ && handlers_.inputs)
        handlers_.inputs(read);
}

void ModbusLink::refuse(const QString &why)
{
    report(Link::Refused, why);
}

void ModbusLink::drop(Link state, const QString &why)
{
    // Clears the request, the buffer and any due poll, aborts, and schedules the reconnect. A
    // pending coil write stays due.
    asked_.reset();
    answer_.stop();
    received_.clear();
    poll_due_ = false;
    dropping_ = true;
    socket_.abort();
    dropping_ = false;
    retry_.start();
    report(state, why);
}

void ModbusLink::report(Link state, const QString &why)
{
    // Only changes are passed on. Example: a second refusal in a row is neither logged nor handed
    // to `refused`.
    if (state == link_)
        return;
    link_ = state;
    // The installer's journal keeps what the panel shows only until the
    // next change.
    if (state == Link::Refused)
        qWarning().noquote() << "waga: moduł wejść/wyjść: odpowiedź odrzucona:" << why;
    // Without a context, a change is only logged.
    if (!context_)
        return;
    if (state == Link::Refused && handlers_.refused)
        handlers_.refused(why);
    else if (handlers_.state)
        handlers_.state(state == Link::Up, why);
}
