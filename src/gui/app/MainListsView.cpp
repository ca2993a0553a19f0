/*
 * Fills the main window's three table views (open weighings, finished weighings and observed
 * materials), each through a TableModel whose cell callback reads a row list held here. The
 * constructor builds the models, styles the views and connects follow to the station's change
 * announcements, so each list is read again only for the kinds of data a change names. Every
 * refill swaps its row list between begin_reset and end_reset of its model. Sorting, fonts and
 * column widths apply the settings to rows already held. The selection helpers keep the keyboard
 * focus on the observed list while its last refill holds it, and copy_open_list puts the open rows
 * on the clipboard.
 */
#include "gui/app/MainListsView.h"

#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"
#include "gui/app/icons.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// Each model takes its column count from its header list, so a width table below must cover the
// same columns.
const QStringList kOpenHeaders = {"Nr dok.",    "Nr rej.",  "Ważenie pocz.", "Masa",
                                  "Kontrahent", "Materiał", "Cena n",        "VAT",
                                  "Cena b",     "Kierowca", "Uwagi"};
const QStringList kFinishedHeaders = {"Nr dok.",  "Nr rej.",     "Ważenie pocz.", "Ważenie końc.",
                                      "Masa1",    "Masa2",       "Netto",         "Kontrahent",
                                      "Materiał", "Cena b",      "Wartość b",     "Kierowca",
                                      "Uwagi",    "Korekta masy"};
// Seven headers, matched by the seven fixed widths the constructor sets.
const QStringList kObservedHeaders = {"i",      "Nazwa materiału", "Cena n", "VAT",
                                      "Cena b", "Magazyn",         "Min."};

// Base widths from the caption column on; the last column keeps its own.
constexpr int kOpenWidths[] = {100, 80, 135, 55, 120, 120, 60, 40, 60, 120};
// The ten base widths cover columns 0 to 9 and this one covers column 10: eleven in all, as in
// kOpenHeaders. Unlike the others it is not scaled by the font size.
constexpr int kOpenLastWidth = 150;
// Thirteen base widths plus kFinishedLastWidth make the fourteen finished columns.
constexpr int kFinishedWidths[] = {130, 80, 135, 135, 55, 55, 55, 120, 120, 60, 80, 120, 120};
constexpr int kFinishedLastWidth = 200;

void prepare(QTableView *view, TableModel *model)
{
    view->setModel(model);
    view->verticalHeader()->hide();
    // Row height is the font's line height plus 6 pixels; apply_fonts recomputes it the same way
    // after a font change.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);
    // Tab leaves the list for the next control: a list is read, never
    // filled in cell by cell.
    view->setTabKeyNavigation(false);
}

QString count_text(qsizetype n)
{
    // For example, 12 rows give "(12)".
    return QStringLiteral("(%1)").arg(n);
}

// What a list row shows: its text cells and, in the first column, its icon.
template <typename Row>
QVariant cell_of(const QList<Row> &rows, int r, int c, int role, QIcon (*icon)(const Row &))
{
    // QList::value yields an empty QVariant for a column past the row's cells rather than reading
    // out of range.
    if (role == Qt::DisplayRole)
        return rows[r].cells.value(c);
    // A null icon function, as the open list passes, or a null icon leaves the cell with no
    // decoration.
    if (role == Qt::DecorationRole && c == 0 && icon) {
        const QIcon i = icon(rows[r]);
        if (!i.isNull())
            return i;
    }
    return {};
}

QIcon finished_icon(const FinishedRow &r)
{
    // NoIcon falls through to the empty icon after the switch.
    switch (r.icon) {
    case FinishedRow::Loading:
        return icons::loading();
    case FinishedRow::Unloading:
        return icons::unloading();
    case FinishedRow::Single:
        return icons::single_weighing();
    case FinishedRow::NoIcon:
        break;
    }
    return {};
}

QIcon observed_icon(const ObservedRow &r)
{
    // BelowZero is tested first, so it wins over AtMinimum.
    return r.state == ObservedRow::BelowZero   ? icons::stock_below_zero()
           : r.state == ObservedRow::AtMinimum ? icons::stock_at_minimum()
                                               : QIcon();
}

int selected(const QTableView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // Only the first selected row counts; with no selection the result is -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void select(QTableView *view, int row)
{
    // Covers -1 and an empty list: nothing is selected instead of indexing out of range.
    if (row < 0 || row >= view->model()->rowCount()) {
        view->clearSelection();
        return;
    }
    view->selectRow(row);
    view->scrollTo(view->model()->index(row, 0));
    view->setFocus();
}

} // namespace

