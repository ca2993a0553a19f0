/*
 * Exercises the readers that fill the main window's lists, using a temporary data folder made
 * fresh for each test function. Finished weighings are written to monthly files chosen by their
 * second time, and open ones to the plac file. The tests trace how the finished list caps and
 * orders rows, filters to today and reports unreadable lines once. They also check the keys rows
 * carry back to the loaders, where the open list stops, the states of observed materials,
 * clipboard text, text ordering and column widths.
 */
#include "core/app/main_lists.h"
#include "core/operations/operations.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Net mass is the absolute difference, so loading and unloading both give a positive net.
w_record finished(const QString &doc, const QDateTime &in, const QDateTime &out, double m1,
                  double m2)
{
    w_record r;
    r.registry = "PKA 12345";
    r.weight_doc = doc;
    r.time_in = in;
    r.time_out = out;
    r.weight_in = m1;
    r.weight_out = m2;
    r.weight_net = std::abs(m1 - m2);
    r.material_name = "Piasek";
    return r;
}

} // namespace

class TestMainLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void finished_takes_newest_across_months();
    void rows_carry_the_keys_that_find_their_weighings();
    void finished_continues_into_last_year();
    void finished_only_today();
    void finished_icons_data();
    void finished_icons();
    void finished_order();
    void finished_reports_unreadable_line_once();
    void open_stops_at_unreadable_mass();
    void observed_states();
    void clipboard_text();
    void text_order();
    void column_widths();

private:
    void add_month(const QDate &month, int count, const QString &prefix);
    std::unique_ptr<QTemporaryDir> dir_;
    Station st_;
};

void TestMainLists::init()
{
    // Replaced on each init, so the previous test's files vanish and every test starts empty.
    dir_ = std::make_unique<QTemporaryDir>();
    QDir(dir_->path()).mkpath("dane");
    st_ = Station{};
    st_.data = DataFolder::in_working_directory(dir_->path());
}

void TestMainLists::add_month(const QDate &month, int count, const QString &prefix)
{
    for (int i = 0; i < count; ++i) {
        // Record i goes in at 06:00 plus i minutes UTC and out ten minutes later, so the document
        // suffixes follow time order.
        const QDateTime t(month, QTime(6, 0).addSecs(i * 60), Qt::UTC);
        const w_record r = finished(prefix + QString::number(i), t, t.addSecs(600), 30000, 14000);
        QVERIFY(append_record(r, month_file_path(st_.data, r.time_out), 0).ok());
    }
}

// Writes 80 + 50 + 5 = 135 weighings. With the list capped at 100, all 80 of December and the
// newest 20 of November (lis-30 to lis-49) fill it, and October is never reached.
void TestMainLists::finished_takes_newest_across_months()
{
    add_month(QDate(2026, 12, 1), 80, "gru-");
    add_month(QDate(2026, 11, 1), 50, "lis-");
    add_month(QDate(2026, 10, 1), 5, "paz-");
    const FinishedList list = read_finished_rows(st_, QDate(2026, 12, 12));
    QCOMPARE(list.rows.size(), 100);
    QStringList docs;
    for (const FinishedRow &r : list.rows)
        docs << r.cells[0];
    // The 20 newest of November come first in the ascending order, then December.
    QCOMPARE(docs.first(), QStringLiteral("lis-30"));
    QCOMPARE(docs[19], QStringLiteral("lis-49"));
    QCOMPARE(docs[20], QStringLiteral("gru-0"));
    QVERIFY(!docs.contains("paz-0"));
}

