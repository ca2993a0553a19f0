// The template reports: which weighings a template takes from which months,
// the range they may span, and the cells of the summary and the day sheets,
// checked as values and once as a written workbook.
#include "core/report/template_report.h"
#include "core/settings/messages.h"

#include "support/core/report_data.h"
#include "support/core/scratch_station.h"
#include "support/core/workbook_reader.h"

#include <QtTest>

namespace {

// Parses with parse_datetime and ignores its result, so each text given here must be one that
// parse_datetime accepts, in the "yyyy-MM-dd, hh:mm:ss" form used throughout.
QDateTime at(const char *text)
{
    QDateTime t;
    parse_datetime(QString::fromLatin1(text), &t);
    return t;
}

// Builds a finished record for the collecting tests. It passes net + 5000 and 5000 to
// finished_weighing, so the two differ by exactly net: net 4 gives 5004 and 5000. The client is
// read as UTF-8 and the other texts as Latin-1.
w_record weighing(const char *doc, const char *time_out, const char *client, const char *registry,
                  const char *material, double net)
{
    w_record r = finished_weighing(QString::fromLatin1(doc), QString::fromLatin1(registry),
                                   at(time_out), net + 5000, 5000);
    r.client_shortname = QString::fromUtf8(client);
    r.material_code = QString::fromLatin1(material);
    return r;
}

// Builds a weighing in the form the sheet builders take, with no record or file in between, so the
// sheet tests can set each field directly.
TemplateWeighing taken(const char *time_out, const char *client, const char *registry,
                       const char *material, double net)
{
    TemplateWeighing w;
    w.time_out = at(time_out);
    w.weight_net = net;
    w.client_shortname = QString::fromUtf8(client);
    w.registry = QString::fromLatin1(registry);
    w.material_code = QString::fromLatin1(material);
    return w;
}

// Two clients and two materials. The collecting test shows that matching is by whole value, since
// client ABCD and material P are left out.
ReportTemplate gravel_template()
{
    ReportTemplate t;
    t.name = QStringLiteral("kruszywa");
    t.header1 = QStringLiteral("Kopalnia Kruszyw");
    t.header2 = QStringLiteral("Wydania");
    t.client_shortnames = {QStringLiteral("BUDEX"), QStringLiteral("ABC")};
    t.material_codes = {QStringLiteral("P1"), QStringLiteral("Z2")};
    return t;
}

// The styles the sheets give to day sums and totals: the same two-decimal, thousands-grouped
// format, bold only in the totals rows.
CellStyle sum{false, QStringLiteral("#,##0.00")};
CellStyle bold_sum{true, QStringLiteral("#,##0.00")};

// Compares only the two fields the tests look at: bold and number format.
bool same_style(const CellStyle &a, const CellStyle &b)
{
    return a.bold == b.bold && a.number_format == b.number_format;
}

} // namespace

class TestTemplateReport : public QObject
{
    Q_OBJECT

private slots:
    void range_limits_data();
    void range_limits();
    void collects_the_templates_weighings_of_the_range();
    void collects_at_most_5000();
    void columns_first_met_then_ordered();
    void summary_sums_a_day_in_one_cell();
    void day_sheet_grows_past_twenty_weighings();
    void at_most_62_day_sheets();
    void workbooks_read_back();
    void proposed_name_data();
    void proposed_name();
};

// 2012 is a leap year, so 2012-01-01 plus 62 days is 2012-03-03 (31 + 29 + 2). A span of up to 62
// days after the start passes, 63 is too long, and equal dates count as one valid day.
void TestTemplateReport::range_limits_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("range");
    QTest::newRow("one day") << QDate(2012, 1, 1) << QDate(2012, 1, 1) << int(TemplateRange::Valid);
    QTest::newRow("62 days after the start")
        << QDate(2012, 1, 1) << QDate(2012, 3, 3) << int(TemplateRange::Valid);
    QTest::newRow("63 days after the start")
        << QDate(2012, 1, 1) << QDate(2012, 3, 4) << int(TemplateRange::TooLong);
    QTest::newRow("70 days") << QDate(2012, 1, 1) << QDate(2012, 3, 11)
                             << int(TemplateRange::TooLong);
    QTest::newRow("end before start")
        << QDate(2012, 1, 2) << QDate(2012, 1, 1) << int(TemplateRange::Reversed);
}

