// The report list saved as .xls by LibreOffice: a list longer than an .xls
// sheet goes on over a second sheet instead of being cut off, and
// `waga report --format xls` makes the same workbook.
#include "core/report/report_cli.h"
#include "core/report/report_workbook.h"
#include "core/settings/messages.h"
#include "core/station/clock.h"
#include "core/workbooks/office_suite.h"

#include "support/core/report_data.h"
#include "support/core/scratch_station.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Seventy thousand weighings overflow one .xls sheet, whose 65536 rows take the header and 65535
// weighings, so 4465 weighings and the totals row are left for a second sheet.
constexpr int kWeighings = 70000;

} // namespace

class PeerReportXls : public QObject
{
    Q_OBJECT

    ScratchStation st;
    // Made once in initTestCase, after the data file is written, and kept for both tests until
    // cleanupTestCase drops it; the save in long_list_over_two_sheets reaches it through its
    // conversion callback.
    std::unique_ptr<OfficeSuite> suite;

private slots:
    void initTestCase()
    {
        // Both variables point into WAGA_BINARY_DIR and are set before the suite is made at the
        // end of this method.
        qputenv("WAGA_OFFICE_PROFILE", QFile::encodeName(qEnvironmentVariable("WAGA_BINARY_DIR") +
                                                         QStringLiteral("/office-profile")));
        qputenv("WAGA_OFFICE_HELPER", QFile::encodeName(qEnvironmentVariable("WAGA_BINARY_DIR") +
                                                        QStringLiteral("/src/waga-office")));
        QList<w_record> records;
        records.reserve(kWeighings);
        const QDateTime start = make_datetime(2026, 5, 1, 6, 0);
        // At 30 seconds apart from 06:00 on May 1, the 70000 weighings end on May 25, so all of
        // them go into 202605.txt; gross is 20000 plus i mod 1000 and tare 8000, so the first
        // gross is 20000.
        for (int i = 0; i < kWeighings; ++i)
            records << finished_weighing(QStringLiteral("%1/05").arg(i + 1), "PO 1",
                                         start.addSecs(30 * i), 20000 + i % 1000, 8000);
        st.put("202605.txt", record_lines(records));
        suite = std::make_unique<OfficeSuite>();
    }

    void cleanupTestCase() { suite.reset(); }

    void long_list_over_two_sheets()
    {
        ReportFilter f;
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        Report report;
        QVERIFY(
            generate_report(DataFolder::in_working_directory(st.working_directory()), f, 0, &report)
                .ok());
        // The list has one row per weighing plus the totals row: 70000 + 1 = 70001.
        QCOMPARE(report.list_rows(), kWeighings + 1);
        const QString path = st.working_directory() + QString::fromUtf8("/raport ważeń.xls");
        // The workbook is written through the conversion callback, here the shared suite's
        // convert, with the report labels taken from the message table.
        const Result saved =
            save_report_workbook(path, WorkbookFormat::Xls, report, ReportWords(MessageTable()),
                                 [&](const QString &source, const QString &target) {
                                     return suite->convert(source, target);
                                 });
        QVERIFY2(saved.ok(), qPrintable(saved.error.text()));
        // The saved file's leading bytes must match a fixed signature before it is read back as a
        // workbook.
        QVERIFY(file_bytes(path).startsWith("\xD0\xCF\x11\xE0"));

        const Workbook book = read_workbook(path);
        QVERIFY2(book.ok(), qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 2);
        const WorkbookSheet &first = book.sheets[0];
        const WorkbookSheet &second = book.sheets[1];
        // Row 1 is the header, so rows 2 to 65536 hold weighings 1/05 to 65535/05; column 5 of row
        // 2 is the first gross, 20000.
        QCOMPARE(first.last_row(), 65536);
        QCOMPARE(first.at(1, 1), QVariant(QStringLiteral("Nr dok.")));
        QCOMPARE(first.at(2, 1), QVariant(QStringLiteral("1/05")));
        QCOMPARE(first.at(2, 5), QVariant(20000.0));
        QCOMPARE(first.at(65536, 1), QVariant(QStringLiteral("65535/05")));
        // The rest, under a header of its own, ends with the totals.
        QCOMPARE(second.at(1, 1), QVariant(QStringLiteral("Nr dok.")));
        QCOMPARE(second.at(2, 1), QVariant(QStringLiteral("65536/05")));
        // 1 header + 70000 weighings + 1 totals row - 65535 on the first sheet = 4467 rows, the
        // last two being 70000/05 and the totals.
        QCOMPARE(second.last_row(), 1 + kWeighings + 1 - 65535);
        QCOMPARE(second.at(second.last_row() - 1, 1), QVariant(QStringLiteral("70000/05")));
        QCOMPARE(second.at(second.last_row(), 4), QVariant(QStringLiteral("RAZEM:")));
        // Column 8 of the totals row carries, as a number, the net total the report summed.
        QCOMPARE(second.at(second.last_row(), 8), QVariant(double(report.totals.weight_net)));
        // With hidden files listed too, the folder holds only the workbook, so the conversion
        // leaves no source file beside it.
        QCOMPARE(QDir(st.working_directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QString::fromUtf8("raport ważeń.xls")});
    }

    void command_writes_xls()
    {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        // Both dates are May 1, so only the weighings from 06:00 to midnight of the data written
        // in initTestCase are listed.
        const int code = run_report_command({"--from", "2026-05-01", "--to", "2026-05-01",
                                             "--format", "xls", "--output", "dzien.xls"},
                                            st.working_directory(), system_clock(), out, err);
        // On failure the command's error stream is shown as the message.
        QVERIFY2(code == kReportDone, err.data().constData());
        const Workbook book = read_workbook(st.working_directory() + QStringLiteral("/dzien.xls"));
        QVERIFY2(book.ok(), qPrintable(book.error));
        // 2162 rows fit in one sheet, so no second sheet is made.
        QCOMPARE(book.sheets.size(), 1);
        // 18 hours of weighings every half minute, the header and the totals.
        QCOMPARE(book.sheets[0].last_row(), 1 + 2160 + 1);
        // Row 2162, the last, is the totals row with its label in column 4.
        QCOMPARE(book.sheets[0].at(2162, 4), QVariant(QStringLiteral("RAZEM:")));
    }
};

QTEST_GUILESS_MAIN(PeerReportXls)
#include "peer_report_xls.moc"
