/*
 * Filters Show events so that a parented, non-maximized, non-full-screen top-level dialog is
 * centred on its owner window and kept inside the available area of the owner's screen. It returns
 * false every time, so the show goes on as usual.
 */
#include "gui/app/DialogPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>

bool DialogPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->parentWidget() ||
        (dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    const QWidget *owner = dialog->parentWidget()->window();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    const QRect screen =
        (owner->screen() ? owner->screen() : dialog->screen())->availableGeometry();
    // Pushed back onto the screen, its title bar last, so that it can be moved.
    if (frame.right() > screen.right())
        frame.moveRight(screen.right());
    // Top and left are fixed last, so a dialog larger than the screen overhangs at the bottom or
    // right. A 900-pixel-tall frame on an 800-pixel screen ends with its top at the screen's top.
    if (frame.bottom() > screen.bottom())
        frame.moveBottom(screen.bottom());
    if (frame.left() < screen.left())
        frame.moveLeft(screen.left());
    if (frame.top() < screen.top())
        frame.moveTop(screen.top());
    dialog->move(frame.topLeft());
    return false;
}
