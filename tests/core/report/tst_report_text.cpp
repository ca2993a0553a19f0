// What the report makes of its list: the printed lines, the clipboard text
// and the CSV. The saved text file is compared byte for byte in tst_golden.
#include "core/report/report_clipboard.h"
#include "core/report/report_csv.h"
#include "core/report/report_text.h"
#include "core/settings/messages.h"

#include "support/core/report_data.h"

#include <QtTest>

namespace {

// A fixed moment, so the stamp lines and the print job title come out the same on every run;
// paper_lines expects it as "2026-05-31, 17:04.09".
const QDateTime kNow = make_datetime(2026, 5, 31, 17, 4, 9);

// A generated report of `count` weighings, built in memory.
Report report_of(int count)
{
    // Every row is the same weighing under its own document number dw-N/2026, so the tests can
    // tell rows apart by their first cell.
    Report report;
    report.generated = true;
    report.filter.from = QDate(2026, 5, 1);
    report.filter.to = QDate(2026, 5, 31);
    for (int i = 0; i < count; ++i) {
        // The given time comes out as the end of the weighing, with the start 40 minutes earlier
        // ("09:20" and "10:00" in paper_lines). 30000.5 in and 12000 out make a net of 18000.5.
        w_record r = finished_weighing(QStringLiteral("dw-%1/2026").arg(i + 1), "PO 1",
                                       make_datetime(2026, 5, 5, 10, 0, 0), 30000.5, 12000);
        // The comma and the quotes exercise CSV quoting. On paper the client column keeps only its
        // first 20 characters, "Żwirownia, Kowalski ".
        r.client_name = QStringLiteral("Żwirownia, Kowalski i \"Syn\"");
        // A code that looks like a number stays text: the clipboard keeps "1.5" even when its
        // separator is ','.
        r.material_code = "1.5";
        r.price_gross = 49.2;
        r.total_price_gross = 885.6;
        report.rows.append(ReportRow::of(r, 202605));
    }
    // One decimal: masses print as "12000.0", and totals are counted in tenths.
    report.decimals = 1;
    // Totals are held in units of the last decimal: with one row, 300005 prints as "30000,5" in
    // clipboard_cells.
    report.totals.weight_in = 300005 * count;
    return report;
}

} // namespace

class TestReportText : public QObject
{
    Q_OBJECT

    MessageTable messages;

private slots:
    void paper_lines();
    void clipboard_first_row_data();
    void clipboard_first_row();
    void clipboard_rows_data();
    void clipboard_rows();
    void clipboard_cells();
    void csv();
};

void TestReportText::paper_lines()
{
    Report report = report_of(1);
    report.filter.driver = "NOWAK";
    const ReportWords words(messages);
    const QList<PrintoutLine> lines = report_paper_lines(report, words, kNow);
    const QString margin(8, QLatin1Char(' '));
    QList<PrintoutLine> head = lines.mid(0, 10);
    // The page opens with four empty lines, and every text line after them starts with an 8-blank
    // margin.
    QCOMPARE(head.mid(0, 4), QList<PrintoutLine>(4));
    QCOMPARE(head[4],
             (PrintoutLine{{margin + words.title + "2026-05-01 - 2026-05-31", PieceStyle::Bold}}));
    QCOMPARE(printout_line_text(head[5]),
             margin + "Data sporządzenia raportu: 2026-05-31, 17:04.09");
    QCOMPARE(printout_line_text(head[6]), margin + "Inne ograniczenia :");
    QCOMPARE(printout_line_text(head[7]), margin + "Kierowca:: NOWAK");
    QCOMPARE(head[8], PrintoutLine());
    // Paper leaves out "Opak.", "Kod mat.", "Uwagi", "Naz. opak." and
    // "Korekta masy"; only the captions are underlined.
    QCOMPARE(head[9],
             (PrintoutLine{{margin, PieceStyle::Regular},
                           {"Nr dok.     Nr rej.   Ważenie pocz.     Ważenie końc.      Masa1  "
                            "Masa2  Netto Kontrahent           Materiał           Cena b "
                            "Wartość b Kierowca        ",
                            PieceStyle::Underlined}}));
    // The cells sit in fixed-width columns. An empty material fills 18 blanks, and the price and
    // value are right-aligned with two decimals.
    QCOMPARE(printout_line_text(lines[11]),
             margin + "dw-1/2026   PO 1      2026-05-05, 09:20 2026-05-05, 10:00 30000.5 " +
                 "12000.0 18000.5 Żwirownia, Kowalski " + " " + QString(18, ' ') + " " + " 49.20 " +
                 "  885.60 " + QString(15, ' ') + " ");
    // The rule over "RAZEM:" and the masses, and over the value total.
    QCOMPARE(lines[12], (PrintoutLine{{margin, PieceStyle::Regular},
                                      {QString(51, ' '), PieceStyle::Regular},
                                      {QString(27, ' '), PieceStyle::Underlined},
                                      {QString(48, ' '), PieceStyle::Regular},
                                      {QString(8, ' '), PieceStyle::Underlined}}));
    QVERIFY(printout_line_text(lines[13]).startsWith(margin + QString(51, ' ') + "RAZEM:"));
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines[14], PrintoutLine());
    QCOMPARE(lines[15], (PrintoutLine{{margin + "Koniec raportu.", PieceStyle::Italic}}));
    // The job title is the message text followed by the same stamp as the page.
    QCOMPARE(report_job_title(messages.text("M_FREPORT_PRINTER_TITLE"), kNow),
             "Raport ważeń 2026-05-31, 17:04.09");
}

