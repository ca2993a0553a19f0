/*
 * Draws a fixed-width status panel's text cut to fit, while text() and the tooltip keep it whole;
 * shown_text and paintEvent share text_room, so what is measured is what is drawn.
 */
#include "gui/app/StatusPanel.h"

#include <QPainter>
#include <QStyle>

void StatusPanel::show_text(const QString &text)
{
    setText(text);
    setToolTip(text);
}

namespace {

QRect text_room(const QLabel &label)
{
    return label.contentsRect().adjusted(label.margin() + 2, 0, -label.margin() - 2, 0);
}

} // namespace

QString StatusPanel::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, text_room(*this).width());
}

int StatusPanel::whole_text_width() const
{
    // Example: a 300 px text in a 100 px panel whose text room is 90 px needs 310.
    return fontMetrics().horizontalAdvance(text()) + width() - text_room(*this).width();
}

void StatusPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event); // the sunken frame, without the label's text
    QPainter painter(this);
    style()->drawItemText(&painter, text_room(*this), int(alignment() | Qt::AlignVCenter),
                          palette(), isEnabled(), shown_text(), foregroundRole());
}