// A window hands a row's key to the operations; the key must find the very
// weighing the row shows, whatever the row's display texts look like.
void TestMainLists::rows_carry_the_keys_that_find_their_weighings()
{
    // An empty second time makes this an open weighing, stored in the plac file.
    w_record open = finished("dw-1/2026", make_datetime(2026, 12, 12, 8), {}, 30000, 0);
    QVERIFY(append_record(open, st_.data.plac(), 0).ok());
    // This weighing starts in November and ends in December; it is written to the file its second
    // time selects.
    w_record done = finished("dw-2/2026", make_datetime(2026, 11, 30, 23, 50),
                             make_datetime(2026, 12, 1, 0, 10), 30000, 14000);
    done.registry = "WX 777";
    QVERIFY(append_record(done, month_file_path(st_.data, done.time_out), 0).ok());

    QList<OpenRow> open_rows;
    QVERIFY(read_open_rows(st_, &open_rows).ok());
    QCOMPARE(open_rows.size(), 1);
    const OpenWeighingKey &open_key = open_rows[0].key;
    QCOMPARE(open_key.weight_doc, QStringLiteral("dw-1/2026"));
    QCOMPARE(open_key.registry, QStringLiteral("PKA 12345"));
    QCOMPARE(open_key.time_in, QStringLiteral("2026-12-12, 08:00:00"));
    QVERIFY(load_open_weighing(st_, open_key).result.ok());

    const FinishedList list = read_finished_rows(st_, QDate(2026, 12, 12));
    QCOMPARE(list.rows.size(), 1);
    const FinishedWeighingKey &key = list.rows[0].key;
    QCOMPARE(key.weight_doc, QStringLiteral("dw-2/2026"));
    QCOMPARE(key.registry, QStringLiteral("WX 777"));
    QCOMPARE(key.time_in, QStringLiteral("2026-11-30, 23:50:00"));
    // The second time names the monthly file: December's, not November's.
    QCOMPARE(key.time_out, QStringLiteral("2026-12-01, 00:10:00"));
    QCOMPARE(load_finished_weighing(st_, key).record.weight_net, 16000.0);
}

void TestMainLists::finished_continues_into_last_year()
{
    add_month(QDate(2025, 12, 1), 3, "dec-");
    // On 5 January, only last December's file holds anything, so the reader must go back across
    // the year.
    const FinishedList list = read_finished_rows(st_, QDate(2026, 1, 5));
    QCOMPARE(list.rows.size(), 3);
}

void TestMainLists::finished_only_today()
{
    st_.settings.Wazenia_zakonczone_tylko_dzisiejsze = true;
    const QString path = month_file_path(st_.data, make_datetime(2026, 12, 1));
    append_record(finished("wczoraj", make_datetime(2026, 12, 11, 23, 50),
                           make_datetime(2026, 12, 12, 0, 10), 1, 2),
                  path, 0);
    append_record(
        finished("dzis", make_datetime(2026, 12, 12, 8), make_datetime(2026, 12, 12, 9), 1, 2),
        path, 0);
    // Today's date in the fields before and after the first time does not count.
    w_record other = finished("2026-12-12", make_datetime(2026, 12, 10, 8),
                              make_datetime(2026, 12, 12, 9), 1, 2);
    // Today's date-time in free-text fields must not make a row count as today.
    other.driver = other.info = other.client_address = "2026-12-12, 08:00:00";
    append_record(other, path, 0);
    // Lines of other days are passed over unread, even broken ones; a broken
    // one of today is reported, with its line in the file.
    QVERIFY(append_line(path, "krótka	linia").ok());
    QVERIFY(append_line(path, "").ok());
    QVERIFY(append_line(path, "PKA 9	9						"
                              "2026-12-11, 08:00:00		zła")
                .ok());
    QVERIFY(append_line(path, "PKA 9	10						"
                              "2026-12-12, 08:00:00		zła")
                .ok());
    append_record(
        finished("dzis-2", make_datetime(2026, 12, 12, 10), make_datetime(2026, 12, 12, 11), 1, 2),
        path, 0);
    // Last year's month of the same number is not this one.
    append_record(
        finished("rok-temu", make_datetime(2025, 12, 12, 8), make_datetime(2025, 12, 12, 9), 1, 2),
        month_file_path(st_.data, make_datetime(2025, 12, 1)), 0);
    const FinishedList list = read_finished_rows(st_, QDate(2026, 12, 12));
    QStringList docs;
    for (const FinishedRow &r : list.rows)
        docs << r.cells[int(FinishedColumn::Doc)];
    // wczoraj ends today but began yesterday, and 2026-12-12 began on the 10th. So today is judged
    // by the first time, and only dzis and dzis-2 remain.
    QCOMPARE(docs, (QStringList{"dzis", "dzis-2"}));
    QCOMPARE(list.rows[1].cells[int(FinishedColumn::TimeIn)],
             QStringLiteral("2026-12-12, 10:00:00"));
    QCOMPARE(list.problems.size(), 1);
    QCOMPARE(list.problems[0].line, 7);
    QCOMPARE(list.problems[0].further_lines, 0);
}

