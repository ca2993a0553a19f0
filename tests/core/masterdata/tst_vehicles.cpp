/*
 * Exercises the vehicle master data, which is kept as tab-separated text files in a scratch
 * folder: tares stored per registry and trailer pair, the vehicle lookup that gathers drivers and
 * client details, and the ordering of drivers by last use. Each test writes its input with
 * put_bytes and lines_bytes, calls the code under test, then compares the returned values or the
 * file's raw bytes. Data-driven tests pair a _data slot, which declares columns and rows, with a
 * slot of the same name that QFETCHes them.
 */
#include "core/masterdata/vehicle_lookup.h"
#include "core/masterdata/vehicle_tare.h"
#include "core/store/codepage.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/vehicle_lists.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixed time given to vehicle_tare_set, so its text "2012-03-15, 14:30:05" can be expected both
// in the stored lines and in the time read back.
const QDateTime kNow = make_datetime(2012, 3, 15, 14, 30, 5);

} // namespace

class TestVehicles : public QObject
{
    Q_OBJECT

    ScratchFolder dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // QtTest calls this after test functions run, so a file written by one test is never read by
    // the next.
    void cleanup() { dir.empty(); }

    // The rows are traced against the five lines written in tare_lookup. The time comes from the
    // first line of the pair, even when that line's tare is empty or unreadable, while the tare
    // comes from a line whose tare reads as a number. For KR 1 and KR 1X, the first line gives the
    // time "" and the third line gives 14250. For KR 2, "wczoraj" comes from the line whose tare
    // "dużo" is passed over, and 8000 comes from the next line.
    void tare_lookup_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("trailer");
        QTest::addColumn<double>("tare");
        QTest::addColumn<QString>("time");
        QTest::newRow("first line without a tare") << "KR 1"
                                                   << "KR 1X" << 14250.0 << "";
        // "9000,5" reads as 9000.5, so a comma is accepted as the decimal separator. KR 1 with an
        // empty trailer is a different pair from KR 1 with KR 1X.
        QTest::newRow("without trailer is another pair") << "KR 1"
                                                         << "" << 9000.5 << "2012-01-02, 08:00:00";
        QTest::newRow("unreadable tare passed over") << "KR 2"
                                                     << "" << 8000.0 << "wczoraj";
        QTest::newRow("unknown pair") << "KR 3"
                                      << "" << 0.0 << "";
        // A pair that is not found, including one whose registry differs only in case, gives 0 and
        // an empty time.
        QTest::newRow("registry compared exactly") << "kr 1"
                                                   << "" << 0.0 << "";
    }
    void tare_lookup()
    {
        QFETCH(QString, registry);
        QFETCH(QString, trailer);
        QFETCH(double, tare);
        QFETCH(QString, time);
        const QString file = path("pojazdy_tara.txt");
        // Each line holds registry, trailer, tare and time, separated by tabs.
        put_bytes(file,
                  lines_bytes({"KR 1\tKR 1X\t\t", "KR 1\t\t9000,5\t2012-01-02, 08:00:00",
                               "KR 1\tKR 1X\t14250\t2012-02-01, 10:00:00", "KR 2\t\tdużo\twczoraj",
                               "KR 2\t\t8000\t2012-02-03, 10:00:00"}));
        QCOMPARE(vehicle_tare_get(file, registry, trailer), tare);
        QCOMPARE(vehicle_tare_time_get(file, registry, trailer), time);
    }

    // Every line of the pair is rewritten, not just the first, and the other lines keep their
    // bytes. An unknown pair is appended at the end, and a missing file is created holding only
    // the new line.
    void tare_set_data()
    {
        QTest::addColumn<QStringList>("before"); // empty: no file
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("trailer");
        QTest::addColumn<QStringList>("after");
        // The tare 14250.5 is expected as the text 14250.50, followed by kNow's text.
        const QString stored = QStringLiteral("%1\t%2\t14250.50\t2012-03-15, 14:30:05");
        QTest::newRow("pair on two lines, both replaced")
            << QStringList{"KR 1\tKR 1X\t\t", "KR 2\t\t1\t", "KR 1\tKR 1X\t13000.00\tx"} << "KR 1"
            << "KR 1X"
            << QStringList{stored.arg("KR 1", "KR 1X"), "KR 2\t\t1\t", stored.arg("KR 1", "KR 1X")};
        QTest::newRow("new pair appended")
            << QStringList{"KR 1\tKR 1X\t\t", "KR 2\t\t1\t"} << "KR 1"
            << "" << QStringList{"KR 1\tKR 1X\t\t", "KR 2\t\t1\t", stored.arg("KR 1", "")};
        QTest::newRow("missing file created") << QStringList{} << "WŁ 77"
                                              << "" << QStringList{stored.arg("WŁ 77", "")};
    }
    void tare_set()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, registry);
        QFETCH(QString, trailer);
        QFETCH(QStringList, after);
        const QString file = path("pojazdy_tara.txt");
        // An empty before list stands for no file, so vehicle_tare_set has to create it.
        if (!before.isEmpty())
            put_bytes(file, lines_bytes(before));
        const Result set = vehicle_tare_set(file, registry, trailer, 14250.5, 2, kNow);
        QVERIFY2(set.ok(), qPrintable(set.error.text()));
        QCOMPARE(file_bytes(file), lines_bytes(after));
        // Reading the pair back through the getters checks that the written line parses back to
        // what was stored.
        QCOMPARE(vehicle_tare_get(file, registry, trailer), 14250.5);
        QCOMPARE(vehicle_tare_time_get(file, registry, trailer),
                 QStringLiteral("2012-03-15, 14:30:05"));
    }

    void tare_set_failures_data()
    {
        // file_exists decides whether a file is present before the write; message is the error
        // text each row must produce.
        QTest::addColumn<bool>("file_exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scratch file") << true << write_error_text();
        QTest::newRow("file cannot be created") << false << write_error_text(3);
    }
    void tare_set_failures()
    {
        QFETCH(bool, file_exists);
        QFETCH(QString, message);
        const QString file = path("pojazdy_tara.txt");
        if (file_exists)
            put_bytes(file, lines_bytes({"KR 1\t\t100\t"}));
        StoreError error;
        {
            // Sets the Linux immutable inode flag on the scratch folder, so nothing can be
            // created, renamed or removed inside it. The flag is lifted when lock leaves its scope
            // at the closing brace, before the checks below and before cleanup has to empty the
            // folder.
            FileAttribute lock(dir.path(), FS_IMMUTABLE_FL);
            // Setting the flag needs privileges and filesystem support, so the test is skipped
            // where it cannot be set.
            if (!lock.ok)
                QSKIP("inode attributes are not available here");
            const Result set = vehicle_tare_set(file, "KR 1", "", 5, 0, kNow);
            QVERIFY(set.failed());
            error = set.error;
        }
        QCOMPARE(error.text(), message);
        // A failed write leaves the old bytes in place. With no file beforehand, the file stays
        // absent, which file_bytes reports as "<missing>".
        QCOMPARE(file_bytes(file),
                 file_exists ? lines_bytes({"KR 1\t\t100\t"}) : QByteArray("<missing>"));
    }

    void lookup()
    {
        const QString file = path("pojazdy.txt");
        put_bytes(file, lines_bytes({
                            "KR 1\tJan\tFirma A\tul. A\tA1\t111\tFA\t1A\t",
                            "KR 12\tPiotr\t\t\t\t\t\t\t",
                            "KR 2\tZenon\tFirma Z\tul. Z\tZ1\t999\tFZ\t9Z\t",
                            "KR 1\tŁucja\tFirma B\tul. B\tB1\t222\tFB\t2B\t5",
                            "KR 1\tJan\t\t\t\t\t\t\t",
                            "kr 1\tAdam\tFirma C\t\t\t\t\t\t",
                        }));
        // The lowercase "kr 1" line is not matched, so Adam is absent. The client fields come from
        // the later KR 1 line with Firma B rather than the earlier one with Firma A, and the last
        // Jan line, with empty client fields, does not blank them.
        VehicleLookup v = vehicle_lookup(file, QStringLiteral("KR 1"), QStringLiteral("Ewa"));
        QVERIFY(v.found);
        // Jan moved to the end by his later line; the typed driver after all.
        QCOMPARE(v.drivers, (QStringList{"Piotr", "Łucja", "Jan", "Ewa"}));
        QCOMPARE(v.client_name, QStringLiteral("Firma B"));
        QCOMPARE(v.client_address, QStringLiteral("ul. B"));
        QCOMPARE(v.client_code, QStringLiteral("B1"));
        QCOMPARE(v.client_nip, QStringLiteral("222"));
        QCOMPARE(v.client_shortname, QStringLiteral("FB"));
        QCOMPARE(v.client_regon, QStringLiteral("2B"));

        // KR 12's only line carries no client, and the lookup reports not found with no client
        // name; the drivers are just Piotr.
        v = vehicle_lookup(file, QStringLiteral("KR 12"), QStringLiteral("Piotr"));
        QVERIFY(!v.found);
        QCOMPARE(v.drivers, QStringList{"Piotr"});
        QVERIFY(v.client_name.isEmpty());

        // With an empty registry, only the typed driver comes back.
        v = vehicle_lookup(file, QString(), QStringLiteral("Ewa"));
        QVERIFY(!v.found);
        QCOMPARE(v.drivers, QStringList{"Ewa"});

        // With a missing file and no typed driver, the lookup finds nothing and returns no
        // drivers.
        v = vehicle_lookup(path("none.txt"), QStringLiteral("KR 1"));
        QVERIFY(!v.found);
        QVERIFY(v.drivers.isEmpty());
    }

    // The drivers of a vehicle and of a client, oldest first: a driver seen
    // again moves to the end. Lines of other vehicles and clients between
    // them change nothing.
    void drivers_in_order_of_last_use_data()
    {
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QStringList>("drivers");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("each once")
            << QStringList{"Ewa", "Jan", "Ola"} << QStringList{"Ewa", "Jan", "Ola"};
        QTest::newRow("seen again moves to the end")
            << QStringList{"Ewa", "Jan", "Ewa"} << QStringList{"Jan", "Ewa"};
        // Traced step by step: Ewa; Ewa, Jan; Jan, Ewa; Jan, Ewa, Ola; Ewa, Ola, Jan; Ola, Jan,
        // Ewa; and the final Ewa is already last, so the result is Ola, Jan, Ewa.
        QTest::newRow("interleaved repeats")
            << QStringList{"Ewa", "Jan", "Ewa", "Ola", "Jan", "Ewa", "Ewa"}
            << QStringList{"Ola", "Jan", "Ewa"};
        // Names are compared exactly. Łucja, then łucja, then Łucja again moves Łucja after łucja,
        // and ŁUCJA is a third name.
        QTest::newRow("case and Polish letters tell drivers apart")
            << QStringList{"Łucja", "łucja", "Łucja", "ŁUCJA"}
            << QStringList{"łucja", "Łucja", "ŁUCJA"};
    }
    void drivers_in_order_of_last_use()
    {
        QFETCH(QStringList, seen);
        QFETCH(QStringList, drivers);
        QStringList lines;
        for (const QString &d : seen) {
            // The fifth field, K7, is the client code that client_vehicles searches by.
            lines << QStringLiteral("KR 7\t%1\tFirma\tul. A\tK7\t\t\t\t").arg(d)
                  << QStringLiteral("WA 9\tObcy\tInna\tul. B\tW9\t\t\t\t");
        }
        // A KR 7 line without a driver must not add an empty name to the result.
        lines << QStringLiteral("KR 7\t\tFirma\tul. A\tK7\t\t\t\t"); // no driver
        put_bytes(path("pojazdy.txt"), lines_bytes(lines));
        QCOMPARE(vehicle_lookup(path("pojazdy.txt"), QStringLiteral("KR 7")).drivers, drivers);
        DataFolder data;
        data.dir = dir.path() + QLatin1Char('/');
        // client_vehicles takes a DataFolder instead of a file path. With dir pointed at the
        // scratch folder, it reads the same pojazdy.txt, and client K7 must give the same drivers
        // as vehicle KR 7.
        QCOMPARE(client_vehicles(data, QStringLiteral("K7")).drivers, drivers);
    }

    // The same rule on many lines and few drivers, against the plain way of
    // moving each driver to the end.
    void drivers_order_matches_moving_to_the_end()
    {
        // A fixed seed gives the same 3000 draws on every run; 40 possible names among 3000 draws
        // make repeats frequent.
        QRandomGenerator random(23);
        QStringList seen, moved;
        for (int i = 0; i < 3000; ++i) {
            const QString d = QStringLiteral("Kierowca %1").arg(random.bounded(40));
            seen << d;
            // The reference result: removing the name wherever it is, then appending it, which is
            // plainly correct if slow.
            moved.removeAll(d);
            moved << d;
        }
        // latest_last receives views into seen, so seen must stay alive and unchanged during the
        // call.
        QCOMPARE(latest_last(QList<QStringView>(seen.cbegin(), seen.cend())), moved);
    }
};

QTEST_GUILESS_MAIN(TestVehicles)
#include "tst_vehicles.moc"
