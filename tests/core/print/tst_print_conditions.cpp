// When a finished weighing offers its document and its ticket.
#include "core/print/print_conditions.h"

#include <QTest>

class TestPrintConditions : public QObject
{
    Q_OBJECT
private slots:
    void offer_data();
    void offer();
};

// Going by the row names, setting 0 means always, 1 unloading only, 2 loading only and 3 never,
// while type 1 is loading, 2 unloading, 0 undetermined and 3 a single weighing.
void TestPrintConditions::offer_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("prints");
    // With the "always" setting, a finished weighing offers printing even when its type is
    // undetermined.
    QTest::newRow("always: loading") << 0 << 2 << 1 << true;
    QTest::newRow("always: undetermined type") << 0 << 2 << 0 << true;
    QTest::newRow("unloading only: unloading") << 1 << 2 << 2 << true;
    QTest::newRow("unloading only: loading") << 1 << 2 << 1 << false;
    QTest::newRow("unloading only: undetermined") << 1 << 2 << 0 << false;
    QTest::newRow("loading only: loading") << 2 << 2 << 1 << true;
    QTest::newRow("loading only: unloading") << 2 << 2 << 2 << false;
    QTest::newRow("never: final weighing") << 3 << 2 << 2 << false;
    // A single weighing (mode 4, type 3) prints under both the loading-only and the unloading-only
    // setting; only "never" stops it.
    QTest::newRow("single, loading only") << 2 << 4 << 3 << true;
    QTest::newRow("single, unloading only") << 1 << 4 << 3 << true;
    QTest::newRow("single, never") << 3 << 4 << 3 << false;
    // Modes 1 and 100 never print, whatever the setting and type.
    QTest::newRow("initial weighing never prints") << 0 << 1 << 0 << false;
    QTest::newRow("edited finished weighing never prints") << 0 << 100 << 1 << false;
    // A setting past the known ones prints nothing, even for a single weighing.
    QTest::newRow("setting out of range") << 7 << 4 << 3 << false;
}

void TestPrintConditions::offer()
{
    QFETCH(int, setting);
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(bool, prints);
    // The three values are passed as plain ints, so the rows can cover codes outside the named
    // cases.
    QCOMPARE(print_condition_met(setting, mode, type), prints);
}

QTEST_GUILESS_MAIN(TestPrintConditions)
#include "tst_print_conditions.moc"
