/*
 * Tests store_weighing end to end on the StoringStation fixture. For each weighing mode it checks
 * which lines reach the yard file, the month file, the portions file, the vehicle and tare lists,
 * the material stock and the document counter, and what is refused or reported instead. Most forms
 * come from final_form, which finishes the open weighing that put_open puts in the yard. Hooks
 * decide printing and hear about stores, and a StoreProgress carried across repeated calls shows
 * that a retry after a failure stores the weighing only once. Failures come from folders named
 * like data files, unreadable lines or records changed elsewhere, and each is checked against the
 * files' state before the call.
 */
#include "core/operations/store_weighing.h"
#include "core/print/print_conditions.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "support/core/storing_station.h"
#include "support/core/test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestStoreWeighing : public QObject
{
    Q_OBJECT
private slots:
    // Resets the fixture before each test, so one test's files do not carry into the next.
    void init();
    void initial_weighing_line();
    void empty_initial_weighing_is_stored();
    void final_weighing_files_and_stock_data();
    void final_weighing_files_and_stock();
    void mandatory_fields_data();
    void mandatory_fields();
    void letters_in_number_fields_are_refused_data();
    void letters_in_number_fields_are_refused();
    void print_conditions_data();
    void print_conditions();
    void cancelled_printout_stores_nothing();
    void edit_open_replaces_in_place();
    void single_weighing_leaves_stock();
    void vehicle_learned_once();
    void month_file_not_writable_loses_nothing();
    void learning_failure_does_not_store_twice();
    void final_weighing_of_portions_sums_them();
    void unreadable_stock_is_changed_once_after_mending();
    void weighing_gone_elsewhere_is_neither_printed_nor_stored_data();
    void weighing_gone_elsewhere_is_neither_printed_nor_stored();
    void stations_never_share_a_number();
    void failure_is_told_by_keys();
    void emptied_number_is_refused_data();
    void emptied_number_is_refused();

private:
    // Finishes the open weighing of StoringStation::put_open.
    WeighingForm final_form(double first, double second, const QString &dirty) const;
    StoringStation fx_;
    Station &st_ = fx_.station;
};

void TestStoreWeighing::init()
{
    fx_.reset();
}

void TestStoreWeighing::initial_weighing_line()
{
    WeighingForm f;
    f.request.mode = WeighingMode::Initial;
    f.registry = "PKA 12345";
    f.weight_doc = "dw-17/2026";
    f.driver = "Jan Kowalski";
    f.client_name = QString::fromUtf8("Żwirek");
    f.time_in = "2026-12-12, 08:05:09";
    // The placeholder time out is written to the yard line as an empty field.
    f.time_out = "<brak>";
    f.weight_in = "32460";
    // A second mass of "-" is stored as 0, and the net equals the first mass: 32460, 0, 32460.
    f.weight_out = "-";
    f.weight_net = "-";
    f.operator_name = "Ola";
    f.vat = "23";
    f.total_price_net = f.total_vat = f.total_price_gross = "0.00";
    f.weight_dirty = "0";
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(
        file_bytes(st_.data.plac()),
        QByteArray(
            "PKA 12345\tdw-17/2026\tJan Kowalski\t\t\t\xAFwirek\t\t2026-12-12, 08:05:09\t\t"
            "32460\t0\t32460\t\t\tOla\t\t23\t\t0.00\t0.00\t0.00\t\t\t\t\t\t\t\t\t\t0\t\t\r\n"));
    // The vehicle with its driver is learned; no trailer, no tare line.
    QCOMPARE(file_bytes(st_.data.pojazdy()),
             QByteArray("PKA 12345\tJan Kowalski\t\xAFwirek\t\t\t\t\t\t\r\n"));
    // With no trailer registry, no tare line is written and the tare file is not created.
    QVERIFY(!QFile::exists(st_.data.pojazdy_tara()));
}

void TestStoreWeighing::empty_initial_weighing_is_stored()
{
    // All mandatory-field settings are on, yet an initial weighing with no registry, material or
    // client is still stored.
    st_.settings.Blad_gdy_brak_nrrej = st_.settings.Blad_gdy_brak_material =
        st_.settings.Blad_gdy_brak_klient = true;
    WeighingForm f;
    f.request.mode = WeighingMode::Initial;
    f.time_in = "2026-12-12, 08:00:00";
    f.weight_in = "1000";
    f.weight_out = "-";
    QCOMPARE(fx_.store(f).status, StoreResult::Stored);
    QList<w_record> records;
    read_records(st_.data.plac(), &records);
    QCOMPARE(records.size(), 1);
    // Without a registry there is nothing to learn, so the vehicle list is not created.
    QVERIFY(!QFile::exists(st_.data.pojazdy())); // nothing to learn
}

