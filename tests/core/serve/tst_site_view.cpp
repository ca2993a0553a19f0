/*
 * Checks that SiteView::create refuses, and leaves view empty, when the station file named by
 * WAGA_STATION_FILE cannot be read, and succeeds once it can. A file_io fault plan fails the first
 * read of stanowisko.ini with EIO, and calls_counted shows the read was tried.
 */
#include "support/core/scratch_station.h"

#include "core/serve/api_server.h"
#include "core/serve/site_view.h"
#include "core/store/file_io.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// `waga serve` shows the live weight by the data plate and steadiness rule
// of this machine's station file: an unreadable one must stop it, never
// leave it judging the weight by defaults.
class TestSiteView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void unreadable_station_file_refused();
};

// Clears the fault plan even when a check failed while it was set.
void TestSiteView::cleanup()
{
    file_io::clear_fault_plan();
}

void TestSiteView::unreadable_station_file_refused()
{
    // Kept so the variable can be put back after the test.
    const QByteArray before = qgetenv("WAGA_STATION_FILE");
    QTemporaryDir dir;
    const QString path = dir.filePath("stanowisko.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[waga]\nMax=60000\ne=20\nramki_zgodne=5\n");
    f.close();
    qputenv("WAGA_STATION_FILE", QFile::encodeName(path));
    ScratchStation st;
    const DataFolder data = DataFolder::in_working_directory(st.working_directory());
    ApiServer server(AccessTokens(), RateLimit{});

    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::ReadCall;
    plan.file = "stanowisko.ini";
    // Only the first matching read fails; the second create reads the file normally.
    plan.at_call = 1;
    plan.err = EIO;
    file_io::set_fault_plan(plan);
    std::unique_ptr<SiteView> view;
    const Result refused = SiteView::create(server, data, &view);
    // Read while the plan is still set.
    const int reads = file_io::calls_counted();
    file_io::clear_fault_plan();
    QVERIFY(reads >= 1);
    QCOMPARE(refused.status, Result::Failed);
    QVERIFY(!view);
    // The error must name the file and the system's text for EIO.
    QVERIFY2(refused.error.text().contains(path) &&
                 refused.error.text().contains(file_io::error_text(EIO)),
             qPrintable(refused.error.text()));

    const Result made = SiteView::create(server, data, &view);
    qputenv("WAGA_STATION_FILE", before);
    QVERIFY2(made.ok(), qPrintable(made.error.text()));
    QVERIFY(view);
}

QTEST_GUILESS_MAIN(TestSiteView)
#include "tst_site_view.moc"
