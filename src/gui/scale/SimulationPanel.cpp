/*
 * Builds one simulation panel, large or small, whose plus and minus buttons call
 * LiveScale::simulate_step with a signed step: 100 for the large panel, 5 for the small one. The
 * Size argument picks both the step and the object names, so the two panels can sit in one window
 * under distinct names. The small panel is hidden from the start.
 */
#include "gui/scale/SimulationPanel.h"

#include "core/scale/live_scale.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

SimulationPanel::SimulationPanel(LiveScale &live, Size size, QWidget *parent)
    : QFrame(parent), label(new QLabel(this)), up(new QToolButton(this)),
      down(new QToolButton(this)), step_(size == Size::Large ? 100 : 5)
{
    const bool large = size == Size::Large;
    setObjectName(large ? QStringLiteral("Psymul") : QStringLiteral("Psymul_small"));
    label->setObjectName(large ? QStringLiteral("Lsimul") : QStringLiteral("Lsimul2"));
    up->setObjectName(large ? QStringLiteral("BBsymulup") : QStringLiteral("BBsymulup_small"));
    down->setObjectName(large ? QStringLiteral("BBsymuldown")
                              : QStringLiteral("BBsymuldown_small"));

    label->setText(QStringLiteral("SYMULACJA"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    // The label fills its own background, so the red Window colour shows as a block behind the
    // white text.
    QPalette red = label->palette();
    red.setColor(QPalette::Window, Qt::red);
    red.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(red);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    up->setText(QStringLiteral("+"));
    down->setText(QStringLiteral("-"));
    // Held down, the buttons go on stepping, as an indicator's keys do.
    for (QToolButton *b : {up, down}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(down);
    buttons->addWidget(up);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
    layout->addLayout(buttons);

    // The lambdas read step_ at each click. With auto-repeat, a held button emits clicked again
    // and again, and each emission moves the weight by one more step.
    connect(up, &QToolButton::clicked, &live, [&live, this] { live.simulate_step(step_); });
    connect(down, &QToolButton::clicked, &live, [&live, this] { live.simulate_step(-step_); });
    if (!large)
        setVisible(false);
}