WeighingForm TestStoreWeighing::final_form(double first, double second, const QString &dirty) const
{
    WeighingForm f;
    f.request.mode = WeighingMode::Final;
    f.request.open.weight_doc = "dw-1/2026";
    f.request.open.time_in = "2026-12-12, 08:00:00";
    f.registry = "PKA 12345";
    f.weight_doc = "dw-1/2026";
    f.material_name = "Piasek";
    f.time_in = "2026-12-12, 08:00:00";
    f.time_out = "2026-12-12, 09:30:00";
    f.weight_in = mass_text(first, 0);
    f.weight_out = mass_text(second, 0);
    double d = 0;
    parse_number(dirty, &d);
    // The net is the absolute difference less the deduction: 25000, 10000 and "100" give 15000 −
    // 100 = 14900.
    f.weight_net = mass_text(std::abs(first - second) - d, 0);
    f.weight_dirty = dirty;
    // The type is 1 when the second mass is heavier, 2 when it is lighter, and 0 when they are
    // equal.
    f.type_shown = second > first ? 1 : second < first ? 2 : 0;
    f.current_weight = second;
    f.operator_name = "Ola";
    return f;
}

void TestStoreWeighing::final_weighing_files_and_stock_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("stock_after");
    // Received: type 2, so the stock becomes 100000 + 14900 = 114900.
    QTest::newRow("received") << 25000.0 << 10000.0 << "114900";
    // Issued: type 1, so the stock becomes 100000 − 14900 = 85100.
    QTest::newRow("issued") << 10000.0 << 25000.0 << "85100";
}

void TestStoreWeighing::final_weighing_files_and_stock()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QString, stock_after);
    // The second material is a control; its line must come out unchanged.
    write_lines(st_.data.material(), {"Piasek\t0\t100000\tT\t10.00\t23\t12.30\t1\t0",
                                      "Glina\t0\t5\tT\t10.00\t23\t12.30\t2\t0"});
    fx_.put_open(first);
    const WeighingForm f = final_form(first, second, "100");
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::Stored);
    QList<w_record> month;
    read_records(st_.data.file("202612.txt"), &month);
    QCOMPARE(month.size(), 1);
    QCOMPARE(month[0].weight_net, 14900.0);
    QCOMPARE(month[0].weight_type, second > first ? 1 : 2);
    QStringList materials;
    read_lines(st_.data.material(), &materials);
    QCOMPARE(materials[0], "Piasek\t0\t" + stock_after + "\tT\t10.00\t23\t12.30\t1\t0");
    QCOMPARE(materials[1], QStringLiteral("Glina\t0\t5\tT\t10.00\t23\t12.30\t2\t0"));
    // The vehicle left the yard with the same operation.
    QCOMPARE(file_bytes(st_.data.plac()), QByteArray());
}

void TestStoreWeighing::mandatory_fields_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("registry");
    QTest::addColumn<QString>("material_code");
    QTest::addColumn<QString>("material_name");
    QTest::addColumn<QString>("client_code");
    QTest::addColumn<QString>("client_name");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<int>("focus");
    // Initial and open-edit weighings skip these checks. A final weighing checks registry,
    // material code, material name, client code and client name in that order, and the first empty
    // one decides the message and the focus.
    QTest::newRow("initial: no checks") << int(WeighingMode::Initial) << ""
                                        << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << 0;
    QTest::newRow("edit open: no checks") << int(WeighingMode::EditOpen) << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "" << 0;
    QTest::newRow("final: registry first")
        << int(WeighingMode::Final) << ""
        << ""
        << ""
        << ""
        << ""
        << "Numer rejestracyjny nie może być pusty!" << int(StoreResult::Registry);
    QTest::newRow("final: material code before name")
        << int(WeighingMode::Final) << "R"
        << ""
        << ""
        << ""
        << ""
        << "Kod materiału nie może być pusty!" << int(StoreResult::MaterialCode);
    QTest::newRow("final: material name")
        << int(WeighingMode::Final) << "R"
        << "1"
        << ""
        << ""
        << ""
        << "Nazwa materiału nie może być pusta!" << int(StoreResult::MaterialName);
    QTest::newRow("final: client code")
        << int(WeighingMode::Final) << "R"
        << "1"
        << "M"
        << ""
        << ""
        << "Kod kontrahenta nie może być pusty!" << int(StoreResult::ClientCode);
    QTest::newRow("final: client name")
        << int(WeighingMode::Final) << "R"
        << "1"
        << "M"
        << "7"
        << ""
        << "Nazwa kontrahenta nie może być pusta!" << int(StoreResult::ClientName);
    // A single weighing needs no codes, so with both codes empty it is stored.
    QTest::newRow("single: no code needed") << int(WeighingMode::Single) << "R"
                                            << ""
                                            << "M"
                                            << ""
                                            << "K"
                                            << "" << 0;
    // In a single weighing, a client code without a name is still refused.
    QTest::newRow("single: client name")
        << int(WeighingMode::Single) << "R"
        << ""
        << "M"
        << "7"
        << ""
        << "Nazwa kontrahenta nie może być pusta!" << int(StoreResult::ClientName);
}

