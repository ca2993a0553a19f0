// A real print job of the weighing report: the report window prints its
// list to the CUPS PDF queue that scripts/cups.sh provides, and the queue
// reports the job finished under the report's job title.
#include "core/report/report_text.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/report_data.h"
#include "support/gui/master_fixture.h"
#include "support/gui/print_queue.h"

#include <QLabel>
#include <QPushButton>

using namespace print_queue;

class PeerPrintReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void report_reaches_the_queue();
};

void PeerPrintReport::initTestCase()
{
    QString error;
    QVERIFY2(start_queue(&error), qPrintable(error));
}

void PeerPrintReport::report_reaches_the_queue()
{
    MasterFixture f;
    f.platform = Platform::system();
    QVERIFY2(f.platform.installed_printers().contains(kQueue), "no PDF queue");
    // The time makes the job title; the time of this run keeps it apart from
    // the jobs of other runs.
    f.clock.set(wall_clock(QDateTime::currentDateTime()));
    QList<w_record> month;
    for (int i = 0; i < 150; ++i) {
        w_record r = finished_weighing(QStringLiteral("dw-%1/2026").arg(i + 1), "PO 4321K",
                                       make_datetime(2026, 5, 1 + i % 28, 8, i % 60), 32460, 14200);
        r.client_name = QString::fromUtf8("Przedsiębiorstwo Budowlane Żwirek");
        r.material_name = QString::fromUtf8("Piasek płukany");
        r.total_price_gross = 853.47;
        month << r;
    }
    f.dir.put("202605.txt", record_lines(month));
    // The window warns at opening of a yard without a materials file or
    // report templates.
    f.dir.put("material.txt", "");
    f.dir.put("szablon.txt", "");
    const int last_before = last_job_id();

    ReportWindow w(f.station, f.dialogs, f.platform);
    QVERIFY(show_active(&w));
    child<QLabel>(&w, "Lday_from")->setText("2026-05-01");
    child<QLabel>(&w, "Lday_to")->setText("2026-05-31");
    child<QPushButton>(&w, "BBreport_refresh")->click();
    f.dialogs.answer(Dialogs::Answer::Yes);
    child<QPushButton>(&w, "BBreport_print")->click();
    QCOMPARE(f.dialogs.texts(),
             (QStringList{QString::fromUtf8("Czy napewno drukować raport ważeń końcowych?"),
                          QString::fromUtf8("Raport wysłano do drukarki.")}));

    const QString title = QString::fromUtf8("Raport ważeń ") + report_time_text(f.clock.now());
    QVERIFY2(job_completed(last_before, title), qPrintable("no completed job titled " + title));
}

QTEST_MAIN(PeerPrintReport)
#include "peer_print_report.moc"
