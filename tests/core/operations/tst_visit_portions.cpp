/*
 * Drives multi-portion visits through the storing station fixture and checks the exact bytes left
 * in the open-record file, the entry file, the month file and the material stock. init resets the
 * fixture before every test and data row, then writes a two-rate VAT list and two materials with a
 * stock of 1000 each. Files are compared as whole byte strings, so a change to column order or
 * line endings shows up here. snapshot captures every regular file in the data folder, which lets
 * the refusal tests prove that nothing at all was written.
 */
#include "core/operations/store_weighing.h"
#include "core/station/station.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "support/core/storing_station.h"
#include "support/core/test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A visit that loads several materials: the initial weighing, intermediate
// weighings that close one portion each, and the final weighing that turns
// the visit into one summary record with its entries.

namespace {

// Document number and registry shared by every record these tests write, so the open record, its
// entries and each form refer to one visit.
const char *const kDoc = "dw-1/2026";
const char *const kRegistry = "PKA 12345";

} // namespace

class TestVisitPortions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void three_portions_end_to_end_data();
    void three_portions_end_to_end();
    void failed_entry_leaves_the_open_record();
    void portion_refused_before_anything_is_written_data();
    void portion_refused_before_anything_is_written();
    void portion_without_material_leaves_stock();

private:
    // The dialog of a weighing that closes a portion of the open visit
    // started at `time_in` with `first`.
    WeighingForm portion_form(WeighingMode mode, const QString &time_in, double first,
                              const QString &time_out, double second, const QString &material,
                              const QString &price, const QString &value) const;
    void put_open(const QString &time_in, double first) const;
    QByteArray snapshot() const;

    StoringStation fx_;
    Station &st_ = fx_.station;
};

void TestVisitPortions::init()
{
    fx_.reset();
    // The open record takes the first rate of the list, not the portion's.
    write_lines(st_.data.vat(), {"8", "23"});
    // Stock is the third tab-separated column; both materials start at 1000, so a booking of 8000
    // or 7000 shows as 9000 or 8000.
    write_lines(st_.data.material(),
                {"A\t0\t1000\tT\t10.00\t23\t12.30\t1\t0", "B\t0\t1000\tT\t20.00\t23\t24.60\t2\t0"});
}

// Fills both the request, which finds the open visit by document, registry and first time, and the
// dialog fields. Net weight is the absolute difference, e.g. 30000 and 22000 give 8000. type_shown
// is 2 when the weight falls, 1 when it rises and 0 when equal.
WeighingForm TestVisitPortions::portion_form(WeighingMode mode, const QString &time_in,
                                             double first, const QString &time_out, double second,
                                             const QString &material, const QString &price,
                                             const QString &value) const
{
    WeighingForm f;
    f.request.mode = mode;
    f.request.open.weight_doc = kDoc;
    f.request.open.registry = kRegistry;
    f.request.open.time_in = time_in;
    f.request.weighing_time = time_out;
    f.registry = kRegistry;
    f.weight_doc = kDoc;
    f.driver = "Jan";
    f.material_name = material;
    f.price_net = price;
    f.vat = "23";
    f.total_price_net = value;
    f.total_vat = f.total_price_gross = "0.00";
    f.time_in = time_in;
    f.time_out = time_out;
    f.weight_in = mass_text(first, 0);
    f.weight_out = mass_text(second, 0);
    f.weight_net = mass_text(std::abs(first - second), 0);
    f.weight_dirty = "0";
    f.type_shown = second > first ? 1 : second < first ? 2 : 0;
    f.current_weight = second;
    f.operator_name = "Ola";
    return f;
}

void TestVisitPortions::put_open(const QString &time_in, double first) const
{
    // Counting fields from 0, the open record has the first time in field 7, the first weight in
    // fields 9 and 11 with 0 between them, and the rate 23 in field 16.
    append_line(st_.data.plac(),
                QStringLiteral("%1\t%2\tJan\t\t\t\t\t%3\t\t%4\t0\t%4\t\t\tOla\t\t23")
                    .arg(kRegistry, kDoc, time_in, mass_text(first, 0)));
}

