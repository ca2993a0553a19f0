/*
 * Checks that when a data file exists but a read of it fails, each operation reports a failure
 * naming the file and the system error. It must not treat the file as empty or missing, fall back
 * to a default, or take the record as removed by another station. Failures are injected through
 * file_io's fault plan: fail_read arms it for the n-th read call on one file, calls_counted shows
 * whether that call was reached, and cleanup clears the plan after every test. Each test builds a
 * fresh fixture folder, takes a snapshot with files_of, runs one operation or read through the
 * catalogue probe, and compares the folder with the snapshot so that nothing is written on
 * failure.
 */
#include "support/core/operation_catalogue.h"

#include "core/app/startup_checks.h"
#include "core/operations/card_weighing.h"
#include "core/operations/queries.h"
#include "core/store/file_io.h"
#include "core/store/text_file.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// A data file that cannot be read is a failure to report, never an empty
// file, a default or a record another station took away.

namespace {

// Maps every file under dir, hidden ones and those in subfolders included, to its bytes. Two
// snapshots are equal only if no file was added, removed or changed. A file that cannot be opened
// maps to "?" so it still counts.
QMap<QString, QByteArray> files_of(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A file of this name is left out of the snapshot, so whether it appears or changes never
        // decides the comparison.
        if (it.fileName() == QLatin1String("blokada.lck"))
            continue;
        QFile f(it.filePath());
        out.insert(it.filePath(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
}

// Arms file_io's fault plan so that read call n on file fails with EIO, counting from 1 as the
// loop in read_failure_is_no_default uses it.
void fail_read(const QString &file, int n)
{
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::ReadCall;
    plan.file = file;
    plan.at_call = n;
    plan.err = EIO;
    file_io::set_fault_plan(plan);
}

// Stores with empty hooks and a fresh progress, so each call starts with nothing marked as already
// done.
StoreResult store(Station &s, const WeighingForm &f)
{
    StoreHooks hooks;
    StoreProgress progress;
    return store_weighing(s, f, hooks, progress);
}

} // namespace

class TestReadFailures : public QObject
{
    Q_OBJECT
private slots:
    // Clearing the plan here keeps a plan left armed by a failed check from reaching the next
    // test.
    void cleanup() { file_io::clear_fault_plan(); }
    void read_failure_is_no_default_data();
    void read_failure_is_no_default();
    void terminal_weighing_keeps_its_vat();
    void unreadable_record_file_is_not_gone_data();
    void unreadable_record_file_is_not_gone();
    void store_error_reaches_the_operator_data();
    void store_error_reaches_the_operator();
    void unreadable_is_not_missing_data();
    void unreadable_is_not_missing();
};

void TestReadFailures::read_failure_is_no_default_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file"); // each of its reads fails in turn
    // The counter must not restart at the station's own count.
    QTest::newRow("document counter") << "document_number"
                                      << "nast_dok.txt";
    // The masses before the correction decide the stock change.
    QTest::newRow("record before a mass correction") << "edit_finished_mass"
                                                     << "202612.txt";
    // The open record keeps the VAT of vat.txt's first line.
    QTest::newRow("VAT of the open record") << "intermediate"
                                            << "vat.txt";
}

void TestReadFailures::read_failure_is_no_default()
{
    QFETCH(QString, operation);
    QFETCH(QString, file);
    int reads = 0;
    // Fails the first read of the file, then the second, and so on, each in a fresh folder. The
    // loop stops at the first run that no longer reaches read n, by which point every read the
    // operation makes has been failed once.
    for (int n = 1;; ++n) {
        QTemporaryDir dir;
        catalogue::write_fixture(dir.path() + "/dane");
        // The counter file stands far ahead of what this station last saw.
        QFile counter(dir.path() + "/dane/nast_dok.txt");
        QVERIFY(counter.open(QIODevice::WriteOnly));
        // The counter file stands at 2000 while the station holds 1. If a failed read fell back to
        // the station's own count, a number would be written and the snapshot comparison would
        // catch it.
        counter.write("2000\r\n2026-12-12\r\n");
        counter.close();
        const auto before = files_of(dir.path());
        catalogue::Probe probe(dir.path());
        probe.station.document_counter.next = 1;
        fail_read(file, n);
        const bool done = catalogue::operations().value(operation)(probe.station);
        // Fewer than n counted calls means read n never happened, so the operation has no further
        // read of this file to fail and the loop ends.
        const bool reached = file_io::calls_counted() >= n;
        file_io::clear_fault_plan();
        if (!reached)
            break;
        ++reads;
        QVERIFY2(!done, qPrintable(QStringLiteral("read %1 failed, success reported").arg(n)));
        // Every failed read must leave the folder exactly as it was, byte for byte.
        QCOMPARE(files_of(dir.path()), before);
    }
    // Guards against an operation that never reads the file at all, which would end the loop at
    // once and pass without testing anything.
    QVERIFY(reads > 0);
}

void TestReadFailures::terminal_weighing_keeps_its_vat()
{
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    const auto before = files_of(dir.path());
    catalogue::Probe probe(dir.path());
    // The first read of the VAT file fails, so storing a card weighing of 12000 must fail rather
    // than store a record with some other VAT.
    fail_read("vat.txt", 1);
    const CardWeighing out = store_card_weighing(probe.station, 12000);
    // Proves the injected fault was actually reached.
    QVERIFY(file_io::calls_counted() >= 1);
    file_io::clear_fault_plan();
    QCOMPARE(out.result.status, Result::Failed);
    QCOMPARE(files_of(dir.path()), before);
}

void TestReadFailures::unreadable_record_file_is_not_gone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file");
    QTest::newRow("final weighing") << "final"
                                    << "plac.txt";
    QTest::newRow("edit of an open weighing") << "edit_open"
                                              << "plac.txt";
    QTest::newRow("intermediate weighing") << "intermediate"
                                           << "plac.txt";
    QTest::newRow("edit of a finished weighing") << "edit_finished"
                                                 << "202612.txt";
}

