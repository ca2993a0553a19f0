#include "core/scale/live_scale.h"

#include "core/scale/frame_log.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"

namespace {

QDateTime now_of(const Station &station)
{
    return station.clock->now();
}

} // namespace

LiveScale::LiveScale(Station &station, PortLog &port_log, QObject *parent)
    : QObject(parent), station_(station), log_(port_log), axles_(station)
{
    query_.configure(station.settings.Czas_reakcji_opoznienie);
    connect(&axles_, &AxleSession::state_changed, this, [this] {
        if (axle_mode())
            emit steadiness_changed(steady());
    });
}

void LiveScale::frame_assembler_feed(const char *bytes, qsizetype count, Indicator indicator)
{
    assembler_.feed(bytes, count, [&](QByteArrayView frame) {
        const QString text = cp1250_decode(frame.data(), frame.size());
        emit frame_assembled(text, indicator);
        parse_frame(text, indicator);
    });
}

void LiveScale::parse_frame(const QString &text, Indicator indicator, Origin origin)
{
    query_.reply_notice();
    last_text_ = query_.counter();
    silence_reported_ = false;
    log_.port_log_add(PortLog::Kind::Received, text);
    const Settings &settings = station_.settings;
    if (settings.frame_log)
        frame_log_append(station_.data.log(), now_of(station_), text);
    if (picked_ || text.isEmpty())
        return;
    QString shown = normalise_weight(QStringView(text).left(frame_weight_width(indicator)),
                                     settings.Ilosc_miejsc_dziesietnych, settings.Masa_w_Mg);
    if (shown == kWeightError)
        shown.clear();
    const bool was_steady = steady();
    rules_reading(shown);
    if (rules().overload())
        shown = kOverloadText;
    if (axle_mode()) {
        // Counted first, as a weighing would count it, so that an axle takes
        // only what a weighing would take. No automatic capture of axles.
        count_reading(shown, origin);
        axle_reading(shown);
        return;
    }
    count_reading(shown, origin);
    set_display(shown);
    notify_steadiness(was_steady);
    emit weight_published(display_);
}

void LiveScale::axle_reading(const QString &shown)
{
    if (axles_.axle_reading(shown.isEmpty() ? kWeightError : shown, readings_steady()))
        set_display(axles_.sum_text());
}

void LiveScale::set_axle_indicator(std::optional<Indicator> indicator)
{
    const bool was = axle_mode();
    axle_indicator_ = indicator;
    if (was != axle_mode())
        select_indicator(selected_);
}

void LiveScale::discard_axles()
{
    axles_.discard();
    show_no_connection();
}

void LiveScale::count_reading(const QString &shown, Origin origin)
{
    if (origin == Origin::Simulated) {
        shown_simulated_ = true;
        agreeing_ = 0;
        reading_ = shown;
        return;
    }
    // A live reading after a simulated one starts a new run even when the
    // texts happen to be equal.
    agreeing_ = !shown_simulated_ && agreeing_ > 0 && shown == reading_ ? agreeing_ + 1 : 1;
    shown_simulated_ = false;
    reading_ = shown;
}

void LiveScale::set_steady_frames(int frames)
{
    const bool was_steady = steady();
    steady_frames_ = qMax(frames, 1);
    notify_steadiness(was_steady);
}

bool LiveScale::steady() const
{
    if (axle_mode())
        return axles_.ready_to_weigh();
    return readings_steady();
}

bool LiveScale::readings_steady() const
{
    return picked_ || shown_simulated_ || (agreeing_ >= steady_frames_ && rules().stable());
}

double LiveScale::kilograms(double shown_mass) const
{
    return station_.settings.Masa_w_Mg ? shown_mass * 1000 : shown_mass;
}

void LiveScale::rules_reading(const QString &shown)
{
    double mass = 0;
    const qint64 ms = station_.monotonic->ms();
    if (::read_current_weight(shown, &mass) == CurrentWeight::Ok)
        rules().reading(kilograms(mass), ms);
    else
        rules().reading(std::nullopt, ms);
}

void LiveScale::set_scale_data(Indicator indicator, const ScaleData &data)
{
    const bool was_steady = steady();
    rules_[indicator == Indicator::One ? 0 : 1].set_data(data);
    notify_steadiness(was_steady);
}

ScaleRules::Refusal LiveScale::refusal(double shown_mass, bool next_vehicle) const
{
    // The axle sum is no reading of the scale: each axle was taken under
    // the rules (steady, within capacity) and the sum may well exceed the
    // axle scale's Max.
    if (axle_mode())
        return ScaleRules::Refusal::None;
    // A picked captured weighing was settled, and its vehicle counted, when
    // it was captured; a simulated one is no vehicle.
    const bool settled_elsewhere = picked_ || shown_simulated_;
    if (!overhang_.isEmpty() && !settled_elsewhere)
        return ScaleRules::Refusal::Overhang;
    return rules().check(kilograms(shown_mass), next_vehicle && !settled_elsewhere,
                         !settled_elsewhere);
}

QString LiveScale::refusal_text(ScaleRules::Refusal refusal) const
{
    if (refusal == ScaleRules::Refusal::Overhang)
        return overhang_refusal_text(overhang_);
    return ::refusal_text(station_.messages, refusal, rules().data());
}

QString overhang_refusal_text(const QString &sensor)
{
    return QString::fromUtf8("Pojazd nie stoi w całości na pomoście (%1) - ważenie wstrzymane")
        .arg(sensor);
}

void LiveScale::vehicle_stored(double shown_mass)
{
    if (!picked_)
        rules().vehicle_stored(kilograms(shown_mass));
}

