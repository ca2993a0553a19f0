// The kept months and reports of `waga serve` on a range longer than their
// bounds: a client paging through it is answered from memory, not by reading
// every month again for each page.
#include "support/core/generated_weighing.h"
#include "support/core/scratch_station.h"

#include "core/report/report_month_cache.h"
#include "core/serve/report_cache.h"
#include "core/store/file_io.h"

#include <QtTest>

class TestReportCache : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { file_io::clear_fault_plan(); }
    void fifty_months_read_once();
};

// 50 months, past the 48 once kept: pages of one filter and new filters
// over them are answered from the kept months and report.
void TestReportCache::fifty_months_read_once()
{
    ScratchStation st;
    const DataFolder data = DataFolder::in_working_directory(st.working_directory());
    for (int year = 2022; year <= 2026; ++year)
        QVERIFY(write_generated_year(data, year, 20));
    for (int month = 1; month <= 10; ++month)
        QVERIFY(QFile::remove(month_file_path(data, make_datetime(2022, month, 1))));
    ReportMonthCache months;
    ReportCache reports;
    ServeData serve{data, nullptr, &months, &reports};
    ReportFilter filter;
    filter.from = QDate(2022, 11, 1);
    filter.to = QDate(2026, 12, 31);

    file_io::FaultPlan count;
    count.only = file_io::FaultPlan::ReadCall;
    file_io::set_fault_plan(count);
    std::shared_ptr<const Report> report;
    QVERIFY(reports.report(serve, filter, 0, &report).ok());
    QCOMPARE(report->rows.size(), 1000);
    QCOMPARE(file_io::calls_counted(), 50);
    for (int page = 0; page < 3; ++page)
        QVERIFY(reports.report(serve, filter, 0, &report).ok());
    for (const char *driver : {"a", "b", "c"}) {
        ReportFilter other = filter;
        other.driver = QString::fromLatin1(driver);
        QVERIFY(reports.report(serve, other, 0, &report).ok());
    }
    QCOMPARE(file_io::calls_counted(), 50);
}

QTEST_GUILESS_MAIN(TestReportCache)
#include "tst_report_cache.moc"
