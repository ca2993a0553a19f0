#pragma once

#include "core/store/result.h"

#include <QDialog>
#include <QString>

#include <functional>

class Dialogs;
class QAbstractItemModel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QTableView;
struct Platform;
struct Station;

// What the clients, materials and vehicles windows have in common: a list
// read from a master file, the search field that filters it from the third
// character on, the choice of a row, and the two ways the window is opened:
// to manage the data (only "Zamknij" ends it) or to pick one row.
class MasterListWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Manage,
        Pick
    };

    MasterListWindow(Station &station, Dialogs &dialogs, const Platform &platform, QWidget *parent);

    // Shows the window modally to manage the data.
    void browse();
    // Shows it to pick a row; true when the operator chose one.
    bool pick();

    Mode mode() const { return mode_; }
    // The selected row of the list, or -1.
    int selected_row() const;
    int row_count() const;

protected:
    struct Controls
    {
        QTableView *list = nullptr;
        QLineEdit *search = nullptr;
        QLabel *search_on = nullptr; // "<wyszukiwanie włączone>"
        QAbstractButton *ok = nullptr;
        QAbstractButton *cancel = nullptr;
        QAbstractButton *close = nullptr;
        QString pick_hint;                 // the list's hint while picking
        const char *not_selected_key = {}; // message of "Wybierz" without a row
    };
    // Connects the controls; the model becomes the list's model.
    void bind(const Controls &controls, QAbstractItemModel *model);

    // Reads the file again keeping the lines that contain `filter` (empty:
    // every line) and shows them, nothing selected.
    virtual void load(const QString &filter) = 0;
    // Called each time the window is shown, before the list gets the focus.
    virtual void opening() = 0;
    // The window's texts for a missing file and for a record that another
    // station changed or removed meanwhile.
    virtual QString missing_file_text() const = 0;
    virtual QString record_gone_text() const = 0;

    // Says why finding or changing a record did not happen: a missing file,
    // a read or write error, or a record changed elsewhere, after which the
    // list is read again. False when it did happen.
    bool change_failed(const Result &result);
    // Says why the list could not be read: a warning for a missing file, the
    // error otherwise. Nothing for a list that was read.
    void report_read(const Result &read, const QString &missing_warning);

    QString filter() const { return filter_; }
    bool search_shown() const;
    // Empties the search field and reads the whole list.
    void clear_search_and_load();
    void clear_search();
    // Selects a row (clamped to the list), brings it into view, and focuses
    // the list when asked. An empty list keeps nothing selected.
    void select_row(int row, bool focus_list = false);
    void focus_search();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;

private:
    void search_edited(const QString &text);
    void choose();
    void set_mode(Mode mode);

    Controls c_;
    Mode mode_ = Mode::Manage;
    QString filter_;
};
