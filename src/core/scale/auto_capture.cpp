/*
 * Captures a load's mass automatically once the display readings settle, queues it as a file line
 * until the store accepts it, and keeps a marker file in step with the on/off state. capture_feed
 * fills the stability window and calls capture. capture and tick call write_waiting. write_marker
 * and write_waiting each set one problem part, which show_problems joins and emits only when it
 * changes. activate and follow_marker read the marker, while capture_switch writes it.
 */
#include "core/scale/auto_capture.h"

#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>

QString capture_line(const QDateTime &time, double mass, int decimals)
{
    return join_fields({datetime_text(time), mass_text(mass, decimals)});
}

AutoCapture::AutoCapture(Station &station, CaptureStore store, QObject *parent)
    : QObject(parent), station_(station), store_(std::move(store))
{
}

void AutoCapture::capture_feed(const QString &display_text)
{
    double r = 0;
    const CurrentWeight weight = read_current_weight(display_text, &r);
    if (weight == CurrentWeight::NoWeight)
        return;
    // Only a valid nonzero reading counts. An error or a zero returns before the low-mass branch,
    // so it neither feeds the window nor empties the scale.
    if (weight != CurrentWeight::Ok || r == 0)
        return;
    const Settings &s = station_.settings;
    if (r >= s.Auto_waga_min) {
        if (++window_count_ == 1) {
            window_max_ = window_min_ = r;
        } else {
            window_max_ = std::max(window_max_, r);
            window_min_ = std::min(window_min_, r);
        }
        // With Auto_waga_delta 20, readings of 1000, 1010 and 1025 spread by 25, so the count
        // drops to zero and the next reading starts a new window.
        if (window_max_ - window_min_ > s.Auto_waga_delta) {
            window_count_ = 0; // the load is moving
        } else if (window_count_ >= s.Auto_waga_ilosc) {
            window_count_ = 0;
            capture(r);
        }
        return;
    }
    if (captured_mass_ > 0)
        captured_mass_ = 0; // the scale was emptied
}

void AutoCapture::capture(double mass)
{
    const Settings &s = station_.settings;
    const QDateTime now = station_.clock->now();
    // With delta 20 and a last capture of 1000, any stable mass from 960 to 1040 is refused, while
    // 1041 passes.
    if (std::abs(mass - captured_mass_) <= 2 * s.Auto_waga_delta)
        return;
    // The gap is timed on the monotonic clock: a wall clock set back or
    // forward neither captures the same load twice nor holds a new one.
    const qint64 ms = station_.monotonic->ms();
    if (capture_ms_ && ms - *capture_ms_ <= kMinimumGapMs)
        return;
    // Refused while capture is on only: off, the run still tracks the loads
    // so that switching on does not capture a load twice.
    if (on_ && allowed && !allowed(mass))
        return;
    captured_mass_ = mass;
    capture_ms_ = ms;
    if (on_) {
        waiting_.append(capture_line(now, mass, s.Ilosc_miejsc_dziesietnych));
        write_waiting();
        if (vehicle_captured)
            vehicle_captured(mass);
    }
    if (on_captured)
        on_captured(mass);
}

void AutoCapture::write_waiting()
{
    if (waiting_.isEmpty())
        return;
    // All waiting lines go to the store at once. On failure they all stay queued for the next
    // tick, and the problem text counts them.
    const Result written = store_(waiting_, kLockWaitMs);
    if (!written.ok()) {
        waiting_problem_ = QStringLiteral("Ważenia automatyczne czekające na zapis: %1 (%2)")
                               .arg(waiting_.size())
                               .arg(station_.messages.text(written.error));
        show_problems();
        return;
    }
    waiting_.clear();
    waiting_problem_.clear();
    show_problems();
}

void AutoCapture::show_problems()
{
    QStringList parts;
    for (const QString *p : {&marker_problem_, &waiting_problem_}) {
        if (!p->isEmpty())
            parts << *p;
    }
    const QString text = parts.join(QStringLiteral("; "));
    // Because of this early return, problem_changed fires only when the joined text changes,
    // including once when it clears.
    if (text == problem_)
        return;
    // Once per problem in the journal, not at every retry.
    if (!text.isEmpty())
        std::fprintf(stderr, "waga: %s\n", qPrintable(text));
    problem_ = text;
    emit problem_changed(text);
}

Result AutoCapture::write_marker()
{
    const QString marker = station_.data.auto_waga_wl();
    Result changed = on_ ? write_file_bytes(marker, QByteArray()) : remove_file(marker);
    // Removing a marker that is already gone counts as done when switching off.
    if (!on_ && changed.status == Result::Missing)
        changed = Result::done();
    // A failed change leaves marker_pending_ set, so tick retries write_marker and follow_marker
    // stays idle until the write succeeds.
    marker_pending_ = !changed.ok();
    marker_problem_ =
        marker_pending_
            ? QStringLiteral("Ważenia automatyczne %1, ale pliku %2 nie można %3 (%4); ponawiam")
                  .arg(on_ ? QStringLiteral("włączone") : QStringLiteral("wyłączone"), marker,
                       on_ ? QStringLiteral("utworzyć") : QStringLiteral("usunąć"),
                       station_.messages.text(changed.error))
            : QString();
    show_problems();
    return changed;
}

Result AutoCapture::capture_switch(bool on)
{
    if (on)
        captured_mass_ = 0;
    // on_ is set before write_marker, so the marker follows the new state, and switched is emitted
    // even if the marker write fails.
    const bool switched_now = on != on_;
    on_ = on;
    const Result changed = write_marker();
    if (switched_now)
        emit switched(on_);
    return changed;
}

bool AutoCapture::marker_exists() const
{
    return QFileInfo::exists(station_.data.auto_waga_wl());
}

bool AutoCapture::activate()
{
    // This applies only when capture is off and the marker exists. It returns true only if the
    // marker write succeeds, though on_ becomes true either way.
    return !on_ && marker_exists() && capture_switch(true).ok();
}

bool AutoCapture::follow_marker()
{
    // Our own change comes first: until it is written the marker says what
    // this station has already left behind.
    if (marker_pending_)
        return false;
    const bool marker = marker_exists();
    if (marker == on_)
        return false;
    // Another station switched: follow it without touching the marker.
    on_ = marker;
    if (on_)
        captured_mass_ = 0;
    emit switched(on_);
    return true;
}

void AutoCapture::tick()
{
    if (marker_pending_)
        write_marker();
    write_waiting();
    const Settings &s = station_.settings;
    const QTime now = station_.clock->now().time();
    // Milliseconds are dropped and the time is compared with the configured minute at second zero.
    // The 500 ms timer can therefore match twice within that second, but the on_ guards make the
    // second match do nothing.
    const QTime second(now.hour(), now.minute(), now.second());
    auto at = [&](const QTime &t) { return second == QTime(t.hour(), t.minute(), 0); };
    if (s.Auto_waga_auto_wl && !on_ && at(s.Auto_waga_auto_wl_czas))
        capture_switch(true);
    else if (s.Auto_waga_auto_wyl && on_ && at(s.Auto_waga_auto_wyl_czas))
        capture_switch(false);
}
