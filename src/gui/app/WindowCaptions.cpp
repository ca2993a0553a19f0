#include "gui/app/WindowCaptions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowCaptions::WindowCaptions(QObject *parent) : QObject(parent) {}

QString WindowCaptions::shown_title(const QString &title)
{
    const QString name = QCoreApplication::applicationName();
    if (title.isEmpty() || name.isEmpty() || title.endsWith(name))
        return title;
    return title + QString::fromUtf8(" \u2014 ") + name;
}

bool WindowCaptions::eventFilter(QObject *watched, QEvent *event)
{
    // A title set while the window is shown comes as WindowTitleChange,
    // after the widget has passed its own title to the window system.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != main_window_ && widget->isWindow()) {
            const Qt::WindowType type = widget->windowType();
            QWindow *window = widget->windowHandle();
            if (window && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
                window->setTitle(shown_title(widget->windowTitle()));
        }
    }
    return QObject::eventFilter(watched, event);
}
