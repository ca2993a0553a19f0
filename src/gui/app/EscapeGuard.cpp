/*
 * Guards a dialog against losing typed data to Escape. When the dialog is shown, it takes a
 * snapshot of every field as "name=value". On a plain Escape press, it compares the current values
 * with that snapshot. If they differ, it asks a question whose default answer is No, and it
 * swallows the key unless the answer is Yes. mark_clean() can take a new snapshot, making the
 * current values the ones Escape drops without asking.
 */
#include "gui/app/EscapeGuard.h"

#include "gui/app/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

EscapeGuard::EscapeGuard(QDialog *dialog, Dialogs &dialogs)
    : QObject(dialog), dialog_(dialog), dialogs_(dialogs)
{
    // The guard is the dialog's child, so it is deleted with the dialog.
    dialog_->installEventFilter(this);
}

const QString &EscapeGuard::question()
{
    static const QString text = QString::fromUtf8("Porzucić wpisane dane?");
    return text;
}

QStringList EscapeGuard::fields() const
{
    // The list is in findChildren order, which is the same each call, so the snapshot and a later
    // call can be compared item by item.
    QStringList out;
    // A combo box's own editor is counted through the combo box.
    for (const QLineEdit *e : dialog_->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            out << e->objectName() + '=' + e->text();
    for (const QComboBox *c : dialog_->findChildren<QComboBox *>())
        out << c->objectName() + '=' + c->currentText();
    for (const QAbstractSpinBox *s : dialog_->findChildren<QAbstractSpinBox *>())
        out << s->objectName() + '=' + s->text();
    for (const QPlainTextEdit *t : dialog_->findChildren<QPlainTextEdit *>())
        out << t->objectName() + '=' + t->toPlainText();
    for (const QTextEdit *t : dialog_->findChildren<QTextEdit *>())
        out << t->objectName() + '=' + t->toPlainText();
    // Only checkable buttons have a state worth comparing. Plain push buttons are left out.
    for (const QAbstractButton *b : dialog_->findChildren<QAbstractButton *>())
        if (b->isCheckable())
            out << b->objectName() + '=' + (b->isChecked() ? '1' : '0');
    return out;
}

void EscapeGuard::mark_clean()
{
    clean_ = fields();
}

bool EscapeGuard::typed() const
{
    return fields() != clean_;
}

bool EscapeGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dialog_) {
        if (event->type() == QEvent::Show) {
            mark_clean();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Escape with a modifier is not guarded. Returning true consumes the key, so the
            // dialog is not closed. After Yes, the key is passed on as usual.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && typed() &&
                !dialogs_.confirm(dialog_, question(), Dialogs::Answer::No))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
