/*
 * Tests the mass-correction helpers and the storing of a corrected finished weighing. time_labels
 * checks that a typed date or time replaces only its half of a "date, time" label, and that
 * impossible values are refused with the label untouched. The note test checks the note's format
 * and its cut at 40 characters. The store test seeds a month file with two weighings and a
 * material file, runs store_weighing in EditFinished mode, and checks that the stock and the
 * corrected record change together, or neither does when the stock cannot be read.
 */
#include "core/operations/store_weighing.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/mass_correction.h"
#include "support/core/storing_station.h"
#include "support/core/test_files.h"

#include <QFile>
#include <QTest>

class TestMassCorrection : public QObject
{
    Q_OBJECT
private slots:
    void time_labels_data();
    void time_labels();
    void note_names_time_and_operator();
    void finished_masses_move_stock_with_record_data();
    void finished_masses_move_stock_with_record();
};

void TestMassCorrection::time_labels_data()
{
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after"); // empty: refused, the label stays
    const QString label = "2011-03-15, 10:42:07";
    QTest::newRow("date") << true << "2011-04-01"
                          << "2011-04-01, 10:42:07";
    QTest::newRow("month 13") << true << "2011-13-01"
                              << "";
    // 2011 is a common year and 2012 a leap year, so the date is checked against the calendar, not
    // just by field ranges.
    QTest::newRow("29 February of a common year") << true << "2011-02-29"
                                                  << "";
    QTest::newRow("29 February of a leap year") << true << "2012-02-29"
                                                << "2012-02-29, 10:42:07";
    // Dates must be written in full with two-digit month and day, and times likewise with
    // two-digit fields.
    QTest::newRow("date too short") << true << "2011-4-1"
                                    << "";
    QTest::newRow("time") << false << "08:05:09"
                          << "2011-03-15, 08:05:09";
    QTest::newRow("time without zeros") << false << "7:5:3"
                                        << "";
    QTest::newRow("hour 24") << false << "24:00:00"
                             << "";
    QTest::newRow("letters") << false << "ab:cd:ef"
                             << "";
}

void TestMassCorrection::time_labels()
{
    QFETCH(bool, date);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    const QString label = "2011-03-15, 10:42:07";
    // out starts as the label, so a refusal can be checked to leave it as it was.
    QString out = label;
    const bool ok =
        date ? label_with_date(label, typed, &out) : label_with_time(label, typed, &out);
    QCOMPARE(ok, !after.isEmpty());
    QCOMPARE(out, ok ? after : label);
}

void TestMassCorrection::note_names_time_and_operator()
{
    const QDateTime now = make_datetime(2011, 3, 15, 10, 42, 59);
    // The seconds are dropped, not rounded: 10:42:59 gives 10:42.
    QCOMPARE(correction_note(now, "ADMINISTRATOR"),
             QStringLiteral("2011-03-15, 10:42, ADMINISTRATOR"));
    // The field holds 40 characters; a long operator name is cut, not refused.
    QCOMPARE(correction_note(now, QString(40, 'x')).size(), 40);
}

void TestMassCorrection::finished_masses_move_stock_with_record_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QByteArray>("stock_line");
    QTest::addColumn<QByteArray>("stock_after"); // empty: refused, nothing changed
    // The third field is the stock, which moves by the change of net mass. Raising the first mass
    // from 20000 to 20500 raises the net from 15000 to 15500, so the stock goes from 1000 to 1500.
    // Lowering the second mass to 4800 gives a net of 15200 and a stock of 1200.
    const QByteArray stock = "Z\xB3om\t0\t1000\tT\t1.00\t23\t1.23\t1\t0\r\n";
    QTest::newRow("first mass up 500")
        << "20500"
        << "5000" << stock << QByteArray("Z\xB3om\t0\t1500\tT\t1.00\t23\t1.23\t1\t0\r\n");
    QTest::newRow("second mass down 200")
        << "20000"
        << "4800" << stock << QByteArray("Z\xB3om\t0\t1200\tT\t1.00\t23\t1.23\t1\t0\r\n");
    QTest::newRow("masses as they were") << "20000"
                                         << "5000" << stock << stock;
    // The stock cannot be booked: the corrected record is not stored either.
    QTest::newRow("unreadable stock")
        << "20500"
        << "5000" << QByteArray("Z\xB3om\t0\tdużo\tT\t1.00\t23\t1.23\t1\t0\r\n") << QByteArray();
}

