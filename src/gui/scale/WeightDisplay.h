#pragma once

#include <QFrame>

class LiveScale;
class QLabel;
struct Settings;

// The panel Pa_display: the live weight in large digits (Ldisplay) and its
// unit (Ljednost) under it. Shows whatever LiveScale puts on the display.
class WeightDisplay : public QFrame
{
    Q_OBJECT
public:
    explicit WeightDisplay(LiveScale &live, QWidget *parent = nullptr);

    // The unit of the settings: "Mg" when Masa_w_Mg, else Jednostka. (Also
    // when Masa_w_Mg was switched off: the numbers are kilograms again then,
    // and a label left at "Mg" would misstate them.)
    void apply_settings(const Settings &settings);
    // The unit greyed, with a hint, while the weight is not steady.
    void show_steadiness(bool steady);

    QLabel *Ldisplay;
    QLabel *Ljednost;
    // "RUCH" beside the unit while the weight is not steady.
    QLabel *Lruch;
};
