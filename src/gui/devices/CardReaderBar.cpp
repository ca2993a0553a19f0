/*
 * Builds the card reader's status bar as nine framed panels in the bar's box layout and writes
 * texts into them. Even panels 0 to 6 hold fixed captions, odd panels 1 to 7 hold the values
 * beside them, and panel 8 takes the remaining width. Each show_ method writes into one fixed
 * panel.
 */
#include "gui/devices/CardReaderBar.h"

#include "gui/app/StatusPanel.h"

#include <QBoxLayout>
#include <QFrame>

CardReaderBar::CardReaderBar(QFrame *bar, QObject *parent) : QObject(parent)
{
    static const char *const captions[] = {
        "Czytnik:", "Ost. zdarzenie:", "Ost. karta:", "Ost. ważenie:"};
    // An existing box layout on the bar is reused; any other layout, or none, gets a new
    // horizontal one.
    auto *layout = qobject_cast<QBoxLayout *>(bar->layout());
    if (!layout) {
        layout = new QHBoxLayout(bar);
        layout->setContentsMargins(2, 2, 2, 2);
    }
    for (int i = 0; i < kPanels; ++i) {
        auto *label = new StatusPanel(bar);
        label->setObjectName(QStringLiteral("StatusBar2_Panel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // Caption panels take their text from captions[i / 2]; for example, i = 4 gives the third
        // caption, "Ost. karta:".
        if (i % 2 == 0 && i < 8) {
            label->setText(QString::fromUtf8(captions[i / 2]));
            label->setFixedWidth(label->sizeHint().width() + 8);
        } else if (i < 8) {
            // Value panel 1, the port's state, is wider (220) than the other value panels (120).
            label->setFixedWidth(i == 1 ? 220 : 120);
        }
        // Only panel 8 gets stretch 1, so it absorbs all the width the fixed panels leave.
        layout->addWidget(label, i == 8 ? 1 : 0);
        panels_[size_t(i)] = label;
    }
}

void CardReaderBar::show_port(const QString &text)
{
    panels_[1]->show_text(text);
}

void CardReaderBar::show_code_time(const QString &time)
{
    panels_[3]->show_text(time);
}

void CardReaderBar::show_card(const QString &number)
{
    panels_[5]->show_text(number);
}

void CardReaderBar::show_document(const QString &number)
{
    panels_[7]->show_text(number);
}

void CardReaderBar::show_event(const QString &text)
{
    panels_[8]->show_text(text);
}
