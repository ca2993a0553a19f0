// Generating the weighing report: which months are read, which weighings
// pass, the portions of multiple weighings, the totals and their signs, and
// the stop at a line that cannot be read.
#include "core/report/report.h"
#include "core/settings/messages.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"

#include "support/core/report_data.h"
#include "support/core/scratch_station.h"

#include <QtTest>

// Lets ReportFilter be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(ReportFilter)

namespace {

// The parse result is not checked; every text passed here uses the 'yyyy-MM-dd, hh:mm:ss' form of
// the record lines.
QDateTime at(const char *text)
{
    QDateTime t;
    parse_datetime(QString::fromLatin1(text), &t);
    return t;
}

// Gives the document numbers in the order of the report rows, so comparisons check both which
// weighings pass and their order.
QStringList docs(const Report &report)
{
    QStringList out;
    for (const ReportRow &r : report.rows)
        out << r.weight_doc;
    return out;
}

// Both ends are ISO dates; a text that does not parse gives an invalid QDate.
ReportFilter range(const char *from, const char *to)
{
    ReportFilter f;
    f.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
    f.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    return f;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

    MessageTable messages;

private slots:
    void months_of_a_range_data();
    void months_of_a_range();
    void range_reads_only_its_months_data();
    void range_reads_only_its_months();
    void long_range_looks_once();
    void text_filters_data();
    void text_filters();
    void kind_filter();
    void registration_normalisation_data();
    void registration_normalisation();
    void totals_and_their_signs();
    void totals_keep_every_digit();
    void mass_units_are_the_cells_data();
    void mass_units_are_the_cells();
    void no_weighings();
    void cells_and_icons();
    void unreadable_line_stops_generation();
    void entries_stand_for_their_weighing();
};

// Each row expects one 'yyyyMM' per calendar month touched, both ends included, in order;
// 2010-11-05 to 2012-02-01 gives 2 + 12 + 2 = 16 months.
void TestReport::months_of_a_range_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("one month") << QDate(2011, 2, 1) << QDate(2011, 2, 28) << QStringList{"201102"};
    QTest::newRow("February to March")
        << QDate(2011, 2, 27) << QDate(2011, 3, 2) << QStringList{"201102", "201103"};
    QTest::newRow("across the year end")
        << QDate(2011, 12, 20) << QDate(2012, 1, 10) << QStringList{"201112", "201201"};
    QTest::newRow("over two year ends")
        << QDate(2010, 11, 5) << QDate(2012, 2, 1)
        << QStringList{"201011", "201012", "201101", "201102", "201103", "201104",
                       "201105", "201106", "201107", "201108", "201109", "201110",
                       "201111", "201112", "201201", "201202"};
}

void TestReport::months_of_a_range()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, months);
    QStringList got;
    // report_months yields dates; only their year and month are compared.
    for (const QDate &m : report_months(from, to))
        got << m.toString(QStringLiteral("yyyyMM"));
    QCOMPARE(got, months);
}

void TestReport::range_reads_only_its_months_data()
{
    QTest::addColumn<ReportFilter>("filter");
    QTest::addColumn<QStringList>("listed");
    // Every weighing is a minute inside or outside one end of a range.
    QTest::newRow("2011-02-27 to 2011-03-02")
        << range("2011-02-27", "2011-03-02") << QStringList{"feb-27", "mar-02-end"};
    QTest::newRow("2011-12-20 to 2012-01-10")
        << range("2011-12-20", "2012-01-10") << QStringList{"dec-20", "jan-10-end"};
}