void TestStoreWeighing::mandatory_fields()
{
    QFETCH(int, mode);
    QFETCH(QString, registry);
    QFETCH(QString, material_code);
    QFETCH(QString, material_name);
    QFETCH(QString, client_code);
    QFETCH(QString, client_name);
    QFETCH(QString, message);
    QFETCH(int, focus);
    st_.settings.Blad_gdy_brak_nrrej = st_.settings.Blad_gdy_brak_material =
        st_.settings.Blad_gdy_brak_klient = true;
    // An open record with registry R, whose document and time in match final_form's request, gives
    // the open edit something to find.
    append_line(st_.data.plac(), "R\tdw-1/2026\t\t\t\t\t\t2026-12-12, 08:00:00\t\t25000\t0\t25000");
    WeighingForm f = final_form(25000, 10000, "0");
    f.request.mode = WeighingMode(mode);
    f.registry = registry;
    f.material_code = material_code;
    f.material_name = material_name;
    f.client_code = client_code;
    f.client_name = client_name;
    const StoreResult r = fx_.store(f);
    QCOMPARE(store_result_text(st_.messages, r.error), message);
    QCOMPARE(int(r.focus), focus);
    // The form is stored exactly when no message is expected.
    QCOMPARE(r.status == StoreResult::Stored, message.isEmpty());
}

void TestStoreWeighing::letters_in_number_fields_are_refused_data()
{
    QTest::addColumn<QString>("dirty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    const QString mass = QString::fromUtf8("Masa opakowania musi być wartością liczbową!");
    // A letter anywhere, even only at the end as in "12a", refuses the deduction.
    QTest::newRow("mass of letters") << "abc"
                                     << "" << mass << int(StoreResult::WeightDirty);
    QTest::newRow("mass ending in a letter") << "12a"
                                             << "" << mass << int(StoreResult::WeightDirty);
    // The price field goes through the same check, with its own message and focus.
    QTest::newRow("price") << "0"
                           << "1x" << QString::fromUtf8("Cena musi być wartością liczbową!")
                           << int(StoreResult::PriceNet);
}

void TestStoreWeighing::letters_in_number_fields_are_refused()
{
    QFETCH(QString, dirty);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(int, focus);
    fx_.put_open(25000);
    WeighingForm f = final_form(25000, 10000, dirty);
    f.price_net = price;
    StoreProgress p;
    const StoreResult r = fx_.store(f, p);
    QCOMPARE(r.status, StoreResult::NotStored);
    QCOMPARE(store_result_text(st_.messages, r.error), message);
    QCOMPARE(int(r.focus), focus);
    // The refusal comes before the record is written, as the progress shows.
    QVERIFY(!p.record_stored);
}

void TestStoreWeighing::print_conditions_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("prints");
    // Setting 0 prints a final weighing of every type, type 0 included.
    QTest::newRow("always, final, no type") << 0 << int(WeighingMode::Final) << 0 << true;
    // Setting 1 prints only type 2, and setting 2 prints only type 1.
    QTest::newRow("intake only, unloading") << 1 << int(WeighingMode::Final) << 2 << true;
    QTest::newRow("intake only, loading") << 1 << int(WeighingMode::Final) << 1 << false;
    QTest::newRow("intake only, no type") << 1 << int(WeighingMode::Final) << 0 << false;
    QTest::newRow("dispatch only, loading") << 2 << int(WeighingMode::Final) << 1 << true;
    QTest::newRow("never, final") << 3 << int(WeighingMode::Final) << 2 << false;
    // A single weighing, type 3, prints under setting 1 but not under setting 3.
    QTest::newRow("intake only, single") << 1 << int(WeighingMode::Single) << 3 << true;
    QTest::newRow("never, single") << 3 << int(WeighingMode::Single) << 3 << false;
    // An initial weighing never prints, whatever the setting.
    QTest::newRow("initial never prints") << 0 << int(WeighingMode::Initial) << 0 << false;
}