// Every file an intermediate weighing may touch, to show that a refusal
// changed none of them.
QByteArray TestVisitPortions::snapshot() const
{
    QByteArray all;
    // Names are sorted, so two snapshots of the same folder compare byte for byte. QDir::Files
    // skips folders, so a folder planted in the data directory stays out of the snapshot.
    for (const QString &name : QDir(st_.data.dir).entryList(QDir::Files, QDir::Name))
        all += name.toUtf8() + ':' + file_bytes(st_.data.file(name)) + '\n';
    return all;
}

void TestVisitPortions::three_portions_end_to_end_data()
{
    QTest::addColumn<QString>("t0");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<QString>("month");
    // t0, t1 and t2 are the initial, intermediate and final weighing times; month is the file
    // named after t2's year and month.
    QTest::newRow("one morning") << "2026-12-12, 08:00:00"
                                 << "2026-12-12, 08:20:00"
                                 << "2026-12-12, 08:40:00"
                                 << "202612.txt";
    // The portions go with the visit into the month it was finished in.
    QTest::newRow("across the new year") << "2026-12-31, 23:40:00"
                                         << "2026-12-31, 23:55:00"
                                         << "2027-01-01, 00:05:00"
                                         << "202701.txt";
}

void TestVisitPortions::three_portions_end_to_end()
{
    QFETCH(QString, t0);
    QFETCH(QString, t1);
    QFETCH(QString, t2);
    QFETCH(QString, month);
    // The times are spliced into raw file bytes, so they are converted to Latin-1 first.
    const QByteArray b0 = t0.toLatin1(), b1 = t1.toLatin1(), b2 = t2.toLatin1();

    WeighingForm initial;
    initial.request.mode = WeighingMode::Initial;
    initial.registry = kRegistry;
    initial.weight_doc = kDoc;
    initial.driver = "Jan";
    initial.time_in = t0;
    initial.weight_in = "30000";
    initial.weight_out = initial.weight_net = "-";
    initial.operator_name = "Ola";
    initial.vat = "23";
    initial.total_price_net = initial.total_vat = initial.total_price_gross = "0.00";
    initial.weight_dirty = "0";
    QCOMPARE(fx_.store(initial).status, StoreResult::Stored);

    // A: 30000 -> 22000 at 10.00, 8000 received.
    StoreResult r = fx_.store(
        portion_form(WeighingMode::Intermediate, t0, 30000, t1, 22000, "A", "10.00", "80000.00"));
    QCOMPARE(r.status, StoreResult::Stored);
    // The entry carries material A, price 10.00, rate 23 and the value 8000 × 10.00 = 80000.00,
    // between the times of the two weighings that bound the portion.
    QCOMPARE(file_bytes(st_.data.plac_p()),
             "PKA 12345\tdw-1/2026\tJan\t\tA\t\t\t" + b0 + "\t" + b1 +
                 "\t30000\t22000\t8000\t\t\tOla\t10.00\t23\t\t80000.00\t0.00\t0.00"
                 "\t\t\t\t\t\t\t\t\t\t0\t\t\r\n");
    // The visit now starts at the intermediate weighing, without material or price.
    QCOMPARE(file_bytes(st_.data.plac()),
             "PKA 12345\tdw-1/2026\tJan\t\t\t\t\t" + b1 +
                 "\t\t22000\t0\t22000\t\t\tOla\t\t8\t\t0.00\t0.00\t0.00"
                 "\t\t\t\t\t\t\t\t\t\t0\t\t\r\n");
    QStringList stock;
    read_lines(st_.data.material(), &stock);
    // A's stock rose by the portion's 8000, from 1000 to 9000.
    QCOMPARE(stock[0], QStringLiteral("A\t0\t9000\tT\t10.00\t23\t12.30\t1\t0"));

    // B: 22000 -> 15000 at 20.00 closes the visit.
    r = fx_.store(
        portion_form(WeighingMode::Final, t1, 22000, t2, 15000, "B", "20.00", "140000.00"));
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(file_bytes(st_.data.plac()), QByteArray());
    QCOMPARE(file_bytes(st_.data.plac_p()), QByteArray());
    // The summary spans t0 to t2 and 30000 to 15000. It has a fixed label instead of a material,
    // price 0.00 and rate 0. Its value 220000.00 is the sum of the portions' 80000.00 and
    // 140000.00.
    QCOMPARE(file_bytes(st_.data.file(month)),
             "PKA 12345\tdw-1/2026\tJan\t\t<wa\xBF"
             "enie wielokrotne>\t\t\t" +
                 b0 + "\t" + b2 +
                 "\t30000\t15000\t15000\t\t\tOla\t0.00\t0\t0.00\t220000.00\t0.00\t0.00"
                 "\t\t\t\t\t\t\t\t\t\t0\t\t\r\n");
    // The entries now sit in the file beside the month file. A is unchanged, and B's 22000 - 15000
    // = 7000 at 20.00 gives 140000.00.
    QCOMPARE(file_bytes(entry_file_path(st_.data.file(month))),
             "PKA 12345\tdw-1/2026\tJan\t\tA\t\t\t" + b0 + "\t" + b1 +
                 "\t30000\t22000\t8000\t\t\tOla\t10.00\t23\t\t80000.00\t0.00\t0.00"
                 "\t\t\t\t\t\t\t\t\t\t0\t\t\r\n"
                 "PKA 12345\tdw-1/2026\tJan\t\tB\t\t\t" +
                 b1 + "\t" + b2 +
                 "\t22000\t15000\t7000\t\t\tOla\t20.00\t23\t\t140000.00\t0.00\t0.00"
                 "\t\t\t\t\t\t\t\t\t\t0\t\t\r\n");
    // Each portion was booked once, at the weighing that closed it.
    read_lines(st_.data.material(), &stock);
    // B went from 1000 to 8000 with its 7000, while A stayed at 9000.
    QCOMPARE(stock, QStringList({"A\t0\t9000\tT\t10.00\t23\t12.30\t1\t0",
                                 "B\t0\t8000\tT\t20.00\t23\t24.60\t2\t0"}));
}