void TestReport::range_reads_only_its_months()
{
    QFETCH(ReportFilter, filter);
    QFETCH(QStringList, listed);
    ScratchStation st;
    auto w = [](const char *doc, const char *time) {
        return finished_weighing(QString::fromLatin1(doc), "PO 1", at(time), 30000, 12000);
    };
    // A weighing at 00:00:00 of a range's first day or at 23:59:59 of its last day is in; its
    // neighbour one second away is out, so feb-26-end, mar-03, dec-19-end and jan-11 never pass.
    st.put("201102.txt", record_lines({w("feb-26-end", "2011-02-26, 23:59:59"),
                                       w("feb-27", "2011-02-27, 00:00:00")}));
    st.put("201103.txt", record_lines({w("mar-02-end", "2011-03-02, 23:59:59"),
                                       w("mar-03", "2011-03-03, 00:00:00")}));
    st.put("201112.txt", record_lines({w("dec-19-end", "2011-12-19, 23:59:59"),
                                       w("dec-20", "2011-12-20, 00:00:00")}));
    st.put("201201.txt", record_lines({w("jan-10-end", "2012-01-10, 23:59:59"),
                                       w("jan-11", "2012-01-11, 00:00:00")}));
    // Files named like months that do not exist: reading them would list
    // weighings that belong to the range.
    st.put("201113.txt", record_lines({w("in-201113", "2011-12-25, 10:00:00")}));
    st.put("201200.txt", record_lines({w("in-201200", "2011-12-25, 10:00:00")}));
    st.put("201199.txt", record_lines({w("in-201199", "2011-12-25, 10:00:00")}));

    Report report;
    Result generated;
    // The assignment inside QVERIFY2 keeps the result so its error text can be shown on failure.
    QVERIFY2((generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                          filter, 0, &report))
                 .ok(),
             qPrintable(generated.error.text()));
    QCOMPARE(docs(report), listed);
    // The report keeps a copy of the filter it was generated with.
    QCOMPARE(report.filter, filter);
}

// A range of centuries reads the months that are there, after one look at
// the folder: not a look for each of its months.
void TestReport::long_range_looks_once()
{
    ScratchStation st;
    st.put("201102.txt",
           record_lines({finished_weighing("a", "PO 1", at("2011-02-27, 10:00:00"), 30000, 1)}));
    st.put("202612.txt",
           record_lines({finished_weighing("b", "PO 1", at("2026-12-01, 10:00:00"), 30000, 1)}));
    // The fault plan limited to read calls is used here only to count them; the count is taken
    // before the plan is cleared.
    file_io::FaultPlan count;
    count.only = file_io::FaultPlan::ReadCall;
    file_io::set_fault_plan(count);
    Report report;
    const Result generated =
        generate_report(DataFolder::in_working_directory(st.working_directory()),
                        range("0001-01-01", "9999-12-31"), 0, &report);
    const int reads = file_io::calls_counted();
    file_io::clear_fault_plan();
    QVERIFY2(generated.ok(), qPrintable(generated.error.text()));
    QCOMPARE(docs(report), (QStringList{"a", "b"}));
    // The range spans 9999 × 12 = 119988 months, yet only the two month files present are read.
    QCOMPARE(reads, 2);
}

void TestReport::text_filters_data()
{
    QTest::addColumn<QString>("field"); // client, material, driver or registration
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("passes");
    // Matching is by substring, ignoring case: 'BUD' lies inside 'Abc-Bud'.
    QTest::newRow("BUD in Abc-Bud") << "client"
                                    << "Abc-Bud"
                                    << "BUD" << true;
    QTest::newRow("ŻWIR in żwir płukany") << "material"
                                          << "żwir płukany"
                                          << "ŻWIR" << true;
    QTest::newRow("typed small, stored capital") << "material"
                                                 << "ŻWIR PŁUKANY"
                                                 << "płuk" << true;
    // Typed without the Polish marks, as the pickers take it too.
    QTest::newRow("ZWIR finds żwir") << "material"
                                     << "żwir"
                                     << "ZWIR" << true;
    QTest::newRow("slesin finds Ślesin") << "client"
                                         << "Żwirownia Ślesin"
                                         << "slesin" << true;
    QTest::newRow("marked filter, plain record") << "client"
                                                 << "Zwirownia Slesin"
                                                 << "ŚLESIN" << true;
    QTest::newRow("every Polish letter unmarked") << "driver"
                                                  << "ąćęłńóśźż"
                                                  << "acelnoszz" << true;
    // Dropping marks maps each letter only to its own plain form, and 'ZWIEZ' is not inside
    // 'zwir'.
    QTest::newRow("a mark does not make another letter") << "material"
                                                         << "żwir"
                                                         << "ZWIEZ" << false;
    QTest::newRow("every Polish capital") << "driver"
                                          << "ąćęłńóśźż"
                                          << "ĄĆĘŁŃÓŚŹŻ" << true;
    QTest::newRow("apostrophe") << "driver"
                                << "Jan O'Brien"
                                << "O'BRIEN" << true;
    // The record's space does not match the filter's tab.
    QTest::newRow("tab never matches") << "client"
                                       << "Abc Bud"
                                       << "ABC\tBUD" << false;
    // The space is part of the filter: 'A 12' lies across the letters and digits of 'GDA 12345'.
    QTest::newRow("registration anywhere") << "registration"
                                           << "GDA 12345"
                                           << "A 12" << true;
    // 'GDA' is not inside 'GD 12345'.
    QTest::newRow("another registration") << "registration"
                                          << "GD 12345"
                                          << "GDA" << false;
    // An empty filter passes an empty value.
    QTest::newRow("empty filter") << "client"
                                  << ""
                                  << "" << true;
}