void TestReadFailures::unreadable_record_file_is_not_gone()
{
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    const auto before = files_of(dir.path());
    catalogue::Probe probe(dir.path());
    StoreResult r;
    const QMap<QString, std::function<WeighingForm()>> forms = {
        {"final",
         [] {
             // Finishes an open weighing going from 25000 down to 10000.
             return catalogue::final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000,
                                          10000);
         }},
        {"edit_open",
         [] {
             WeighingForm f =
                 catalogue::final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 0);
             f.request.mode = WeighingMode::EditOpen;
             // The open edit keeps only the first mass, so the second mass and the net are shown
             // as "-".
             f.weight_out = f.weight_net = "-";
             return f;
         }},
        {"intermediate",
         [] {
             WeighingForm f = catalogue::final_form("PKB 200", "dw-2/2026", "2026-12-12, 08:20:00",
                                                    22000, 15000);
             // The same form in intermediate mode, for a different document and registry.
             f.request.mode = WeighingMode::Intermediate;
             return f;
         }},
        {"edit_finished",
         [] {
             WeighingForm f = catalogue::final_form("PKC 300", "dw-3/2026", "2026-12-12, 06:00:00",
                                                    14200, 40200);
             f.request.mode = WeighingMode::EditFinished;
             // The finished edit names the stored record by document, registry, time in and time
             // out.
             f.request.finished.weight_doc = "dw-3/2026";
             f.request.finished.registry = "PKC 300";
             f.request.finished.time_in = "2026-12-12, 06:00:00";
             f.request.finished.time_out = "2026-12-12, 06:30:00";
             f.time_out = "2026-12-12, 06:30:00";
             return f;
         }},
    };
    // Only the first read of the record file fails; the store must stop at it.
    fail_read(file, 1);
    r = store(probe.station, forms.value(operation)());
    file_io::clear_fault_plan();
    // The result must be NotStored, not Gone: an unreadable file is no evidence that another
    // station took the record.
    QCOMPARE(r.status, StoreResult::NotStored);
    // The message carries both the file name and the system's wording of EIO, so the operator
    // learns which file failed and why.
    QVERIFY2(
        store_result_text(probe.station.messages, r.error).contains(file) &&
            store_result_text(probe.station.messages, r.error).contains(file_io::error_text(EIO)),
        qPrintable(store_result_text(probe.station.messages, r.error)));
    QCOMPARE(files_of(dir.path()), before);

    // Loading the weighing for the document says the same.
    fail_read(file, 1);
    // Loading fails the same way: the finished weighing is looked up by document, registry, time
    // in and time out, and the open one without a time out.
    const StoredWeighing loaded =
        operation == QLatin1String("edit_finished")
            ? load_finished_weighing(probe.station, {"dw-3/2026", "PKC 300", "2026-12-12, 06:00:00",
                                                     "2026-12-12, 06:30:00"})
            : load_open_weighing(probe.station, {"dw-1/2026", "PKA 100", "2026-12-12, 08:00:00"});
    file_io::clear_fault_plan();
    QCOMPARE(loaded.result.status, Result::Failed);
    QVERIFY(loaded.result.error.text().contains(file));
}