void TestMassCorrection::finished_masses_move_stock_with_record()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QByteArray, stock_line);
    QFETCH(QByteArray, stock_after);
    StoringStation fx;
    Station &st = fx.station;
    const QString month = st.data.file("202612.txt");
    // This second weighing must survive the replacement byte for byte.
    const QByteArray other = "B\tdw-2/2026\t\t\t\t\t\t2026-12-12, 06:00:00\t2026-12-12, "
                             "06:30:00\t1000\t5000\t4000\r\n";
    {
        QFile f(month);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A\tdw-1/2026\t\t\tZ\xB3om\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
                "07:30:00\t20000\t5000\t15000\r\n" +
                other);
        QFile m(st.data.material());
        QVERIFY(m.open(QIODevice::WriteOnly));
        m.write(stock_line);
    }
    // The snapshot lets a refused store be shown to leave the month file untouched.
    const QByteArray month_before = file_bytes(month);

    WeighingForm f;
    f.request.mode = WeighingMode::EditFinished;
    // request.finished names the record to be replaced by the same document, registry and times as
    // line A.
    f.request.finished.weight_doc = "dw-1/2026";
    f.request.finished.registry = "A";
    f.request.finished.time_in = "2026-12-12, 07:00:00";
    f.request.finished.time_out = "2026-12-12, 07:30:00";
    f.registry = "A";
    f.weight_doc = "dw-1/2026";
    f.material_name = QString::fromUtf8("Złom");
    f.time_in = "2026-12-12, 07:00:00";
    f.time_out = "2026-12-12, 07:30:00";
    f.weight_in = first;
    f.weight_out = second;
    // The net is derived with no decimals, e.g. 20500 − 5000 gives "15500".
    f.weight_net = mass_text(first.toDouble() - second.toDouble(), 0);
    f.weight_dirty = "0";
    f.type_shown = 2;
    // The expected month line shows the StoringStation clock reading 2026-12-12, 10:00 when this
    // note is made.
    f.update_info = correction_note(fx.clock.now(), "ADMINISTRATOR");
    StoreHooks none;
    StoreProgress p;
    const StoreResult r = store_weighing(st, f, none, p);

    // On refusal, the error names the material file and both files keep their bytes.
    if (stock_after.isEmpty()) {
        QCOMPARE(r.status, StoreResult::NotStored);
        QVERIFY2(store_result_text(st.messages, r.error).contains("material.txt"),
                 qPrintable(store_result_text(st.messages, r.error)));
        QCOMPARE(file_bytes(month), month_before);
        QCOMPARE(file_bytes(st.data.material()), stock_line);
        return;
    }
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(file_bytes(st.data.material()), stock_after);
    // Replaced in place, with its correction note; the other weighing stays.
    QCOMPARE(file_bytes(month),
             "A\tdw-1/2026\t\t\tZ\xB3om\t\t\t2026-12-12, 07:00:00\t2026-12-12, 07:30:00\t" +
                 first.toLatin1() + "\t" + second.toLatin1() + "\t" + f.weight_net.toLatin1() +
                 "\t\t\t\t\t\t\t0.00\t0.00\t0.00\t\t\t\t\t\t\t\t\t\t0\t\t2026-12-12, 10:00, "
                 "ADMINISTRATOR\r\n" +
                 other);
}

QTEST_GUILESS_MAIN(TestMassCorrection)
#include "tst_mass_correction.moc"
