/*
 * Checks the operator file, where each name and password is a 128-byte record of 32 little-endian
 * 32-bit entries, with each operator's name record followed by the password record. The tests
 * cover the record encoding, creating the administrator on a first start, cutting long values to
 * 32 characters, and refusing damaged files without overwriting them. They also cover the rules
 * for adding, removing and changing passwords, and rereading the file on each change so stations
 * adding at once keep each other's entries. A failed write must leave the file untouched and must
 * not put the failed change in the list.
 */
#include "core/operations/operations.h"
#include "core/settings/messages.h"
#include "core/settings/operator_file.h"
#include "core/store/file_io.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QtEndian>
#include <QtTest>

namespace {

// The entries of one 128-byte record.
QList<qint32> entries(const QByteArray &record)
{
    // Steps four bytes at a time and drops a trailing part shorter than four bytes, so a full
    // record yields 32 entries.
    QList<qint32> out;
    for (int i = 0; i + 4 <= record.size(); i += 4)
        out << qFromLittleEndian<qint32>(record.constData() + i);
    return out;
}

QList<qint32> padded(QList<qint32> first)
{
    // Unused entries are -1, so expected records are filled to 32 with it.
    while (first.size() < 32)
        first << -1;
    return first;
}

QStringList names(const OperatorList &list)
{
    QStringList out;
    for (const OperatorAccount &o : list)
        out << o.name;
    return out;
}

QByteArray file_of(const OperatorList &list)
{
    return operator_file_bytes(list);
}

// The account a first start creates, used as the file's only entry before each change.
const OperatorAccount kAdmin{kAdministrator, QStringLiteral("351")};

} // namespace

class TestOperatorFile : public QObject
{
    Q_OBJECT
private slots:
    void record_bytes_data();
    void record_bytes();
    void first_start_creates_the_administrator();
    void names_are_cut_and_read_back();
    void damaged_file_is_refused_and_kept_data();
    void damaged_file_is_refused_and_kept();
    void changes_and_refusals();
    void stations_adding_at_once_keep_both();
    void failed_write_changes_nothing();

private:
    MessageTable messages_;
};

void TestOperatorFile::record_bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint32>>("expected");
    // Character p goes with key character p mod 13 of "wG4%tN8;qR2@j".
    QTest::newRow("Jan") << "Jan" << padded({'J' ^ 'G', 'a' ^ '4', 'n' ^ '%'});
    // Ł and ó are 0xA3 and 0xF3 in Windows-1250, and like Jan's letters they pair with key
    // characters 1 and 2.
    QTest::newRow("Polish letters in Windows-1250") << "Łó" << padded({0xA3 ^ 'G', 0xF3 ^ '4'});
    // The 13th character wraps to the key's first, the 14th to its second.
    QList<qint32> fourteen;
    const char key[] = "wG4%tN8;qR2@j";
    // Positions count from 1, so the first character pairs with key[1]. Position 13 gives 13 mod
    // 13 = 0 and pairs with key[0], and position 14 pairs with key[1] again.
    for (int p = 1; p <= 14; ++p)
        fourteen << ('A' ^ key[p % 13]);
    QTest::newRow("key wraps") << QString(14, QLatin1Char('A')) << padded(fourteen);
    // An empty text still fills a whole record, with every entry -1.
    QTest::newRow("empty") << "" << padded({});
}

void TestOperatorFile::record_bytes()
{
    QFETCH(QString, text);
    QFETCH(QList<qint32>, expected);
    const QByteArray record = operator_record(text);
    QCOMPARE(record.size(), 128);
    QCOMPARE(entries(record), expected);
    // The file of one operator is its name record then its password record.
    const QByteArray file = operator_file_bytes({{text, QStringLiteral("7")}});
    QCOMPARE(file.left(128), record);
    // The password record starts at byte 128, right after the name record.
    QCOMPARE(entries(file.mid(128)), padded({'7' ^ 'G'}));
}

void TestOperatorFile::first_start_creates_the_administrator()
{
    StationFixture f;
    OperatorList list;
    const Result r = operators_load(f.station.data, &list);
    QVERIFY2(r.ok(), qPrintable(r.error.text()));
    QCOMPARE(list, OperatorList{kAdmin});
    const QByteArray bytes = f.dir.get("operator.txt");
    // Two 128-byte records: the administrator's name and its password 351.
    QCOMPARE(bytes.size(), 256);
    QCOMPARE(bytes, operator_record(kAdministrator) + operator_record("351"));

    // A second start reads it and writes nothing.
    QVERIFY(operators_load(f.station.data, &list).ok());
    QCOMPARE(f.dir.get("operator.txt"), bytes);
}

