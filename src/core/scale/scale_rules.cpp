/*
 * Applies the trade rules to one indicator's readings. reading() keeps a deque of timed samples
 * covering the stability time and notes when the platform was seen at zero. stable() and
 * overload() judge those samples, check() orders the refusals, and vehicle_stored() clears the
 * zero flag.
 */
#include "core/scale/scale_rules.h"

#include "core/settings/messages.h"

#include <cmath>

void ScaleRules::set_data(const ScaleData &data)
{
    data_ = data;
    // The old samples were taken under the old stability time and e, so the run starts over.
    samples_.clear();
}

void ScaleRules::reading(std::optional<double> kg, qint64 ms)
{
    if (!kg || (!samples_.empty() && ms < samples_.back().ms)) {
        // No weight, or the clock went back: the run starts again.
        samples_.clear();
        if (!kg)
            return;
    }
    samples_.push_back({ms, *kg});
    // Keep the reading that stood at the start of the window: it covers
    // the time up to the next one.
    const qint64 start = ms - data_.stability_ms;
    // With stability_ms 3000 and samples at 0, 1000, 2500 and 4000 ms, start is 1000: the sample
    // at 0 goes, and the one at 1000 stays because it stood at the window's start.
    while (samples_.size() >= 2 && samples_[1].ms <= start)
        samples_.pop_front();
    // Zero is only noted while the rules are on, so turning them on later does not count an
    // earlier zero.
    if (active() && std::abs(*kg) <= data_.zero_band_kg())
        zero_seen_ = true;
}

bool ScaleRules::stable() const
{
    if (!active())
        return true;
    if (samples_.empty())
        return false;
    const Sample &last = samples_.back();
    // The run must reach back a full stability time: with a first sample at 0, a latest one at
    // 2000 and stability_ms 3000, the weight is not stable yet.
    if (samples_.front().ms > last.ms - data_.stability_ms)
        return false;
    // A small tolerance: readings are decimal texts turned into doubles.
    const double band = data_.e * (1 + 1e-9);
    for (const Sample &s : samples_)
        if (std::abs(s.kg - last.kg) > band)
            return false;
    return true;
}

bool ScaleRules::overload() const
{
    return active() && data_.max > 0 && !samples_.empty() &&
           samples_.back().kg > data_.overload_kg();
}

ScaleRules::Refusal ScaleRules::check(double kg, bool next_vehicle, bool need_stable) const
{
    if (!active())
        return Refusal::None;
    // The order decides which refusal is shown: an overloaded weight in motion reports Overload,
    // and a negative weight reports BelowZero before NoZero.
    if (data_.max > 0 && kg > data_.overload_kg())
        return Refusal::Overload;
    if (need_stable && !stable())
        return Refusal::Motion;
    if (kg < 0)
        return Refusal::BelowZero;
    if (next_vehicle && data_.return_to_zero && !zero_seen_)
        return Refusal::NoZero;
    if (kg < data_.minimum_kg())
        return Refusal::BelowMinimum;
    return Refusal::None;
}

void ScaleRules::vehicle_stored(double kg)
{
    // A weighing within the zero band stands for no vehicle, so it leaves the zero flag as it was.
    if (active() && std::abs(kg) > data_.zero_band_kg())
        zero_seen_ = false;
}

QString ScaleRules::record() const
{
    if (!active())
        return {};
    return QStringLiteral("[stała %1 ms: %2, zero od poprzedniego pojazdu: %3]")
        .arg(data_.stability_ms)
        .arg(stable() ? QStringLiteral("tak") : QStringLiteral("nie"))
        .arg(zero_seen_ ? QStringLiteral("tak") : QStringLiteral("nie"));
}

QString refusal_text(const MessageTable &messages, ScaleRules::Refusal refusal,
                     const ScaleData &data)
{
    switch (refusal) {
    case ScaleRules::Refusal::None:
    case ScaleRules::Refusal::Overhang: // the scale knows no sensors: LiveScale words it
        break;
    case ScaleRules::Refusal::Overload:
        return messages.text("M_FMAIN_WEIGHT_OVERLOAD").arg(data.max);
    case ScaleRules::Refusal::Motion:
        // The stability time is shown in seconds, with up to three significant digits: 2500 ms
        // gives "2.5".
        return messages.text("M_FMAIN_WEIGHT_MOTION")
            .arg(QString::number(data.stability_ms / 1000.0, 'g', 3));
    case ScaleRules::Refusal::NoZero:
        return messages.text("M_FMAIN_WEIGHT_NO_ZERO");
    case ScaleRules::Refusal::BelowZero:
        return messages.text("M_FMAIN_WEIGHT_BELOW_ZERO");
    case ScaleRules::Refusal::BelowMinimum:
        return messages.text("M_FMAIN_WEIGHT_BELOW_MINIMUM").arg(data.minimum_kg());
    }
    return {};
}
