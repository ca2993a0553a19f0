// Table printouts as lines: the page frame, the cell rules and the columns of
// the open weighings list.
#include "core/app/open_weighings_table.h"
#include "core/store/record.h"
#include "core/store/texts.h"

#include <QTest>

namespace {

// The caption is passed to the table and is also expected back, verbatim, on the bold caption
// line.
const QString kCaption = QString::fromUtf8("Lista ważeń początkowych (\"samochody na placu\"):");

// Gives eleven cells in the column order of the open weighings table. Only the document number
// depends on i, so the rows differ only in their first cell.
QStringList open_row(int i)
{
    return {QStringLiteral("dw-%1/2026").arg(i),
            "PO 1234",
            "2026-12-01, 08:00:00",
            "32000",
            QString::fromUtf8("Żwirownia Kalisz"),
            "Piasek",
            "40.00",
            "23",
            "49.20",
            "Jan Nowak",
            ""};
}

} // namespace

class TestTablePrintout : public QObject
{
    Q_OBJECT
private slots:
    void open_weighings_frame_and_rows();
    void empty_list_prints_frame_only();
    void cells_cut_pad_and_push_data();
    void cells_cut_pad_and_push();
    void cells_of_a_record_line();
};

void TestTablePrintout::open_weighings_frame_and_rows()
{
    const MessageTable messages;
    const TableDescription table = open_weighings_table(messages, kCaption);
    QList<QStringList> rows;
    // The 120 rows take the ordinal number into three digits, which the checks of rows 10 and 120
    // below rely on.
    for (int i = 1; i <= 120; ++i)
        rows << open_row(i);
    const QList<PrintoutLine> lines =
        table_printout(table, rows, make_datetime(2011, 3, 15, 8, 45, 10));
    // Four leading blank lines, a head of five (caption, date, blank, column header, blank), one
    // line per row, and a tail of two (blank, end text): 4 + 5 + 120 + 2 = 131.
    QCOMPARE(lines.size(), 4 + 5 + 120 + 2);
    // Every printed line starts with an eight-space left margin.
    const QString m(8, ' ');

    for (int i = 0; i < 4; ++i)
        QVERIFY(lines[i].isEmpty());
    QCOMPARE(lines[4], (PrintoutLine{{m + kCaption, PieceStyle::Bold}}));
    // The report date is written as yyyy/MM/dd, hh:mm.ss, with a dot before the seconds.
    QCOMPARE(printout_line_text(lines[5]),
             m + QString::fromUtf8("Data sporządzenia raportu: 2011/03/15, 08:45.10"));
    const QString header = QString::fromUtf8(
        "Lp. Nr dok.     Nr rej.    Ważenie pocz.         Masa Kontrahent                "
        "Materiał                 Cena n   VAT  Cena b Kierowca          Uwagi          ");
    // The margin is its own regular piece, so only the header text itself is underlined.
    QCOMPARE(lines[7], (PrintoutLine{{m, PieceStyle::Regular}, {header, PieceStyle::Underlined}}));
    QVERIFY(lines[8].isEmpty());

    // The ordinal is right-aligned in three characters, the first-time cell is cut to its width
    // and so loses its seconds, and the empty remarks cell is still padded out to its width.
    QCOMPARE(printout_line_text(lines[9]),
             m + QString::fromUtf8("  1 dw-1/2026   PO 1234    2026-12-01, 08:00    32000 "
                                   "Żwirownia Kalisz          Piasek                    40.00 "
                                   "   23   49.20 Jan Nowak                        "));
    // Row 120 fills the three-character ordinal column and row 10 gets one leading space, so both
    // numbers stay right-aligned.
    QCOMPARE(printout_line_text(lines[9 + 119]).left(12), m + "120 ");
    QCOMPARE(printout_line_text(lines[9 + 9]).left(12), m + " 10 ");
    QVERIFY(lines[129].isEmpty());
    QCOMPARE(lines[130],
             (PrintoutLine{{m + QStringLiteral("Koniec raportu."), PieceStyle::Italic}}));
    // The job title ends with a space. The table is printed in landscape at font size 8.
    QCOMPARE(table.job_title, QString::fromUtf8("Baza ważeń początkowych "));
    QVERIFY(table.landscape);
    QCOMPARE(table.font_size, 8);
}

