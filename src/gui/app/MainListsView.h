#pragma once

#include "core/app/main_lists.h"
#include "core/station/data_changes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QLabel;
class QTableView;
class QWidget;
class TableModel;
class Dialogs;
struct Station;

// The three lists of the main window: fills them from the data files, keeps
// their order, widths and fonts by the settings, and copies the open list.
// After the first fill each list is read again when a change of what it
// shows is announced (Station::changes), by this station or another.
class MainListsView : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QTableView *site;
        QLabel *site_count;
        QTableView *last;
        QLabel *last_count;
        QTableView *observed;
        QLabel *observed_count;
    };

    MainListsView(Station &station, Dialogs &dialogs, Widgets widgets, QWidget *window);

    void refill_open_list();
    void refill_finished_list();
    void refill_observed_list();
    // Puts the open and the finished list in the orders the settings name
    // now, without reading their files again.
    void sort_lists();
    void apply_fonts();
    void apply_column_widths();

    // The selected row of a list, or -1.
    int selected_open_row() const;
    int selected_finished_row() const;
    const OpenRow &open_row(int r) const { return open_rows_[r]; }
    const FinishedRow &finished_row(int r) const { return finished_rows_[r]; }
    int open_count() const { return int(open_rows_.size()); }
    int finished_count() const { return int(finished_rows_.size()); }

    void select_open_row(int r);
    void select_finished_row(int r);
    // The newest finished weighing: first row in a descending order, else last.
    void select_newest_finished_row();
    // Selects the open row with exactly this document number (nothing when none).
    // `registry`, when given, tells apart two weighings of one number (an
    // edited number may repeat another).
    void select_open_document(const QString &weight_doc, const QString &registry = {});
    // After a weighing the keyboard goes back to the yard's list, where the
    // arrows choose the next vehicle to weigh out and every weighing's key
    // works; not to whichever list was read again last.
    void return_focus();

    // SBcopy_lvsite.
    void copy_open_list();
    // The open list's cells in the order shown (the table printout prints them so).
    QList<QStringList> shown_open_cells() const;

private:
    void follow(DataKinds changed);
    void keep_observed_focus();
    void show_problems(const QList<StoreError> &problems);

    Station &station_;
    Dialogs &dialogs_;
    Widgets w_;
    QWidget *window_;
    TableModel *site_model_;
    TableModel *last_model_;
    TableModel *observed_model_;
    QList<OpenRow> open_rows_;
    QList<FinishedRow> finished_rows_;
    QList<ObservedRow> observed_rows_;
    QSet<QString> reported_; // unreadable lines already shown this run
    // The last change announced read the observed list again, which took
    // the keyboard focus.
    bool observed_took_focus_ = false;
};
