/*
 * Drives a lane's cycle, lane_next and lane_outputs, from the I/O module's inputs, the link state
 * and the weight given by the `weight` callback. Every event goes through apply, which changes
 * state, clears per-truck data and emits the coils, the notice, the state and any fault, in that
 * order. tick reads the weight, watches for a position sensor cut on an empty platform, tracks the
 * entry loop and picks the event for the current state. In Weighing, weigh rejects a second
 * vehicle and implausible masses before storing through take_weighing. Time comes from now_ms when
 * set, otherwise from an internal timer.
 */
#include "core/lane/lane_controller.h"

#include "core/scale/live_scale.h"

#include <cmath>

LaneController::LaneController(const LaneConfig &config, QObject *parent)
    : QObject(parent), config_(config)
{
    clock_.start();
}

// Tests set now_ms. Otherwise it is milliseconds since construction, from the timer started in the
// constructor.
qint64 LaneController::now() const
{
    return now_ms ? now_ms() : clock_.elapsed();
}

// A kNone address or one not yet reported reads false, so an unread loop counts as free.
bool LaneController::input(int address) const
{
    return address != LaneConfig::kNone && inputs_.value(address, false);
}

// The front sensor is checked before the back one, so with both cut only the front is named. While
// the link is down the last inputs are ignored.
QString LaneController::overhang() const
{
    const bool sensors =
        config_.sensor_front != LaneConfig::kNone || config_.sensor_back != LaneConfig::kNone;
    if (!sensors)
        return {};
    // Unread sensors say nothing of where the truck stands.
    if (!link_up_)
        return QString::fromUtf8("czujniki położenia nieodczytane");
    // A clear beam reads 1; a cut one, or a cut wire, 0.
    if (config_.sensor_front != LaneConfig::kNone && !input(config_.sensor_front))
        return QString::fromUtf8("czujnik przód");
    if (config_.sensor_back != LaneConfig::kNone && !input(config_.sensor_back))
        return QString::fromUtf8("czujnik tył");
    return {};
}

// The band is zero_band_kg capped at the config's empty mass: with 20 and 200 it is 20, and with 0
// it is 200. The reading must be fresh and steady, and a slightly negative weight within the band
// also counts as zero.
bool LaneController::zero(const LaneWeight &w) const
{
    const double band =
        zero_band_kg > 0 ? std::min(zero_band_kg, config_.empty_kg) : config_.empty_kg;
    return w.reading && w.fresh && w.steady && std::abs(w.kg) <= band;
}

// With sensors configured and the link down, overhang() is never empty, so the platform never
// counts as empty.
bool LaneController::platform_empty(const LaneWeight &w) const
{
    return zero(w) && !input(config_.loop_entry) && !input(config_.loop_exit) &&
           overhang().isEmpty();
}

// Each red light is the inverse of its green, and unconfigured outputs are left out of the map. In
// Manual, an exit opened by hand adds exit green and an open exit barrier on top of the state's
// outputs.
QMap<int, bool> LaneController::coils() const
{
    LaneOutputs o = lane_outputs(state_);
    if (state_ == LaneState::Manual && exit_by_hand_)
        o.exit_green = o.exit_open = true;
    QMap<int, bool> c;
    auto put = [&c](int address, bool on) {
        if (address != LaneConfig::kNone)
            c.insert(address, on);
    };
    put(config_.entry_green, o.entry_green);
    put(config_.entry_red, !o.entry_green);
    put(config_.exit_green, o.exit_green);
    put(config_.exit_red, !o.exit_green);
    put(config_.entry_barrier, o.entry_open);
    put(config_.exit_barrier, o.exit_open);
    return c;
}

// An event that leaves the state unchanged does nothing: no signals, no restart of entered_ms_,
// and its `why` is dropped. Any change clears exit_by_hand_, so leaving Manual closes a
// hand-opened exit.
void LaneController::apply(LaneEvent event, const QString &why)
{
    const LaneState next = lane_next(state_, event);
    if (next == state_)
        return;
    state_ = next;
    entered_ms_ = now();
    exit_by_hand_ = false;
    if (state_ == LaneState::Ready || state_ == LaneState::Closed) {
        who_.clear();
        registration_.clear();
        tare_kg_ = 0;
    }
    // If the truck already stands on the entry loop, it counts as taken, so the loop freeing later
    // sets entry_cleared_.
    if (state_ == LaneState::Identifying) {
        entry_taken_ = input(config_.loop_entry);
        entry_cleared_ = false;
    }
    // The lights first: whatever else the change brings, a fault is red
    // before anyone is told of it.
    emit coils_changed(coils());
    // Any state change withdraws a pending notice such as an unknown plate.
    emit notice({});
    emit state_changed(state_);
    if (state_ == LaneState::Fault)
        emit fault(why);
}

