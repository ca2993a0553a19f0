// A table printout on the line device, written to a PDF file of our own so
// its text can be read back.
#include "core/app/open_weighings_table.h"
#include "core/store/texts.h"
#include "gui/print/LinePrinter.h"

#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Waits at most 30 seconds and returns only standard output decoded as UTF-8; a tool that is
// missing or too slow gives empty or partial text, so the checks on it fail instead of the test
// hanging.
QString tool_output(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestTablePrint : public QObject
{
    Q_OBJECT
private slots:
    void monospaced_font();
    void rows_run_over_pages_without_header();
};

void TestTablePrint::monospaced_font()
{
    // QFontInfo describes the font actually matched, so a fixed-pitch family that is not installed
    // fails here, with the substituted family named in the message.
    const QFontInfo info(LinePrinter::table_font(8));
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
}

void TestTablePrint::rows_run_over_pages_without_header()
{
    const MessageTable messages;
    const TableDescription table = open_weighings_table(messages, "Lista");
    QList<QStringList> rows;
    // 120 rows must run onto a second landscape page; each row's document number carries its
    // index, which the page checks below match.
    for (int i = 1; i <= 120; ++i)
        rows << QStringList{QStringLiteral("dw-%1/2026").arg(i),
                            "PO 1234",
                            "2026-12-01, 08:00:00",
                            "32000",
                            QString::fromUtf8("Żwirownia"),
                            "Piasek",
                            "40.00",
                            "23",
                            "49.20",
                            "Jan Nowak",
                            ""};
    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageOrientation(QPageLayout::Landscape);
    QString error;
    QVERIFY2(print_lines(printer, table_printout(table, rows, make_datetime(2026, 12, 1, 7, 5, 9)),
                         table.font_size, &error),
             qPrintable(error));

    // With -layout each row stays on one text line; pdftotext ends every page with a form feed,
    // and SkipEmptyParts drops the empty piece after the last.
    const QStringList pages =
        tool_output("pdftotext", {"-layout", pdf, "-"}).split('\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 2, "the list continues on a further page");
    QVERIFY(pages[0].contains("Lp. Nr dok."));
    QVERIFY(pages[0].contains(QRegularExpression("\\n\\s*1 dw-1/2026\\s+PO 1234")));
    for (const QString &page : pages.mid(1)) {
        QVERIFY(!page.contains("Lp. Nr dok."));
        QVERIFY(!page.contains("Lista"));
        // A further page starts at its top with the next row.
        QVERIFY(page.trimmed().contains(QRegularExpression("^\\d+ dw-")));
    }
    QVERIFY(pages.last().contains(QRegularExpression("(^|\\n)\\s*120 dw-120/2026\\s+PO 1234")));
    QVERIFY(pages.last().contains("Koniec raportu."));
    int printed_rows = 0;
    // Anchored at a line start, so only the row numbers at the left count; 120 across all pages
    // shows that no row is lost or repeated at a page break.
    const QRegularExpression row("(^|\\n)\\s*\\d+ dw-\\d+/2026");
    for (const QString &page : pages) {
        for (auto it = row.globalMatch(page); it.hasNext(); it.next())
            ++printed_rows;
    }
    QCOMPARE(printed_rows, 120);

    // Bold title, underlined header and italic end: three faces of one family.
    const QString fonts = tool_output("pdffonts", {pdf});
    // pdffonts lists each embedded face, so both patterns match only if a bold and an italic face
    // of a Mono family were used.
    QVERIFY(fonts.contains(QRegularExpression("Mono.*Bold")));
    QVERIFY(fonts.contains(QRegularExpression("Mono.*Italic")));
}

QTEST_MAIN(TestTablePrint)
#include "tst_table_print.moc"