// Each cell lambda reads its row list through this at call time, so a refill that replaces the
// list is seen by its model.
MainListsView::MainListsView(Station &station, Dialogs &dialogs, Widgets widgets, QWidget *window)
    : QObject(window), station_(station), dialogs_(dialogs), w_(widgets), window_(window),
      site_model_(new TableModel(
          kOpenHeaders,
          [this](int r, int c, int role) {
              return cell_of<OpenRow>(open_rows_, r, c, role, nullptr);
          },
          this)),
      last_model_(new TableModel(
          kFinishedHeaders,
          [this](int r, int c, int role) {
              return cell_of(finished_rows_, r, c, role, finished_icon);
          },
          this)),
      observed_model_(new TableModel(
          kObservedHeaders,
          [this](int r, int c, int role) {
              return cell_of(observed_rows_, r, c, role, observed_icon);
          },
          this))
{
    prepare(w_.site, site_model_);
    prepare(w_.last, last_model_);
    prepare(w_.observed, observed_model_);
    // Set once here, not scaled by font size as the other two lists are in apply_column_widths.
    const int observed_widths[] = {24, 150, 55, 40, 55, 70, 60};
    for (int c = 0; c < int(std::size(observed_widths)); ++c)
        w_.observed->setColumnWidth(c, observed_widths[c]);
    connect(station_.changes.get(), &DataChanges::changed, this, &MainListsView::follow);
}

void MainListsView::follow(DataKinds changed)
{
    // Cleared first: only this change's observed refill, when it selects a row, sets it again.
    observed_took_focus_ = false;
    // One announcement per operation, so each list is read once for it.
    if (changed & DataKind::OpenWeighings)
        refill_open_list();
    // The settings say how many finished weighings are listed, and which.
    if (changed & (DataKind::FinishedWeighings | DataKind::Settings))
        refill_finished_list();
    if (changed & DataKind::Materials)
        refill_observed_list();
}

void MainListsView::refill_open_list()
{
    QList<OpenRow> rows;
    // The model is reset even when the read fails, so the view never keeps stale rows.
    const bool read = read_open_rows(station_, &rows).ok();
    site_model_->begin_reset();
    // An open list that cannot be read is shown empty, its count kept.
    open_rows_ = read ? rows : QList<OpenRow>();
    site_model_->end_reset(int(open_rows_.size()));
    if (!read)
        return;
    w_.site_count->setText(count_text(open_rows_.size()));
}

void MainListsView::refill_finished_list()
{
    w_.last->setUpdatesEnabled(false);
    // The station clock supplies today's date for the read.
    FinishedList list = read_finished_rows(station_, station_.clock->now().date());
    last_model_->begin_reset();
    finished_rows_ = list.rows;
    last_model_->end_reset(int(finished_rows_.size()));
    // An incomplete read leaves the count label showing its previous value.
    if (list.complete)
        w_.last_count->setText(count_text(finished_rows_.size()));
    w_.last->setUpdatesEnabled(true);
    show_problems(list.problems);
}

void MainListsView::sort_lists()
{
    const Settings &s = station_.settings;
    site_model_->begin_reset();
    // The third argument is the descending flag, as in select_newest_finished_row.
    sort_rows(open_rows_, int(OpenColumn::TimeIn), s.Sortowanie_tabeli_wazen_poczatkowych == 1);
    site_model_->end_reset(int(open_rows_.size()));
    const int order = s.Sortowanie_tabeli_wazen_zakonczonych;
    w_.last->setUpdatesEnabled(false);
    last_model_->begin_reset();
    // Finished order setting: 0 is time in ascending, 1 time in descending, 2 time out ascending,
    // 3 time out descending.
    sort_rows(finished_rows_,
              order >= 2 ? int(FinishedColumn::TimeOut) : int(FinishedColumn::TimeIn),
              order == 1 || order == 3);
    last_model_->end_reset(int(finished_rows_.size()));
    w_.last->setUpdatesEnabled(true);
}

void MainListsView::refill_observed_list()
{
    w_.observed->setUpdatesEnabled(false);
    observed_model_->begin_reset();
    // The rows are read straight into the held list between the reset calls.
    const Result read = read_observed_rows(station_, &observed_rows_);
    observed_model_->end_reset(int(observed_rows_.size()));
    w_.observed->setUpdatesEnabled(true);
    if (read.status == Result::Missing)
        dialogs_.warning(window_, QStringLiteral("Nie znaleziono pliku z materiałami!"));
    // A failed read selects nothing and keeps the old count text.
    if (read.failed())
        return;
    if (!observed_rows_.isEmpty()) {
        // select also moves the focus to the observed list, which the flag records for
        // keep_observed_focus.
        select(w_.observed, 0);
        observed_took_focus_ = true;
    }
    w_.observed_count->setText(count_text(observed_rows_.size()));
}

void MainListsView::show_problems(const QList<StoreError> &problems)
{
    // Each unreadable line is shown once a run, not at every refill.
    for (const StoreError &e : problems) {
        const QString key = e.file + QLatin1Char(':') + QString::number(e.line);
        if (reported_.contains(key))
            continue;
        reported_.insert(key);
        dialogs_.warning(window_, e.text());
    }
}

void MainListsView::apply_fonts()
{
    auto set_size = [](QTableView *view, int size) {
        QFont f = view->font();
        f.setPointSize(size);
        view->setFont(f);
        // Uses the new font's metrics with the same 6-pixel margin as prepare.
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    };
    set_size(w_.site, station_.settings.Rozmiar_czcionki_tabeli_wazen_pocz);
    set_size(w_.last, station_.settings.Rozmiar_czcionki_tabeli_wazen_zakon);
    set_size(w_.observed, station_.settings.Rozmiar_czcionki_tabeli_mat_obserw);
}

