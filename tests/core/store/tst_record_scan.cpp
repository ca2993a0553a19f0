// Record files read strictly for reports: the first unreadable line stops
// the reading, and the entry index answers every weighing exactly as
// read_entries does.
#include "core/store/record_scan.h"

#include "core/store/codepage.h"

#include "support/core/report_data.h"
#include "support/core/test_files.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime kTime = make_datetime(2026, 3, 10, 9, 0, 0);

// Builds a finished weighing whose fields all vary with n, so each entry in a list is different.
// For n = 3 the time is kTime plus 3 minutes, the masses are 27000 and 26000, net 30 and gross
// 36.9. VAT is kNone for odd n and 2.3·n for even n, and weight_dirty is kNone only when n divides
// by 3, so any run of entries has both present and absent values.
w_record entry(const QString &doc, const QString &registry, int n)
{
    w_record e =
        finished_weighing(doc, registry, kTime.addSecs(60 * n), 30000 - 1000 * n, 29000 - 1000 * n);
    e.material_name = QStringLiteral("Żwir %1").arg(n);
    e.total_price_net = 10 * n;
    e.total_vat = n % 2 ? w_record::kNone : 2.3 * n;
    e.total_price_gross = 12.3 * n;
    e.weight_dirty = n % 3 ? 5 : w_record::kNone;
    return e;
}

} // namespace

// dir is one temporary folder shared by every test function; each one writes under its own file
// name so no run reads another's file.
class TestRecordScan : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void scan_stops_at_the_first_unreadable_line_data();
    void scan_stops_at_the_first_unreadable_line();
    void kept_texts_share_one_copy();
    void entry_index_answers_as_read_entries_data();
    void entry_index_answers_as_read_entries();
};

// Each row gives the file's bytes, the expected Result status, how many records reach the
// callback, and the line the error must name (0 when the scan does not fail).
void TestRecordScan::scan_stops_at_the_first_unreadable_line_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("visited");
    QTest::addColumn<int>("bad_line");

    const QByteArray good = record_lines({finished_weighing("d1", "PO 1", kTime, 30000, 12000),
                                          finished_weighing("d2", "PO 2", kTime, 11000, 25000)});
    const QByteArray bad_mass = "PO 3\td3\t\t\t\t\t\t2026-03-10, 08:00:00\t2026-03-10, "
                                "09:00:00\t3O000\t12000\t18000\r\n";
    QTest::newRow("all readable") << good << int(Result::Done) << 2 << 0;
    QTest::newRow("a mass with a letter")
        << good + bad_mass + good << int(Result::Failed) << 2 << 3;
    QTest::newRow("an empty line") << QByteArray("\r\n") + good << int(Result::Failed) << 0 << 1;
    // The content is never written for this row, so the path names no file at all.
    QTest::newRow("no file") << QByteArray() << int(Result::Missing) << 0 << 0;
}

void TestRecordScan::scan_stops_at_the_first_unreadable_line()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(int, visited);
    QFETCH(int, bad_line);
    // The file is named after the data tag, so rows do not overwrite one another in the shared
    // folder.
    const QString path = dir.filePath(QStringLiteral("%1.txt").arg(QTest::currentDataTag()));
    if (status != int(Result::Missing))
        put_bytes(path, content);

    int seen = 0;
    const Result read = scan_records(path, [&](const w_record &) {
        ++seen;
        return true;
    });
    const StoreError &error = read.error;
    QCOMPARE(int(read.status), status);
    QCOMPARE(seen, visited);
    // A line number is only checked on failure; on success or a missing file the row expects 0.
    QCOMPARE(read.failed() ? error.line : 0, bad_line);
    if (bad_line > 0) {
        QCOMPARE(error.file, path);
        // The error text must carry the line as "wiersz N", the same number as error.line.
        QVERIFY2(error.text().contains(QStringLiteral("wiersz %1").arg(bad_line)),
                 qPrintable(error.text()));
    }
}