void TestTemplateReport::range_limits()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, range);
    // The enum is compared as an int because the data column holds int.
    QCOMPARE(int(check_template_range(from, to)), range);
}

void TestTemplateReport::collects_the_templates_weighings_of_the_range()
{
    ScratchStation st;
    st.put("201112.txt",
           record_lines({weighing("a", "2011-12-31, 23:59:59", "ABC", "PO 1", "P1", 1)}));
    // Of January's six records, b at 23:59:59 on the 19th falls before the range, e's client ABCD
    // is not in the template and neither is f's material P. That leaves c (3) and d (4).
    st.put("201201.txt",
           record_lines({weighing("b", "2012-01-19, 23:59:59", "ABC", "PO 1", "P1", 2),
                         weighing("c", "2012-01-31, 08:00:00", "ABC", "PO 1", "P1", 3),
                         weighing("d", "2012-01-20, 00:00:00", "BUDEX", "PO 2", "Z2", 4),
                         weighing("e", "2012-01-25, 10:00:00", "ABCD", "PO 1", "P1", 5),
                         weighing("f", "2012-01-25, 11:00:00", "ABC", "PO 1", "P", 6)}));
    // g at 23:59:59 on the 10th is kept because the range takes whole days, h at midnight on the
    // 11th is not, and i (9) is kept.
    st.put("201202.txt",
           record_lines({weighing("g", "2012-02-10, 23:59:59", "BUDEX", "PO 2", "P1", 7),
                         weighing("h", "2012-02-11, 00:00:00", "ABC", "PO 1", "P1", 8),
                         weighing("i", "2012-02-01, 06:00:00", "ABC", "PO 3", "Z2", 9)}));
    // j is dated in February but lies in the March file, so it is not collected.
    st.put("201203.txt",
           record_lines({weighing("j", "2012-02-05, 10:00:00", "ABC", "PO 1", "P1", 10)}));
    QList<TemplateWeighing> weighings;
    const Result r = collect_template_weighings(
        DataFolder::in_working_directory(st.working_directory()), gravel_template(),
        QDate(2012, 1, 20), QDate(2012, 2, 10), &weighings);
    QVERIFY2(r.ok(), qPrintable(r.error.text()));
    // The nets come out in time order: d on the 20th precedes c on the 31st even though c comes
    // first in the file, giving 4, 3, 9, 7.
    QList<double> nets;
    for (const TemplateWeighing &w : weighings)
        nets << w.weight_net;
    // Only January and February are read, in order of the second weighing.
    QCOMPARE(nets, (QList<double>{4, 3, 9, 7}));
    // The third weighing, i, carries its own registry, client and material through to the
    // collected weighing.
    QCOMPARE(weighings[2].registry, QStringLiteral("PO 3"));
    QCOMPARE(weighings[2].client_shortname, QStringLiteral("ABC"));
    QCOMPARE(weighings[2].material_code, QStringLiteral("Z2"));

    // A line that cannot be read stops the collecting.
    st.put("201202.txt", "nie rekord\r\n");
    // The same list is passed again, and only the failed result is checked, not what the list then
    // holds.
    QVERIFY(collect_template_weighings(DataFolder::in_working_directory(st.working_directory()),
                                       gravel_template(), QDate(2012, 1, 20), QDate(2012, 2, 10),
                                       &weighings)
                .failed());
}

