#pragma once

#include "core/lane/lane_cycle.h"

#include <QFrame>

class LaneStation;
class QLabel;
class QPushButton;

// The unattended lane in the operator's window: the cycle's state, the last
// fault in red, and the button that takes the lane by hand (both lights
// red, the operator weighs as usual) or hands it back to the cycle.
class LanePanel : public QFrame
{
    Q_OBJECT
public:
    LanePanel(LaneStation &lane, QWidget *parent = nullptr);

    QLabel *Llane_state;
    QLabel *Llane_fault;
    QPushButton *Blane_manual;

private:
    void show_state(LaneState state);

    LaneStation &lane_;
};
