/*
 * Builds the Pweight_num frame: a bold green WAGA label and two checkable buttons, one per
 * indicator. A click asks the LiveScale to switch indicator. The scale's indicator_selected signal
 * puts the matching button down, so the buttons follow the scale whether the change came from a
 * click or from elsewhere. apply_settings hides the whole frame when indicator 2 has no port.
 */
#include "gui/scale/IndicatorSelector.h"

#include "core/scale/live_scale.h"
#include "core/settings/settings.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

IndicatorSelector::IndicatorSelector(LiveScale &live, QWidget *parent)
    : QFrame(parent), SBweight_num1(new QToolButton(this)), SBweight_num2(new QToolButton(this)),
      Lweight(new QLabel(this))
{
    setObjectName(QStringLiteral("Pweight_num"));
    SBweight_num1->setObjectName(QStringLiteral("SBweight_num1"));
    SBweight_num2->setObjectName(QStringLiteral("SBweight_num2"));
    Lweight->setObjectName(QStringLiteral("Lweight"));
    SBweight_num1->setText(QStringLiteral("1."));
    SBweight_num2->setText(QStringLiteral("2."));
    Lweight->setText(QStringLiteral("WAGA"));
    QPalette green = Lweight->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Lweight->setPalette(green);
    QFont bold = Lweight->font();
    bold.setBold(true);
    Lweight->setFont(bold);

    // In an exclusive group, checking one button releases the other. At the start, a selected
    // value other than One puts button 2 down.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton *b : {SBweight_num1, SBweight_num2}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    (live.selected() == Indicator::One ? SBweight_num1 : SBweight_num2)->setChecked(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Lweight);
    layout->addWidget(SBweight_num1);
    layout->addWidget(SBweight_num2);

    // The scale is the context object, so these connections end if the scale is destroyed first.
    connect(SBweight_num1, &QToolButton::clicked, &live,
            [&live] { live.select_indicator(Indicator::One); });
    connect(SBweight_num2, &QToolButton::clicked, &live,
            [&live] { live.select_indicator(Indicator::Two); });
    connect(&live, &LiveScale::indicator_selected, this, [this](Indicator indicator) {
        (indicator == Indicator::One ? SBweight_num1 : SBweight_num2)->setChecked(true);
    });
}

void IndicatorSelector::apply_settings(const Settings &settings)
{
    // kNoPort hides the frame; any other port shows it.
    setVisible(settings.Numer_portu2 != Settings::kNoPort);
}