void TestTemplateReport::collects_at_most_5000()
{
    ScratchStation st;
    QList<w_record> records;
    // Ten more January records than the limit, with nets 0, 1, 2 and so on, so each net also gives
    // the record's place in the file.
    for (int i = 0; i < kTemplateReportMaxWeighings + 10; ++i)
        records << weighing("x", "2012-01-20, 00:00:00", "ABC", "PO 1", "P1", i);
    st.put("201201.txt", record_lines(records));
    st.put("201202.txt",
           record_lines({weighing("y", "2012-02-01, 00:00:00", "ABC", "PO 1", "P1", 1)}));
    QList<TemplateWeighing> weighings;
    // Starts at -1 so the check below shows the count was written.
    int left_out = -1;
    QVERIFY(collect_template_weighings(DataFolder::in_working_directory(st.working_directory()),
                                       gravel_template(), QDate(2012, 1, 1), QDate(2012, 2, 28),
                                       &weighings, &left_out)
                .ok());
    QCOMPARE(weighings.size(), kTemplateReportMaxWeighings);
    // The last kept net is the limit minus one, so the records met first are kept and the later
    // ones dropped.
    QCOMPARE(weighings.last().weight_net, double(kTemplateReportMaxWeighings - 1));
    // The ten of January past the limit and the one of February are told.
    QCOMPARE(left_out, 11);
    // The text must name the limit and the count, and a count of 0 gives an empty text.
    const QString told = template_report_cut_text(MessageTable(), left_out);
    QVERIFY2(told.contains("5000") && told.contains(": 11 "), qPrintable(told));
    QVERIFY(template_report_cut_text(MessageTable(), 0).isEmpty());
}

void TestTemplateReport::columns_first_met_then_ordered()
{
    // 205 vehicles, met from the last in order to the first: the 200 met
    // first are kept, then put in order.
    QList<TemplateWeighing> weighings;
    // Registries are zero-padded to three digits so text order matches number order. Met from PO
    // 205 downward, the 200 kept run from PO 205 to PO 006, and once sorted they begin with PO
    // 006.
    for (int i = 205; i >= 1; --i) {
        TemplateWeighing w = taken("2012-01-20, 08:00:00", "ABC", "", "P1", 1);
        w.registry = QStringLiteral("PO %1").arg(i, 3, 10, QLatin1Char('0'));
        // Each vehicle is added twice, and a repeat takes no column: otherwise only 100 vehicles
        // would fill the 200 columns.
        weighings << w << w;
    }
    // AAA's weighing is on the 21st, outside the first range. Even for the range ending on the
    // 21st it is met after 200 columns are taken, so the columns still start with ABC although AAA
    // would sort first.
    weighings << taken("2012-01-21, 08:00:00", "AAA", "PO 001", "P1", 1);
    const QList<TemplateColumn> columns = template_columns(weighings, "2012-01-20", "2012-01-20");
    QCOMPARE(columns.size(), kTemplateReportMaxColumns);
    QCOMPARE(columns.first().registry, QStringLiteral("PO 006"));
    QCOMPARE(columns.last().registry, QStringLiteral("PO 205"));
    QCOMPARE(template_columns(weighings, "2012-01-20", "2012-01-21").first().client_shortname,
             QStringLiteral("ABC"));
}

