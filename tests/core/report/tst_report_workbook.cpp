// The report list saved as a workbook, read back as a spreadsheet program
// reads it: the rows as listed, masses and money as numbers, the split of a
// long list over sheets, and failed writes that leave no workbook behind.
#include "core/report/report_workbook.h"
#include "core/settings/messages.h"
#include "core/store/file_io.h"

#include "support/core/report_data.h"
#include "support/core/scratch_station.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"

#include <QtTest>

#include <linux/fs.h>

namespace {

// The texts passed in all have the "yyyy-mm-dd, hh:mm:ss" form; the result of parse_datetime is
// not checked.
QDateTime at(const char *text)
{
    QDateTime t;
    parse_datetime(QString::fromLatin1(text), &t);
    return t;
}

// Works on a copy: sets both prices and fills client and material, so the row has every money and
// text column set.
w_record priced(w_record r, double price, double total)
{
    r.price_gross = price;
    r.total_price_gross = total;
    r.client_name = QStringLiteral("ABC-BUD");
    r.material_code = QStringLiteral("P1");
    r.material_name = QString::fromUtf8("żwir");
    return r;
}

// Builds the report the way the station would, from the record files in the scratch working
// directory. A failure is only logged, and the tests then notice it through the row counts.
Report generated(const ScratchStation &st, const char *from, const char *to, int decimals = 0)
{
    ReportFilter f;
    f.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
    f.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    Report report;
    const Result r = generate_report(DataFolder::in_working_directory(st.working_directory()), f,
                                     decimals, &report);
    if (!r.ok())
        qWarning() << r.error.text();
    return report;
}

// Hidden files are listed too, so a leftover scratch file next to the target shows up in the
// comparisons.
QStringList files_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestReportWorkbook : public QObject
{
    Q_OBJECT

    MessageTable messages;
    ReportWords words{messages};

private slots:
    void list_of_three_weighings();
    void no_weighings_row();
    void masses_keep_their_decimals();
    void every_cell_as_the_list_shows_it_data();
    void every_cell_as_the_list_shows_it();
    void texts_keep_every_character_data();
    void texts_keep_every_character();
    void long_list_split_over_sheets();
    void failed_write_leaves_no_workbook_data();
    void failed_write_leaves_no_workbook();
    void no_office_suite_for_xls();
};

void TestReportWorkbook::list_of_three_weighings()
{
    ScratchStation st;
    st.put("202605.txt",
           record_lines(
               {priced(finished_weighing("1/05", "PO 1", at("2026-05-05, 10:00:00"), 15000, 5000),
                       0.5, 5000),
                finished_weighing("2/05", "PO 2", at("2026-05-06, 11:00:00"), 4000, 9000),
                finished_weighing("3/05", "PO 3", at("2026-05-07, 12:00:00"), 7000, 6500)}));
    const Report report = generated(st, "2026-05-01", "2026-05-31");
    // Three weighings and the totals row.
    QCOMPARE(report.list_rows(), 4);
    const QString path = st.working_directory() + QStringLiteral("/raport ważeń.xlsx");
    QVERIFY(save_report_workbook(path, WorkbookFormat::Xlsx, report, words, {}).ok());

    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const WorkbookSheet &s = book.sheets[0];
    // One header row above the four list rows.
    QCOMPARE(s.last_row(), 5);
    // Columns count from 1 on the sheet and from 0 in words.columns.
    for (int c = 1; c <= kReportColumns; ++c)
        QCOMPARE(s.at(1, c).toString(), words.columns[c - 1]);
    // Texts stay texts, masses and money are numbers a sum can add.
    QCOMPARE(s.at(2, 1), QVariant(QStringLiteral("1/05")));
    QCOMPARE(s.at(2, 4), QVariant(QStringLiteral("2026-05-05, 10:00:00")));
    QCOMPARE(s.at(2, 5), QVariant(15000.0));
    QCOMPARE(s.at(2, 8), QVariant(10000.0));
    // With zero decimals a mass gets the integer format "0".
    QCOMPARE(s.cell(2, 8).number_format, QStringLiteral("0"));
    QCOMPARE(s.at(2, 9), QVariant(QStringLiteral("ABC-BUD")));
    QCOMPARE(s.at(2, 11), QVariant(QString::fromUtf8("żwir")));
    QCOMPARE(s.at(2, 12), QVariant(0.5));
    QCOMPARE(s.cell(2, 12).number_format, QStringLiteral("0.00"));
    QCOMPARE(s.at(2, 13), QVariant(5000.0));
    // Cells the list leaves empty stay empty.
    QVERIFY(s.at(3, 12).isNull());
    QVERIFY(s.at(3, 7).isNull());
    // The totals row: no caption, "RAZEM:" in column D, signed sums.
    QVERIFY(s.at(5, 1).isNull());
    QCOMPARE(s.at(5, 4), QVariant(QStringLiteral("RAZEM:")));
    // Signed sums over the three rows: in 15000+4000+7000 = 26000, out 5000+9000+6500 = 20500, and
    // net 10000-5000+500, a negative net counting against the total.
    QCOMPARE(s.at(5, 5), QVariant(26000.0));
    QCOMPARE(s.at(5, 6), QVariant(20500.0));
    QCOMPARE(s.at(5, 8), QVariant(10000.0 - 5000.0 + 500.0));
    QCOMPARE(s.at(5, 13), QVariant(5000.0));
}

void TestReportWorkbook::no_weighings_row()
{
    ScratchStation st;
    const Report report = generated(st, "2026-05-01", "2026-05-31");
    // With no weighings the list is the single "<brak ważeń>" row, with no totals row.
    QCOMPARE(report.list_rows(), 1);
    const QString path = st.working_directory() + QStringLiteral("/pusty.xlsx");
    QVERIFY(save_report_workbook(path, WorkbookFormat::Xlsx, report, words, {}).ok());
    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    const WorkbookSheet &s = book.sheets.value(0);
    QCOMPARE(s.last_row(), 2);
    QCOMPARE(s.at(1, 8), QVariant(QStringLiteral("Netto")));
    QCOMPARE(s.at(2, 1), QVariant(QStringLiteral("<brak ważeń>")));
    // The sheet holds only the header cells and that one caption: nothing else is written.
    QCOMPARE(s.cells.size(), kReportColumns + 1);
}

void TestReportWorkbook::masses_keep_their_decimals()
{
    ScratchStation st;
    st.put(
        "202605.txt",
        record_lines({finished_weighing("1", "PO 1", at("2026-05-05, 10:00:00"), 15.25, 5.5)}, 2));
    const Report report = generated(st, "2026-05-01", "2026-05-31", 2);
    const QString path = st.working_directory() + QStringLiteral("/t.xlsx");
    QVERIFY(save_report_workbook(path, WorkbookFormat::Xlsx, report, words, {}).ok());
    const WorkbookSheet s = read_workbook(path).sheets.value(0);
    QCOMPARE(s.at(2, 5), QVariant(15.25));
    QCOMPARE(s.cell(2, 5).number_format, QStringLiteral("0.00"));
    // 15.25 - 5.5 = 9.75. Row 3 is the totals row, which carries the same value and format.
    QCOMPARE(s.at(2, 8), QVariant(9.75));
    QCOMPARE(s.at(3, 8), QVariant(9.75));
    QCOMPARE(s.cell(3, 8).number_format, QStringLiteral("0.00"));
}

void TestReportWorkbook::every_cell_as_the_list_shows_it_data()
{
    QTest::addColumn<int>("decimals");
    // 9 decimals goes beyond what a double keeps for the large masses below.
    for (int d : {0, 1, 2, 3, 9})
        QTest::newRow(qPrintable(QStringLiteral("%1 decimals").arg(d))) << d;
}

void TestReportWorkbook::every_cell_as_the_list_shows_it()
{
    // The workbook is written from the rows' values, the list from their
    // texts: every cell must still read back as the list shows it, a
    // number with the decimals of its text, including masses that round,
    // have more digits than a mass keeps, or more than a double holds.
    QFETCH(int, decimals);
    Report report;
    report.decimals = decimals;
    report.generated = true;
    const struct
    {
        // Each field is one numeric column of a row; net is derived from in minus out.
        double in, out, dirty, price, total;
    } masses[] = {
        {15000, 5000, w_record::kNone, w_record::kNone, w_record::kNone},
        {0.1 + 0.2, 2.675, 0.005, 0.125, 1.005},
        {-3.25, 1e-9, 0, 0, -0.004},
        {123456789.5, 99999999.95, 1.5, 12345.675, 98765432.1},
        {12345678901234567.0, 1e17, 7e15, 5e14, 9.9e16},
    };
    int i = 0;
    for (const auto &m : masses) {
        ReportRow r;
        r.weight_doc = QString::number(++i) + QStringLiteral("/05");
        r.registry = QString::fromUtf8("PO ŻÓŁĆ");
        // The first row has no start time, which must come out as an empty cell.
        r.time_in = i == 1 ? QDateTime() : at("2026-05-05, 10:00:00").addSecs(i * 3661);
        r.time_out = at("2026-05-31, 23:59:59");
        r.weight_in = m.in;
        r.weight_out = m.out;
        r.weight_net = m.in - m.out;
        r.weight_dirty = m.dirty;
        r.price_gross = m.price;
        r.total_price_gross = m.total;
        // Quotes, an ampersand, angle brackets and a four-byte character, all of which have to
        // pass through the workbook's XML.
        r.client_name = QString::fromUtf8("Kruszywa \"Łęg\" & Syn <🚚>");
        r.material_code = i == 2 ? QString() : QStringLiteral("P%1").arg(i);
        r.material_name = QString::fromUtf8("żwir");
        // The blanks at both ends must survive the round trip.
        r.info = QStringLiteral(" spacja  na brzegach ");
        report.rows << r;
    }
    // A totals value far larger than any row, in units of the last decimal.
    report.totals.weight_net = 123456789012;
    ScratchStation st;
    const QString path = st.working_directory() + QStringLiteral("/lista.xlsx");
    QVERIFY(save_report_workbook(path, WorkbookFormat::Xlsx, report, words, {}).ok());
    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    const WorkbookSheet &s = book.sheets.value(0);
    // One row for every list row, below the header.
    QCOMPARE(s.last_row(), report.list_rows() + 1);
    for (int row = 0; row < report.list_rows(); ++row) {
        for (int c = 0; c < kReportColumns; ++c) {
            // The text the list shows for this cell is the reference for both the value and the
            // format.
            const QString text = report_cell(report, words, row, ReportColumn(c));
            const WorkbookCell cell = s.cell(row + 2, c + 1);
            const QByteArray where = QStringLiteral("row %1 column %2 \"%3\"")
                                         .arg(row + 2)
                                         .arg(c + 1)
                                         .arg(text)
                                         .toUtf8();
            if (text.isEmpty()) {
                QVERIFY2(cell.value.isNull(), where.constData());
            } else if (report_numeric_column(ReportColumn(c))) {
                QVERIFY2(cell.value.typeId() == QMetaType::Double, where.constData());
                // Exactly, as far as the file keeps a number (16 significant
                // digits): QCOMPARE would pass doubles a few bits apart.
                const double kept = QString::number(text.toDouble(), 'g', 16).toDouble();
                QVERIFY2(cell.value.toDouble() == kept, where.constData());
                // The format gets one '0' for each digit after the point. For example, "9.750" has
                // its point at index 1 and a size of 5, so the format is "0.000"; "15000" gives
                // "0".
                const qsizetype point = text.indexOf(QLatin1Char('.'));
                QCOMPARE(cell.number_format,
                         point < 0 ? QStringLiteral("0")
                                   : QStringLiteral("0.") +
                                         QString(text.size() - point - 1, QLatin1Char('0')));
            } else {
                QVERIFY2(cell.value == QVariant(text), where.constData());
            }
        }
    }
}

void TestReportWorkbook::texts_keep_every_character_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    // Builds the string from raw UTF-16 units, so it can hold unpaired surrogates that fromUtf8
    // would not produce.
    const auto units = [](std::initializer_list<char16_t> u) {
        return QString(reinterpret_cast<const QChar *>(std::data(u)), qsizetype(u.size()));
    };
    QTest::newRow("ASCII") << "PO 12345"
                           << "PO 12345";
    QTest::newRow("two bytes") << QString::fromUtf8("ŻÓŁĆ żółć") << QString::fromUtf8("ŻÓŁĆ żółć");
    QTest::newRow("three bytes") << QString::fromUtf8("€ ≤ 1,1") << QString::fromUtf8("€ ≤ 1,1");
    QTest::newRow("four bytes") << QString::fromUtf8("🚚 ż 🚚") << QString::fromUtf8("🚚 ż 🚚");
    // What a text of lone surrogates has always been written as.
    QTest::newRow("lone surrogates")
        << units({u'a', 0xD800, u'b', 0xDC00, u'c', 0xD83D}) << QStringLiteral("a?b?c?");
}