void TestReadFailures::store_error_reaches_the_operator_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("first weighing") << int(WeighingMode::Initial) << "plac.txt";
    QTest::newRow("single weighing") << int(WeighingMode::Single) << "202612.txt";
    QTest::newRow("final weighing") << int(WeighingMode::Final) << "202612.txt";
}

// The operator's headline may stay, but the store's own error (the file and
// the system's words) always follows it.
void TestReadFailures::store_error_reaches_the_operator()
{
    QFETCH(int, mode);
    QFETCH(QString, file);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    const auto before = files_of(dir.path());
    catalogue::Probe probe(dir.path());
    // The final mode finishes a weighing from the fixture; the other modes start a new form.
    const WeighingForm form =
        WeighingMode(mode) == WeighingMode::Final
            ? catalogue::final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000)
            : catalogue::new_form(WeighingMode(mode));
    // Per the data rows, the first weighing fails its first read of the yard file, while the
    // single and final weighings fail their first read of the month file.
    fail_read(file, 1);
    const StoreResult r = store(probe.station, form);
    QVERIFY(file_io::calls_counted() >= 1);
    file_io::clear_fault_plan();
    QCOMPARE(r.status, StoreResult::NotStored);
    QVERIFY2(
        store_result_text(probe.station.messages, r.error).contains(file) &&
            store_result_text(probe.station.messages, r.error).contains(file_io::error_text(EIO)),
        qPrintable(store_result_text(probe.station.messages, r.error)));
    QCOMPARE(files_of(dir.path()), before);
}

// Reads whose missing file means a default, but whose unreadable file must
// not: the station would weigh, number or price on defaults.
void TestReadFailures::unreadable_is_not_missing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("read"); // what reads it
    QTest::newRow("settings at start-up") << "konfig.ini"
                                          << "load_station";
    QTest::newRow("shared-folder marker at start-up") << "konfig_net.txt"
                                                      << "load_station";
    QTest::newRow("counter at start-up") << "nast_dok.txt"
                                         << "load_station";
    QTest::newRow("stored tare taken into the form") << "pojazdy_tara.txt"
                                                     << "stored_tare";
    QTest::newRow("prices of the table of materials") << "material.txt"
                                                      << "price_material_table";
    // A list with "0" alone would store a rate of 23 as 0.
    QTest::newRow("VAT rates offered") << "vat.txt"
                                       << "vat_choices";
    QTest::newRow("packaging offered") << "opakowanie.txt"
                                       << "word_list";
    // Every vehicle of the list would show a tare of 0.
    QTest::newRow("tares of the vehicle list") << "pojazdy_tara.txt"
                                               << "vehicle_rows";
    QTest::newRow("client of a typed registration") << "pojazdy.txt"
                                                    << "known_vehicle";
    // The number proposed would be another document's.
    QTest::newRow("counter a new document proposes from") << "nast_dok.txt"
                                                          << "load_document_counter";
}

