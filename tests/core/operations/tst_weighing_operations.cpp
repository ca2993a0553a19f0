/*
 * Checks that deleting a finished weighing reverses exactly the stock change that storing made,
 * for loadings, unloadings with a deduction, single weighings and multi-portion visits. Each test
 * builds a station on a temporary folder through the catalogue probe and writes either the
 * materials or the catalogue fixture. It then reads the stock back with stock_of. The last test
 * stores through store_weighing with the probe's clock and then deletes, so the stock must return
 * to where it started.
 */
#include "support/core/operation_catalogue.h"

#include "core/store/record_file.h"
#include "core/store/text_file.h"

#include <QTemporaryDir>
#include <QTest>

// Deleting a finished weighing gives back exactly the stock change it made.
class TestMainWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void delete_finished_gives_back_its_stock_data();
    void delete_finished_gives_back_its_stock();
    void delete_of_a_weighing_gone_elsewhere_keeps_the_stock();
    void stock_after_store_and_delete_is_as_before_data();
    void stock_after_store_and_delete_is_as_before();
};

namespace {

// Piasek starts at 100000 and Żwir at 5000, the stock being the third tab-separated column.
const QString kMaterials = QString::fromUtf8("Piasek\t0\t100000\tT\t10.00\t23\t12.30\t1\t1\r\n"
                                             "Żwir\t0\t5000\tN\t8.00\t23\t9.84\t2\t2\r\n");

// Returns the third column of the first line whose first column equals name, or an empty string
// when no line matches.
QString stock_of(const Station &s, const QString &name)
{
    QStringList lines;
    read_lines(s.data.material(), &lines);
    for (const QString &line : lines) {
        if (line.section('\t', 0, 0) == name)
            return line.section('\t', 2, 2);
    }
    return {};
}

} // namespace

void TestMainWindowActions::delete_finished_gives_back_its_stock_data()
{
    QTest::addColumn<QString>("record"); // the month file's line
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("piasek"); // stock after the delete
    QTest::addColumn<QString>("zwir");
    // Counting from 0, the material is field 4, followed by the first and second time and the
    // first, second and net weight in fields 7 to 11.
    const QString head = "PKA 1\tdw-1/2026\t\t\t%1\t\t\t2026-12-12, 08:00:00\t%2\t%3\t%4\t%5";
    // A loading of 26000 took 26000 off; an unloading added 26000 less 100.
    QTest::newRow("loading") << head.arg("Piasek", "2026-12-12, 09:00:00", "14200", "40200",
                                         "26000") +
                                    QString(19, '\t')
                             << QStringList{} << "126000"
                             << "5000";
    // Storing added the net 25900, which is 26000 less the 100 deduction in the last column.
    // Deleting takes it off again: 100000 - 25900 = 74100.
    QTest::newRow("unloading with a deduction")
        << head.arg("Piasek", "2026-12-12, 09:00:00", "40200", "14200", "25900") +
               "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t100"
        << QStringList{} << "74100"
        << "5000";
    // Both times are 08:00:00, which reads as a single weighing, so the stock stays at 100000.
    QTest::newRow("single weighing never changed it")
        << head.arg("Piasek", "2026-12-12, 08:00:00", "30000", "14000", "16000") << QStringList{}
        << "100000"
        << "5000";
    // The summary has a label instead of a material, and the entries hold the portions. Piasek
    // loses 8000, giving 92000, and Żwir loses 7000, giving 5000 - 7000 = -2000.
    QTest::newRow("portions give back each their own")
        << head.arg(QString::fromUtf8("<ważenie wielokrotne>"), "2026-12-12, 09:00:00", "30000",
                    "15000", "15000")
        << QStringList{head.arg("Piasek", "2026-12-12, 08:30:00", "30000", "22000", "8000"),
                       head.arg(QString::fromUtf8("Żwir"), "2026-12-12, 09:00:00", "22000", "15000",
                                "7000")}
        << "92000"
        << "-2000";
}

void TestMainWindowActions::delete_finished_gives_back_its_stock()
{
    QFETCH(QString, record);
    QFETCH(QStringList, entries);
    QFETCH(QString, piasek);
    QFETCH(QString, zwir);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    QDir().mkpath(s.data.dir);
    write_lines(s.data.material(), kMaterials.split("\r\n", Qt::SkipEmptyParts));
    write_lines(s.data.file("202612.txt"), {record});
    if (!entries.isEmpty())
        write_lines(s.data.file("202612_p.txt"), entries);
    // The key is document, registry, first time and second time, matching the record written
    // above.
    const Result r = delete_finished_weighing(
        s, {"dw-1/2026", "PKA 1", "2026-12-12, 08:00:00", "2026-12-12, 09:00:00"});
    QVERIFY2(r.ok(), qPrintable(r.error.text()));
    QCOMPARE(stock_of(s, "Piasek"), piasek);
    QCOMPARE(stock_of(s, QString::fromUtf8("Żwir")), zwir);
    QStringList left;
    read_lines(s.data.file("202612.txt"), &left);
    // The month file must also be left empty once its only record is deleted.
    QVERIFY(left.isEmpty());
}