void TestMainLists::finished_icons_data()
{
    QTest::addColumn<double>("m1");
    QTest::addColumn<double>("m2");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("icon");
    // Icon numbers traced from the rows: first mass above second gives 1, below gives 0, equal
    // gives -1, and a single weighing gives 4 whatever the masses.
    QTest::newRow("unloading") << 40200.0 << 14200.0 << false << 1;
    QTest::newRow("loading") << 14200.0 << 40200.0 << false << 0;
    QTest::newRow("equal masses") << 14200.0 << 14200.0 << false << -1;
    QTest::newRow("single weighing") << 40200.0 << 14200.0 << true << 4;
}

void TestMainLists::finished_icons()
{
    QFETCH(double, m1);
    QFETCH(double, m2);
    QFETCH(bool, single);
    QFETCH(int, icon);
    const QDateTime in = make_datetime(2026, 12, 1, 8);
    // A single weighing is written with the second time equal to the first.
    const w_record r = finished("1", in, single ? in : in.addSecs(60), m1, m2);
    append_record(r, month_file_path(st_.data, r.time_out), 0);
    const FinishedList list = read_finished_rows(st_, QDate(2026, 12, 12));
    QCOMPARE(list.rows.size(), 1);
    QCOMPARE(int(list.rows[0].icon), icon);
}

void TestMainLists::finished_order()
{
    // a goes in earlier but out later than b, so ordering by the first time and by the second time
    // give opposite pairs. The four settings of the sort order give a,b; b,a; b,a; a,b.
    const QString path = month_file_path(st_.data, make_datetime(2026, 12, 1));
    append_record(
        finished("a", make_datetime(2026, 12, 2, 8), make_datetime(2026, 12, 2, 12), 1, 2), path,
        0);
    append_record(
        finished("b", make_datetime(2026, 12, 2, 9), make_datetime(2026, 12, 2, 10), 1, 2), path,
        0);
    auto docs = [&](int order) {
        st_.settings.Sortowanie_tabeli_wazen_zakonczonych = order;
        QStringList d;
        for (const FinishedRow &r : read_finished_rows(st_, QDate(2026, 12, 12)).rows)
            d << r.cells[0];
        return d.join(',');
    };
    QCOMPARE(docs(0), QStringLiteral("a,b"));
    QCOMPARE(docs(1), QStringLiteral("b,a"));
    QCOMPARE(docs(2), QStringLiteral("b,a"));
    QCOMPARE(docs(3), QStringLiteral("a,b"));
}

void TestMainLists::finished_reports_unreadable_line_once()
{
    add_month(QDate(2026, 12, 1), 3, "ok-");
    const QString path = month_file_path(st_.data, make_datetime(2026, 12, 1));
    QVERIFY(append_line(path, "zepsuta\tlinia").ok());
    QVERIFY(append_line(path, "druga\tzepsuta").ok());
    add_month(QDate(2026, 12, 1), 1, "po-");
    const FinishedList list = read_finished_rows(st_, QDate(2026, 12, 12));
    QCOMPARE(list.rows.size(), 4);
    QCOMPARE(list.problems.size(), 1);
    QCOMPARE(list.problems[0].line, 4);
    QCOMPARE(list.problems[0].further_lines, 1);
}

