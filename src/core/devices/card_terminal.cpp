#include "core/devices/card_terminal.h"

#include "core/operations/card_weighing.h"
#include "core/scale/weight_text.h"
#include "core/station/station.h"

#include <QDebug>

#include <limits>

QString CardTerminal::wrong_code_text()
{
    return QString::fromUtf8("Błąd! Nieprawidłowy kod");
}

QString CardTerminal::no_weight_text()
{
    return QString::fromUtf8("Brak odczytu wagi - ważenie z terminala nie wykonane");
}

QString CardTerminal::not_steady_text()
{
    return QString::fromUtf8("Masa niestabilna - ważenie z terminala nie wykonane");
}

CardTerminal::CardTerminal(Station &station, PortLog &log, Context context, QObject *parent)
    : QObject(parent), station_(station), log_(log), context_(std::move(context))
{
}

void CardTerminal::receive(const QByteArray &chunk)
{
    log_.port_log_add(PortLog::Kind::Received, QString::fromLatin1(chunk));
    // A chunk that arrives while one is handled (a list refill can spin the
    // event loop) waits for it instead of being lost or splitting a message.
    queued_.append(chunk);
    if (busy_)
        return;
    busy_ = true;
    while (!queued_.isEmpty()) {
        const QByteArray next = std::exchange(queued_, {});
        process(next);
    }
    busy_ = false;
}

void CardTerminal::process(const QByteArray &chunk)
{
    // Bytes are always kept, whatever the display shows: a message begun
    // before the scale went silent completes with the next chunk. Only the
    // weighing itself needs a weight.
    for (const CardMessage &m : reader_.feed(chunk)) {
        switch (m.kind) {
        case CardMessage::Kind::Card:
            emit card_read(m.payload);
            break;
        case CardMessage::Kind::Code:
            on_code(m.payload);
            break;
        case CardMessage::Kind::Other:
            break;
        }
    }
}

void CardTerminal::on_code(const QString &code)
{
    emit code_time_changed(station_.clock->now().toString(QStringLiteral("HH:mm:ss")));
    // Before the window's check: the lane runs whatever the operator has open,
    // and a card identifies there too.
    if (context_.lane_code) {
        if (const QString taken = context_.lane_code(code); !taken.isEmpty()) {
            emit event_text_changed(taken);
            return;
        }
    }
    if (context_.window_active && !context_.window_active())
        return;
    if (code != QLatin1String("C")) {
        emit event_text_changed(wrong_code_text());
        return;
    }
    const QString shown = context_.display_text ? context_.display_text() : QString();
    double mass = 0;
    if (shown == kOverloadText && context_.refusal) {
        // Beyond capacity the display shows no number; the rules say why.
        emit event_text_changed(context_.refusal(std::numeric_limits<double>::infinity()) +
                                QString::fromUtf8(" - ważenie z terminala nie wykonane"));
        return;
    }
    if (read_current_weight(shown, &mass) != CurrentWeight::Ok) {
        emit event_text_changed(no_weight_text());
        return;
    }
    if (context_.steady && !context_.steady()) {
        emit event_text_changed(not_steady_text());
        return;
    }
    if (context_.refusal) {
        if (const QString refused = context_.refusal(mass); !refused.isEmpty()) {
            emit event_text_changed(refused +
                                    QString::fromUtf8(" - ważenie z terminala nie wykonane"));
            return;
        }
    }
    const CardWeighing stored = store_card_weighing(
        station_, mass, context_.scale_rules ? context_.scale_rules() : QString(), QString(),
        context_.within_store);
    if (!stored.result.ok()) {
        // Nobody may be at the desk: the journal keeps the reason too.
        const QString text = station_.messages.text(stored.result.error);
        qWarning().noquote() << "waga: ważenie z terminala nie zapisane:" << text;
        emit event_text_changed(text);
        return;
    }
    if (context_.vehicle_stored)
        context_.vehicle_stored(mass);
    const QString unit = context_.unit_text ? context_.unit_text() : station_.settings.mass_unit();
    emit event_text_changed(QString::fromUtf8("Zdarzenie: ważenie pojedyncze (") + shown +
                            QLatin1Char(' ') + unit + QLatin1Char(')'));
    emit weighing_stored(stored.record);
}
