#include "gui/masterdata/editor_fields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace {

class EnterFilter : public QObject
{
public:
    explicit EnterFilter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto *w = qobject_cast<QWidget *>(watched))
                    focus_next(w);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // As Tab would: the next control that takes the focus by keyboard.
    static void focus_next(QWidget *from)
    {
        for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
};

} // namespace

void move_focus_on_enter(QWidget *dialog, const QList<QWidget *> &fields)
{
    auto *filter = new EnterFilter(dialog);
    for (QWidget *f : fields)
        f->installEventFilter(filter);
}

void set_stored_text(QLineEdit *edit, const QString &text, int typing_limit)
{
    edit->setMaxLength(std::max(typing_limit, int(text.size())));
    edit->setText(text);
}