// The middle line's first mass is abc. Reading stops there and still succeeds, so 3/2026 after it
// is left out although it is well formed.
void TestMainLists::open_stops_at_unreadable_mass()
{
    w_record r = finished("1/2026", make_datetime(2026, 12, 1, 8), {}, 30000, 0);
    append_record(r, st_.data.plac(), 0);
    append_line(st_.data.plac(), "PKA 2\t2/2026\t\t\t\t\t\t2026-12-01, 09:00:00\t\tabc");
    r.weight_doc = "3/2026";
    append_record(r, st_.data.plac(), 0);
    QList<OpenRow> rows;
    QVERIFY(read_open_rows(st_, &rows).ok());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].cells[int(OpenColumn::Doc)], QStringLiteral("1/2026"));
    QCOMPARE(rows[0].cells[int(OpenColumn::WeightIn)], QStringLiteral("30000"));
}

void TestMainLists::observed_states()
{
    QList<ObservedRow> rows;
    // With no material file the result is Missing, not an error.
    QCOMPARE(read_observed_rows(st_, &rows).status, Result::Missing);
    write_lines(st_.data.material(), {
                                         "Żwir\t100\t-5\tT\t1\t23\t1.23\t1\t0",
                                         "Piasek\t100\t100\tT\t1\t23\t1.23\t2\t0",
                                         "Glina\t100\t101\tT\t1\t23\t1.23\t3\t0",
                                         "Ukryty\t100\t0\tN\t1\t23\t1.23\t4\t0",
                                     });
    // The row marked N in its fourth field is left out. The rest come in text order, with Żwir
    // after Glina and Piasek. Their third fields 101, 100 and -5, each against 100 in the second,
    // give Normal, AtMinimum and BelowZero.
    QVERIFY(read_observed_rows(st_, &rows).ok());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].cells[1], QStringLiteral("Glina"));
    QCOMPARE(rows[0].state, ObservedRow::Normal);
    QCOMPARE(rows[1].cells[1], QStringLiteral("Piasek"));
    QCOMPARE(rows[1].state, ObservedRow::AtMinimum);
    QCOMPARE(rows[2].cells[1], QString::fromUtf8("Żwir"));
    QCOMPARE(rows[2].state, ObservedRow::BelowZero);
    QCOMPARE(rows[2].cells[5], QStringLiteral("-5"));
}

void TestMainLists::clipboard_text()
{
    QList<OpenRow> rows;
    // 1500 rows with masses written as 12.5, 1.50 and 1,85 in different separators.
    for (int i = 0; i < 1500; ++i)
        rows.append(
            {{QString::number(i + 1), "R", "T", "12.5", "K", "M", "1.50", "23", "1,85", "D", "I"},
             {}});
    // Starting at row 500 yields rows 501 to 1500, that is 1000 lines. With a comma separator,
    // 12.5 and 1.50 become 12,5 and 1,50, and 1,85 stays.
    const QString text = open_rows_clipboard_text(rows, 500, QLatin1Char(','));
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 1001); // 1000 rows and the empty text after the last CR LF
    QCOMPARE(lines.first(), QStringLiteral("501\tR\tT\t12,5\tK\tM\t1,50\t23\t1,85\tD\tI"));
    QVERIFY(lines[999].startsWith("1500\t"));
    // With a dot separator the same conversion runs the other way: 1,85 becomes 1.85.
    QVERIFY(open_rows_clipboard_text(rows, 0, QLatin1Char('.'))
                .startsWith("1\tR\tT\t12.5\tK\tM\t1.50\t23\t1.85"));
}

void TestMainLists::text_order()
{
    // Comparison ignores case: abc sorts before ABD, and Piasek equals PIASEK.
    QVERIFY(list_text_compare("abc", "ABD") < 0);
    QCOMPARE(list_text_compare("Piasek", "PIASEK"), 0);
    // Polish letters stand after Z by their code-page value, whatever their case.
    QVERIFY(list_text_compare(QString::fromUtf8("Żwir"), "Zwir") > 0);
    QVERIFY(list_text_compare("2026-12-01, 08:00:00", "2026-12-01, 10:00:00") < 0);
}

void TestMainLists::column_widths()
{
    QCOMPARE(list_column_width(100, 10), 118);
    QCOMPARE(list_column_width(80, 14), 123);
    QCOMPARE(list_column_width(135, 8), 135);
}

QTEST_GUILESS_MAIN(TestMainLists)
#include "tst_main_lists.moc"