void TestStoreWeighing::print_conditions()
{
    QFETCH(int, setting);
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(bool, prints);
    QCOMPARE(print_condition_met(setting, mode, type), prints);
}

void TestStoreWeighing::cancelled_printout_stores_nothing()
{
    StoreHooks hooks;
    int documents = 0;
    // Returning false means the printout was cancelled.
    hooks.print_document = [&](const w_record &, const QList<w_record> &, const AxleData &) {
        ++documents;
        return false;
    };
    fx_.put_open(25000);
    const QByteArray open_before = file_bytes(st_.data.plac());
    StoreProgress p;
    const StoreResult r = store_weighing(st_, final_form(25000, 10000, "0"), hooks, p);
    // Printing comes before anything is written, so cancelling it stores nothing and shows no
    // message.
    QCOMPARE(r.status, StoreResult::NotStored);
    QVERIFY(store_result_text(st_.messages, r.error).isEmpty());
    QCOMPARE(documents, 1);
    QVERIFY(!QFile::exists(st_.data.file("202612.txt")));
    QVERIFY(!QFile::exists(st_.data.pojazdy()));
    QCOMPARE(file_bytes(st_.data.plac()), open_before);
}

void TestStoreWeighing::edit_open_replaces_in_place()
{
    // B and C share a document number and differ only in time in.
    append_line(st_.data.plac(), "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000");
    append_line(st_.data.plac(), "B\tdw-2/2026\t\t\t\t\t\t2026-12-12, 08:00:00\t\t2000\t0\t2000");
    append_line(st_.data.plac(), "C\tdw-2/2026\t\t\t\t\t\t2026-12-12, 09:00:00\t\t3000\t0\t3000");
    WeighingForm f;
    f.request.mode = WeighingMode::EditOpen;
    // The open record is found by document number together with time in, so only B matches.
    f.request.open.weight_doc = "dw-2/2026";
    f.request.open.time_in = "2026-12-12, 08:00:00";
    f.registry = "B";
    f.weight_doc = "X1";
    f.time_in = "2026-12-12, 08:00:00";
    f.weight_in = "2000";
    f.weight_out = "-";
    QCOMPARE(fx_.store(f).status, StoreResult::Stored);
    QStringList lines;
    read_lines(st_.data.plac(), &lines);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("A\tdw-1/2026\t"));
    // B's line is replaced where it stood, with the new document number, and the order of the
    // lines is kept.
    QVERIFY(lines[1].startsWith("B\tX1\t"));
    QVERIFY(lines[2].startsWith("C\tdw-2/2026\t")); // same number, other time: untouched
}

void TestStoreWeighing::single_weighing_leaves_stock()
{
    write_lines(st_.data.material(), {"Piasek\t0\t100\tT\t10.00\t23\t12.30\t1\t0"});
    const QByteArray before = file_bytes(st_.data.material());
    WeighingForm f;
    f.request.mode = WeighingMode::Single;
    f.registry = "PKA 1";
    f.material_name = "Piasek";
    f.time_in = "2026-12-12, 08:00:00";
    f.weight_in = "30000";
    f.weight_out = "14000";
    f.weight_net = "16000";
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::Stored);
    // A single weighing gets type 3, and its time out equals its time in.
    QCOMPARE(r.record.weight_type, 3);
    QCOMPARE(r.record.time_out, r.record.time_in);
    // A single weighing leaves the stock untouched even though its material is in the list.
    QCOMPARE(file_bytes(st_.data.material()), before);
    QVERIFY(QFile::exists(st_.data.file("202612.txt")));
}