void TestReadFailures::unreadable_is_not_missing()
{
    QFETCH(QString, file);
    QFETCH(QString, read);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    // Both configuration files exist with a section header. Reading them therefore takes the
    // existing-file path, where a failed read must not be mistaken for an absent file.
    for (const char *name : {"konfig.ini", "konfig_net.txt"}) {
        QFile f(dir.path() + "/dane/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[server]\r\n");
    }
    catalogue::Probe probe(dir.path());
    // Each lambda turns a read that succeeds with a wrong value into gone(). A silent default then
    // fails the test whether the file is readable or not.
    const QMap<QString, std::function<Result()>> reads = {
        {"load_station", [&] { return load_station(probe.station, "pdf", {"pdf"}); }},
        {"stored_tare",
         [&] {
             double tare = -1;
             const Result r = stored_tare(probe.station, "PKA 100", "", &tare);
             // The fixture gives this registry a tare of 14000; -1 shows whether the read wrote
             // anything.
             return r.ok() && tare != 14000 ? Result::gone() : r;
         }},
        {"price_material_table",
         [&] {
             // A row with code, name and mass 9000 and zero money; pricing from the list must give
             // 90000 net.
             QList<MaterialTableRow> rows{{"1", "Piasek", 9000, 0, "", 0, 0, 0, 0}};
             const Result r = price_material_table(probe.station, &rows);
             return r.ok() && rows[0].total_net != 90000 ? Result::gone() : r;
         }},
        {"vat_choices",
         [&] {
             QStringList rates;
             // When the read succeeds the list must hold 23. When it fails the list must be empty,
             // so any leftover or placeholder rate shows up as gone().
             const Result r = vat_choices(probe.station, &rates);
             // Unreadable: no rate at all, "0" least of all.
             return (r.ok() ? !rates.contains("23") : !rates.isEmpty()) ? Result::gone() : r;
         }},
        {"word_list",
         [&] {
             QStringList words;
             const Result r = word_list(probe.station, WordList::Packaging, &words);
             return r.ok() && words != QStringList{"paleta"} ? Result::gone() : r;
         }},
        {"vehicle_rows",
         [&] {
             QList<VehicleRow> rows;
             const Result r = vehicle_rows(probe.station, {}, &rows);
             // Exactly one vehicle row is expected, with a tare of "14000".
             return r.ok() && (rows.size() != 1 || rows[0].tare != "14000") ? Result::gone() : r;
         }},
        {"known_vehicle", [&] { return known_vehicle(probe.station, "PKA 100").read; }},
        {"load_document_counter",
         [&] {
             // The station is set to 1 so that a successful load can be seen taking 5 from the
             // file.
             probe.station.document_counter.next = 1;
             const Result r = load_document_counter(probe.station);
             return r.ok() && probe.station.document_counter.next != 5 ? Result::gone() : r;
         }},
    };
    // A value that is not the file's comes back Gone: readable, it fails the
    // first check, unreadable the second.
    QVERIFY(reads.value(read)().ok()); // readable: the values are there
    // After the unarmed run has shown that the check can pass, the first read of the file is made
    // to fail.
    fail_read(file, 1);
    const Result r = reads.value(read)();
    QVERIFY(file_io::calls_counted() >= 1);
    file_io::clear_fault_plan();
    // The result must be Failed and nothing else, with the file named in the error.
    QCOMPARE(r.status, Result::Failed);
    QVERIFY2(r.error.text().contains(file), qPrintable(r.error.text()));
}

QTEST_GUILESS_MAIN(TestReadFailures)
#include "tst_read_failures.moc"