void TestTablePrintout::empty_list_prints_frame_only()
{
    const MessageTable messages;
    // With no rows, only the frame is printed: the head, the blank line and the end text, each
    // trimmed here so the margin doesn't matter.
    const QList<PrintoutLine> lines = table_printout(open_weighings_table(messages, kCaption), {},
                                                     make_datetime(2026, 12, 1, 7, 5, 9));
    QStringList texts;
    for (const PrintoutLine &l : lines)
        texts << printout_line_text(l).trimmed();
    QCOMPARE(texts,
             (QStringList{"", "", "", "", kCaption,
                          QString::fromUtf8("Data sporządzenia raportu: 2026/12/01, 07:05.09"), "",
                          texts[7], "", "", "Koniec raportu."}));
    QVERIFY(texts[7].startsWith("Lp. Nr dok."));
}

// The column is an index into table.columns. Text cells are cut or padded on the right, and
// numeric cells are right-aligned. The VAT column is five wide, but a long value keeps eight
// characters and pushes the rest of the row right.
void TestTablePrintout::cells_cut_pad_and_push_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("short number padded to 11") << 0 << "dw-1"
                                               << "dw-1       ";
    QTest::newRow("registration cut to 10") << 1 << "PO 12345678"
                                            << "PO 1234567";
    QTest::newRow("mass right-aligned") << 3 << "500"
                                        << "     500";
    QTest::newRow("client cut to 25") << 4 << QString(30, 'K') << QString(25, 'K');
    QTest::newRow("VAT right-aligned in 5") << 7 << "8"
                                            << "    8";
    // "zwolniony" has nine characters; the cell keeps eight, three more than the column's width of
    // 5.
    QTest::newRow("long VAT keeps 8 and pushes") << 7 << "zwolniony"
                                                 << "zwolnion";
}

void TestTablePrintout::cells_cut_pad_and_push()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, cell);
    const MessageTable messages;
    const TableDescription table = open_weighings_table(messages, kCaption);
    // table_cell works on a single column description, independent of the rest of the row.
    QCOMPARE(table_cell(text, table.columns[column]), cell);

    // Within a row the columns after a cell start where its width says,
    // pushed right only by the characters a cell keeps beyond its width.
    QStringList a = open_row(1);
    QStringList b = open_row(1);
    b[column] = text;
    const QString row_a = table_row(table, 1, a);
    const QString row_b = table_row(table, 1, b);
    // Worked example: for the VAT row the cell is 8 long and the width is 5, so the driver moves 3
    // places right. Cells within their width give 0.
    const int pushed = std::max(0, int(cell.size()) - table.columns[column].width);
    // The driver's name lies after every column the rows change, so its position shows any push.
    QCOMPARE(row_b.indexOf("Jan Nowak"), row_a.indexOf("Jan Nowak") + pushed);
}

void TestTablePrintout::cells_of_a_record_line()
{
    w_record r;
    r.weight_doc = "dw-5/2026";
    r.registry = "KR 5";
    r.time_in = make_datetime(2026, 12, 2, 6, 30, 0);
    r.weight_in = 15000;
    r.weight_net = 15000;
    r.client_name = "Klient";
    r.material_name = "Gruz";
    r.price_net = 12.5;
    r.vat = "zw.";
    r.driver = "Kierowca";
    r.info = "uwaga";
    // format_record builds the tab-separated line and open_weighing_cells splits it into the
    // table's eleven cells. The net price 12.5 becomes "12.50", the gross price cell is empty and
    // the first time keeps its seconds.
    QCOMPARE(open_weighing_cells(format_record(r, 0)),
             (QStringList{"dw-5/2026", "KR 5", "2026-12-02, 06:30:00", "15000", "Klient", "Gruz",
                          "12.50", "zw.", "", "Kierowca", "uwaga"}));
    // A line with fewer fields is still filled out to eleven cells.
    QCOMPARE(open_weighing_cells("only\ttwo").size(), 11);
}

QTEST_GUILESS_MAIN(TestTablePrintout)
#include "tst_table_printout.moc"
