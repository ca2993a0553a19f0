// A real print job of a master data table: the clients window prints its
// list to the CUPS PDF queue that scripts/cups.sh provides, and the queue
// reports the job finished under the printout's job title.
#include "core/print/table_printout.h"
#include "gui/masterdata/ClientListWindow.h"

#include "support/gui/master_fixture.h"
#include "support/gui/print_queue.h"

#include <QToolButton>

using namespace print_queue;

class PeerPrintMaster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clients_table_reaches_the_queue();
};

void PeerPrintMaster::initTestCase()
{
    QString error;
    QVERIFY2(start_queue(&error), qPrintable(error));
}

void PeerPrintMaster::clients_table_reaches_the_queue()
{
    MasterFixture f;
    f.platform = Platform::system();
    QVERIFY2(f.platform.installed_printers().contains(kQueue), "no PDF queue");
    // The print date makes the job title; the time of this run keeps it apart
    // from the jobs of other runs.
    f.clock.set(wall_clock(QDateTime::currentDateTime()));
    f.dir.put("klient.txt",
              crlf({QString::fromUtf8("Żwirek Sp. z o.o.\tul. Kamienna 12\tŻWIREK\t618\t1\t250\t"),
                    QString::fromUtf8("Bąk i Syn\tul. Polna 7\tBĄK\t789\t2\t634\t")}));
    const int last_before = last_job_id();

    ClientListWindow w(f.station, f.dialogs, f.platform);
    QVERIFY(show_active(&w));
    f.dialogs.answer(Dialogs::Answer::Yes);
    child<QToolButton>(&w, "SBprint")->click();
    QCOMPARE(f.dialogs.texts(), QStringList{"Czy napewno drukować tabelę kontrahentów?"});
    QVERIFY(f.dialogs.errors().isEmpty());

    const QString title = QString::fromUtf8("Baza kontrahentów ") + table_print_date(f.clock.now());
    QVERIFY2(job_completed(last_before, title), qPrintable("no completed job titled " + title));
}

QTEST_MAIN(PeerPrintMaster)
#include "peer_print_master.moc"
