#include "gui/app/function_keys.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QWidget>

const QList<FunctionKey> &main_window_function_keys()
{
    // F1 stays free for help; the weighing buttons come first, as on the
    // window, then the windows the operator opens most.
    static const QList<FunctionKey> keys = {
        {"BBweight1", Qt::Key_F2},         {"BBweight2", Qt::Key_F3},
        {"BBweight_single", Qt::Key_F4},   {"BBweight_middle", Qt::Key_F5},
        {"BBweight_car_tare", Qt::Key_F6}, {"BBweight_memo", Qt::Key_F7},
        {"SBprint_lvbaza", Qt::Key_F8},    {"BBreport", Qt::Key_F9},
        {"BBclient", Qt::Key_F10},         {"BBmaterial", Qt::Key_F11},
        {"BBcars", Qt::Key_F12},
    };
    return keys;
}

namespace {

QAbstractButton *button_of(QWidget *window, const char *name)
{
    return window->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// What the key adds to a caption and to a tooltip; kept apart so that the
// key is shown once however often the texts are shown again.
QString caption_mark(const QKeySequence &key)
{
    return QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
}

QString with_mark(QString text, const QString &mark)
{
    text = text.trimmed().endsWith(mark.trimmed()) ? text : text + mark;
    return text;
}

} // namespace

void install_function_keys(QWidget *window, const QList<FunctionKey> &keys)
{
    for (const FunctionKey &k : keys) {
        QAbstractButton *button = button_of(window, k.button);
        if (!button)
            continue;
        auto *shortcut = new QShortcut(QKeySequence(k.key), window);
        shortcut->setObjectName(QStringLiteral("key_") + QLatin1String(k.button));
        QObject::connect(shortcut, &QShortcut::activated, button, [window, button] {
            if (button->isVisibleTo(window) && button->isEnabled())
                button->click();
        });
    }
    show_function_keys(window, keys);
}

void show_function_keys(QWidget *window, const QList<FunctionKey> &keys)
{
    for (const FunctionKey &k : keys) {
        QAbstractButton *button = button_of(window, k.button);
        if (!button)
            continue;
        const QString mark = caption_mark(QKeySequence(k.key));
        button->setText(with_mark(button->text(), mark));
        const QString tip =
            button->toolTip().isEmpty() ? button->text().trimmed() : button->toolTip();
        button->setToolTip(with_mark(tip, mark));
    }
}