void TestStoreWeighing::vehicle_learned_once()
{
    WeighingForm f;
    f.request.mode = WeighingMode::Initial;
    f.registry = "PKA 1";
    f.registry2 = "PKA 1P";
    f.driver = "Jan";
    f.time_in = "2026-12-12, 08:00:00";
    f.weight_in = "1";
    f.weight_out = "-";
    // The same registry is stored three times with two drivers.
    for (const char *driver : {"Jan", "Jan", "Piotr"}) {
        f.driver = driver;
        QCOMPARE(fx_.store(f).status, StoreResult::Stored);
    }
    QStringList vehicles, tares;
    read_lines(st_.data.pojazdy(), &vehicles);
    read_lines(st_.data.pojazdy_tara(), &tares);
    // One vehicle line per distinct driver: three stores give two lines.
    QCOMPARE(vehicles.size(), 2);
    // One tare line per registry and trailer pair, whatever the driver.
    QCOMPARE(tares, QStringList{"PKA 1\tPKA 1P\t\t"});
    // A line written short (by hand, or by an older program) is the same
    // vehicle: its missing fields read as empty.
    write_lines(st_.data.pojazdy(), {"PKA 2\tAdam"});
    f.registry = "PKA 2";
    f.driver = "Adam";
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(fx_.store(f).status, StoreResult::Stored);
    }
    read_lines(st_.data.pojazdy(), &vehicles);
    // Storing the matching vehicle twice neither adds a line nor rewrites the short one.
    QCOMPARE(vehicles, QStringList{"PKA 2\tAdam"});
}

void TestStoreWeighing::month_file_not_writable_loses_nothing()
{
    fx_.put_open(25000);
    const QByteArray open_before = file_bytes(st_.data.plac());
    // A folder where the month's file should be: no write can succeed, even as root.
    QVERIFY(QDir(st_.data.dir).mkdir("202612.txt"));
    // Starts from the fixture's accepting hooks and adds one that records each document reported
    // as stored.
    StoreHooks hooks = fx_.accepted;
    QStringList told;
    hooks.after_store.push_back(
        [&](const WeighingForm &, const StoreResult &done) { told << done.record.weight_doc; });
    StoreProgress p;
    StoreResult r = store_weighing(st_, final_form(25000, 10000, "0"), hooks, p);
    QCOMPARE(r.status, StoreResult::NotStored);
    // No after_store hook runs for a weighing that was not stored.
    QVERIFY(told.isEmpty());
    QVERIFY(store_result_text(st_.messages, r.error).contains("202612.txt"));
    // record_stored stays false, so the retry below with the same progress stores the weighing
    // afresh.
    QVERIFY(!p.record_stored);
    QCOMPARE(file_bytes(st_.data.plac()), open_before);
    // Mended, the same OK stores it once.
    QVERIFY(QDir(st_.data.dir).rmdir("202612.txt"));
    // With the folder gone, the same form and progress store the weighing, and the hook hears
    // about it once.
    r = store_weighing(st_, final_form(25000, 10000, "0"), hooks, p);
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(told, QStringList{"dw-1/2026"});
    QList<w_record> month;
    read_records(st_.data.file("202612.txt"), &month);
    QCOMPARE(month.size(), 1);
}

void TestStoreWeighing::learning_failure_does_not_store_twice()
{
    // A folder in place of the vehicle list makes learning the vehicle fail after the records are
    // written.
    QVERIFY(QDir(st_.data.dir).mkdir("pojazdy.txt"));
    fx_.put_open(25000);
    WeighingForm f = final_form(25000, 10000, "0");
    f.driver = "Jan";
    StoreHooks hooks = fx_.accepted;
    int told = 0;
    hooks.after_store.push_back([&](const WeighingForm &, const StoreResult &) { ++told; });
    StoreProgress p;
    StoreResult r = store_weighing(st_, f, hooks, p);
    // StoredPartly: the records are in the files but the vehicle is not learned.
    QCOMPARE(r.status, StoreResult::StoredPartly);
    QCOMPARE(told, 1); // the weighing is in the record files already
    QCOMPARE(
        store_result_text(st_.messages, r.error),
        QStringLiteral("Brak połączenia z bazą pojazdów! Proszę spróbować ponownie za chwilę!"));
    // A retry with the same progress repeats only the failed learning and does not store the
    // record again.
    r = store_weighing(st_, f, hooks, p);
    QCOMPARE(r.status, StoreResult::StoredPartly);
    QVERIFY(QDir(st_.data.dir).rmdir("pojazdy.txt"));
    r = store_weighing(st_, f, hooks, p);
    QCOMPARE(r.status, StoreResult::Stored);
    // Across three stores, after_store still ran only once.
    QCOMPARE(told, 1);
    QList<w_record> month;
    read_records(st_.data.file("202612.txt"), &month);
    QCOMPARE(month.size(), 1);
}