QString LiveScale::rules_record() const
{
    if (!rules().active())
        return {};
    if (picked_)
        return QStringLiteral("[ważenie automatyczne]");
    return rules().record();
}

void LiveScale::reset_steadiness()
{
    const bool was_steady = steady();
    agreeing_ = 0;
    rules().reading(std::nullopt, 0);
    shown_simulated_ = false;
    notify_steadiness(was_steady);
}

void LiveScale::notify_steadiness(bool before)
{
    if (steady() != before)
        emit steadiness_changed(steady());
}

void LiveScale::set_display(const QString &text)
{
    display_ = text;
    emit display_changed(display_);
}

CurrentWeight LiveScale::read_current_weight(double *value) const
{
    return ::read_current_weight(display_, value);
}

QString LiveScale::no_connection_text() const
{
    const Settings &settings = station_.settings;
    return settings.Wyswietl_0_gdy_brak_polaczenia
               ? mass_text(0, settings.Ilosc_miejsc_dziesietnych)
               : kNoConnectionText;
}

void LiveScale::show_no_connection()
{
    reset_steadiness();
    set_display(no_connection_text());
}

void LiveScale::source_lost()
{
    silence_reported_ = true;
    if (axle_mode()) {
        // The axles already weighed stay; only the reading is gone.
        reset_steadiness();
        axles_.reading_lost(no_connection_text());
        if (axles_.rows().isEmpty())
            set_display(no_connection_text());
        return;
    }
    if (!picked_)
        show_no_connection();
}

void LiveScale::activate()
{
    // The zero shown at start-up is a reading of the simulation only where
    // no indicator is configured; before an indicator has spoken it is no
    // weight a weighing may take.
    const bool indicator = source_state(selected_) != SourceState::Unused;
    parse_frame(mass_text(simulated_, station_.settings.Ilosc_miejsc_dziesietnych), Indicator::One,
                indicator ? Origin::Live : Origin::Simulated);
    if (indicator)
        reset_steadiness();
    if (source_state(selected_) == SourceState::Down)
        source_lost();
}

void LiveScale::select_indicator(Indicator indicator)
{
    // A half-received frame of the old source must not be completed with
    // bytes of the new one, and its readings do not count for the new one.
    assembler_.clear();
    reset_steadiness();
    const bool was_steady = steady();
    selected_ = indicator;
    // The new source's last readings are old: its time starts again.
    rules().reading(std::nullopt, 0);
    // The display must not carry another source's reading into the axle
    // sum, nor the axle sum into a platform's reading.
    if (axle_mode())
        set_display(axles_.rows().isEmpty() ? no_connection_text() : axles_.sum_text());
    if (source_state(indicator) == SourceState::Down)
        source_lost();
    emit indicator_selected(indicator);
    notify_steadiness(was_steady);
}

void LiveScale::set_source_state(Indicator indicator, SourceState state)
{
    SourceState &slot = sources_[indicator == Indicator::One ? 0 : 1];
    const bool went_down = state == SourceState::Down && slot != SourceState::Down;
    // Lost, closed or opened again: what was received of a frame belongs to
    // a connection that is over.
    if (state != slot && indicator == selected_)
        assembler_.clear();
    slot = state;
    if (went_down && indicator == selected_)
        source_lost();
}

void LiveScale::simulate_step(double delta)
{
    simulated_ += delta;
    publish_simulated_weight();
}

void LiveScale::publish_simulated_weight()
{
    parse_frame(mass_text(simulated_, station_.settings.Ilosc_miejsc_dziesietnych), Indicator::One,
                Origin::Simulated);
}

void LiveScale::simulated_frame_input(const QString &text)
{
    if (!text.isEmpty())
        parse_frame(text, selected_, Origin::Simulated);
}

void LiveScale::pick(const QString &mass_text)
{
    const bool was_steady = steady();
    picked_ = true;
    set_display(mass_text);
    notify_steadiness(was_steady);
}

void LiveScale::unpick()
{
    const bool was_steady = steady();
    picked_ = false;
    // The live readings start counting again from the next one.
    agreeing_ = 0;
    shown_simulated_ = false;
    notify_steadiness(was_steady);
    // The captured mass must not stay on as if it were a live reading when
    // the source went silent meanwhile.
    if (silence_reported_)
        show_no_connection();
}

qint64 LiveScale::silence_limit() const
{
    // With indicator 1 queried, this is the tick of the reply time-out: the
    // query goes out `delay` ticks after the last text (one tick at the
    // earliest) and times out 201 ticks later.
    return qMax(query_.query_delay(), 1) + QueryCycle::kReplyTimeout;
}

void LiveScale::tick()
{
    switch (query_.tick(query_port_)) {
    case QueryCycle::Step::TimedOut:
        if (selected_ == Indicator::One)
            log_.port_log_add(PortLog::Kind::Error, QStringLiteral("timeout"));
        assembler_.clear();
        break;
    case QueryCycle::Step::Sent:
        log_.port_log_add(PortLog::Kind::Sent, QString::fromLatin1(QueryCycle::query_text()));
        break;
    case QueryCycle::Step::SendFailed:
        log_.port_log_add(PortLog::Kind::Error, QStringLiteral("błąd wysyłania danych: ") +
                                                    QString::fromLatin1(QueryCycle::query_text()));
        break;
    case QueryCycle::Step::Idle:
    case QueryCycle::Step::Waiting:
        break;
    }
    if (axle_mode())
        axles_.tick();
    if (!silence_reported_ && source_state(selected_) != SourceState::Unused &&
        query_.counter() - last_text_ > silence_limit())
        source_lost();
}