void TestReportText::clipboard_first_row_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("first"); // from 0; -1: refused
    // The typed number counts from 1 and the result from 0, up to the 2500 rows passed in: "2500"
    // gives 2499 and "2501" is refused.
    QTest::newRow("first row") << "1" << 0;
    QTest::newRow("last row") << "2500" << 2499;
    QTest::newRow("blanks around") << " 2000 " << 1999;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("past the end") << "2501" << -1;
    QTest::newRow("negative") << "-3" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("letters") << "dwa" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestReportText::clipboard_first_row()
{
    QFETCH(QString, typed);
    QFETCH(int, first);
    // value_or(-1) turns a refused entry (an empty optional) into the -1 of the table.
    QCOMPARE(report_clipboard_first_row(typed, 2500).value_or(-1), first);
}

void TestReportText::clipboard_rows_data()
{
    QTest::addColumn<int>("weighings");
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("first_caption");
    QTest::addColumn<QString>("last_caption");
    QTest::addColumn<int>("rows");
    // 2499 weighings and the totals row make a list of 2500 rows.
    QTest::newRow("from row 2000 to the end") << 2499 << 1999 << "dw-2000/2026"
                                              << "" << 501;
    QTest::newRow("from row 1") << 2499 << 0 << "dw-1/2026"
                                << "dw-1000/2026" << 1000;
    QTest::newRow("short list with totals") << 3 << 0 << "dw-1/2026"
                                            << "" << 4;
}

void TestReportText::clipboard_rows()
{
    QFETCH(int, weighings);
    QFETCH(int, first);
    QFETCH(QString, first_caption);
    QFETCH(QString, last_caption);
    QFETCH(int, rows);
    const Report report = report_of(weighings);
    const ReportWords words(messages);
    const QString text = report_clipboard_text(report, words, first, QLatin1Char('.'));
    QVERIFY(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    // The text ends with CR LF, so splitting leaves an empty last item, which is dropped here.
    lines.removeLast();
    // One line more than the rows, for the caption line.
    QCOMPARE(lines.size(), rows + 1);
    QCOMPARE(lines[0], words.columns.join('\t'));
    QCOMPARE(lines[1].section('\t', 0, 0), first_caption);
    QCOMPARE(lines.last().section('\t', 0, 0), last_caption);
    QVERIFY(text.size() < 1000000);
}

void TestReportText::clipboard_cells()
{
    const Report report = report_of(1);
    const QString text = report_clipboard_text(report, ReportWords(messages), 0, QLatin1Char(','));
    const QStringList lines = text.split("\r\n");
    // Masses and money take the system's separator; other texts keep theirs.
    QCOMPARE(lines[1].split('\t'),
             (QStringList{"dw-1/2026", "PO 1", "2026-05-05, 09:20:00", "2026-05-05, 10:00:00",
                          "30000,5", "12000,0", "", "18000,5", "Żwirownia, Kowalski i \"Syn\"",
                          "1.5", "", "49,20", "885,60", "", "", "", ""}));
    // The totals row puts "RAZEM:" in the fourth cell and the mass-in total after it.
    QCOMPARE(lines[2].split('\t').mid(3, 2), (QStringList{"RAZEM:", "30000,5"}));
}

void TestReportText::csv()
{
    Report report = report_of(2);
    const QByteArray csv = report_csv(report, ReportWords(messages));
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.size(), 4); // header, two weighings, the empty text after the last CR LF
    // UTF-8, comma-separated, each line ending in CR LF, so splitting on LF leaves a CR on every
    // line.
    QCOMPARE(lines[0], QString("Nr dok.,Nr rej.,Ważenie pocz.,Ważenie końc.,Masa1,Masa2,Opak.,"
                               "Netto,Kontrahent,Kod mat.,Materiał,Cena b,Wartość b,Kierowca,"
                               "Uwagi,Naz. opak.,Korekta masy\r")
                           .toUtf8());
    // Cells holding a comma or a quote are quoted, with the inner quotes doubled. Numbers keep '.'
    // here, unlike the clipboard.
    QCOMPARE(lines[1], QString("dw-1/2026,PO 1,\"2026-05-05, 09:20:00\",\"2026-05-05, 10:00:00\","
                               "30000.5,12000.0,,18000.5,\"Żwirownia, Kowalski i \"\"Syn\"\"\","
                               "1.5,,49.20,885.60,,,,\r")
                           .toUtf8());
    // No totals row, also when nothing was listed.
    QCOMPARE(report_csv(report_of(0), ReportWords(messages)).count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestReportText)
#include "tst_report_text.moc"
