#pragma once

#include "core/scale/axle_weighing.h"

#include <QWidget>

struct Station;
class Dialogs;
class LiveScale;
class QLabel;
class QPushButton;
class QTreeWidget;

// Pa_wheels: the axles of the vehicle on the axle scale, the state banner,
// the axle load limit and the buttons that finish or discard the axle
// weighing. Beside it, under the weighing buttons, the current reading of
// the axle scale (current_reading()). It only shows the axle weighing of
// the live scale and asks the operator; the weighing buttons follow
// weighing_allowed().
class AxlePanel : public QWidget
{
    Q_OBJECT
public:
    AxlePanel(Station &station, LiveScale &live, Dialogs &dialogs, QWidget *parent = nullptr);

    // "Masa bieżąca:" and the reading, for the main window to place.
    QWidget *current_reading() const { return current_; }

    // Applies a state to the banner and the buttons, and tells the main
    // window whether the weighing buttons may be used.
    void set_axle_state(AxleSession::State state);

    void finish();       // BBwheels_stop
    void discard();      // BBwheels_delete
    void change_limit(); // Bmax_wheel_weight
    // The caption of Bmax_wheel_weight; also after the settings window.
    void show_limit(int limit);

signals:
    // The weighing buttons: enabled only while a finished axle weighing
    // waits to be weighed (while the axle scale is the source).
    void weighing_allowed(bool allowed);
    // A double click on the axle list: edit the open weighing.
    void edit_requested();

private:
    void show_rows(int touched);

    Station &station_;
    LiveScale &live_;
    Dialogs &dialogs_;
    QLabel *banner_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QPushButton *limit_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *delete_ = nullptr;
    QWidget *current_ = nullptr;
    QLabel *reading_ = nullptr;
};