void TestTemplateReport::summary_sums_a_day_in_one_cell()
{
    const QList<TemplateWeighing> weighings = {
        taken("2012-01-20, 08:00:00", "BUDEX", "PO 2", "P1", 1000.5),
        taken("2012-01-20, 09:00:00", "ABC", "PO 1", "Z2", 300),
        taken("2012-01-20, 10:00:00", "BUDEX", "PO 2", "P1", 2000.25),
        taken("2012-01-22, 10:00:00", "BUDEX", "PO 2", "P1", 700),
        taken("2012-01-22, 11:00:00", "ABC", "PO 1", "P1", 50),
    };
    // The range runs to the 31st, but only the dates with weighings, the 20th and the 22nd, get
    // rows 9 and 10.
    const SheetData s =
        summary_sheet(gravel_template(), QDate(2012, 1, 20), QDate(2012, 1, 31), weighings);
    QCOMPARE(s.name, QStringLiteral("Raport_zbiorczy"));
    // Column 1, holding the labels and dates, gets width 10.71.
    QCOMPARE(s.column_widths.value(1), 10.71);
    QCOMPARE(s.at(1, 2), QVariant(QStringLiteral("Kopalnia Kruszyw")));
    QCOMPARE(s.at(2, 2), QVariant(QStringLiteral("Wydania")));
    QCOMPARE(s.at(3, 2), QVariant(QStringLiteral("Raport za okres: 2012-01-20 - 2012-01-31")));
    // Columns by client, registration, material; a client's run named once.
    const QList<QVariant> heads = {"Klient:", "ABC",       {},
                                   "BUDEX",   "Nr. rej.:", "PO 1",
                                   {},        "PO 2",      QString::fromUtf8("Materiał:"),
                                   "P1",      "Z2",        "P1",
                                   "Data",    {},          {},
                                   {}};
    // Reads rows 5 to 8 left to right: i / 4 picks the row and i % 4 the column, so heads[6] is
    // row 6, column 3. Empty entries compare as empty text, so those cells must be blank.
    for (int i = 0; i < heads.size(); ++i)
        QCOMPARE(s.at(5 + i / 4, 1 + i % 4).toString(), heads[i].toString());
    // Row 5's label and client names are bold, while the registrations in row 6 are not.
    QVERIFY(s.cell(5, 1).style.bold && s.cell(5, 2).style.bold && s.cell(5, 4).style.bold);
    QVERIFY(!s.cell(6, 2).style.bold);
    // A row per day; two weighings of one combination on a day in one cell.
    QCOMPARE(s.at(9, 1), QVariant(QStringLiteral("2012-01-20")));
    QCOMPARE(s.at(10, 1), QVariant(QStringLiteral("2012-01-22")));
    // Sorted by client, registration and then material, column 2 is ABC/PO 1/P1, column 3 ABC/PO
    // 1/Z2 and column 4 BUDEX/PO 2/P1. So 1000.5 + 2000.25 on the 20th make 3000.75 in column 4.
    QCOMPARE(s.at(9, 4), QVariant(3000.75));
    QVERIFY(same_style(s.cell(9, 4).style, sum));
    QCOMPARE(s.at(10, 4), QVariant(700.0));
    QCOMPARE(s.at(9, 3), QVariant(300.0));
    // A combination with no weighing on a day leaves its cell null, not 0.
    QVERIFY(s.at(10, 3).isNull());
    QCOMPARE(s.at(10, 2), QVariant(50.0));
    QVERIFY(s.at(9, 2).isNull());
    // The totals row right below the days, bold.
    QCOMPARE(s.at(11, 1), QVariant(QStringLiteral("Razem:")));
    QVERIFY(s.cell(11, 1).style.bold);
    QCOMPARE(s.at(11, 2), QVariant(50.0));
    QCOMPARE(s.at(11, 3), QVariant(300.0));
    // Each total sums its column over the days: 3000.75 + 700 = 3700.75.
    QCOMPARE(s.at(11, 4), QVariant(3700.75));
    QVERIFY(same_style(s.cell(11, 4).style, bold_sum));
    QCOMPARE(s.last_row(), 11);
    // Headers, rows 5 to 8, the day dates, the sums and the totals row.
    QCOMPARE(s.cells.size(), 3 + 3 + 3 + 4 + 1 + 2 + 4 + 4);
}