void TestStoreWeighing::final_weighing_of_portions_sums_them()
{
    // Two portions already closed: 30000 -> 22000 (A) ...
    append_line(
        st_.data.plac_p(),
        "PKA 12345\tdw-1/2026\t\t\tA\t\t\t2026-12-12, 08:00:00\t2026-12-12, "
        "08:20:00\t30000\t22000\t8000\t\t\t\t10.00\t23\t12.30\t80000.00\t18400.00\t98400.00");
    // The open record now stands at 22000, the second mass of the first portion.
    append_line(st_.data.plac(),
                "PKA 12345\tdw-1/2026\t\t\t\t\t\t2026-12-12, 08:20:00\t\t22000\t0\t22000");
    WeighingForm f = final_form(22000, 15000, "0");
    // This portion's time in is the first portion's time out.
    f.time_in = "2026-12-12, 08:20:00";
    f.request.open.time_in = f.time_in;
    f.material_name = "B";
    // The money here is that of the last portion, B, alone.
    f.total_price_net = "140000.00";
    f.total_vat = "32200.00";
    f.total_price_gross = "172200.00";
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::Stored);
    // Two entries, one per portion.
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(r.record.material_name, QString::fromUtf8("<ważenie wielokrotne>"));
    // The summary starts at the first portion. It has 30000 in, a net of 30000 − 15000 = 15000,
    // 80000.00 + 140000.00 = 220000.00 net money, and the first portion's time in.
    QCOMPARE(r.record.weight_in, 30000.0);
    QCOMPARE(r.record.weight_net, 15000.0);
    QCOMPARE(r.record.total_price_net, 220000.0);
    QCOMPARE(datetime_text(r.record.time_in), QStringLiteral("2026-12-12, 08:00:00"));
    Entries stored;
    // The stored entries are found by document and registry, and the last one is B.
    QVERIFY(read_entries(st_.data.file("202612.txt"), "dw-1/2026", "PKA 12345", &stored).ok());
    QCOMPARE(stored.count, 2);
    QCOMPARE(stored.entries[1].material_name, QStringLiteral("B"));
}

void TestStoreWeighing::unreadable_stock_is_changed_once_after_mending()
{
    // The same name twice, one stock unreadable: the weighing is stored,
    // the stock is not touched until the line is mended, then once.
    const QString good = "Piasek\t0\t100000\tT\t10.00\t23\t12.30\t1\t0";
    // Two lines share a name, and the second one's stock is not a number.
    write_lines(st_.data.material(), {good, "Piasek\t0\tdużo\tT\t10.00\t23\t12.30\t1\t0"});
    const QByteArray before = file_bytes(st_.data.material());
    fx_.put_open(25000);
    const WeighingForm f = final_form(25000, 10000, "0");
    StoreProgress p;
    // Each retry with the same progress stores partly and leaves the material list exactly as it
    // was, so no stock change reaches the readable line on its own.
    for (int ok = 0; ok < 3; ++ok) {
        const StoreResult r = fx_.store(f, p);
        QCOMPARE(r.status, StoreResult::StoredPartly);
        QVERIFY2(store_result_text(st_.messages, r.error).contains("material.txt"),
                 qPrintable(store_result_text(st_.messages, r.error)));
        QCOMPARE(file_bytes(st_.data.material()), before);
    }
    // Both lines are readable again.
    write_lines(st_.data.material(), {good, good});
    // The first store after the lines are readable applies the stock change once; the second finds
    // it already done.
    QCOMPARE(fx_.store(f, p).status, StoreResult::Stored);
    QCOMPARE(fx_.store(f, p).status, StoreResult::Stored);
    QStringList lines;
    read_lines(st_.data.material(), &lines);
    // Both lines of the name get the change: 100000 + 15000 = 115000.
    QCOMPARE(lines, QStringList(2, "Piasek\t0\t115000\tT\t10.00\t23\t12.30\t1\t0"));
    QList<w_record> month;
    read_records(st_.data.file("202612.txt"), &month);
    // After five stores the month file still holds a single record.
    QCOMPARE(month.size(), 1);
}