void TestOperatorFile::names_are_cut_and_read_back()
{
    StationFixture f;
    f.dir.put("operator.txt", file_of({kAdmin}));
    OperatorList list;
    const QString forty = QStringLiteral("Zbigniew Żółtowski-Brzęczyszczykiewicz");
    QVERIFY(
        operator_add(f.station.data, messages_, forty, QString(40, QLatin1Char('x')), &list).ok());
    QCOMPARE(list.size(), 2);
    OperatorList read;
    QVERIFY(parse_operator_file("operator.txt", f.dir.get("operator.txt"), &read).ok());
    // The list handed back equals what the file now holds, so it already carries the cut values.
    QCOMPARE(read, list);
    QCOMPARE(read[1].name, forty.left(32));
    QCOMPARE(read[1].password, QString(32, QLatin1Char('x')));
}

void TestOperatorFile::damaged_file_is_refused_and_kept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = file_of({kAdmin});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("name without password") << good.left(128);
    // 200 bytes stops 72 bytes into the password record.
    QTest::newRow("cut short") << good.left(200);
    QByteArray wild = good;
    // Overwrites the second entry of the name record with 300, above the largest byte value.
    qToLittleEndian<qint32>(300, wild.data() + 4);
    QTest::newRow("entry above 255") << wild;
    QByteArray hole = good;
    // Overwrites the first entry of the password record with -7, which, unlike the -1 of unused
    // entries, is refused.
    qToLittleEndian<qint32>(-7, hole.data() + 128);
    QTest::newRow("negative entry") << hole;
}

void TestOperatorFile::damaged_file_is_refused_and_kept()
{
    QFETCH(QByteArray, bytes);
    StationFixture f;
    f.dir.put("operator.txt", bytes);
    // The list starts with a stale entry so the test can see that a failed load empties it instead
    // of leaving old data in place.
    OperatorList list{{"stale", "x"}};
    const Result r = operators_load(f.station.data, &list);
    QCOMPARE(r.status, Result::Failed);
    QVERIFY(list.isEmpty());
    // The message names the operators file path and says the file is damaged.
    QVERIFY2(r.error.text().contains(f.station.data.operators()), qPrintable(r.error.text()));
    QVERIFY(r.error.text().contains(QStringLiteral("uszkodzony")));

    // No change writes over it either.
    QCOMPARE(operator_add(f.station.data, messages_, "Ewa", "1", &list).status, Result::Failed);
    QCOMPARE(operator_set_password(f.station.data, messages_, kAdministrator, "2", &list).status,
             Result::Failed);
    QCOMPARE(f.dir.get("operator.txt"), bytes);
}

void TestOperatorFile::changes_and_refusals()
{
    StationFixture f;
    f.dir.put("operator.txt", file_of({kAdmin}));
    const DataFolder &data = f.station.data;
    OperatorList list;
    auto refused_with = [&](const Result &r, const char *key) {
        QCOMPARE(r.status, Result::Failed);
        QCOMPARE(r.error.key, QString::fromLatin1(key));
        // The refusal must reach the operator in the table's own words for that key.
        QCOMPARE(messages_.text(r.error), messages_.text(key));
    };

    QVERIFY(operator_add(data, messages_, "kasia", "Tajne1", &list).ok());
    QVERIFY(operator_add(data, messages_, "Bartek", "b", &list).ok());
    // Sorted by name without regard to case.
    QCOMPARE(names(list), (QStringList{kAdministrator, "Bartek", "kasia"}));
    const QByteArray before = f.dir.get("operator.txt");

    // Duplicates are found without regard to case, the administrator's lowercase spelling
    // included.
    refused_with(operator_add(data, messages_, "administrator", "x", &list),
                 "M_FLOGIN_USER_ALREADY_EXISTS");
    refused_with(operator_add(data, messages_, "KASIA", "x", &list),
                 "M_FLOGIN_USER_ALREADY_EXISTS");
    // A name or password made only of spaces counts as empty.
    refused_with(operator_add(data, messages_, "   ", "x", &list), "M_FLOGIN_WRONG_USER_NAME");
    refused_with(operator_add(data, messages_, "Ewa", "  ", &list),
                 "M_FLOGIN_PASSWORD_CANT_BE_EMPTY");
    // Removing the administrator is refused.
    refused_with(operator_remove(data, messages_, kAdministrator, &list),
                 "M_FLOGIN_ADMIN_CANT_BE_DELETED");
    refused_with(operator_set_password(data, messages_, "kasia", " ", &list),
                 "M_FLOGIN_PASSWORD_CANT_BE_EMPTY");
    // A character the file cannot hold would be stored as "?": the name
    // would change, and the password would no longer match what is typed.
    refused_with(operator_add(data, messages_, QString::fromUtf8("Søren"), "x", &list),
                 "M_FLOGIN_CHARACTER_NOT_STORABLE");
    refused_with(operator_add(data, messages_, "Ewa", QString::fromUtf8("hasło✓"), &list),
                 "M_FLOGIN_CHARACTER_NOT_STORABLE");
    refused_with(operator_set_password(data, messages_, "kasia", QString::fromUtf8("Øko"), &list),
                 "M_FLOGIN_CHARACTER_NOT_STORABLE");
    // None of the refusals above touched the file.
    QCOMPARE(f.dir.get("operator.txt"), before);
    // Polish letters are the file's own.
    QVERIFY(storable_in_operator_file(QString::fromUtf8("Łucja Żółć ?")));

    QVERIFY(operator_set_password(data, messages_, "kasia", "Nowe", &list).ok());
    // Kasia is third after sorting, behind the administrator and Bartek.
    QCOMPARE(list[2].password, QStringLiteral("Nowe"));
    QVERIFY(operator_remove(data, messages_, "Bartek", &list).ok());
    // After the removal the file holds the administrator and Kasia with her new password, in
    // sorted order.
    QCOMPARE(f.dir.get("operator.txt"), file_of({kAdmin, {"kasia", "Nowe"}}));
    // Removing a name no longer in the file reports Gone rather than Failed.
    QCOMPARE(operator_remove(data, messages_, "Bartek", &list).status, Result::Gone);
}

