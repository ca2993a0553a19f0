/*
 * Shows the unattended lane's state, faults, notices and guard warning in one row of labels and
 * buttons, and forwards the operator's clicks to the LaneStation. The LaneStation's signals drive
 * every update: state_changed repaints the state and buttons, fault and notice fill the red label,
 * and unguarded_changed toggles the guard warning. The visits window is created on the first click
 * and kept for later clicks. The constructor ends by painting the current state, so the panel is
 * correct before any signal arrives.
 */
#include "gui/devices/LanePanel.h"

#include "core/lane/lane_station.h"
#include "gui/devices/VisitsWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

LanePanel::LanePanel(LaneStation &lane, Station &station, QWidget *parent)
    : QFrame(parent), lane_(lane), station_(station)
{
    setObjectName(QStringLiteral("Pa_lane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QString::fromUtf8("Stanowisko bezobsługowe:"), this));
    Llane_state = new QLabel(this);
    Llane_state->setObjectName(QStringLiteral("Llane_state"));
    row->addWidget(Llane_state);
    Llane_fault = new QLabel(this);
    Llane_fault->setObjectName(QStringLiteral("Llane_fault"));
    Llane_fault->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    Llane_fault->setWordWrap(true);
    row->addWidget(Llane_fault, 1);
    Llane_guard = new QLabel(this);
    Llane_guard->setObjectName(QStringLiteral("Llane_guard"));
    Llane_guard->setStyleSheet(QStringLiteral("color: #c00000"));
    row->addWidget(Llane_guard);
    Blane_exit = new QPushButton(this);
    Blane_exit->setObjectName(QStringLiteral("Blane_exit"));
    row->addWidget(Blane_exit);
    // Toggles the exit against its current hand-opened flag. show_state is called directly because
    // the button's caption depends on that flag, which can change while the lane state stays
    // Manual.
    connect(Blane_exit, &QPushButton::clicked, this, [this] {
        lane_.open_exit(!lane_.controller().exit_open_by_hand());
        show_state(lane_.controller().state());
    });
    Blane_manual = new QPushButton(this);
    Blane_manual->setObjectName(QStringLiteral("Blane_manual"));
    row->addWidget(Blane_manual);
    // Switches between manual and automatic operation; the caption is updated when the resulting
    // state_changed reaches show_state.
    connect(Blane_manual, &QPushButton::clicked, this, [this] {
        if (lane_.manual())
            lane_.release();
        else
            lane_.take_over();
    });
    Llane_config = new QLabel(this);
    Llane_config->setObjectName(QStringLiteral("Llane_config"));
    Llane_config->setStyleSheet(QStringLiteral("color: #c00000"));
    Llane_config->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Llane_config->hide();
    row->addWidget(Llane_config);
    Blane_visits = new QPushButton(QString::fromUtf8("Przejazdy"), this);
    Blane_visits->setObjectName(QStringLiteral("Blane_visits"));
    row->addWidget(Blane_visits);
    connect(Blane_visits, &QPushButton::clicked, this, [this] {
        // The first click builds the window, and its constructor already reads the visits. Later
        // clicks re-read the same window's date range before showing and raising it.
        if (!visits_)
            visits_ = new VisitsWindow(station_, window());
        else
            visits_->show_visits();
        visits_->show();
        visits_->raise();
    });
    connect(&lane_, &LaneStation::state_changed, this, &LanePanel::show_state);
    connect(&lane_, &LaneStation::unguarded_changed, this, &LanePanel::show_guard);
    // A truck held without a fault (a plate nobody knows): said as a fault
    // is, until the state moves on.
    connect(&lane_, &LaneStation::notice, this, [this](const QString &what) {
        // A notice must not overwrite a fault's text, so it is dropped while the state is Fault.
        // An empty notice clears the label without alerting.
        if (lane_.controller().state() == LaneState::Fault)
            return;
        Llane_fault->setText(what);
        if (!what.isEmpty())
            QApplication::alert(window());
    });
    connect(&lane_, &LaneStation::fault, this, [this](const QString &why) {
        Llane_fault->setText(why);
        // Nobody may be looking: the taskbar and the journal say it too.
        qWarning().noquote() << "waga: stanowisko bezobsługowe:" << why;
        QApplication::alert(window());
    });
    // Fills the labels from the lane as it is now, since the signals only report later changes.
    show_state(lane_.controller().state());
    show_guard();
}

void LanePanel::show_skipped(const QStringList &lines)
{
    // An empty list clears the text and hides the label. Otherwise a heading is followed by one
    // skipped line per row.
    Llane_config->setText(lines.isEmpty()
                              ? QString()
                              : QString::fromUtf8("Plik stanowiska - wiersze pominięte:\n") +
                                    lines.join(QLatin1Char('\n')));
    Llane_config->setVisible(!lines.isEmpty());
}

void LanePanel::show_guard()
{
    Llane_guard->setText(lane_.unguarded());
    // The warning is shown only while the lane reports a non-empty unguarded text.
    Llane_guard->setVisible(!lane_.unguarded().isEmpty());
}

void LanePanel::show_state(LaneState state)
{
    Llane_state->setText(lane_state_text(state));
    // The fault text is cleared as soon as the state leaves Fault. It also clears notices, which
    // stay visible only until the state moves on.
    if (state != LaneState::Fault)
        Llane_fault->clear();
    Blane_manual->setText(state == LaneState::Manual ? QString::fromUtf8("Przywróć automat")
                                                     : QString::fromUtf8("Obsługa ręczna"));
    // Opening the exit by hand is offered only in Manual. Its caption follows the controller's
    // exit_open_by_hand flag.
    Blane_exit->setVisible(state == LaneState::Manual);
    Blane_exit->setText(lane_.controller().exit_open_by_hand()
                            ? QString::fromUtf8("Zamknij wyjazd")
                            : QString::fromUtf8("Otwórz wyjazd"));
}
