#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct Station;

// Appends captured weighings' lines to auto_waga.txt as one change of the
// data folder, waiting at most `wait_ms` for its lock. This folder stands
// below core/operations, the one door for changes of the data folder, so
// whoever builds the scale hands in captured_weighings_store (operations.h).
using CaptureStore = std::function<Result(const QStringList &lines, int wait_ms)>;

// A weighing captured automatically, as auto_waga.txt keeps it.
struct CapturedRow
{
    QString time; // the key: yyyy-mm-dd, hh:nn:ss
    QString mass; // mass text as stored
};

// Automatic capture: while a load stands still on the scale long enough, its
// mass and time are written to auto_waga.txt, for the operator to complete
// the documents later (an unattended weighbridge at night).
//
// A reading joins the stability window when it is at least Auto_waga_min;
// the window is stable after Auto_waga_ilosc readings that stay within
// Auto_waga_delta. A stable window is captured when its mass differs from
// the last capture by more than twice the band and the last capture is more
// than 4.04 s old. A reading below the minimum empties the scale: the next
// load is captured even at the same mass. Masses are in the display's unit.
//
// A capture that cannot be written (the folder busy or unreachable, the disk
// full) is kept and written at a later tick, never dropped; the problem is
// reported until then.
class AutoCapture : public QObject
{
    Q_OBJECT
public:
    // 4 × 1.17e-5 day.
    static constexpr qint64 kMinimumGapMs = 4043;
    // A capture waits this long for the data-folder lock; the frames must not
    // wait behind a busy folder, so a longer wait becomes a retry.
    static constexpr int kLockWaitMs = 200;

    AutoCapture(Station &station, CaptureStore store, QObject *parent = nullptr);

    // One display text after a parsed reading.
    void capture_feed(const QString &display_text);

    // The operator's toggle, the schedule and the marker: on also forgets the
    // last captured mass, so a load still on the scale is captured again. The
    // marker file auto_waga_wl.txt carries the state over a restart and to
    // the other stations. Capture switches even when the marker cannot be
    // changed (a share unreachable at the switching second must not cost a
    // night of captures): the result and problem() say why, and every tick
    // tries the marker again until it agrees.
    Result capture_switch(bool on);
    bool on() const { return on_; }

    // At the first activation: on when the marker exists. True when it switched.
    bool activate();
    // The shared-folder watch: follows the marker that another station
    // created or removed; not while this station's own change of the marker
    // is still to be written. True when it switched.
    bool follow_marker();
    // Timer1, every 500 ms: switches at the configured minutes and writes
    // the captures that are still waiting.
    void tick();

    // Captures that could not be written yet, as their file lines.
    const QStringList &waiting() const { return waiting_; }
    // Why they wait, or why the marker does not yet agree with the state;
    // empty when all is written.
    const QString &problem() const { return problem_; }

    // The captured weighing the operator picked for the next weighing: its
    // mass is shown instead of the live weight and the weighing takes its
    // time. Empty time: none picked.
    const CapturedRow &picked() const { return picked_; }
    bool is_picked() const { return !picked_.time.isEmpty(); }
    void set_picked(const CapturedRow &row) { picked_ = row; }

    double captured_mass() const { return captured_mass_; }

    // Whether the trade rules let a capture take `mass` now (a settled
    // reading, the platform empty since the last vehicle, within capacity),
    // and the note that a captured vehicle stood on the scale. Unset: every
    // stable window is taken, as without a data plate.
    std::function<bool(double mass)> allowed;
    std::function<void(double mass)> vehicle_captured;

    // The remote log's event of a capture; set by whoever keeps that log.
    std::function<void(double mass)> on_captured;

signals:
    // Capture went on or off (any cause), for the toggle.
    void switched(bool on);
    // A capture could not be written (the text), or everything waiting was
    // written (empty text).
    void problem_changed(const QString &text);

private:
    void capture(double mass);
    void write_waiting();
    void show_problems();
    bool marker_exists() const;
    Result write_marker();

    Station &station_;
    CaptureStore store_;
    bool on_ = false;
    double captured_mass_ = 0;
    std::optional<qint64> capture_ms_; // monotonic; none: never captured in this run
    int window_count_ = 0;
    double window_max_ = 0;
    double window_min_ = 0;
    CapturedRow picked_;
    QStringList waiting_;
    bool marker_pending_ = false; // the marker does not show on_ yet
    QString waiting_problem_;
    QString marker_problem_;
    QString problem_;
};

// A line of auto_waga.txt: the capture time and the mass, TAB between.
QString capture_line(const QDateTime &time, double mass, int decimals);
