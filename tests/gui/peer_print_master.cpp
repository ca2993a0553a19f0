// A real print job of a master data table: the clients window prints its
// list to the CUPS PDF queue that scripts/cups.sh provides, and the queue
// reports the job finished under the printout's job title.
#include "core/print/table_printout.h"
#include "gui/masterdata/TFclient.h"

#include "support/gui/master_fixture.h"

#include <QProcess>

#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>

namespace {

const QString kQueue = QStringLiteral("PDF");

// Runs one IPP request against the queue: the operation, its own
// attributes and what to display; gives ipptool's CSV lines after the heading.
QStringList ipp_rows(const QByteArray &operation, const QByteArray &attributes,
                     const QByteArray &display, const QStringList &defines = {})
{
    QTemporaryDir dir;
    const QString test = dir.filePath("request.test");
    QFile f(test);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("{\n  NAME \"request\"\n  OPERATION " + operation +
            "\n"
            "  GROUP operation-attributes-tag\n"
            "  ATTR charset attributes-charset utf-8\n"
            "  ATTR language attributes-natural-language en\n"
            "  ATTR uri printer-uri $uri\n"
            "  ATTR name requesting-user-name $user\n" +
            attributes + "  STATUS successful-ok\n  DISPLAY " + display + "\n}\n");
    f.close();
    QStringList args{"-c"};
    for (const QString &d : defines)
        args << "-d" << d;
    args << "ipp://localhost/printers/" + kQueue << test;
    QProcess ipp;
    ipp.start("ipptool", args);
    ipp.closeWriteChannel();
    if (!ipp.waitForFinished(30000)) {
        ipp.kill();
        ipp.waitForFinished();
        return {};
    }
    QStringList rows = QString::fromUtf8(ipp.readAllStandardOutput()).split('\n');
    if (!rows.isEmpty())
        rows.removeFirst();
    rows.removeAll(QString());
    return rows;
}

// The ids of the queue's jobs: "all" or "completed".
QList<int> job_ids(const QByteArray &which)
{
    QList<int> ids;
    for (const QString &row : ipp_rows("Get-Jobs",
                                       "  ATTR keyword which-jobs " + which +
                                           "\n  ATTR keyword requested-attributes job-id\n",
                                       "job-id"))
        ids << row.toInt();
    return ids;
}

// A finished job's attributes are read back from the spool on request only,
// so the name is asked of the one job.
QString job_name(int id)
{
    const QStringList rows = ipp_rows("Get-Job-Attributes", "  ATTR integer job-id $job\n",
                                      "job-name", {QStringLiteral("job=%1").arg(id)});
    QString name = rows.value(0);
    if (name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

class PeerPrintMaster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clients_table_reaches_the_queue();
};

void PeerPrintMaster::initTestCase()
{
    QProcess cups;
    cups.start("bash", {qEnvironmentVariable("WAGA_SOURCE_DIR") + "/scripts/cups.sh"});
    QVERIFY(cups.waitForFinished(60000));
    QVERIFY2(cups.exitCode() == 0, cups.readAllStandardError().constData());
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
    const QList<int> before = job_ids("all");
    const int last_before = before.isEmpty() ? 0 : *std::max_element(before.begin(), before.end());

    TFclient w(f.station, f.dialogs, f.platform);
    QVERIFY(show_active(&w));
    f.dialogs.answer(Dialogs::Answer::Yes);
    child<QToolButton>(&w, "SBprint")->click();
    QCOMPARE(f.dialogs.texts(), QStringList{"Czy napewno drukować tabelę kontrahentów?"});
    QVERIFY(f.dialogs.errors().isEmpty());

    const QString title = QString::fromUtf8("Baza kontrahentów ") + table_print_date(f.clock.now());
    bool done = false;
    for (int i = 0; i < 120 && !done; ++i) {
        for (int id : job_ids("completed"))
            done = done || (id > last_before && job_name(id) == title);
        if (!done)
            QTest::qWait(500);
    }
    QVERIFY2(done, qPrintable("no completed job titled " + title));
}

QTEST_MAIN(PeerPrintMaster)
#include "peer_print_master.moc"
