#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class RecordCardPage;
}

class CardBatchRun;
class Dialogs;
class QTreeWidgetItem;
struct Station;

// The page "Karty ewidencji odpadu" of the report window: a record card of
// the chosen year for each checked material.
class RecordCardPage : public QWidget
{
    Q_OBJECT
public:
    RecordCardPage(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~RecordCardPage() override;

    // Each opening of the report window: the current year and the materials
    // as material.txt holds them now. False when material.txt is missing
    // (the window warns).
    bool activate();
    void generate(); // BBreport3_generate
    CardBatchRun &batch() const { return *run_; }

private:
    void load_materials();
    void check_all();
    void count_checked();

    std::unique_ptr<Ui::RecordCardPage> ui;
    Station &station_;
    Dialogs &dialogs_;
    CardBatchRun *run_;
    bool materials_missing_ = false;
};