void TestReport::text_filters()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, filter);
    QFETCH(bool, passes);
    w_record r = finished_weighing("1", "PO 1", at("2026-05-05, 10:00:00"), 30000, 12000);
    ReportFilter f = range("2026-05-05", "2026-05-05");
    // Each entry pairs a record member with the filter member that tests it; the field name picks
    // one pair, and the other members stay as finished_weighing and range made them.
    const std::pair<QString *, QString *> fields[] = {{&r.client_name, &f.client},
                                                      {&r.material_name, &f.material},
                                                      {&r.driver, &f.driver},
                                                      {&r.registry, &f.registration}};
    const int i = QStringList{"client", "material", "driver", "registration"}.indexOf(field);
    QVERIFY(i >= 0);
    *fields[i].first = value;
    *fields[i].second = filter;
    // ReportTest is checked on the record directly, with no file read.
    QCOMPARE(ReportTest(f).passes(r), passes);
}

void TestReport::kind_filter()
{
    const QDateTime t = at("2026-05-05, 10:00:00");
    // finished_weighing takes weight in, then weight out: 12000 then 30000 is a loading, 30000
    // then 12000 an unloading.
    const w_record loading = finished_weighing("L", "PO 1", t, 12000, 30000);
    const w_record unloading = finished_weighing("U", "PO 1", t, 30000, 12000);
    const w_record single = single_weighing("S", "PO 1", t, 30000, 12000);
    ReportFilter f = range("2026-05-05", "2026-05-05");
    // The letters that pass are joined in record order: All lets the single weighing through,
    // Loading and Unloading do not.
    const QList<std::pair<WeighingKind, QString>> kinds = {
        {WeighingKind::All, "LUS"}, {WeighingKind::Loading, "L"}, {WeighingKind::Unloading, "U"}};
    for (const auto &[kind, expected] : kinds) {
        f.kind = kind;
        const ReportTest test(f);
        QString passed;
        for (const w_record &r : {loading, unloading, single}) {
            if (test.passes(r))
                passed += r.weight_doc;
        }
        QCOMPARE(passed, expected);
    }
}

// By these rows, blanks are dropped, at most seven characters are kept and one space goes after
// the leading letters: 'WE1 2345X' keeps WE12345, whose letters are WE, and shows 'WE 12345'.
void TestReport::registration_normalisation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three letters, cut to seven") << "GDA 12345"
                                                 << "GDA 1234";
    QTest::newRow("two letters") << "GD12345"
                                 << "GD 12345";
    QTest::newRow("six characters stay") << "GD 123"
                                         << "GD 123";
    QTest::newRow("small letters count as letters") << "gda12345"
                                                    << "gda 1234";
    QTest::newRow("spaces anywhere") << "G D A 1 2 3"
                                     << "GDA 123";
    QTest::newRow("digit third") << "WE1 2345X"
                                 << "WE 12345";
    QTest::newRow("mostly blanks") << "  A    "
                                   << "A";
}

void TestReport::registration_normalisation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(normalise_registration(typed), shown);
    // Leaving the field again changes nothing.
    QCOMPARE(normalise_registration(shown), shown);
}

