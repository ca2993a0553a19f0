#pragma once

#include <QWidget>

struct Station;
class Dialogs;
class Scale;
class CapturedWeighingsDialog;
class QLabel;
class QFrame;
class QToolButton;

// The automatic capture beside the weight display: the on/off toggle, the
// list of captured weighings to pick from, and the panel that shows which
// captured weighing is picked for the next weighing.
class CaptureControls : public QWidget
{
    Q_OBJECT
public:
    CaptureControls(Station &station, Dialogs &dialogs, Scale &scale, QWidget *parent = nullptr);

    // After a weighing that took the picked weighing: it is unpicked and its
    // lines leave auto_waga.txt.
    void release();
    // Back to the live weight (SBautoadd_delete; confirming the settings).
    void unpick();
    // The picked weighing's time, or empty.
    QString picked_time() const;

    CapturedWeighingsDialog &list_window() const { return *list_; }

    // The toggle's caption while capture is on, and while it is off.
    static QString capture_on_text();
    static QString capture_off_text();

    QToolButton *SBautoadd_enabled;
    QToolButton *SBautoadd_weights;
    QFrame *Pautoadd_datetime;
    QLabel *Lautoadd_datetime;
    QToolButton *SBautoadd_delete;

private:
    void toggled(bool on);
    // The toggle down or up, and its caption, as capture is.
    void show_state(bool on);
    void pick();

    Station &station_;
    Dialogs &dialogs_;
    Scale &scale_;
    CapturedWeighingsDialog *list_;
};
