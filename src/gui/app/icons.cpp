/*
 * Draws every icon in code onto a transparent pixmap with an antialiased QPainter, at the pixel
 * sizes fixed here. Three private painters make the shapes: a vehicle with an optional heap of
 * load, an arrow up or down, and a filled circle with a short centred mark. The public functions
 * only choose the painter, colour and mark. The last function puts off a style icon until the
 * button's first Show event, through a filter object that is a child of the button.
 */
#include "gui/app/icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace icons {

namespace {

QPixmap canvas(int w, int h)
{
    // A new QPixmap's pixels are undefined, so it is cleared to transparent before anything is
    // drawn on it.
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

QIcon vehicle(bool loaded)
{
    QPixmap p = canvas(64, 40);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 2));
    g.setBrush(QColor(230, 230, 230));
    g.drawRect(4, 8, 38, 20); // box
    g.setBrush(QColor(70, 110, 170));
    g.drawRect(44, 14, 16, 14); // cab
    if (loaded) {
        g.setBrush(QColor(170, 120, 60));
        QPainterPath heap;
        heap.moveTo(6, 8);
        // The control point lies above the pixmap, but a quadratic curve peaks only halfway to it:
        // 0.25·8 + 0.5·(−4) + 0.25·8 = 2, so the heap tops out at y 2 inside the picture.
        heap.quadTo(23, -4, 40, 8);
        heap.closeSubpath();
        g.drawPath(heap);
    }
    g.setBrush(Qt::black);
    // The wheels are centred at y 31 with radius 5, so they reach y 36, still within the 40-pixel
    // height.
    for (int x : {12, 32, 52})
        g.drawEllipse(QPoint(x, 31), 5, 5);
    return QIcon(p);
}

QIcon arrow(bool up, const QColor &colour)
{
    QPixmap p = canvas(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    QPolygonF shape;
    if (up)
        shape << QPointF(8, 1) << QPointF(15, 9) << QPointF(11, 9) << QPointF(11, 15)
              << QPointF(5, 15) << QPointF(5, 9) << QPointF(1, 9);
    else
        shape << QPointF(8, 15) << QPointF(15, 7) << QPointF(11, 7) << QPointF(11, 1)
              << QPointF(5, 1) << QPointF(5, 7) << QPointF(1, 7);
    g.drawPolygon(shape);
    return QIcon(p);
}

QIcon dot(const QColor &colour, const QString &mark)
{
    QPixmap p = canvas(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(1, 1, 14, 14);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(11);
    f.setBold(true);
    g.setFont(f);
    // The mark is centred in the whole 16×16 square, which is also the circle's centre.
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, mark);
    return QIcon(p);
}

} // namespace

QIcon empty_vehicle()
{
    return vehicle(false);
}
QIcon full_vehicle()
{
    return vehicle(true);
}
QIcon loading()
{
    return arrow(true, QColor(0, 128, 0));
}
QIcon unloading()
{
    return arrow(false, QColor(0, 0, 160));
}
QIcon single_weighing()
{
    return dot(QColor(128, 128, 128), QStringLiteral("1"));
}
QIcon stock_below_zero()
{
    return dot(QColor(200, 0, 0), QStringLiteral("!"));
}
QIcon stock_at_minimum()
{
    return dot(QColor(230, 150, 0), QStringLiteral("!"));
}
QIcon axle_within_limit()
{
    return dot(QColor(0, 128, 0), QStringLiteral("\u2713"));
}
QIcon axle_overloaded()
{
    return dot(QColor(200, 0, 0), QStringLiteral("!"));
}

void style_icon_when_shown(QAbstractButton *button, QStyle::StandardPixmap icon)
{
    // Removes itself once the icon is set.
    class AtFirstShow : public QObject
    {
    public:
        AtFirstShow(QAbstractButton *button, QStyle::StandardPixmap icon)
            : QObject(button), button_(button), icon_(icon)
        {
            button->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == button_ && event->type() == QEvent::Show) {
                button_->setIcon(button_->style()->standardIcon(icon_));
                // Removed before the deferred deletion, so no later event reaches the object. If
                // the button is never shown, the object goes with the button, its parent.
                button_->removeEventFilter(this);
                deleteLater();
            }
            // False lets the Show event go on to the button as usual.
            return false;
        }

    private:
        QAbstractButton *button_;
        QStyle::StandardPixmap icon_;
    };
    new AtFirstShow(button, icon);
}

} // namespace icons