void TestVisitPortions::failed_entry_leaves_the_open_record()
{
    put_open("2026-12-12, 08:00:00", 30000);
    // The entry file cannot be written: a folder stands in its place.
    QVERIFY(QDir(st_.data.dir).mkdir("plac_p.txt"));
    const QByteArray before = snapshot();
    const StoreResult r =
        fx_.store(portion_form(WeighingMode::Intermediate, "2026-12-12, 08:00:00", 30000,
                               "2026-12-12, 08:20:00", 22000, "A", "10.00", "80000.00"));
    QCOMPARE(r.status, StoreResult::NotStored);
    // The refusal's error must render to a non-empty message for the operator.
    QVERIFY(!store_result_text(st_.messages, r.error).isEmpty());
    QCOMPARE(snapshot(), before); // open record and stock as they were

    // Once the file can be written, the same OK stores the portion once.
    QVERIFY(QDir(st_.data.dir).rmdir("plac_p.txt"));
    QCOMPARE(fx_.store(portion_form(WeighingMode::Intermediate, "2026-12-12, 08:00:00", 30000,
                                    "2026-12-12, 08:20:00", 22000, "A", "10.00", "80000.00"))
                 .status,
             StoreResult::Stored);
    // Exactly one entry exists for the visit, so the refused attempt left nothing for the retry to
    // duplicate.
    Entries e;
    QVERIFY(read_entries(st_.data.plac(), kDoc, kRegistry, &e).ok());
    QCOMPARE(e.count, 1);
}