void LaneController::inputs_changed(const QMap<int, bool> &inputs)
{
    inputs_ = inputs;
    tick();
}

// link_up_ is set before apply or tick, so the coils and the sensor check see the new link state.
void LaneController::link_changed(bool up, const QString &why)
{
    link_up_ = up;
    if (!up)
        apply(LaneEvent::ModuleLost,
              QString::fromUtf8("Brak połączenia z modułem wejść/wyjść: %1").arg(why));
    else
        tick();
}

// A refused answer is handled like a lost link, with a different reason.
void LaneController::link_refused(const QString &why)
{
    link_up_ = false;
    apply(LaneEvent::ModuleLost,
          QString::fromUtf8("Odpowiedź modułu wejść/wyjść odrzucona: %1").arg(why));
}

// Ignored outside Identifying, so a card or plate read at any other time changes nothing.
void LaneController::identify(LaneId kind, const QString &who, const QString &registration)
{
    if (state_ != LaneState::Identifying)
        return;
    LaneIdCheck check;
    // Without check_identity, the default LaneIdCheck accepts, with no registration and tare 0.
    if (check_identity)
        check = check_identity(kind, who);
    if (!check.refused.isEmpty() && kind == LaneId::Plate) {
        // A camera reads what passes, not only the truck that waits: a
        // plate nobody knows holds the truck (red) until the driver shows a
        // card or the operator comes, without a fault to clear.
        emit notice(QString::fromUtf8("Tablica %1: %2 - pojazd czeka na kartę, PIN lub "
                                      "obsługę ręczną")
                        .arg(who, check.refused));
        return;
    }
    if (!check.refused.isEmpty()) {
        // A PIN is the driver's secret: the window and the journal name
        // only what was refused.
        const QString what = kind == LaneId::Card  ? QString::fromUtf8("karta %1").arg(who)
                             : kind == LaneId::Pin ? QString::fromUtf8("PIN")
                                                   : QString::fromUtf8("tablica %1").arg(who);
        apply(LaneEvent::IdentityRefused,
              QString::fromUtf8("Identyfikacja odrzucona (%1): %2").arg(what, check.refused));
        return;
    }
    // Set before apply(Identified); apply clears them only on entering Ready or Closed.
    who_ = who;
    // The vehicle as the site keeps it, not as a camera spelled it.
    registration_ = check.registration.isEmpty() ? registration : check.registration;
    tare_kg_ = check.tare_kg;
    apply(LaneEvent::Identified);
    // Ticks at once, so a truck already still on the platform is weighed without waiting for the
    // next timer tick.
    tick();
}

void LaneController::take_over()
{
    apply(LaneEvent::TakeOver);
}

void LaneController::release()
{
    apply(LaneEvent::Release);
    tick();
}

// Coils are re-emitted only when the hand-opened state actually changes; outside Manual nothing
// changes.
bool LaneController::open_exit(bool open)
{
    if (state_ != LaneState::Manual)
        return false;
    if (exit_by_hand_ != open) {
        exit_by_hand_ = open;
        emit coils_changed(coils());
    }
    return true;
}

// While `why` is non-empty, every tick applies Unguarded, so a release falls back to fault on the
// next tick. Clearing it applies no event.
void LaneController::refuse_automatic(const QString &why)
{
    refused_ = why;
    if (!why.isEmpty())
        apply(LaneEvent::Unguarded, why);
}

