#include "gui/masterdata/editor_fields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, QList<QWidget *> fields, QPushButton *ok)
        : QObject(parent), fields_(std::move(fields)), ok_(ok)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers() == Qt::NoModifier) {
                // The last field is the end of the record: Enter there
                // confirms it, as it does on the OK button.
                if (ok_ && watched == last_shown())
                    ok_->click();
                else if (auto *w = qobject_cast<QWidget *>(watched))
                    focus_next(w);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QWidget *> fields_;
    QPushButton *ok_;

    // The last field the operator can reach now (a hidden card field is not).
    QWidget *last_shown() const
    {
        for (auto f = fields_.crbegin(); f != fields_.crend(); ++f)
            if ((*f)->isVisible() && (*f)->isEnabled())
                return *f;
        return nullptr;
    }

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

void move_focus_on_enter(QWidget *dialog, const QList<QWidget *> &fields, QPushButton *ok)
{
    auto *filter = new EnterFilter(dialog, fields, ok);
    for (QWidget *f : fields)
        f->installEventFilter(filter);
    if (!ok)
        return;
    // Enter on any other control (a list, a check box, OK itself) confirms,
    // and Ctrl+Enter confirms from a field too, as in the weighing document.
    ok->setAutoDefault(false);
    ok->setDefault(true);
    ok->setText(ok->text() + QStringLiteral(" (Ctrl+Enter)"));
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
        QObject::connect(new QShortcut(QKeySequence(key), dialog), &QShortcut::activated, ok,
                         &QPushButton::click);
}

void set_stored_text(QLineEdit *edit, const QString &text, int typing_limit)
{
    edit->setMaxLength(std::max(typing_limit, int(text.size())));
    edit->setText(text);
}