void MainListsView::apply_column_widths()
{
    const Settings &s = station_.settings;
    w_.site->setUpdatesEnabled(false);
    for (int c = 0; c < int(std::size(kOpenWidths)); ++c)
        w_.site->setColumnWidth(
            c, list_column_width(kOpenWidths[c], s.Rozmiar_czcionki_tabeli_wazen_pocz));
    // The index one past the base widths is the last column, which keeps its fixed width.
    w_.site->setColumnWidth(int(std::size(kOpenWidths)), kOpenLastWidth);
    w_.site->setUpdatesEnabled(true);
    w_.last->setUpdatesEnabled(false);
    for (int c = 0; c < int(std::size(kFinishedWidths)); ++c)
        w_.last->setColumnWidth(
            c, list_column_width(kFinishedWidths[c], s.Rozmiar_czcionki_tabeli_wazen_zakon));
    w_.last->setColumnWidth(int(std::size(kFinishedWidths)), kFinishedLastWidth);
    w_.last->setUpdatesEnabled(true);
}

int MainListsView::selected_open_row() const
{
    return selected(w_.site);
}

int MainListsView::selected_finished_row() const
{
    return selected(w_.last);
}

void MainListsView::select_open_row(int r)
{
    select(w_.site, r);
    // select took the focus to this list; give it back to the observed list if that list holds it.
    keep_observed_focus();
}

void MainListsView::select_finished_row(int r)
{
    select(w_.last, r);
    keep_observed_focus();
}

void MainListsView::keep_observed_focus()
{
    // The stock list, read again last after a weighing that moved the
    // stock, keeps the keyboard focus it took there; the selection in the
    // weighing lists that follows the change must not take it away.
    if (observed_took_focus_)
        w_.observed->setFocus();
}

void MainListsView::select_newest_finished_row()
{
    const int order = station_.settings.Sortowanie_tabeli_wazen_zakonczonych;
    const bool descending = order == 1 || order == 3;
    // With 5 rows, order 0 selects row 4 and order 3 selects row 0; an empty list gives -1, which
    // clears the selection.
    select(w_.last, descending ? 0 : int(finished_rows_.size()) - 1);
    // Focus goes to the finished list unless keep_observed_focus takes it back on the next line.
    w_.last->setFocus();
    keep_observed_focus();
}

void MainListsView::select_open_document(const QString &weight_doc, const QString &registry)
{
    for (int r = 0; r < open_rows_.size(); ++r) {
        const OpenWeighingKey &key = open_rows_[r].key;
        // An empty registry matches the first row with that document number.
        if (key.weight_doc == weight_doc && (registry.isEmpty() || key.registry == registry)) {
            select(w_.site, r);
            keep_observed_focus();
            return;
        }
    }
    w_.site->clearSelection();
}

void MainListsView::return_focus()
{
    // After this, selections in the weighing lists keep their focus until a change refills the
    // observed list again.
    observed_took_focus_ = false;
    w_.site->setFocus();
}

void MainListsView::copy_open_list()
{
    int first = 0;
    const int count = int(open_rows_.size());
    // Only over the limit is the operator asked for a starting row; a cancelled prompt leaves
    // first at 0, so copying starts at the top.
    if (count > kMaxCopiedRows) {
        dialogs_.warning(window_,
                         QStringLiteral("Rozmiar tabeli (%1 wierszy) jest więszy niż pojemność "
                                        "schowka (%2 wierszy).\rDo schowka zostanie skopiowany "
                                        "tylko fragment tabeli, począwszy od wskazanego wiersza.")
                             .arg(count)
                             .arg(kMaxCopiedRows));
        Dialogs::Prompt prompt{QStringLiteral("Wiersz początkowy"),
                               QStringLiteral("Podaj numer pierwszego kopiowanego wiersza:"),
                               QString(), false};
        if (dialogs_.input(window_, prompt)) {
            bool ok = false;
            const int n = prompt.text.trimmed().toInt(&ok);
            // The number is 1-based and must lie in 1..count; entering 5 makes first 4.
            if (!ok || n < 1 || n > count) {
                dialogs_.error(window_, QStringLiteral("Błędna wartość!"));
                return;
            }
            first = n - 1;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<OpenRow> shown;
    // The copied rows carry only their cells; their keys stay default.
    for (const QStringList &cells : shown_open_cells())
        shown.append(OpenRow{cells, {}});
    QApplication::clipboard()->setText(
        open_rows_clipboard_text(shown, first, station_.decimal_separator));
    QApplication::restoreOverrideCursor();
}

QList<QStringList> MainListsView::shown_open_cells() const
{
    QList<QStringList> cells;
    cells.reserve(open_rows_.size());
    for (const OpenRow &r : open_rows_)
        cells.append(r.cells);
    return cells;
}