// Each weighing adds to the totals with a sign taken from its kind: the unloading's net of 1000
// counts plus, the loading's 300 minus.
void TestReport::totals_and_their_signs()
{
    ScratchStation st;
    const QDateTime t = at("2026-05-05, 10:00:00");
    w_record unloading = finished_weighing("U", "PO 1", t, 31000, 30000); // net 1000
    unloading.total_price_gross = 500;
    unloading.weight_dirty = 20;
    w_record loading = finished_weighing("L", "PO 2", t, 10000, 10300); // net 300
    loading.total_price_gross = 150;
    loading.weight_dirty = 5;
    // Equal weights count as a loading, so its stored net of 7, set below and not worked out from
    // the weights, is subtracted.
    w_record even = finished_weighing("E", "PO 3", t, 9000, 9000); // counts as a loading
    even.weight_net = 7;
    // A net of 0 adds nothing to the net total, yet its 20000 in and 8000 out are still part of
    // the weight totals.
    w_record without_value = finished_weighing("N", "PO 4", t, 20000, 8000);
    without_value.weight_net = 0;
    st.put("202605.txt", record_lines({unloading, loading, even, without_value}));

    Report report;
    Result generated;
    QVERIFY((generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                         range("2026-05-01", "2026-05-31"), 0, &report))
                .ok());
    const ReportWords words(messages);
    // Row index 4 follows the four weighings and gives the totals row.
    const QStringList totals = report_row_cells(report, words, 4);
    // One empty cell per column; only the label and the summed columns are filled.
    QStringList expected(kReportColumns);
    expected[int(ReportColumn::TimeOut)] = "RAZEM:";
    // 70000 = 31000 + 10000 + 9000 + 20000, and 57300 = 30000 + 10300 + 9000 + 8000: weights in
    // and out are summed without signs.
    expected[int(ReportColumn::WeightIn)] = "70000";
    expected[int(ReportColumn::WeightOut)] = "57300";
    // Deductions and gross values take the kind's sign: 20 - 5 = 15 and 500 - 150 = 350.00.
    expected[int(ReportColumn::WeightDirty)] = "15";
    expected[int(ReportColumn::WeightNet)] = "693"; // 1000 - 300 - 7 + 0
    expected[int(ReportColumn::TotalGross)] = "350.00";
    QCOMPARE(totals, expected);
    // Four weighings and the totals row.
    QCOMPARE(report.list_rows(), 5);
}

void TestReport::totals_keep_every_digit()
{
    // A year of heavy loads with a decimal: more digits than a single mass
    // is written with, and sums of 0.1 that floating point would blur.
    ScratchStation st;
    QList<w_record> month;
    for (int i = 0; i < 3000; ++i) {
        w_record r = finished_weighing(QString::number(i), "PO 1",
                                       at("2026-05-05, 10:00:00").addSecs(i), 40000.1, 10000.1);
        r.total_price_gross = 1234567.1;
        month << r;
    }
    // The records are written with one decimal and the report is generated with one, so mass
    // totals show one decimal and money two.
    st.put("202605.txt", record_lines(month, 1));
    Report report;
    Result generated;
    QVERIFY((generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                         range("2026-05-01", "2026-05-31"), 1, &report))
                .ok());
    const ReportWords words(messages);
    // Row index 3000, after the weighings, is the totals row: 3000 × 40000.1 = 120000300.0, 3000 ×
    // 30000.0 = 90000000.0 and 3000 × 1234567.1 = 3703701300.00.
    QCOMPARE(report_cell(report, words, 3000, ReportColumn::WeightIn), "120000300.0");
    QCOMPARE(report_cell(report, words, 3000, ReportColumn::WeightNet), "90000000.0");
    QCOMPARE(report_cell(report, words, 3000, ReportColumn::TotalGross), "3703701300.00");
}

