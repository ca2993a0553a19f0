/*
 * Lists the lane's visits for a date range in a read-only table and counts those that led to no
 * weighing. The range starts as yesterday to today by the station's clock. show_visits runs in the
 * constructor, on the Pokaż button and when LanePanel reopens the window. Each run rebuilds the
 * model from lane_visits, so the table always reflects the dates currently in the two editors.
 */
#include "gui/devices/VisitsWindow.h"

#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QBrush>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

VisitsWindow::VisitsWindow(Station &station, QWidget *parent)
    : QDialog(parent), station_(station), model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("VisitsWindow"));
    setWindowTitle(QString::fromUtf8("Przejazdy"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    // Dates come from the station's clock rather than the system's, so the default range follows
    // that clock.
    const QDate today = station_.clock->now().date();
    DTvisits_from = new QDateEdit(today.addDays(-1), this);
    DTvisits_from->setObjectName(QStringLiteral("DTvisits_from"));
    DTvisits_to = new QDateEdit(today, this);
    DTvisits_to->setObjectName(QStringLiteral("DTvisits_to"));
    for (QDateEdit *d : {DTvisits_from, DTvisits_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Bvisits_show = new QPushButton(QString::fromUtf8("Pokaż"), this);
    Bvisits_show->setObjectName(QStringLiteral("Bvisits_show"));
    row->addWidget(new QLabel(QString::fromUtf8("Od:"), this));
    row->addWidget(DTvisits_from);
    row->addWidget(new QLabel(QString::fromUtf8("Do:"), this));
    row->addWidget(DTvisits_to);
    row->addWidget(Bvisits_show);
    row->addStretch(1);
    column->addLayout(row);
    LVvisits = new QTableView(this);
    LVvisits->setObjectName(QStringLiteral("LVvisits"));
    LVvisits->setModel(model_);
    LVvisits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves focus out of the table instead of stepping through its cells.
    LVvisits->setTabKeyNavigation(false);
    LVvisits->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVvisits->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(LVvisits, 1);
    Lvisits_count = new QLabel(this);
    Lvisits_count->setObjectName(QStringLiteral("Lvisits_count"));
    column->addWidget(Lvisits_count);
    connect(Bvisits_show, &QPushButton::clicked, this, &VisitsWindow::show_visits);
    resize(900, 420);
    show_visits();
}

void VisitsWindow::show_visits()
{
    // clear() also removes the header labels, so they are set again on every run.
    model_->clear();
    model_->setHorizontalHeaderLabels({QString::fromUtf8("Początek"), QString::fromUtf8("Koniec"),
                                       QString::fromUtf8("Stanowisko"),
                                       QString::fromUtf8("Tablice"), QString::fromUtf8("Zauważono"),
                                       QString::fromUtf8("Masa max"),
                                       QString::fromUtf8("Ważenie")});
    QList<Visit> visits;
    // On a read error the table stays empty and the count label shows the station's message for
    // the error instead of a count.
    if (const Result read =
            lane_visits(station_, DTvisits_from->date(), DTvisits_to->date(), &visits);
        !read.ok()) {
        Lvisits_count->setText(station_.messages.text(read.error));
        return;
    }
    int without = 0;
    for (const Visit &v : visits) {
        QList<QStandardItem *> items;
        for (const QString &text :
             QStringList{datetime_text(v.start), datetime_text(v.end), v.station,
                         v.plates.join(QStringLiteral(", ")), v.seen.join(QStringLiteral(", ")),
                         QString::number(qRound64(v.max_kg)),
                         v.document.isEmpty() ? QString::fromUtf8("BRAK WAŻENIA") : v.document})
            items << new QStandardItem(text);
        // Visits without a document are counted and their last cell is painted red.
        if (v.document.isEmpty()) {
            ++without;
            items.last()->setForeground(QBrush(QColor(0xc0, 0, 0)));
        }
        model_->appendRow(items);
    }
    LVvisits->resizeColumnsToContents();
    // For example, five visits, two of them without a document, read "Przejazdów: 5, bez ważenia:
    // 2".
    Lvisits_count->setText(
        QString::fromUtf8("Przejazdów: %1, bez ważenia: %2").arg(visits.size()).arg(without));
}