void TestTemplateReport::day_sheet_grows_past_twenty_weighings()
{
    // Twenty-five ABC weighings of 1 to 25 kg and one BUDEX on the 20th, and two BUDEX on the
    // 21st, giving one sheet for each day with weighings.
    QList<TemplateWeighing> weighings;
    for (int i = 1; i <= 25; ++i)
        weighings << taken("2012-01-20, 08:00:00", "ABC", "PO 1", "P1", i);
    weighings << taken("2012-01-20, 09:00:00", "BUDEX", "PO 2", "Z2", 7);
    weighings << taken("2012-01-21, 09:00:00", "BUDEX", "PO 2", "Z2", 8);
    weighings << taken("2012-01-21, 10:00:00", "BUDEX", "PO 2", "Z2", 9);
    const QList<SheetData> sheets = detailed_sheets(gravel_template(), weighings);
    QCOMPARE(sheets.size(), 2);
    const SheetData &busy = sheets[0];
    QCOMPARE(busy.name, QStringLiteral("2012-01-20"));
    QCOMPARE(busy.at(3, 2), QVariant(QString::fromUtf8("Raport za dzień: 2012-01-20")));
    QCOMPARE(busy.at(8, 1), QVariant(QStringLiteral("Lp.")));
    // Row 8 heads the numbered list, and weighing n of a column sits in row 8 + n beside its
    // number n.
    for (int n = 1; n <= 25; ++n) {
        QCOMPARE(busy.at(8 + n, 1), QVariant(double(n)));
        QCOMPARE(busy.at(8 + n, 2), QVariant(double(n)));
    }
    // BUDEX is column 3 that day, with its single weighing in row 9 and nothing below it.
    QCOMPARE(busy.at(9, 3), QVariant(7.0));
    QVERIFY(busy.at(10, 3).isNull());
    // With 25 rows the totals move to row 9 + 25 = 34, and ABC's total is 1 + 2 + … + 25 = 325.
    QCOMPARE(busy.at(34, 1), QVariant(QStringLiteral("Razem:")));
    QCOMPARE(busy.at(34, 2), QVariant(325.0));
    QCOMPARE(busy.at(34, 3), QVariant(7.0));
    QVERIFY(same_style(busy.cell(34, 2).style, bold_sum));
    QCOMPARE(busy.last_row(), 34);

    // A day of up to twenty has its totals in row 29.
    const SheetData &quiet = sheets[1];
    QCOMPARE(quiet.name, QStringLiteral("2012-01-21"));
    // On the 21st only BUDEX weighed, so it takes column 2 of that sheet.
    QCOMPARE(quiet.at(5, 2), QVariant(QStringLiteral("BUDEX")));
    // The list is numbered to 20 even with two weighings, so the totals stay in row 29 and sum 8 +
    // 9 = 17.
    QCOMPARE(quiet.at(28, 1), QVariant(20.0));
    QCOMPARE(quiet.at(9, 2), QVariant(8.0));
    QCOMPARE(quiet.at(10, 2), QVariant(9.0));
    QCOMPARE(quiet.at(29, 1), QVariant(QStringLiteral("Razem:")));
    QCOMPARE(quiet.at(29, 2), QVariant(17.0));
    QCOMPARE(quiet.last_row(), 29);
}

void TestTemplateReport::at_most_62_day_sheets()
{
    // 2012-01-01 to 2012-03-03 is a range of 63 days.
    QList<TemplateWeighing> weighings;
    // One weighing at noon on each day from 2012-01-01 to 2012-03-03.
    for (QDate d(2012, 1, 1); d <= QDate(2012, 3, 3); d = d.addDays(1)) {
        TemplateWeighing w = taken("2012-01-01, 12:00:00", "ABC", "PO 1", "P1", 1);
        w.time_out.setDate(d);
        weighings << w;
    }
    QCOMPARE(weighings.size(), 63);
    const QList<SheetData> sheets = detailed_sheets(gravel_template(), weighings);
    // The first 62 days get sheets, and 2012-03-03, the 63rd, gets none.
    QCOMPARE(sheets.size(), 62);
    QCOMPARE(sheets.first().name, QStringLiteral("2012-01-01"));
    QCOMPARE(sheets.last().name, QStringLiteral("2012-03-02"));
}

