#pragma once

#include <QFrame>

class LiveScale;
class QLabel;
class QToolButton;
struct Settings;

// The panel Pweight_num: which indicator is the source of the live weight.
// Exactly one of SBweight_num1 / SBweight_num2 is down; it follows the live
// scale also when the source changes without the operator.
class IndicatorSelector : public QFrame
{
    Q_OBJECT
public:
    explicit IndicatorSelector(LiveScale &live, QWidget *parent = nullptr);

    // Offered only while indicator 2 has a port: with one indicator there is
    // nothing to choose.
    void apply_settings(const Settings &settings);

    QToolButton *SBweight_num1;
    QToolButton *SBweight_num2;
    QLabel *Lweight;
};
