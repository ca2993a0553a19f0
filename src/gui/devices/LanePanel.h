#pragma once

#include "core/lane/lane_cycle.h"

#include <QFrame>

class LaneStation;
class VisitsWindow;
struct Station;
class QLabel;
class QPushButton;

// The unattended lane in the operator's window: the cycle's state, the last
// fault in red, and the button that takes the lane by hand (both lights
// red, the operator weighs as usual) or hands it back to the cycle.
class LanePanel : public QFrame
{
    Q_OBJECT
public:
    LanePanel(LaneStation &lane, Station &station, QWidget *parent = nullptr);

    QLabel *Llane_state;
    QLabel *Llane_fault;
    // Says the lane works without position sensors or a data plate.
    QLabel *Llane_guard;
    QPushButton *Blane_manual;
    // By hand: opens and closes the exit for the truck on the platform.
    QPushButton *Blane_exit;
    QPushButton *Blane_visits;
    // Lines of the station file that were skipped: a lane configured by
    // half must not look like one configured whole.
    QLabel *Llane_config;
    void show_skipped(const QStringList &lines);
    VisitsWindow *visits() const { return visits_; }

private:
    void show_state(LaneState state);
    void show_guard();

    LaneStation &lane_;
    Station &station_;
    VisitsWindow *visits_ = nullptr;
};
