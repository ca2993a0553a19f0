/*
 * Builds the live weight panel: large right-aligned digits on a silver background, with a row
 * beneath holding the grey "RUCH" word at the left and the unit at the right. The digits follow
 * LiveScale's display_changed signal directly, and steadiness_changed drives show_steadiness,
 * which greys the unit and shows "RUCH". Both values are also read once at construction, so the
 * panel is right before the first signal arrives. apply_settings only replaces the unit text.
 */
#include "gui/scale/WeightDisplay.h"

#include "core/scale/live_scale.h"
#include "core/settings/settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WeightDisplay::WeightDisplay(LiveScale &live, QWidget *parent)
    : QFrame(parent), Ldisplay(new QLabel(this)), Ljednost(new QLabel(this)),
      Lruch(new QLabel(this))
{
    setObjectName(QStringLiteral("Pa_display"));
    setFrameShape(QFrame::StyledPanel);

    Ldisplay->setObjectName(QStringLiteral("Ldisplay"));
    Ldisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits(QStringLiteral("Arial"));
    digits.setPixelSize(91);
    digits.setBold(true);
    Ldisplay->setFont(digits);
    Ldisplay->setAutoFillBackground(true);
    QPalette silver = Ldisplay->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Ldisplay->setPalette(silver);
    Ldisplay->setText(live.display_text());

    Ljednost->setObjectName(QStringLiteral("Ljednost"));
    Ljednost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont unit = Ljednost->font();
    unit.setBold(true);
    unit.setPixelSize(20);
    Ljednost->setFont(unit);
    Ljednost->setText(QStringLiteral("kg"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Stretch factor 1 gives the digits all the spare height, while the unit row keeps its natural
    // size.
    layout->addWidget(Ldisplay, 1);
    Lruch->setObjectName(QStringLiteral("Lruch"));
    Lruch->setFont(unit);
    Lruch->setText(QStringLiteral("RUCH"));
    QPalette grey = Lruch->palette();
    grey.setColor(QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    Lruch->setPalette(grey);
    auto *unit_row = new QHBoxLayout;
    unit_row->addWidget(Lruch);
    unit_row->addStretch(1);
    unit_row->addWidget(Ljednost);
    layout->addLayout(unit_row);

    connect(&live, &LiveScale::display_changed, Ldisplay, &QLabel::setText);
    connect(&live, &LiveScale::steadiness_changed, this, &WeightDisplay::show_steadiness);
    show_steadiness(live.steady());
}

void WeightDisplay::show_steadiness(bool steady)
{
    // A quiet mark: the unit greys while the last readings disagree, which
    // is also when a weighing refuses to take the weight.
    QPalette palette = Ljednost->palette();
    palette.setColor(QPalette::WindowText, steady ? QColor(Qt::black) : QColor(0x90, 0x90, 0x90));
    Ljednost->setPalette(palette);
    // An empty tooltip while steady removes the hint again.
    Ljednost->setToolTip(steady ? QString() : QStringLiteral("Wskazanie niestabilne"));
    // The grey unit alone is easy to miss from the desk: the word says it.
    Lruch->setVisible(!steady);
}

void WeightDisplay::apply_settings(const Settings &settings)
{
    // Only the text changes; the colour that show_steadiness set stays on the label.
    Ljednost->setText(settings.mass_unit());
}