void TestReport::mass_units_are_the_cells_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qlonglong>("units");
    // mass_units counts the value in units of the last shown decimal place: 12345.678 at two
    // decimals is 1234568 hundredths.
    QTest::newRow("whole") << 31000.0 << 0 << 31000LL;
    // 2.675 and 1.005 lie just below their halves in binary, yet both round up, as their decimal
    // text does.
    QTest::newRow("rounded half up from text") << 2.675 << 2 << 268LL;
    QTest::newRow("binary just below a half") << 1.005 << 2 << 101LL;
    QTest::newRow("more decimals than shown") << 12345.678 << 2 << 1234568LL;
    QTest::newRow("negative half away from zero") << -12.5 << 0 << -13LL;
    QTest::newRow("too small to show") << 0.004 << 2 << 0LL;
    // Only eight significant digits are kept: 123456789 becomes 123456790.
    QTest::newRow("eight significant digits") << 123456789.0 << 0 << 123456790LL;
    QTest::newRow("three decimals") << 17.125 << 3 << 17125LL;
}

void TestReport::mass_units_are_the_cells()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(qlonglong, units);
    QCOMPARE(mass_units(value, decimals), units);
    // The text built from the units matches the text built from the value, so a value and its
    // units print alike.
    QCOMPARE(units_text(units, decimals), mass_text(value, decimals));
}

void TestReport::no_weighings()
{
    ScratchStation st;
    // The filter below starts the day after this only weighing and runs through June, which has no
    // file, and generation still succeeds.
    st.put("202605.txt",
           record_lines({finished_weighing("1", "PO 1", at("2026-05-05, 10:00:00"), 3, 1)}));
    Report report;
    Result generated;
    QVERIFY((generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                         range("2026-05-06", "2026-06-30"), 0, &report))
                .ok());
    QVERIFY(report.rows.isEmpty());
    // Even with no rows the list has one row: the placeholder text in the first column and every
    // other cell empty.
    QCOMPARE(report.list_rows(), 1);
    QStringList expected(kReportColumns);
    expected[0] = "<brak ważeń>";
    QCOMPARE(report_row_cells(report, ReportWords(messages), 0), expected);
}

void TestReport::cells_and_icons()
{
    ScratchStation st;
    const QDateTime t = at("2026-05-05, 10:00:00");
    w_record full = finished_weighing("dw-1/2026", "PO 12345", t, 31000.5, 12000.25);
    full.client_name = "Żwirownia";
    full.material_code = "7";
    full.material_name = "Piasek";
    full.price_gross = 49.2;
    full.total_price_gross = 935.81;
    full.weight_dirty = 100;
    full.driver = "Jan";
    full.info = "uwaga";
    full.box_name = "paleta";
    full.update_info = "korekta";
    const w_record loading = finished_weighing("L", "PO 2", t, 100, 200);
    const w_record even = finished_weighing("E", "PO 3", t, 100, 100);
    const w_record single = single_weighing("S", "PO 4", t, 100, 200);
    // Two decimals are used for writing and for generating, so masses and prices show as x.yy.
    st.put("202605.txt", record_lines({full, loading, even, single}, 2));

    Report report;
    Result generated;
    QVERIFY((generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                         range("2026-05-05", "2026-05-05"), 2, &report))
                .ok());
    // The expected entry time is 40 minutes before t, and the net cell 19000.25 is 31000.50 -
    // 12000.25, with the 100.00 deduction not taken off it.
    QCOMPARE(report_row_cells(report, ReportWords(messages), 0),
             (QStringList{"dw-1/2026", "PO 12345", "2026-05-05, 09:20:00", "2026-05-05, 10:00:00",
                          "31000.50", "12000.25", "100.00", "19000.25", "Żwirownia", "7", "Piasek",
                          "49.20", "935.81", "Jan", "uwaga", "paleta", "korekta"}));
    // No price and no deduction leave their cells empty.
    QCOMPARE(report_cell(report, ReportWords(messages), 1, ReportColumn::PriceGross), QString());
    QCOMPARE(report_cell(report, ReportWords(messages), 1, ReportColumn::WeightDirty), QString());
    // Weight in above weight out gives Unloading, below gives Loading, a single weighing gives
    // Single, and equal weights get no icon although the totals count them as a loading.
    QList<ReportRow::Icon> icons;
    for (const ReportRow &r : report.rows)
        icons << r.icon();
    QCOMPARE(icons, (QList<ReportRow::Icon>{ReportRow::Unloading, ReportRow::Loading,
                                            ReportRow::NoIcon, ReportRow::Single}));
}

