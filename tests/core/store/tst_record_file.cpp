/*
 * Tests the record files. Month files are named by the time out, and each month file has an entry
 * file beside it whose name ends in "_p.txt". Records are appended as exact Windows-1250 bytes;
 * one record is found by document and registry; lists are read past unreadable lines; and the
 * entries of a weighing are summed into one record. Records are rewritten by key (replace or
 * delete). Such rewrites leave the bytes and time of an untouched file as they were, stop at an
 * unreadable line, and leave no scratch file when a write fails. Fixture lines come from
 * line_bytes, and cleanup empties the shared folder between tests.
 */
#include "core/store/codepage.h"
#include "core/store/record_file.h"
#include "core/store/texts.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets only the keys, the first mass, the net mass equal to it, and an operator name with 'Ł', so
// encoding shows in the written bytes. Everything else stays at w_record's defaults.
w_record record(const QString &doc, const QString &registry, const QDateTime &time_in,
                double weight_in)
{
    w_record r;
    r.weight_doc = doc;
    r.registry = registry;
    r.time_in = time_in;
    r.weight_in = weight_in;
    r.weight_net = weight_in;
    r.operator_name = QStringLiteral("Łucja");
    return r;
}

// A line as it is stored: Windows-1250 bytes of the formatted record, with masses without decimals
// and a CR LF end.
QByteArray line_bytes(const w_record &r)
{
    return cp1250_encode(format_record(r, 0)) + "\r\n";
}

const QDateTime t1 = make_datetime(2011, 3, 15, 8, 5, 9);
const QDateTime t2 = make_datetime(2011, 3, 15, 9, 0, 0);

} // namespace

Q_DECLARE_METATYPE(RecordKey)

class TestRecordFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void init() { QVERIFY(dir.isValid()); }
    // dir lives for the whole test object, so each test's files, hidden ones included, are removed
    // here before the next test.
    void cleanup()
    {
        QDir d(dir.path());
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(name);
    }

    void month_files_data()
    {
        QTest::addColumn<QDateTime>("time_out");
        QTest::addColumn<QString>("name");
        // The name is the year and month of the time out, so 23:59:59 on 28 February still belongs
        // to 201102.txt.
        QTest::newRow("last second of February")
            << make_datetime(2011, 2, 28, 23, 59, 59) << "201102.txt";
        QTest::newRow("first seconds of March")
            << make_datetime(2011, 3, 1, 0, 0, 5) << "201103.txt";
        QTest::newRow("December") << make_datetime(2011, 12, 31, 12, 0, 0) << "201112.txt";
    }
    void month_files()
    {
        QFETCH(QDateTime, time_out);
        QFETCH(QString, name);
        QCOMPARE(month_file_name(time_out), name);
        const DataFolder data{QStringLiteral("/x/dane/")};
        QCOMPARE(month_file_path(data, time_out), QStringLiteral("/x/dane/") + name);
        // The entry file takes the first six characters of the month file name plus "_p.txt". The
        // same rule maps data.plac() to data.plac_p().
        QCOMPARE(entry_file_path(month_file_path(data, time_out)),
                 QStringLiteral("/x/dane/") + name.left(6) + QStringLiteral("_p.txt"));
        QCOMPARE(entry_file_path(data.plac()), data.plac_p());
    }

    void append_writes_exact_bytes()
    {
        w_record open = record(QStringLiteral("dw-1/2011"), QStringLiteral("WŁ 1"), t1, 25000);
        // One slot per field, where the index is the field number minus 1. Slot 10, weight_out, is
        // "0" because a default mass is written as a number, not left empty.
        QList<QByteArray> fields(33);
        fields[0] = "W\xa3 1";
        fields[1] = "dw-1/2011";
        fields[7] = "2011-03-15, 08:05:09";
        fields[9] = "25000";
        fields[10] = "0";
        fields[11] = "25000";
        fields[14] = "\xa3ucja";
        const QByteArray first = fields.join('\t') + "\r\n";

        const QString file = path(QStringLiteral("plac.txt"));
        // The first append creates the file, and the second one adds its line after the first
        // line's bytes.
        QVERIFY(append_record(open, file, 0).ok());
        QCOMPARE(file_bytes(file), first);
        open.weight_doc = QStringLiteral("dw-2/2011");
        QVERIFY(append_record(open, file, 0).ok());
        QCOMPARE(file_bytes(file), first + QByteArray(first).replace("dw-1", "dw-2"));

        // Folders that do not exist are not created, so the append fails.
        QVERIFY(append_record(open, path(QStringLiteral("no/such/plac.txt")), 0).failed());

        // A line no reader would accept is not written at all.
        open.time_in = QDateTime();
        const Result refused = append_record(open, file, 0);
        QVERIFY(refused.failed());
        QVERIFY2(refused.error.message.contains(QStringLiteral("pola 8")),
                 qPrintable(refused.error.message));
        QVERIFY(
            replace_records(file, RecordKey::doc_and_time_in("dw-1/2011", t1), open, 0).failed());
        QCOMPARE(file_bytes(file), first + QByteArray(first).replace("dw-1", "dw-2"));
    }

    void find_record_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<double>("weight_in"); // -1: nothing found
        QTest::addColumn<int>("error_line");
        QTest::newRow("first of two") << "dw-2"
                                      << "KR 2" << 2000.0 << 0;
        // dw-3 lies after the blank line and the bad line, yet neither is reported, because
        // neither is the line being looked for.
        QTest::newRow("past an unreadable line") << "dw-3"
                                                 << "KR 3" << 3000.0 << 0;
        QTest::newRow("case counts") << "DW-2"
                                     << "KR 2" << -1.0 << 0;
        QTest::newRow("both keys needed") << "dw-2"
                                          << "KR 3" << -1.0 << 0;
        QTest::newRow("matching line unreadable") << "dw-9"
                                                  << "KR 9" << -1.0 << 4;
    }
    void find_record()
    {
        QFETCH(QString, doc);
        QFETCH(QString, registry);
        QFETCH(double, weight_in);
        QFETCH(int, error_line);
        const QString file = path(QStringLiteral("201103.txt"));
        QByteArray bad = line_bytes(record("dw-9", "KR 9", t1, 9000));
        bad.replace("\t9000\t", "\t9 t\t");
        put_bytes(file, line_bytes(record("dw-2", "KR 2", t1, 2000)) + "\r\n" +
                            line_bytes(record("dw-2", "KR 2", t2, 2500)) + bad +
                            line_bytes(record("dw-3", "KR 3", t2, 3000)));
        w_record found;
        const Result result = ::find_record(file, doc, registry, &found);
        QCOMPARE(result.error.line, error_line);
        // Failed when the matching line is unreadable, Gone when no line matches, and Done when
        // one is found. found stays a default record unless it is Done.
        QCOMPARE(result.status, error_line > 0  ? Result::Failed
                                : weight_in < 0 ? Result::Gone
                                                : Result::Done);
        if (weight_in < 0) {
            QCOMPARE(found, w_record());
        } else {
            QCOMPARE(found.weight_doc, doc);
            QCOMPARE(found.weight_in, weight_in);
        }
    }

    void find_record_in_missing_file()
    {
        w_record r;
        QCOMPARE(::find_record(path(QStringLiteral("201104.txt")), "dw-1", "KR 1", &r).status,
                 Result::Missing);
        QCOMPARE(r, w_record());
    }

    void lists_pass_unreadable_lines_and_report_them_once()
    {
        const QString file = path(QStringLiteral("201103.txt"));
        QByteArray bad = line_bytes(record("dw-3", "KR 3", t1, 3000));
        bad.replace("2011-03-15, 08:05:09", "2011-03-32, 08:05:09");
        const QByteArray content = line_bytes(record("dw-1", "KR 1", t1, 1000)) + "\r\n" +
                                   line_bytes(record("dw-2", "KR 2", t1, 2000)) + bad +
                                   line_bytes(record("dw-4", "KR 4", t1, 4000));
        put_bytes(file, content);
        QList<w_record> records;
        const Result read = read_records(file, &records);
        // Reading goes on past both bad lines. The error names only the first line (2) and counts
        // the other in further_lines, while the three good records are kept.
        QVERIFY(read.ok()); // the list goes on past the lines it cannot read
        const StoreError &error = read.error;
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.last().weight_doc, QStringLiteral("dw-4"));
        QCOMPARE(error.file, file);
        QCOMPARE(error.line, 2);
        QCOMPARE(error.further_lines, 1);
        QVERIFY2(error.text().contains(file) && error.text().contains(QStringLiteral("wiersz 2")),
                 qPrintable(error.text()));
        QCOMPARE(file_bytes(file), content);

        // A missing file reports Missing and clears the list, which held three records before.
        QCOMPARE(read_records(path(QStringLiteral("none.txt")), &records).status, Result::Missing);
        QVERIFY(records.isEmpty());
    }

    void read_entries_data()
    {
        QTest::addColumn<bool>("file_exists");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("count");
        QTest::newRow("no entry file") << false << "dw-1" << -1;
        QTest::newRow("no such entries") << true << "dw-7" << 0;
        QTest::newRow("two entries") << true << "dw-1" << 2;
    }
    void read_entries()
    {
        QFETCH(bool, file_exists);
        QFETCH(QString, doc);
        QFETCH(int, count);
        // e1 and e2 belong to dw-1/KR 1. other has the same document but registry KR 2, so it must
        // not be counted.
        w_record e1 = record("dw-1", "KR 1", t1, 30000);
        e1.total_price_net = 100;
        e1.total_vat = 23;
        e1.total_price_gross = 123;
        w_record other = record("dw-1", "KR 2", t1, 5000);
        other.total_price_net = 1000;
        w_record e2 = record("dw-1", "KR 1", t2, 20000);
        e2.total_price_net = 50.5;
        e2.total_vat = 11.62;
        e2.total_price_gross = 62.12;
        e2.weight_dirty = 20;
        // The entries are read from plac_p.txt, the entry file of the plac.txt that is passed in.
        if (file_exists)
            put_bytes(path("plac_p.txt"), line_bytes(e1) + line_bytes(other) + line_bytes(e2));

        Entries entries;
        QVERIFY(::read_entries(path("plac.txt"), doc, "KR 1", &entries).ok());
        // The count is -1 when there is no entry file, which is still a successful read, and 0
        // when there are no matching lines.
        QCOMPARE(entries.count, count);
        // Starts at -2 so that the test shows count_entries always writes its count.
        int counted = -2;
        QVERIFY(count_entries(path("plac.txt"), doc, "KR 1", &counted).ok());
        QCOMPARE(counted, count);
        QCOMPARE(entries.entries.size(), qMax(count, 0));
        const w_record &sum = entries.summary;
        if (count == 2) {
            QCOMPARE(entries.entries[0].time_in, t1);
            QCOMPARE(entries.entries[1].time_in, t2);
            QCOMPARE(sum.time_in, t1);
            // The summary takes the first entry's time and first mass (30000, not 50000) and sums
            // the money: 100 + 50.5 = 150.5, 23 + 11.62 = 34.62, 123 + 62.12 = 185.12.
            QCOMPARE(sum.weight_in, 30000.0);
            QCOMPARE(sum.total_price_net, 150.5);
            QCOMPARE(sum.total_vat, 34.62);
            QCOMPARE(sum.total_price_gross, 185.12);
            QCOMPARE(sum.weight_dirty, 20.0); // the entry without a deduction adds nothing
        } else if (count == 0) {
            QVERIFY(sum.time_in.isNull());
            QCOMPARE(sum.weight_in, 0.0);
            QCOMPARE(sum.total_price_net, 0.0);
            QCOMPARE(sum.weight_dirty, 0.0);
        }
        // The summary carries no document, no registry and no second mass, in every case.
        QVERIFY(sum.weight_doc.isEmpty() && sum.registry.isEmpty());
        QCOMPARE(sum.weight_out, 0.0);
    }

    void read_entries_does_not_guess()
    {
        const QString entries_file = path("201103_p.txt");
        QByteArray content;
        for (int i = 0; i < kMaxEntries; ++i)
            content += line_bytes(record("dw-1", "KR 1", t1.addSecs(i), 100 + i));
        put_bytes(entries_file, content);
        Entries entries;
        QVERIFY(::read_entries(path("201103.txt"), "dw-1", "KR 1", &entries).ok());
        // Exactly kMaxEntries matching lines are accepted.
        QCOMPARE(entries.count, kMaxEntries);

        // One more than a record holds.
        put_bytes(entries_file, content + line_bytes(record("dw-1", "KR 1", t2, 1)));
        Result read = ::read_entries(path("201103.txt"), "dw-1", "KR 1", &entries);
        QVERIFY(read.failed());
        // One line more fails, and the error names that line, kMaxEntries + 1.
        QCOMPARE(read.error.line, kMaxEntries + 1);

        // An unreadable line of another weighing.
        put_bytes(entries_file, line_bytes(record("dw-1", "KR 1", t1, 100)) + "\r\n");
        read = ::read_entries(path("201103.txt"), "dw-1", "KR 1", &entries);
        QVERIFY(read.failed());
        QCOMPARE(read.error.file, entries_file);
        QCOMPARE(read.error.line, 2);
        int counted = 0;
        QVERIFY(count_entries(path("201103.txt"), "dw-1", "KR 1", &counted).failed());
        QCOMPARE(file_bytes(entries_file), line_bytes(record("dw-1", "KR 1", t1, 100)) + "\r\n");
    }

    void rewrites_by_key_data()
    {
        QTest::addColumn<RecordKey>("key");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QList<int>>("kept"); // lines of the fixture, -1 for the new one
        QTest::addColumn<int>("affected");
        const auto by_time = &RecordKey::doc_and_time_in;
        const auto by_registry = &RecordKey::doc_and_registry;
        QTest::newRow("replace second of same number")
            << by_time("dw-5", t2) << true << QList<int>{0, -1, 2, 3} << 1;
        QTest::newRow("delete first of same number")
            << by_time("dw-5", t1) << false << QList<int>{1, 2, 3} << 1;
        QTest::newRow("delete every entry of a weighing")
            << by_registry("dw-5", "KR 5") << false << QList<int>{2, 3} << 2;
        QTest::newRow("replace every entry in place")
            << by_registry("dw-5", "KR 5") << true << QList<int>{-1, -1, 2, 3} << 2;
        QTest::newRow("key compared exactly")
            << by_time("DW-5", t1) << false << QList<int>{0, 1, 2, 3} << 0;
        QTest::newRow("replace matching nothing")
            << by_time("dw-6", t2) << true << QList<int>{0, 1, 2, 3} << 0;
        QTest::newRow("long registry matched as read")
            << by_registry("dw-6", "ŁÓDŹ 123456") << false << QList<int>{0, 1, 2} << 1;
    }
    void rewrites_by_key()
    {
        QFETCH(RecordKey, key);
        QFETCH(bool, replace);
        QFETCH(QList<int>, kept);
        QFETCH(int, affected);
        const QList<QByteArray> lines = {
            line_bytes(record("dw-5", "KR 5", t1, 1000)),
            line_bytes(record("dw-5", "KR 5", t2, 2000)),
            line_bytes(record("dw-6", "ŻK 6", t1, 3000)),
            // Written by hand: longer than the field holds, a bare LF end.
            cp1250_encode(QStringLiteral("ŁÓDŹ 1234567")) +
                line_bytes(record("dw-6", "", t1, 4000)).replace("\t4000\t", "\t4,5\t").chopped(2) +
                "\n",
        };
        const QString file = path("plac.txt");
        put_bytes(file, lines.join());
        // Other stations watch the file's time: an old one shows whether it moved.
        const QDateTime old_time = make_datetime(2001, 1, 2, 3, 4, 5);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
        }
        const w_record fresh = record("dw-5", "KR 5", t2, 9999);

        const Result changed =
            replace ? replace_records(file, key, fresh, 0) : delete_records(file, key);
        QVERIFY2(changed.ok(), qPrintable(changed.error.text()));
        // affected counts the lines that were taken. Replacing by registry puts the new record in
        // place of each match, so both dw-5 lines become `fresh`.
        QCOMPARE(changed.affected, affected);
        // A change that takes no line leaves the file as it was, bare LF
        // included; any other rewrites it with CR LF after every line.
        QByteArray expected;
        for (int i : kept)
            expected += i < 0                                        ? line_bytes(fresh)
                        : affected == 0 || lines[i].endsWith("\r\n") ? lines[i]
                                                                     : lines[i].chopped(1) + "\r\n";
        QCOMPARE(file_bytes(file), expected);
        // The file time stays at 2001 only when nothing was taken, so a rewrite that changes
        // nothing does not touch the file.
        QCOMPARE(QFileInfo(file).lastModified().toUTC() == old_time, affected == 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no scratch file left
    }

    void rewrites_leave_a_missing_file_missing()
    {
        // There is no such month file, so both calls succeed, take nothing, and create no file.
        const QString file = path("201104.txt");
        const Result deleted = delete_records(file, RecordKey::doc_and_time_in("dw-1", t1));
        QVERIFY(deleted.ok());
        const Result replaced = replace_records(file, RecordKey::doc_and_time_in("dw-1", t1),
                                                record("dw-9", "KR 9", t1, 5), 0);
        QVERIFY(replaced.ok());
        QCOMPARE(deleted.affected + replaced.affected, 0);
        QVERIFY(!QFile::exists(file));
    }

    void rewrites_stop_at_an_unreadable_line()
    {
        const QString file = path("plac.txt");
        const QByteArray content = line_bytes(record("dw-1", "KR 1", t1, 1000)) + "\r\n" +
                                   line_bytes(record("dw-2", "KR 2", t1, 2000));
        put_bytes(file, content);
        const Result deleted = delete_records(file, RecordKey::doc_and_time_in("dw-1", t1));
        QVERIFY(deleted.failed());
        QCOMPARE(deleted.error.file, file);
        QCOMPARE(deleted.error.line, 2);
        const Result replaced = replace_records(file, RecordKey::doc_and_time_in("dw-2", t1),
                                                record("dw-9", "KR 9", t1, 5), 0);
        QVERIFY(replaced.failed());
        QCOMPARE(replaced.error.line, 2);
        QCOMPARE(file_bytes(file), content);
    }

    void failed_writes_leave_the_file_whole_data()
    {
        QTest::addColumn<bool>("lock_folder");
        QTest::addColumn<QString>("message");
        // A folder that cannot be changed allows no scratch file beside plac.txt. A file that can
        // only be appended to takes a scratch file, but the scratch cannot take its place; each
        // case has its own message.
        QTest::newRow("no scratch file") << true << write_error_text();
        QTest::newRow("scratch cannot take the place") << false << write_error_text(2);
    }
    void failed_writes_leave_the_file_whole()
    {
        QFETCH(bool, lock_folder);
        QFETCH(QString, message);
        const QString file = path("plac.txt");
        const QByteArray content = line_bytes(record("dw-1", "KR 1", t1, 1000)) +
                                   line_bytes(record("dw-2", "KR 2", t1, 2000));
        put_bytes(file, content);
        StoreError error;
        {
            // The attribute is set only inside this block; the file is checked after it ends.
            FileAttribute lock(lock_folder ? dir.path() : file,
                               lock_folder ? FS_IMMUTABLE_FL : FS_APPEND_FL);
            // Skipped where these inode attributes cannot be set, rather than failed.
            if (!lock.ok)
                QSKIP("inode attributes are not available here");
            const Result deleted = delete_records(file, RecordKey::doc_and_time_in("dw-1", t1));
            QVERIFY(deleted.failed());
            error = deleted.error;
        }
        QCOMPARE(error.message, message);
        // The error text is the message alone, with no file or line added to it.
        QCOMPARE(error.text(), message);
        QCOMPARE(file_bytes(file), content);
        // Hidden files are listed as well, so no scratch file may be left after either failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("plac.txt")});
    }
};

QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_record_file.moc"