void TestReportWorkbook::texts_keep_every_character()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    ScratchStation st;
    const QString path = st.working_directory() + QStringLiteral("/t.xlsx");
    // A longer text first, so that the shorter one reuses its buffer.
    QVERIFY(save_workbook(path, WorkbookFormat::Xlsx,
                          [&](XlsxBook &book) {
                              const Result added = book.add_sheet();
                              if (!added.ok())
                                  return added;
                              // 'ż' takes two bytes in UTF-8, so 40 of them make 80 bytes, more
                              // than any text in the table (the truck one takes 12).
                              const Result first = book.write_text(1, 1, QString(40, QChar(0x17C)));
                              // The second text is written only if the first one went in;
                              // otherwise the first error is returned.
                              return first.ok() ? book.write_text(2, 1, text) : first;
                          },
                          {})
                .ok());
    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.value(0).at(2, 1), QVariant(read));
}

void TestReportWorkbook::long_list_split_over_sheets()
{
    // The split that keeps an .xls within its rows, with sheets of three
    // rows: each sheet starts with the header, no row is lost or repeated.
    ScratchStation st;
    QList<w_record> records;
    for (int i = 1; i <= 4; ++i)
        records << finished_weighing(QString::number(i), "PO 1",
                                     at("2026-05-05, 10:00:00").addSecs(i), 1000 + i, 0);
    st.put("202605.txt", record_lines(records));
    const Report report = generated(st, "2026-05-01", "2026-05-31");
    QCOMPARE(report.list_rows(), 5);
    const QString path = st.working_directory() + QStringLiteral("/t.xlsx");
    // A limit of 3 rows per sheet leaves the header plus two list rows on each sheet. The 5 rows
    // therefore spread over 2, 2 and 1 rows, on 3 sheets.
    QVERIFY(save_workbook(
                path, WorkbookFormat::Xlsx,
                [&](XlsxBook &book) { return fill_report_workbook(book, report, words, 3); }, {})
                .ok());
    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 3);
    QStringList docs;
    for (const WorkbookSheet &s : book.sheets) {
        QCOMPARE(s.at(1, 1).toString(), QStringLiteral("Nr dok."));
        for (int r = 2; r <= s.last_row(); ++r)
            docs << s.at(r, 1).toString() + s.at(r, 4).toString();
        QVERIFY(s.last_row() <= 3);
    }
    QCOMPARE(docs, (QStringList{"12026-05-05, 10:00:01", "22026-05-05, 10:00:02",
                                "32026-05-05, 10:00:03", "42026-05-05, 10:00:04", "RAZEM:"}));
}