void TestReport::unreadable_line_stops_generation()
{
    ScratchStation st;
    const QDateTime may = at("2026-05-05, 10:00:00");
    st.put("202605.txt", record_lines({finished_weighing("1", "PO 1", may, 30000, 12000)}));
    // The June file's second line is written by hand between two good records, and the weighing
    // after it is never reached.
    st.put("202606.txt",
           record_lines({finished_weighing("2", "PO 1", may.addMonths(1), 30000, 12000)}) +
               "PO 1\t3\t\t\t\t\t\t2026-06-05, 09:00:00\t2026-06-05, 10:00:00\tpełny\t12000\t"
               "18000\r\n" +
               record_lines({finished_weighing("4", "PO 1", may.addMonths(1), 30000, 12000)}));
    Report report;
    // Set beforehand so the test shows that a failed run clears it.
    report.generated = true;
    Result generated;
    QVERIFY(!(generated = generate_report(DataFolder::in_working_directory(st.working_directory()),
                                          range("2026-05-01", "2026-07-31"), 0, &report))
                 .ok());
    QCOMPARE(generated.error.file, st.data_file("202606.txt"));
    QCOMPARE(generated.error.line, 2);
    // Nothing of what was read before is listed or summed.
    QVERIFY(!report.generated);
    QVERIFY(report.rows.isEmpty());
    QCOMPARE(report.totals.weight_in, 0);
}

void TestReport::entries_stand_for_their_weighing()
{
    ScratchStation st;
    const QDateTime t = at("2026-05-05, 10:00:00");
    w_record multiple = finished_weighing("M", "PO 1", t, 40000, 10000);
    multiple.material_name = "Mieszanka";
    const w_record plain = finished_weighing("P", "PO 2", t, 30000, 12000);
    st.put("202605.txt", record_lines({multiple, plain}));
    // The portions share M's document and PO number; sand is timed ten minutes before t and gravel
    // at t.
    w_record sand = finished_weighing("M", "PO 1", t.addSecs(-600), 40000, 25000);
    sand.material_name = "Piasek";
    w_record gravel = finished_weighing("M", "PO 1", t, 25000, 10000);
    gravel.material_name = "Żwir";
    // A portion weighed at the end of April belongs to May's weighing.
    w_record early = finished_weighing("M", "PO 1", at("2026-04-30, 23:55:00"), 45000, 40000);
    early.material_name = "Glina";
    st.put("202605_p.txt", record_lines({early, sand, gravel}));
    const DataFolder data = DataFolder::in_working_directory(st.working_directory());

    ReportFilter f = range("2026-05-01", "2026-05-31");
    Report report;
    Result generated;
    QVERIFY((generated = generate_report(data, f, 0, &report)).ok());
    // Without entries each weighing is one row, whether it has portions or not.
    QCOMPARE(docs(report), (QStringList{"M", "P"}));

    f.entries = true;
    QVERIFY((generated = generate_report(data, f, 0, &report)).ok());
    QStringList materials;
    for (const ReportRow &r : report.rows)
        materials << r.material_name;
    // With entries M gives way to its portions in file order, Glina's portion, timed April 30,
    // missing although its file is May's; P keeps its own row, with no material set.
    QCOMPARE(materials, (QStringList{"Piasek", "Żwir", ""}));
    // The portion row carries the month 202605 as a number.
    QCOMPARE(report.rows[0].month, 202605);

    // Each portion is tested on its own.
    f.material = "ŻWIR";
    QVERIFY((generated = generate_report(data, f, 0, &report)).ok());
    QCOMPARE(report.rows.size(), 1);
    // Only the gravel portion, out at 10000, matches, and M is not listed as a whole.
    QCOMPARE(report.rows[0].weight_out, 10000.0);

    st.put("202605_p.txt", record_lines({sand}) + "PO 1\tM\tbroken\r\n");
    QVERIFY(!(generated = generate_report(data, f, 0, &report)).ok());
    QCOMPARE(generated.error.file, st.data_file("202605_p.txt"));
    QCOMPARE(generated.error.line, 2);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