void TestVisitPortions::portion_refused_before_anything_is_written_data()
{
    // Each row gives the mode, how many valid entries precede the store, an optional raw line
    // appended after them, whether an open record exists, and text the refusal message must
    // contain.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QByteArray>("extra_line");
    QTest::addColumn<bool>("open_kept");
    QTest::addColumn<QString>("message_part");
    // The final weighing needs a place of its own among the 100.
    QTest::newRow("intermediate past 99 portions")
        << int(WeighingMode::Intermediate) << 99 << QByteArray() << true << "100";
    // A final weighing after 100 stored portions would need a 101st place.
    QTest::newRow("final past 100 portions")
        << int(WeighingMode::Final) << 100 << QByteArray() << true << "100";
    // The unreadable line is named so it can be mended by hand.
    QTest::newRow("unreadable entry line")
        << int(WeighingMode::Intermediate) << 1
        << QByteArray("PKA 1\tdw-9\t\t\t\t\t\t2011-13-01, 08:00:00\t\t5\t0\t5\r\n") << true
        << QString::fromUtf8("plac_p.txt”, wiersz 2");
    QTest::newRow("time 7:5:3 in an entry")
        << int(WeighingMode::Final) << 1
        << QByteArray("PKA 1\tdw-9\t\t\t\t\t\t2011-03-01, 7:5:3\t\t5\t0\t5\r\n") << true
        << QString::fromUtf8("plac_p.txt”, wiersz 2");
    // Another station finished the visit meanwhile.
    QTest::newRow("visit finished elsewhere")
        << int(WeighingMode::Intermediate) << 1 << QByteArray() << false << "dw-1/2026";
}

void TestVisitPortions::portion_refused_before_anything_is_written()
{
    QFETCH(int, mode);
    QFETCH(int, entries);
    QFETCH(QByteArray, extra_line);
    QFETCH(bool, open_kept);
    QFETCH(QString, message_part);
    // Without an open record the visit counts as finished elsewhere, which is why that row expects
    // the document number in the message.
    if (open_kept)
        put_open("2026-12-12, 09:00:00", 22000);
    QStringList lines;
    // Every generated entry is a valid 8000 portion of A for the same visit, so only their count
    // matters.
    for (int i = 0; i < entries; ++i)
        lines.append(QStringLiteral("%1\t%2\t\t\tA\t\t\t2026-12-12, 08:00:00\t2026-12-12, "
                                    "09:00:00\t30000\t22000\t8000\t\t\t\t\t23\t\t0.00\t0.00\t0.00")
                         .arg(kRegistry, kDoc));
    write_lines(st_.data.plac_p(), lines);
    // The extra line is appended as raw bytes after write_lines, so it follows all generated
    // entries.
    if (!extra_line.isEmpty()) {
        QFile f(st_.data.plac_p());
        QVERIFY(f.open(QIODevice::Append));
        f.write(extra_line);
    }
    const QByteArray before = snapshot();
    const StoreResult r =
        fx_.store(portion_form(WeighingMode(mode), "2026-12-12, 09:00:00", 22000,
                               "2026-12-12, 09:20:00", 15000, "B", "20.00", "140000.00"));
    QVERIFY(r.status == StoreResult::NotStored || r.status == StoreResult::Gone);
    QVERIFY2(store_result_text(st_.messages, r.error).contains(message_part),
             qPrintable(store_result_text(st_.messages, r.error)));
    // All files match, the stock and the entry file included, so the checks ran before the first
    // write.
    QCOMPARE(snapshot(), before);
}

void TestVisitPortions::portion_without_material_leaves_stock()
{
    put_open("2026-12-12, 08:00:00", 30000);
    const QByteArray stock = file_bytes(st_.data.material());
    QCOMPARE(fx_.store(portion_form(WeighingMode::Intermediate, "2026-12-12, 08:00:00", 30000,
                                    "2026-12-12, 08:20:00", 22000, " ", "", "0.00"))
                 .status,
             StoreResult::Stored);
    // No material line was booked, yet one entry is still stored for the visit.
    QCOMPARE(file_bytes(st_.data.material()), stock);
    Entries e;
    QVERIFY(read_entries(st_.data.plac(), kDoc, kRegistry, &e).ok());
    QCOMPARE(e.count, 1);
}

QTEST_GUILESS_MAIN(TestVisitPortions)
#include "tst_visit_portions.moc"