// Each change reads the file afresh under the lock: a station working from
// the list it read earlier does not drop what another station added since.
void TestOperatorFile::stations_adding_at_once_keep_both()
{
    StationFixture f;
    f.dir.put("operator.txt", file_of({kAdmin}));
    OperatorList first_station, second_station;
    QVERIFY(operators_load(f.station.data, &first_station).ok());
    QVERIFY(operators_load(f.station.data, &second_station).ok());
    QVERIFY(operator_add(f.station.data, messages_, "Ewa", "e", &second_station).ok());
    QVERIFY(operator_add(f.station.data, messages_, "Jan", "j", &first_station).ok());
    QCOMPARE(names(first_station), (QStringList{kAdministrator, "Ewa", "Jan"}));
    OperatorList read;
    QVERIFY(parse_operator_file({}, f.dir.get("operator.txt"), &read).ok());
    // The file holds exactly the list returned to the first station, which includes Ewa although
    // that station's earlier copy lacked her.
    QCOMPARE(read, first_station);
}

void TestOperatorFile::failed_write_changes_nothing()
{
    StationFixture f;
    f.dir.put("operator.txt", file_of({kAdmin}));
    const QByteArray before = f.dir.get("operator.txt");
    // The plan makes rename calls in file_io fail with ENOSPC, starting with the first call.
    file_io::FaultPlan full;
    full.kind = file_io::FaultPlan::Fail;
    full.only = file_io::FaultPlan::RenameCall;
    full.at_call = 1;
    full.err = ENOSPC;
    full.persistent = true;
    file_io::set_fault_plan(full);
    OperatorList list;
    const Result added = operator_add(f.station.data, messages_, "Ewa", "tajne-haslo", &list);
    // Cleared straight after the call, so the plan affects only the operation under test.
    file_io::clear_fault_plan();
    QCOMPARE(added.status, Result::Failed);
    QCOMPARE(added.error.text(), "Błąd (1) przy zapisie do pliku: " + f.station.data.operators() +
                                     ".\rBrak miejsca na dysku lub dysk zabezpieczony przed "
                                     "zapisem.");
    // The password being added must not appear in the error text.
    QVERIFY(!added.error.text().contains("tajne-haslo"));
    // The list holds the file as reread, without Ewa, even though it started empty.
    QCOMPARE(list, OperatorList{kAdmin});
    QCOMPARE(f.dir.get("operator.txt"), before);

    // The first start cannot create the file: its own message, no file.
    StationFixture empty;
    file_io::set_fault_plan(full);
    // With no file, the load tries to write the administrator's file, and that write meets the
    // same fault.
    const Result created = operators_load(empty.station.data, &list);
    file_io::clear_fault_plan();
    QCOMPARE(created.status, Result::Failed);
    QVERIFY(created.error.text().startsWith("Błąd (10) przy zapisie do pliku: "));
    QVERIFY(list.isEmpty());
    QVERIFY(!QFile::exists(empty.station.data.operators()));
}

QTEST_GUILESS_MAIN(TestOperatorFile)
#include "tst_operator_file.moc"
