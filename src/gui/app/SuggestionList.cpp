#include "gui/app/SuggestionList.h"

#include "core/store/texts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {
constexpr int kVisibleLines = 9;
}

void type_in_capitals(QLineEdit *edit, CapitalsRule rule)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, rule](const QString &text) {
        const QString upper = rule(text);
        if (upper != text) {
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
}

SuggestionList::SuggestionList(QLineEdit *edit, std::function<QStringList(const QString &)> offer)
    : QObject(edit), edit_(edit), list_(new QListWidget(edit->window())), offer_(std::move(offer))
{
    // A child of the window drawn over its controls: no window of its own,
    // so nothing grabs input and nothing can be left open behind the window.
    // Named after the field, or after the combo box whose editor it is.
    const QWidget *named =
        edit->objectName().isEmpty() && edit->parentWidget() ? edit->parentWidget() : edit;
    list_->setObjectName(named->objectName() + "_list");
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->hide();
    edit_->installEventFilter(this);
    // Capitals first, so that the list is offered for what the field shows.
    type_in_capitals(edit_, polish_upper);
    connect(edit_, &QLineEdit::textEdited, this, &SuggestionList::typed);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        edit_->setText(item->text());
        hide();
        emit clicked_line();
    });
}

bool SuggestionList::is_shown() const
{
    return list_ && list_->isVisible();
}

void SuggestionList::hide()
{
    if (list_)
        list_->hide();
}

void SuggestionList::typed(const QString &text)
{
    const QString upper = polish_upper(text);
    show_lines(upper.isEmpty() ? QStringList{} : offer_(upper));
}

void SuggestionList::show_lines(const QStringList &lines)
{
    if (!list_)
        return;
    if (lines.isEmpty() || !edit_->hasFocus()) {
        hide();
        return;
    }
    list_->clear();
    list_->addItems(lines);
    QWidget *window = edit_->window();
    const int row =
        list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : edit_->fontMetrics().height() + 2;
    const int rows = std::min(int(lines.size()), kVisibleLines);
    int height = rows * row + 2 * list_->frameWidth();
    const QPoint below = edit_->mapTo(window, QPoint(0, edit_->height()));
    const int top = edit_->mapTo(window, QPoint(0, 0)).y();
    // Below the field when it fits there, else above; in a small window
    // (a prompt) on the roomier side, cut to it, and the list scrolls.
    const int room_below = window->height() - below.y();
    const bool go_below = height <= room_below || room_below >= top;
    height = std::max(std::min(height, go_below ? room_below : top), row + 2 * list_->frameWidth());
    const QPoint at = go_below ? below : QPoint(below.x(), top - height);
    const int width = std::max(edit_->width(), list_->sizeHintForColumn(0) + 24);
    list_->setGeometry(at.x(), at.y(), std::min(width, window->width() - at.x()), height);
    list_->raise();
    list_->show();
}

bool SuggestionList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        hide();
    } else if (event->type() == QEvent::FocusIn && on_entering_) {
        // After the field has the focus, which show_lines asks for.
        QMetaObject::invokeMethod(
            this, [this] { show_lines(offer_(polish_upper(edit_->text()))); },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress && is_shown()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int rows = list_->count();
        switch (key->key()) {
        case Qt::Key_Down:
            list_->setCurrentRow(std::min(list_->currentRow() + 1, rows - 1));
            return true;
        case Qt::Key_Up:
            list_->setCurrentRow(std::max(list_->currentRow() - 1, 0));
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The highlighted line, if one was chosen with the arrows; the
            // key itself goes on to the window, which leaves the field.
            if (QListWidgetItem *item = list_->currentItem(); item && item->isSelected())
                edit_->setText(item->text());
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