void TestMainWindowActions::delete_of_a_weighing_gone_elsewhere_keeps_the_stock()
{
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    const FinishedWeighingKey key{"dw-3/2026", "PKC 300", "2026-12-12, 06:00:00",
                                  "2026-12-12, 06:30:00"};
    QVERIFY(delete_finished_weighing(s, key).ok());
    const QString once = stock_of(s, "Piasek");
    QCOMPARE(once, QString("126000"));
    // The second press, or another station's, finds nothing to give back.
    QCOMPARE(delete_finished_weighing(s, key).status, Result::Gone);
    QCOMPARE(stock_of(s, "Piasek"), once);
}

// A record whose two times are equal reads back as a single weighing, which
// gives no stock back: a second weighing in the same second as its first
// waits for the clock's next second, so delete undoes what storing booked.
void TestMainWindowActions::stock_after_store_and_delete_is_as_before_data()
{
    QTest::addColumn<QString>("opened");    // the open weighing's first time
    QTest::addColumn<bool>("intermediate"); // a portion first, then the final weighing
    QTest::newRow("final an hour later") << "2026-12-12, 09:00:00" << false;
    QTest::newRow("final in the first weighing's second") << "2026-12-12, 10:00:00" << false;
    QTest::newRow("portion and final in one second") << "2026-12-12, 10:00:00" << true;
}

void TestMainWindowActions::stock_after_store_and_delete_is_as_before()
{
    QFETCH(QString, opened);
    QFETCH(bool, intermediate);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    QVERIFY(append_line(s.data.plac(),
                        "PKG 700\tdw-7/2026\t\t\t\t\t\t" + opened + "\t\t25000\t0\t25000\t\t\tOla")
                .ok());
    const QString piasek = stock_of(s, "Piasek");
    // OK as the operator presses it: refused in the first weighing's
    // second, stored when pressed again a second later.
    auto press = [&](const WeighingForm &f) {
        StoreHooks hooks;
        StoreProgress progress;
        const QByteArray yard = [&] {
            QByteArray b;
            read_file_bytes(s.data.plac(), &b);
            return b;
        }();
        StoreResult r = store_weighing(s, f, hooks, progress);
        if (r.status == StoreResult::NotStored) {
            QByteArray now;
            read_file_bytes(s.data.plac(), &now);
            if (now != yard || store_result_text(s.messages, r.error).isEmpty())
                return StoreResult{};
            probe.clock.advance_seconds(1);
            r = store_weighing(s, f, hooks, progress);
        }
        return r;
    };
    double first = 25000;
    QString time_in = opened;
    // After the portion from 25000 to 20000, the open record is read back, because its first
    // weight and time now belong to the intermediate weighing.
    if (intermediate) {
        WeighingForm f = catalogue::final_form("PKG 700", "dw-7/2026", opened, 25000, 20000);
        f.request.mode = WeighingMode::Intermediate;
        f.request.weighing_time = f.time_out = datetime_text(probe.clock.now());
        const StoreResult r = press(f);
        QVERIFY2(r.status == StoreResult::Stored,
                 qPrintable(store_result_text(s.messages, r.error)));
        w_record open;
        QVERIFY(find_record(s.data.plac(), "dw-7/2026", "PKG 700", &open).ok());
        first = open.weight_in;
        time_in = datetime_text(open.time_in);
    }
    WeighingForm f = catalogue::final_form("PKG 700", "dw-7/2026", time_in, first, 10000);
    f.request.weighing_time = f.time_out = datetime_text(probe.clock.now());
    const StoreResult r = press(f);
    QVERIFY2(r.status == StoreResult::Stored, qPrintable(store_result_text(s.messages, r.error)));
    // Distinct times keep the record from reading back as a single weighing, which would give
    // nothing back on delete.
    QVERIFY(r.record.time_out != r.record.time_in);
    // The stock must have moved, or the final comparison would prove nothing.
    QVERIFY(stock_of(s, "Piasek") != piasek);

    // The key uses opened, because the finished record keeps the visit's original first time even
    // after a portion moved the open record on.
    QVERIFY(delete_finished_weighing(
                s, {"dw-7/2026", "PKG 700", opened, datetime_text(r.record.time_out)})
                .ok());
    QCOMPARE(stock_of(s, "Piasek"), piasek);
}

QTEST_GUILESS_MAIN(TestMainWindowActions)
#include "tst_weighing_operations.moc"