// A report keeps a row per weighing: the texts a month repeats must be one
// copy shared by the rows, not a copy per row, and every row keeps its own
// values while the scan goes on.
void TestRecordScan::kept_texts_share_one_copy()
{
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    QByteArray content;
    // Registry alternates with n % 2: odd n gives "KR 1" and even n gives "KR 0". The client name
    // is the same in all six lines. Each line is encoded in code page 1250 and ends in CRLF.
    for (int n = 1; n <= 6; ++n) {
        w_record e = entry(QStringLiteral("dw-%1").arg(n), QStringLiteral("KR %1").arg(n % 2), n);
        e.client_name = QStringLiteral("Ściółka sp. z o.o.");
        content += cp1250_encode(format_record(e, 0)) + "\r\n";
    }
    put_bytes(path, content);

    QList<w_record> rows;
    const Result read = scan_records(path, [&](const w_record &r) {
        rows.append(r);
        return true;
    });
    QVERIFY(read.ok());
    QCOMPARE(rows.size(), 6);
    for (int n = 1; n <= 6; ++n) {
        const w_record &r = rows[n - 1];
        QCOMPARE(r.weight_doc, QStringLiteral("dw-%1").arg(n));
        QCOMPARE(r.registry, QStringLiteral("KR %1").arg(n % 2));
        QCOMPARE(r.material_name, QStringLiteral("Żwir %1").arg(n));
        QCOMPARE(r.client_name, QStringLiteral("Ściółka sp. z o.o."));
    }
    // The first row may hold its own; from the second on they share.
    for (int n = 4; n <= 6; ++n) {
        QCOMPARE(rows[n - 1].client_name.constData(), rows[1].client_name.constData());
        QCOMPARE(rows[n - 1].registry.constData(), rows[n - 3].registry.constData());
    }
}

void TestRecordScan::entry_index_answers_as_read_entries_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no entry file
    QTest::addColumn<QStringList>("keys");   // document numbers, each with registration "PO 1"

    // The list holds d1 for n = 1..3 with d2 placed second. It also holds d1 under "PO 2", which
    // the "PO 1" lookups must not count, and 101 entries under "full". "none" has no entry at all.
    QList<w_record> entries;
    for (int n = 1; n <= 3; ++n)
        entries << entry("d1", "PO 1", n);
    entries.insert(1, entry("d2", "PO 1", 9));
    entries << entry("d1", "PO 2", 4); // same number, another vehicle
    for (int n = 0; n < 101; ++n)
        entries << entry("full", "PO 1", n);
    const QStringList keys = {"d1", "d2", "full", "none"};
    QTest::newRow("weighings with and without entries") << record_lines(entries) << keys;
    QTest::newRow("no entry file") << QByteArray() << keys;
    QTest::newRow("an unreadable line")
        << record_lines(entries.mid(0, 3)) + "x\tbroken\r\n" + record_lines(entries.mid(3, 2))
        << keys;
}

void TestRecordScan::entry_index_answers_as_read_entries()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    const QString month = dir.filePath(QStringLiteral("202603.txt"));
    // The file left by the previous row is removed first, so the "no entry file" row really has
    // none.
    QFile::remove(entry_file_path(month));
    if (!content.isEmpty())
        put_bytes(entry_file_path(month), content);

    EntryIndex index;
    // The whole file is indexed once, and each key is then checked against a separate read_entries
    // call.
    const Result indexed = read_entry_index(month, &index);
    for (const QString &doc : keys) {
        Entries expected;
        const Result read = read_entries(month, doc, "PO 1", &expected);
        if (!indexed.ok()) {
            // The index fails where read_entries fails for any weighing.
            QVERIFY(read.failed());
            QCOMPARE(indexed.error.line, read.error.line);
            continue;
        }
        Entries found;
        const Result one = index.find(doc, "PO 1", &found);
        // Success and the failing line must agree key by key, including for "none".
        QCOMPARE(one.ok(), read.ok());
        QCOMPARE(one.error.line, read.error.line);
        if (!read.ok())
            continue; // what read_entries leaves then is not to be used
        QCOMPARE(found.count, expected.count);
        QCOMPARE(found.entries, expected.entries);
        QCOMPARE(found.summary, expected.summary);
    }
}

QTEST_GUILESS_MAIN(TestRecordScan)
#include "tst_record_scan.moc"
