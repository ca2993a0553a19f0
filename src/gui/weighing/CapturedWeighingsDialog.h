#pragma once

#include "core/scale/auto_capture.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class CapturedWeighingsDialog;
}

struct Station;
class Dialogs;

// The list of automatically captured weighings: the operator picks the one
// the next weighing takes, or deletes captures that are not wanted.
class CapturedWeighingsDialog : public QDialog
{
    Q_OBJECT
public:
    CapturedWeighingsDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~CapturedWeighingsDialog() override;

    // Reads auto_waga.txt afresh and shows the list modally. True when a
    // weighing was chosen; it is in `chosen`.
    bool choose(CapturedRow *chosen);

    // Fills the list without showing the dialog (also for tests).
    void fill();
    int row_count() const;

private:
    void choose_selected();
    void delete_selected();
    void delete_all();
    int selected_row() const;
    void show_rows();

    std::unique_ptr<Ui::CapturedWeighingsDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    QList<CapturedRow> rows_;
};
