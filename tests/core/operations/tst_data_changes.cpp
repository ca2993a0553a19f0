#include "support/core/operation_catalogue.h"

#include "core/station/data_changes.h"
#include "core/store/file_io.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The windows re-read their lists only when the operations say what they
// changed: a change not announced leaves a stale list, a kind announced for
// nothing reads a list again and loses its selection.

Q_DECLARE_METATYPE(DataKinds)

namespace {

using K = DataKind;

void add_operation_rows()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<DataKinds>("kinds");
    QTest::newRow("initial weighing") << "initial" << DataKinds(K::OpenWeighings | K::Vehicles);
    QTest::newRow("single weighing") << "single" << DataKinds(K::FinishedWeighings | K::Vehicles);
    QTest::newRow("final weighing")
        << "final"
        << DataKinds(K::OpenWeighings | K::FinishedWeighings | K::Materials | K::Vehicles);
    QTest::newRow("intermediate weighing")
        << "intermediate" << DataKinds(K::OpenWeighings | K::Materials | K::Vehicles);
    QTest::newRow("open weighing edited")
        << "edit_open" << DataKinds(K::OpenWeighings | K::Vehicles);
    QTest::newRow("finished weighing's mass corrected")
        << "edit_finished_mass" << DataKinds(K::FinishedWeighings | K::Materials);
    QTest::newRow("open weighing removed") << "remove_open" << DataKinds(K::OpenWeighings);
    QTest::newRow("finished weighing deleted")
        << "delete_finished" << DataKinds(K::FinishedWeighings | K::Materials);
    QTest::newRow("vehicle tare") << "vehicle_tare" << DataKinds(K::Vehicles);
    QTest::newRow("stock") << "stock" << DataKinds(K::Materials);
    // The counter shows in no list.
    QTest::newRow("document number") << "document_number" << DataKinds();
    // The look-up before the change reads only: one announcement.
    QTest::newRow("client changed") << "client_change" << DataKinds(K::Clients);
    QTest::newRow("material added") << "material_add" << DataKinds(K::Materials);
    QTest::newRow("vehicle added") << "vehicle_add" << DataKinds(K::Vehicles);
    QTest::newRow("word added") << "word_add" << DataKinds(K::Words);
}

} // namespace

class TestDataChanges : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { file_io::clear_fault_plan(); }
    void operation_announces_what_it_changed_data();
    void operation_announces_what_it_changed();
    void failed_operation_announces_nothing_data();
    void failed_operation_announces_nothing();
    void gone_weighing_announces_its_list_data();
    void gone_weighing_announces_its_list();
};

void TestDataChanges::operation_announces_what_it_changed_data()
{
    add_operation_rows();
}

void TestDataChanges::operation_announces_what_it_changed()
{
    QFETCH(QString, operation);
    QFETCH(DataKinds, kinds);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    catalogue::Probe probe(dir.path());
    QSignalSpy announced(probe.station.changes.get(), &DataChanges::changed);
    QVERIFY(catalogue::operations().value(operation)(probe.station));
    // Once for the whole operation, so each list is read once for it.
    QCOMPARE(announced.count(), kinds ? 1 : 0);
    if (kinds)
        QCOMPARE(announced.first().first().value<DataKinds>(), kinds);
}

void TestDataChanges::failed_operation_announces_nothing_data()
{
    add_operation_rows();
}

void TestDataChanges::failed_operation_announces_nothing()
{
    QFETCH(QString, operation);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    catalogue::Probe probe(dir.path());
    QSignalSpy announced(probe.station.changes.get(), &DataChanges::changed);
    // No file of the folder can be written: nothing changes.
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::WriteCall;
    plan.at_call = 1;
    plan.persistent = true;
    file_io::set_fault_plan(plan);
    QVERIFY(!catalogue::operations().value(operation)(probe.station));
    QCOMPARE(announced.count(), 0);
}

void TestDataChanges::gone_weighing_announces_its_list_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<DataKinds>("kinds");
    // An open weighing gone was most often finished elsewhere.
    QTest::newRow("open weighing removed elsewhere")
        << "remove_open" << DataKinds(K::OpenWeighings | K::FinishedWeighings);
    QTest::newRow("finished weighing deleted elsewhere")
        << "delete_finished" << DataKinds(K::FinishedWeighings);
    QTest::newRow("final weighing of one finished elsewhere")
        << "final" << DataKinds(K::OpenWeighings | K::FinishedWeighings);
    QTest::newRow("edit of a finished weighing deleted elsewhere")
        << "edit_finished" << DataKinds(K::FinishedWeighings);
}

// Another station took the weighing a list showed: nothing is changed here,
// but the list that still shows it must be read again.
void TestDataChanges::gone_weighing_announces_its_list()
{
    QFETCH(QString, operation);
    QFETCH(DataKinds, kinds);
    QTemporaryDir dir;
    catalogue::write_fixture(dir.path() + "/dane");
    catalogue::Probe probe(dir.path());
    QVERIFY(
        remove_open_weighing(probe.station, {"dw-1/2026", "PKA 100", "2026-12-12, 08:00:00"}).ok());
    QVERIFY(
        remove_open_weighing(probe.station, {"dw-2/2026", "PKB 200", "2026-12-12, 08:20:00"}).ok());
    QVERIFY(delete_finished_weighing(probe.station, {"dw-3/2026", "PKC 300", "2026-12-12, 06:00:00",
                                                     "2026-12-12, 06:30:00"})
                .ok());
    QSignalSpy announced(probe.station.changes.get(), &DataChanges::changed);
    QVERIFY(!catalogue::operations().value(operation)(probe.station));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().value<DataKinds>(), kinds);
}

QTEST_GUILESS_MAIN(TestDataChanges)
#include "tst_data_changes.moc"