// Fault and Manual wait for release, and a lost link for link_changed.
void LaneController::tick()
{
    if (!link_up_ || state_ == LaneState::Fault || state_ == LaneState::Manual)
        return;
    if (!refused_.isEmpty()) {
        apply(LaneEvent::Unguarded, refused_);
        return;
    }
    const LaneWeight w = weight ? weight() : LaneWeight{};
    const QString cut = overhang();
    const bool nothing_on = zero(w) && !input(config_.loop_entry) && !input(config_.loop_exit);
    // Only in Ready or Closed. With stuck_ms 3000 and a cut first seen at 10000 ms, the fault
    // comes on the first tick at 13000 or later. Any tick where the condition fails restarts the
    // wait.
    if (!cut.isEmpty() && nothing_on &&
        (state_ == LaneState::Ready || state_ == LaneState::Closed)) {
        if (cut_empty_since_ < 0)
            cut_empty_since_ = now();
        if (now() - cut_empty_since_ >= stuck_ms) {
            cut_empty_since_ = -1;
            apply(LaneEvent::SensorStuck,
                  QString::fromUtf8("Czujnik zablokowany przy pustym pomoście: %1").arg(cut));
            return;
        }
    } else {
        cut_empty_since_ = -1;
    }
    // entry_taken_ latches when the loop is occupied; once it is, the loop reading free sets
    // entry_cleared_. Both are reset on entering Identifying.
    if (input(config_.loop_entry))
        entry_taken_ = true;
    else if (entry_taken_)
        entry_cleared_ = true;

    switch (state_) {
    case LaneState::Closed:
        if (platform_empty(w))
            apply(LaneEvent::PlatformEmpty);
        break;
    case LaneState::Ready:
        // A missing or stale reading is a fault here. A vehicle counts as on when it weighs at
        // least the empty mass or occupies the entry loop.
        if (!w.reading || !w.fresh)
            apply(LaneEvent::ReadingLost);
        else if (w.kg >= config_.empty_kg || input(config_.loop_entry))
            apply(LaneEvent::VehicleOn);
        break;
    case LaneState::Identifying:
        if (platform_empty(w))
            apply(LaneEvent::PlatformEmpty);
        break;
    case LaneState::Weighing:
        weigh(w);
        break;
    case LaneState::Leaving:
        if (platform_empty(w))
            apply(LaneEvent::PlatformEmpty);
        break;
    case LaneState::Fault:
    case LaneState::Manual:
        break;
    }
}

void LaneController::weigh(const LaneWeight &w)
{
    if (platform_empty(w)) {
        apply(LaneEvent::PlatformEmpty);
        return;
    }
    // The truck drove over the entry loop onto the platform; the loop taken
    // again is a second vehicle following it (or the first backing off).
    if (entry_cleared_ && input(config_.loop_entry)) {
        apply(LaneEvent::OutOfRange,
              QString::fromUtf8("Drugi pojazd na pętli wjazdu podczas ważenia - ważenie "
                                "wstrzymane"));
        return;
    }
    const QString cut = overhang();
    // Only a fresh, steady reading at or above the empty mass with no sensor cut is taken;
    // anything else waits for the time limit.
    if (w.reading && w.fresh && w.steady && w.kg >= config_.empty_kg && cut.isEmpty()) {
        // The tare plus max load when both are known, otherwise capacity_kg. For example, tare
        // 14000 plus 26000 gives 40000, so 41000 is out of range; a limit of 0 skips the check.
        const double most =
            tare_kg_ > 0 && config_.max_load_kg > 0 ? tare_kg_ + config_.max_load_kg : capacity_kg;
        if (most > 0 && w.kg > most) {
            apply(LaneEvent::OutOfRange,
                  QString::fromUtf8("Masa %1 kg ponad możliwą dla pojazdu (%2 kg) - dwa pojazdy "
                                    "na pomoście? Ważenie wstrzymane")
                      .arg(w.kg, 0, 'f', 0)
                      .arg(most, 0, 'f', 0));
            return;
        }
        // An empty vehicle weighs its tare, give or take its fuel and driver:
        // much less is a vehicle not wholly on the platform.
        if (tare_kg_ > 0 && w.kg < 0.9 * tare_kg_) {
            apply(LaneEvent::OutOfRange,
                  QString::fromUtf8("Masa %1 kg poniżej tary pojazdu (%2 kg) - pojazd nie w "
                                    "całości na pomoście? Ważenie wstrzymane")
                      .arg(w.kg, 0, 'f', 0)
                      .arg(tare_kg_, 0, 'f', 0));
            return;
        }
        // Without take_weighing the weighing counts as stored.
        const QString failed = take_weighing ? take_weighing(who_, w.kg) : QString();
        if (!failed.isEmpty()) {
            apply(LaneEvent::WeighingFailed,
                  QString::fromUtf8("Ważenie nie zapisane: %1").arg(failed));
            return;
        }
        // Emitted before apply, so listeners still see the lane in Weighing.
        emit weighing_taken(who_, w.kg);
        apply(LaneEvent::WeighingTaken);
        return;
    }
    // Counted from entering Weighing. The reason names the cut sensor when there is one, otherwise
    // an unsteady mass.
    if (now() - entered_ms_ >= config_.weighing_limit_ms)
        apply(LaneEvent::WeighingTimeout,
              cut.isEmpty() ? QString::fromUtf8(
                                  "Masa niestabilna - ważenie nie wykonane w wyznaczonym czasie")
                            : overhang_refusal_text(cut));
}
