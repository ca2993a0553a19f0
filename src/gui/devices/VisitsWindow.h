#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
struct Station;

// The visits of the lane's platform over a range of days, each with the
// weighing it led to or "BRAK WAŻENIA", as `waga report --visits` lists them.
class VisitsWindow : public QDialog
{
    Q_OBJECT
public:
    VisitsWindow(Station &station, QWidget *parent = nullptr);

    // Reads the range shown again.
    void show_visits();

    QDateEdit *DTvisits_from;
    QDateEdit *DTvisits_to;
    QPushButton *Bvisits_show;
    QTableView *LVvisits;
    QLabel *Lvisits_count;

private:
    Station &station_;
    QStandardItemModel *model_;
};
