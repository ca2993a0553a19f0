/*
 * Tests document numbering. doc_number_compose fills the %n%, %y%, %m% and %d% placeholders of a
 * pattern from a counter and the weighing's time, and doc_number_cut shortens the result to what a
 * record keeps. doc_counter_load reads the counter file and restarts at 1 when the reset mode says
 * the stored date belongs to an earlier period. doc_counter_save writes the next number and
 * today's date back. The counter file lives in the object's temporary folder and is removed after
 * every test, so each row starts with exactly the file it writes, or none.
 */
#include "core/station/clock.h"
#include "core/store/record.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/doc_number.h"

#include "support/core/test_files.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDocNumbering : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString counter_file() const { return dir.filePath(QStringLiteral("nast_dok.txt")); }

private slots:
    // Runs after every test function and every data row, so a "no file" row never sees a file left
    // by the previous row.
    void cleanup() { QFile::remove(counter_file()); }

    // Rows show that placeholders ignore letter case, that only the first %n% is replaced, that
    // month and day are zero-padded, and that the date comes from the given time rather than
    // today.
    void compose_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("number");
        const QDateTime march = make_datetime(2012, 3, 15, 23, 59, 59);
        QTest::newRow("default pattern") << "dw-%n%/%y%" << 17 << march << "dw-17/2012";
        QTest::newRow("full date") << "dok %n%/%y%-%m%-%d%" << 10 << march << "dok 10/2012-03-15";
        QTest::newRow("first placeholder only") << "%n%-%n%" << 5 << march << "5-%n%";
        QTest::newRow("any letter case") << "DW-%N%/%Y%/%M%" << 3 << march << "DW-3/2012/03";
        QTest::newRow("no placeholders") << "stały numer" << 8 << march << "stały numer";
        QTest::newRow("date of the weighing")
            << "%d%.%m%.%y%" << 1 << make_datetime(2011, 12, 31, 0, 0, 1) << "31.12.2011";
        // Placeholders are replaced with no separator added: year 2012 and counter 7 give "20127".
        QTest::newRow("counter then year") << "%y%%n%" << 7 << march << "20127";
    }
    void compose()
    {
        QFETCH(QString, pattern);
        QFETCH(int, counter);
        QFETCH(QDateTime, time);
        QFETCH(QString, number);
        QCOMPARE(doc_number_compose(pattern, counter, time), number);
    }

    // "dokument 123/2012-03-15" is 23 characters; cutting keeps 15, "dokument 123/20". A record
    // written and parsed back holds the cut number.
    void record_keeps_fifteen_characters()
    {
        const QString number = doc_number_compose(QStringLiteral("dokument %n%/%y%-%m%-%d%"), 123,
                                                  make_datetime(2012, 3, 15));
        QCOMPARE(doc_number_cut(number), QStringLiteral("dokument 123/20"));
        w_record r;
        r.weight_doc = number;
        r.time_in = make_datetime(2012, 3, 15);
        w_record back;
        QVERIFY(parse_record(format_record(r, 0), &back));
        QCOMPARE(back.weight_doc, doc_number_cut(number));
    }

    // The mode column, by the row names: 0 never resets, 1 daily, 2 monthly, 3 yearly. The counter
    // is preset to 17, so an expected 17 means the file's count was not taken. The monthly row
    // from 2010-05 keeps 42, so the month is compared without the year. A date of another length
    // or no date causes no reset. A count that is not an integer is skipped, but the reset still
    // applies.
    void load_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("counter");
        const QDateTime may2 = make_datetime(2011, 5, 2, 7, 0, 0);
        QTest::newRow("no file") << QByteArray("<missing>") << 1 << may2 << 17;
        QTest::newRow("never reset") << QByteArray("42\r\n2001-01-01\r\n") << 0 << may2 << 42;
        QTest::newRow("daily, yesterday") << QByteArray("42\r\n2011-05-01\r\n") << 1 << may2 << 1;
        QTest::newRow("daily, today") << QByteArray("42\r\n2011-05-02\r\n") << 1 << may2 << 42;
        QTest::newRow("monthly, same month of another year")
            << QByteArray("42\r\n2010-05-31\r\n") << 2 << may2 << 42;
        QTest::newRow("monthly, last month")
            << QByteArray("42\r\n2011-04-30\r\n") << 2 << may2 << 1;
        QTest::newRow("yearly, December to January")
            << QByteArray("42\r\n2010-12-31\r\n") << 3 << make_datetime(2011, 1, 1) << 1;
        QTest::newRow("yearly, same year") << QByteArray("42\r\n2011-01-01\r\n") << 3 << may2 << 42;
        QTest::newRow("date of another length ignored")
            << QByteArray("42\r\n2011-5-1\r\n") << 1 << may2 << 42;
        QTest::newRow("no date") << QByteArray("42\r\n") << 1 << may2 << 42;
        QTest::newRow("not an integer, kept")
            << QByteArray("x42\r\n2011-05-02\r\n") << 1 << may2 << 17;
        QTest::newRow("not an integer, still reset")
            << QByteArray("x42\r\n2011-05-01\r\n") << 1 << may2 << 1;
        QTest::newRow("bare line ends") << QByteArray("42\n2011-05-01") << 1 << may2 << 1;
    }
    // Also checks that loading leaves the counter file's bytes as they were: loading never writes.
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QDateTime, now);
        QFETCH(int, counter);
        if (content != "<missing>")
            put_bytes(counter_file(), content);
        DocCounter c;
        // The marker value 17 shows whether the load changed the counter at all.
        c.next = 17;
        doc_counter_load(&c, counter_file(), mode, now);
        QCOMPARE(c.next, counter);
        QCOMPARE(file_bytes(counter_file()), content);
    }

    // The numbering of one day's first document after a day without any.
    void new_day_starts_from_one()
    {
        // The file is from the 14th and the clock reads the 15th, so a daily load restarts at 1
        // and the first number is "dw-1/2012". Saving after the increment writes "2" with today's
        // date, CRLF-ended, so an hour later on the same day the load keeps 2.
        FixedClock clock(make_datetime(2012, 3, 15, 6, 30, 0));
        put_bytes(counter_file(), "42\r\n2012-03-14\r\n");
        DocCounter counter;
        doc_counter_load(&counter, counter_file(), ResetDaily, clock.now());
        QCOMPARE(doc_number_compose("dw-%n%/%y%", counter.next, clock.now()),
                 QStringLiteral("dw-1/2012"));
        ++counter.next;
        QVERIFY(doc_counter_save(counter, counter_file(), clock.now()).ok());
        QCOMPARE(file_bytes(counter_file()), QByteArray("2\r\n2012-03-15\r\n"));

        clock.advance_seconds(3600);
        doc_counter_load(&counter, counter_file(), ResetDaily, clock.now());
        QCOMPARE(counter.next, 2);

        // A save into a folder that does not exist fails and carries a message.
        const Result saved =
            doc_counter_save(counter, dir.filePath("no/such/nast_dok.txt"), clock.now());
        QVERIFY(saved.failed());
        QVERIFY(!saved.error.message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocNumbering)
#include "tst_doc_numbering.moc"
