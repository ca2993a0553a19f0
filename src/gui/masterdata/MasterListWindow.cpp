/*
 * Holds the behavior shared by the master list windows. bind() must run before the window is
 * shown, because every other member reads the stored Controls. showEvent calls the subclass's
 * opening(), then selects the first row and focuses the search field. Edits in the search field go
 * to search_edited, which upper-cases the text and reloads through the subclass's load(). browse()
 * and pick() set the mode before exec(). The mode decides which buttons are visible, whether a
 * double click or Enter chooses, whether the hint tooltip appears and whether Escape closes the
 * window. change_failed and report_read turn a Result into the matching message.
 */
#include "gui/masterdata/MasterListWindow.h"

#include "core/station/station.h"

#include "core/store/texts.h"
#include "gui/app/Dialogs.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

#include <algorithm>

namespace {

// For example, AB still shows the full list, while ABC filters on ABC.
constexpr int kSearchFrom = 3; // characters before the search filters

} // namespace

MasterListWindow::MasterListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                                   QWidget *parent)
    : QDialog(parent), station_(station), dialogs_(dialogs), platform_(platform)
{
}

void MasterListWindow::bind(const Controls &controls, QAbstractItemModel *model)
{
    // The controls are copied; the widget pointers stay owned by the form.
    c_ = controls;
    QTableView *list = c_.list;
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setShowGrid(false);
    // Rows of one fixed height: the view never measures tens of thousands
    // of rows to lay them out.
    QHeaderView *rows = list->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 4 pixels.
    rows->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setHighlightSections(false);
    c_.search_on->hide();
    list->setToolTip(c_.pick_hint);
    // Filters both the list and its viewport, since mouse-driven events such as tooltips reach the
    // viewport of an item view.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    connect(c_.search, &QLineEdit::textEdited, this, &MasterListWindow::search_edited);
    // Enter in the search field picks the highlighted row; Tab goes on to
    // the list.
    c_.search->installEventFilter(this);
    setTabOrder(c_.search, list);
    // A double click in Manage mode does nothing.
    connect(list, &QAbstractItemView::doubleClicked, this, [this] {
        if (mode_ == Mode::Pick)
            choose();
    });
    if (c_.ok)
        connect(c_.ok, &QAbstractButton::clicked, this, &MasterListWindow::choose);
    if (c_.cancel)
        connect(c_.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (c_.close)
        connect(c_.close, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter in the search field or the list must not press a button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Manage stays the mode until pick() is called.
    set_mode(Mode::Manage);
}

void MasterListWindow::browse()
{
    set_mode(Mode::Manage);
    exec();
}

bool MasterListWindow::pick()
{
    set_mode(Mode::Pick);
    // True needs both an accepted dialog and a row still selected.
    return exec() == QDialog::Accepted && selected_row() >= 0;
}

void MasterListWindow::set_mode(Mode mode)
{
    mode_ = mode;
    const bool picking = mode == Mode::Pick;
    // Buttons left null in the Controls are skipped.
    if (c_.ok)
        c_.ok->setVisible(picking);
    if (c_.cancel)
        c_.cancel->setVisible(picking);
    if (c_.close)
        c_.close->setVisible(!picking);
}

bool MasterListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The list's tooltip is the picking hint (the interface translation may
    // replace it); while managing it is not shown.
    if (event->type() == QEvent::ToolTip && mode_ != Mode::Pick && c_.list &&
        (watched == c_.list || watched == c_.list->viewport()))
        return true;
    // Only while picking: Enter in the search field chooses the highlighted row. In Manage mode
    // the key goes on to the line edit.
    if (event->type() == QEvent::KeyPress && watched == c_.search && mode_ == Mode::Pick) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int MasterListWindow::selected_row() const
{
    const QModelIndexList rows = c_.list->selectionModel()->selectedRows();
    // The selection is single, so there is at most one selected row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

int MasterListWindow::row_count() const
{
    return c_.list->model()->rowCount();
}

bool MasterListWindow::search_shown() const
{
    // The search state is kept in the label's visibility. isHidden reflects an explicit hide()
    // even while the window itself is not shown, unlike isVisible.
    return !c_.search_on->isHidden();
}

void MasterListWindow::clear_search()
{
    // clear() does not emit textEdited, so emptying the field does not start a reload here.
    c_.search->clear();
    c_.search_on->hide();
    filter_.clear();
}

void MasterListWindow::clear_search_and_load()
{
    clear_search();
    load({});
}

void MasterListWindow::select_row(int row, bool focus_list)
{
    QTableView *list = c_.list;
    const int count = row_count();
    // An empty list keeps nothing selected.
    if (count == 0) {
        list->selectionModel()->clear();
        return;
    }
    // Clamped: row 12 of 5 rows becomes 4, and -3 becomes 0.
    const QModelIndex index = list->model()->index(std::clamp(row, 0, count - 1), 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    list->scrollTo(index);
    if (focus_list)
        list->setFocus();
}

void MasterListWindow::focus_search()
{
    c_.search->setFocus();
}

void MasterListWindow::search_edited(const QString &text)
{
    const QString upper = polish_upper(text);
    if (upper != text) {
        // setText moves the caret to the end, so its position is saved and restored.
        const int caret = c_.search->cursorPosition();
        c_.search->setText(upper);
        c_.search->setCursorPosition(caret);
    }
    // Reaching three characters filters the list; dropping below three reloads the full list only
    // if a search was on. For example, going from ABC to AB reads everything, while going from A
    // to AB reads nothing.
    if (upper.size() >= kSearchFrom) {
        filter_ = upper;
        c_.search_on->show();
        load(filter_);
        select_row(0);
    } else if (search_shown()) {
        c_.search_on->hide();
        filter_.clear();
        load({});
        select_row(0);
    }
}

void MasterListWindow::choose()
{
    // With no row selected, the window stays open and shows the message if a key is set.
    if (selected_row() < 0) {
        if (c_.not_selected_key)
            dialogs_.error(this, station_.messages.text(c_.not_selected_key));
        return;
    }
    accept();
}

void MasterListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar keeps its list; opening it reads.
    if (event->spontaneous())
        return;
    // opening() runs first so that row 0 is selected in the freshly loaded list.
    opening();
    select_row(0);
    focus_search();
}

void MasterListWindow::keyPressEvent(QKeyEvent *event)
{
    // Managing ends with "Zamknij" only; Escape would close behind the
    // operator's back.
    if (event->key() == Qt::Key_Escape && mode_ == Mode::Manage) {
        event->accept();
        return;
    }
    // In Pick mode, Escape reaches QDialog and rejects.
    QDialog::keyPressEvent(event);
}

void MasterListWindow::report_read(const Result &read, const QString &missing_warning)
{
    // A missing file brings a warning with the caller's text; any other failure brings the error
    // from the message key; a successful read shows nothing.
    if (read.status == Result::Missing)
        dialogs_.warning(this, missing_warning);
    else if (read.failed())
        dialogs_.error(this, station_.messages.text(read.error));
}

bool MasterListWindow::change_failed(const Result &result)
{
    switch (result.status) {
    case Result::Done:
        return false;
    // During a change, a missing file is an error with the subclass's text, unlike the warning
    // report_read gives.
    case Result::Missing:
        dialogs_.error(this, missing_file_text());
        return true;
    case Result::Failed:
        dialogs_.error(this, station_.messages.text(result.error));
        return true;
    case Result::Gone:
        dialogs_.warning(this, record_gone_text());
        // After a Gone, the full list is read again and row 0 gets the focus.
        clear_search_and_load();
        select_row(0, true);
        return true;
    }
    // A status outside the listed cases counts as a failure.
    return true;
}
