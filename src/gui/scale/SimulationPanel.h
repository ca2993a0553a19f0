#pragma once

#include <QFrame>

class LiveScale;
class QLabel;
class QToolButton;

// The simulated scale: Psymul with BBsymulup / BBsymuldown (steps of 100),
// or the small Psymul_small with BBsymulup_small / BBsymuldown_small (steps
// of 5), each with its red "SYMULACJA" label. Both move the same simulated
// weight, which goes through the parser like a frame of indicator 1.
class SimulationPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Size
    {
        Large,
        Small
    };

    // The small panel starts hidden.
    SimulationPanel(LiveScale &live, Size size, QWidget *parent = nullptr);

    double step() const { return step_; }

    QLabel *label;     // Lsimul / Lsimul2
    QToolButton *up;   // BBsymulup / BBsymulup_small
    QToolButton *down; // BBsymuldown / BBsymuldown_small

private:
    double step_;
};