void TestStoreWeighing::weighing_gone_elsewhere_is_neither_printed_nor_stored_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("changed"); // still there, but changed since it was loaded
    QTest::newRow("final") << int(WeighingMode::Final) << false;
    QTest::newRow("edit open") << int(WeighingMode::EditOpen) << false;
    QTest::newRow("edit finished") << int(WeighingMode::EditFinished) << false;
    QTest::newRow("final, edited elsewhere") << int(WeighingMode::Final) << true;
    QTest::newRow("edit open, edited elsewhere") << int(WeighingMode::EditOpen) << true;
    QTest::newRow("edit finished, edited elsewhere") << int(WeighingMode::EditFinished) << true;
}

void TestStoreWeighing::weighing_gone_elsewhere_is_neither_printed_nor_stored()
{
    QFETCH(int, mode);
    QFETCH(bool, changed);
    // Another station finished the weighing: the yard holds another one only.
    append_line(st_.data.plac(), "X\tdw-9/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1\t0\t1");
    append_line(st_.data.file("202612.txt"),
                "X\tdw-8/2026\t\t\t\t\t\t2026-12-12, 06:00:00\t2026-12-12, 06:10:00\t1\t2\t1");
    // Or it is still there, but another station changed its driver after
    // this document was filled from it.
    const QString loaded = "PKA 12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t%1\t25000\t%2";
    // A finished edit is checked against the month file, with a time out and a second mass of
    // 10000. The other modes are checked against the yard line, with a second mass of 0.
    const bool finished = WeighingMode(mode) == WeighingMode::EditFinished;
    const QString as_loaded =
        loaded.arg(finished ? "2026-12-12, 09:30:00" : "", finished ? "10000" : "0");
    // The changed copy differs from the loaded line only in its driver.
    if (changed)
        append_line(finished ? st_.data.file("202612.txt") : st_.data.plac(),
                    QString(as_loaded).replace("\tJan\t", "\tPiotr\t"));
    const QByteArray plac = file_bytes(st_.data.plac());
    const QByteArray month = file_bytes(st_.data.file("202612.txt"));
    // Printing is on for every type, so a print count of 0 shows that the weighing was refused
    // before any printout.
    st_.settings.Drukowanie_dok_wazenia = 0;
    int printed = 0;
    StoreHooks hooks;
    hooks.print_document = [&](const w_record &, const QList<w_record> &, const AxleData &) {
        // Counts each print and reports the printout as done.
        return ++printed;
    };
    WeighingForm f = final_form(25000, 10000, "0");
    f.request.mode = WeighingMode(mode);
    f.request.finished.weight_doc = "dw-1/2026";
    f.request.finished.time_in = "2026-12-12, 08:00:00";
    f.request.finished.time_out = "2026-12-12, 09:30:00";
    // This is the line as the form was filled from it. The file now holds either no matching line
    // or a copy with another driver.
    f.request.stored_line = as_loaded;
    StoreProgress p;
    const StoreResult r = store_weighing(st_, f, hooks, p);
    // The result must be Gone, not NotStored. The message names the document, and mentions a
    // change at another station only when the line is still there but changed.
    QCOMPARE(r.status, StoreResult::Gone);
    QVERIFY2(store_result_text(st_.messages, r.error).contains("dw-1/2026"),
             qPrintable(store_result_text(st_.messages, r.error)));
    QCOMPARE(store_result_text(st_.messages, r.error)
                 .contains(QString::fromUtf8("zmienione na innym stanowisku")),
             changed);
    QCOMPARE(printed, 0);
    QCOMPARE(file_bytes(st_.data.plac()), plac);
    QCOMPARE(file_bytes(st_.data.file("202612.txt")), month);
}