void TestReportWorkbook::failed_write_leaves_no_workbook_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder taking no new file") << "immutable";
    QTest::newRow("target that cannot be replaced") << "append-only";
    QTest::newRow("filling fails half way") << "fill";
}

void TestReportWorkbook::failed_write_leaves_no_workbook()
{
    QFETCH(QString, how);
    ScratchStation st;
    st.put("202605.txt",
           record_lines({finished_weighing("1", "PO 1", at("2026-05-05, 10:00:00"), 3, 1)}));
    const Report report = generated(st, "2026-05-01", "2026-05-31");
    const QString folder = st.working_directory() + QStringLiteral("/raporty");
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/raport.xlsx");
    const QByteArray old = "the old workbook";
    std::unique_ptr<FileAttribute> attribute;
    WorkbookFill fill = [&](XlsxBook &book) {
        return fill_report_workbook(book, report, words, XlsxBook::kMaxRows);
    };
    if (how == QLatin1String("missing")) {
        // The file's parent folder does not exist, so nothing can be created there.
        path = folder + QStringLiteral("/nie ma/raport.xlsx");
    } else if (how == QLatin1String("immutable")) {
        // An immutable folder refuses new entries, the scratch file included.
        attribute = std::make_unique<FileAttribute>(folder, FS_IMMUTABLE_FL);
    } else if (how == QLatin1String("append-only")) {
        put_bytes(path, old);
        // An append-only target cannot be replaced, so the final rename over it fails after the
        // scratch file is written.
        attribute = std::make_unique<FileAttribute>(path, FS_APPEND_FL);
    } else {
        put_bytes(path, old);
        fill = [&](XlsxBook &book) {
            const Result first = fill_report_workbook(book, report, words, XlsxBook::kMaxRows);
            // The row lies past the sheet's last row, so the fill fails after the list is already
            // in the book.
            return first.ok() ? book.write_text(2000000, 1, QStringLiteral("beyond the sheet"))
                              : first;
        };
    }
    // FileAttribute reports through ok whether the flag could be set.
    if (attribute && !attribute->ok)
        QSKIP("the file system does not take the attribute");
    const QStringList before = files_in(folder);

    const Result saved = save_workbook(path, WorkbookFormat::Xlsx, fill, {});
    // The flag is cleared right after the save, so the checks below read an ordinary folder and
    // the scratch station can be removed.
    attribute.reset();
    QVERIFY(saved.failed());
    QVERIFY(!saved.error.detail.isEmpty());
    // The old file or none, and no scratch file beside it.
    QCOMPARE(files_in(folder), before);
    // In the missing and immutable cases no target exists. Otherwise it must hold exactly the old
    // bytes.
    if (QFile::exists(path))
        QCOMPARE(file_bytes(path), old);
}