void TestTemplateReport::workbooks_read_back()
{
    // ABC/PO 1/P1 sorts before BUDEX/PO 2/P1, so the BUDEX weighing lands in column 3 of the
    // summary, in row 9 for the 20th.
    const QList<TemplateWeighing> weighings = {
        taken("2012-01-20, 08:00:00", "BUDEX", "PO 2", "P1", 1000.5),
        taken("2012-01-21, 10:00:00", "ABC", "PO 1", "P1", 2000),
    };
    const QDate from(2012, 1, 20), to(2012, 1, 21);
    QTemporaryDir dir;
    const QString summary = dir.filePath("zbio.xlsx");
    const QString detailed = dir.filePath("szcz.xlsx");
    // Both kinds are written as .xlsx and read back, so the value, style and number-format checks
    // hold for the written file and not only for the sheet data.
    QVERIFY(save_template_report(summary, WorkbookFormat::Xlsx, TemplateReportKind::Summary,
                                 gravel_template(), from, to, weighings, {})
                .ok());
    QVERIFY(save_template_report(detailed, WorkbookFormat::Xlsx, TemplateReportKind::Detailed,
                                 gravel_template(), from, to, weighings, {})
                .ok());

    const Workbook one = read_workbook(summary);
    QVERIFY2(one.ok(), qPrintable(one.error));
    QCOMPARE(one.sheets.size(), 1);
    const WorkbookSheet &s = one.sheets[0];
    QCOMPARE(s.name, QStringLiteral("Raport_zbiorczy"));
    QCOMPARE(s.at(9, 3), QVariant(1000.5));
    QCOMPARE(s.cell(9, 3).number_format, QStringLiteral("#,##0.00"));
    QVERIFY(!s.cell(9, 3).bold);
    // Row 11 is the bold totals row directly below the two day rows.
    QCOMPARE(s.at(11, 3), QVariant(1000.5));
    QVERIFY(s.cell(11, 3).bold);
    QVERIFY(s.cell(5, 2).bold);

    const Workbook days = read_workbook(detailed);
    QVERIFY2(days.ok(), qPrintable(days.error));
    QCOMPARE(days.sheets.size(), 2);
    QCOMPARE(days.sheets[0].name, QStringLiteral("2012-01-20"));
    QCOMPARE(days.sheets[1].name, QStringLiteral("2012-01-21"));
    // The 21st has only ABC, in column 2, and with fewer than twenty weighings its totals are in
    // row 29.
    QCOMPARE(days.sheets[1].at(9, 2), QVariant(2000.0));
    QCOMPARE(days.sheets[1].at(29, 1), QVariant(QStringLiteral("Razem:")));
    QVERIFY(days.sheets[1].cell(29, 2).bold);
}

void TestTemplateReport::proposed_name_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    // Kind 0 is the summary with prefix zbio and kind 1 the detailed report with szcz. Format 0
    // gives .xls and format 1 gives .xlsx, and the two dates are joined by a double underscore.
    QTest::newRow("summary of a template as .xls")
        << 0 << "kruszywa" << 0 << "zbio_kruszywa_2012-01-20__2012-02-10.xls";
    // An empty template name drops both the name and the underscore after it.
    QTest::newRow("detailed without a template as .xlsx")
        << 1 << "" << 1 << "szcz_2012-01-20__2012-02-10.xlsx";
}

void TestTemplateReport::proposed_name()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString folder = dir.filePath("raporty");
    QCOMPARE(template_report_path(folder, TemplateReportKind(kind), name, QDate(2012, 1, 20),
                                  QDate(2012, 2, 10), WorkbookFormat(format)),
             folder + QLatin1Char('/') + file);
    // raporty did not exist in the fresh temporary folder, so template_report_path creates it.
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_GUILESS_MAIN(TestTemplateReport)
#include "tst_template_report.moc"