void TestStoreWeighing::stations_never_share_a_number()
{
    // Two stations on one folder both loaded counter 5 before their OK.
    write_lines(st_.data.nast_dok(), {"5", "2026-12-12"});
    // A copy of the station that works on the same data folder.
    Station other = st_;
    st_.document_counter.next = other.document_counter.next = 5;
    st_.settings.Format_dokumentu_wagowego = other.settings.Format_dokumentu_wagowego = "dw-%n%";
    WeighingForm f;
    f.request.mode = WeighingMode::Initial;
    f.request.weighing_time = "2026-12-12, 08:00:00";
    f.time_in = f.request.weighing_time;
    f.weight_in = "1000";
    f.weight_out = "-";
    f.weight_doc = f.proposed_doc = "dw-5";
    StoreProgress first, second;
    QCOMPARE(fx_.store(f, first).record.weight_doc, QString("dw-5"));
    // The second station still holds 5 but gets 6, because the number is taken from the file at
    // store time.
    QCOMPARE(store_weighing(other, f, fx_.accepted, second).record.weight_doc, QString("dw-6"));
    // A number the operator typed is kept, and still uses up a number.
    f.weight_doc = "X1";
    QCOMPARE(fx_.store(f).record.weight_doc, QString("X1"));
    QStringList counter;
    read_lines(st_.data.nast_dok(), &counter);
    // 5 and 6 are used, and the typed X1 still uses 7, so the file holds 8 and the station follows
    // it.
    QCOMPARE(counter.value(0), QString("8"));
    QCOMPARE(st_.document_counter.next, 8);
    // An unreadable counter stops storing; it never starts again at 1.
    write_lines(st_.data.nast_dok(), {"osiem", "2026-12-12"});
    // Back to the proposed number, now with a counter that cannot be read.
    f.weight_doc = f.proposed_doc;
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::NotStored);
    QVERIFY2(store_result_text(st_.messages, r.error).contains("nast_dok.txt"),
             qPrintable(store_result_text(st_.messages, r.error)));
    QStringList open;
    read_lines(st_.data.plac(), &open);
    // Three open records come from the three stores; the refused fourth left nothing.
    QCOMPARE(open.size(), 3);
}

void TestStoreWeighing::failure_is_told_by_keys()
{
    fx_.put_open(25000);
    QVERIFY(QDir(st_.data.dir).mkdir("202612.txt"));
    const StoreResult r = fx_.store(final_form(25000, 10000, "0"));
    QCOMPARE(r.status, StoreResult::NotStored);
    // Keys and values, no text: the window words them with the table it has
    // when it shows them, a translated one included.
    const QString month = st_.data.file("202612.txt");
    // The error is a key with the file path as its only argument, and the cause names the same
    // file.
    QCOMPARE(r.error.key, QString("M_FWEIGHT_NOT_STORED"));
    QCOMPARE(r.error.args, QStringList{month});
    QCOMPARE(r.error.cause.file, month);
    MessageTable translated = st_.messages;
    translated.set("M_FWEIGHT_NOT_STORED", "Nicht gespeichert: %1");
    // The text is the headline worded by the given table, then, after a carriage return, the cause
    // worded by the station's own table.
    const QStringList told = store_result_text(translated, r.error).split(QLatin1Char('\r'));
    QCOMPARE(told.value(0), "Nicht gespeichert: " + month);
    QCOMPARE(told.value(1), st_.messages.text(r.error.cause));
}

void TestStoreWeighing::emptied_number_is_refused_data()
{
    QTest::addColumn<int>("mode");
    // Every mode that takes a number refuses a blank one.
    QTest::newRow("initial") << int(WeighingMode::Initial);
    QTest::newRow("final") << int(WeighingMode::Final);
    QTest::newRow("edit open") << int(WeighingMode::EditOpen);
    QTest::newRow("single") << int(WeighingMode::Single);
}

void TestStoreWeighing::emptied_number_is_refused()
{
    QFETCH(int, mode);
    fx_.put_open(25000);
    const QByteArray plac = file_bytes(st_.data.plac());
    WeighingForm f = final_form(25000, 10000, "0");
    f.request.mode = WeighingMode(mode);
    f.proposed_doc = "dw-5/2026";
    f.weight_doc = "  "; // the operator cleared the editable number field
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::NotStored);
    QCOMPARE(store_result_text(st_.messages, r.error),
             QString::fromUtf8("Numer dokumentu wagowego nie może być pusty!"));
    QCOMPARE(r.focus, StoreResult::WeightDoc);
    QCOMPARE(file_bytes(st_.data.plac()), plac);
    QVERIFY(!QFile::exists(st_.data.file("202612.txt")));
    // The refusal comes before any number is taken, so the counter file is not created.
    QVERIFY(!QFile::exists(st_.data.nast_dok())); // no number taken either
}

QTEST_GUILESS_MAIN(TestStoreWeighing)
#include "tst_store_weighing.moc"