void TestReportWorkbook::no_office_suite_for_xls()
{
    ScratchStation st;
    const Report report = generated(st, "2026-05-01", "2026-05-31");
    const QString path = st.working_directory() + QStringLiteral("/r.xls");
    // With no converter given, an .xls cannot be made: the save fails with this message key and
    // writes nothing.
    const Result saved = save_report_workbook(path, WorkbookFormat::Xls, report, words, {});
    QVERIFY(saved.failed());
    QCOMPARE(saved.error.key, QStringLiteral("M_FREPORT_NOEXCEL_ERROR"));
    QCOMPARE(files_in(st.working_directory()), QStringList());

    // A suite that fails leaves nothing either, the converted source included.
    QString source;
    const Result converted = save_report_workbook(
        path, WorkbookFormat::Xls, report, words, [&](const QString &from, const QString &) {
            source = from;
            return QFile::exists(from) ? Result::failed(StoreError::of_file(path, "suite says no"))
                                       : Result::done();
        });
    QVERIFY(converted.failed());
    QVERIFY(source.endsWith(QStringLiteral(".xlsx")));
    QCOMPARE(files_in(st.working_directory()), QStringList());
}

QTEST_GUILESS_MAIN(TestReportWorkbook)
#include "tst_report_workbook.moc"
