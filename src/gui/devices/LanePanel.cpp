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
    Blane_manual = new QPushButton(this);
    Blane_manual->setObjectName(QStringLiteral("Blane_manual"));
    row->addWidget(Blane_manual);
    connect(Blane_manual, &QPushButton::clicked, this, [this] {
        if (lane_.manual())
            lane_.release();
        else
            lane_.take_over();
    });
    Blane_visits = new QPushButton(QString::fromUtf8("Przejazdy"), this);
    Blane_visits->setObjectName(QStringLiteral("Blane_visits"));
    row->addWidget(Blane_visits);
    connect(Blane_visits, &QPushButton::clicked, this, [this] {
        if (!visits_)
            visits_ = new VisitsWindow(station_, window());
        else
            visits_->show_visits();
        visits_->show();
        visits_->raise();
    });
    connect(&lane_, &LaneStation::state_changed, this, &LanePanel::show_state);
    connect(&lane_, &LaneStation::fault, this, [this](const QString &why) {
        Llane_fault->setText(why);
        // Nobody may be looking: the taskbar and the journal say it too.
        qWarning().noquote() << "waga: stanowisko bezobsługowe:" << why;
        QApplication::alert(window());
    });
    show_state(lane_.controller().state());
}

void LanePanel::show_state(LaneState state)
{
    Llane_state->setText(lane_state_text(state));
    if (state != LaneState::Fault)
        Llane_fault->clear();
    Blane_manual->setText(state == LaneState::Manual ? QString::fromUtf8("Przywróć automat")
                                                     : QString::fromUtf8("Obsługa ręczna"));
}
