#pragma once

#include "core/store/axle_loads.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

struct Station;

// A truck weighed axle by axle as it rolls over a short axle scale. Every
// reading of the axle scale comes here; an axle starts when the load rises
// to Min_masa_osi after a reading below it, and keeps the highest steady
// reading while it stands on the scale. The sum of the axles is the
// vehicle's mass, which the weighings take once the axle weighing is
// finished, by hand or after Maks_czas_miedzy_osiami seconds without an
// axle reading.
//
// Loads are in the display's unit; the limit Maks_masa_osi is in kg.
class AxleSession : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Ready = 0,
        InProgress = 1,
        Finished = 2
    };
    // The icons of the axle list: within the limit, overloaded.
    static constexpr int kIconWithinLimit = 2;
    static constexpr int kIconOverloaded = 3;

    struct Row
    {
        double load = 0;
        int icon = kIconWithinLimit;
        bool operator==(const Row &) const = default;
    };

    explicit AxleSession(Station &station, QObject *parent = nullptr);

    // One normalised reading of the axle scale. `steady`: it passed the same
    // steadiness check as a weighing; an unsteady reading is only shown, so
    // that one damaged frame neither arms a new axle nor becomes a peak.
    // True when the sum changed (the display must show sum_text()).
    bool axle_reading(const QString &reading, bool steady);
    // The axle scale stopped answering: its reading shows `text`.
    void reading_lost(const QString &text);

    // BBwheels_stop. False (nothing changed) unless an axle weighing is in progress.
    bool finish();
    // BBwheels_delete after the operator confirmed: no rows, ready again.
    void discard();
    // Finishes an axle weighing whose last axle reading is
    // Maks_czas_miedzy_osiami seconds old. True when it finished now.
    bool tick();

    // Bmax_wheel_weight: the operator's text, "." standing for the decimal
    // separator. False for anything but a whole number of 0 to 10000 (what
    // konfig.ini accepts); the limit is then kept. Rows keep their icons.
    bool set_limit_text(const QString &input);

    State state() const { return state_; }
    bool armed() const { return armed_; }
    const QList<Row> &rows() const { return rows_; }
    double sum() const;
    QString sum_text() const;
    // Ldisplay_wheels_curr_weight: the last reading, or "err".
    const QString &current_text() const { return current_; }

    // A weighing took the sum: it stays shown, but no second weighing takes
    // it until the next axle weighing is finished.
    void mark_used();
    bool used() const { return used_; }
    // Whether the weighings may take the sum now.
    bool ready_to_weigh() const { return state_ == State::Finished && !used_; }
    // The axles for the weighing document, with the limit in force.
    AxleLoads loads() const;

signals:
    void state_changed(AxleSession::State state);
    // Rows added or changed, or all removed; `row` the one last touched, -1 none.
    void rows_changed(int row);
    void current_changed(const QString &text);
    void limit_changed(int limit);

private:
    void set_state(State state);
    int icon_for(double load) const;
    void show_current(const QString &text);

    Station &station_;
    State state_ = State::Ready;
    bool armed_ = true;
    bool used_ = false;
    QList<Row> rows_;
    QString current_;
    std::optional<qint64> last_axle_ms_; // monotonic; none while no axle was taken
};

// The text of an axle row's load and of the sum (the display's format).
QString axle_mass_text(double load, const Station &station);
