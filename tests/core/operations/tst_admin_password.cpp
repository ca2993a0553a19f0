// The way back in for a forgotten administrator's password: the password of
// a new installation again, and nobody else touched.
#include "core/operations/admin_password_cli.h"
#include "core/operations/operations.h"
#include "core/settings/operator_file.h"
#include "support/core/scratch_station.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TestAdminPassword : public QObject
{
    Q_OBJECT
private slots:
    void resets_only_the_administrator();
    void refuses_what_it_cannot_do_data();
    void refuses_what_it_cannot_do();
};

// Run with no arguments, the command sets only the administrator's password to
// kDefaultAdministratorPassword; Kasia and Ewa keep theirs.
void TestAdminPassword::resets_only_the_administrator()
{
    ScratchStation st;
    st.put("operator.txt",
           operator_file_bytes(
               {{kAdministrator, "zapomniane"}, {"Kasia", "Tajne"}, {"Ewa", "e-haslo"}}));
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(run_admin_password_command({}, st.working_directory(), out, err), kAdminPasswordDone);
    OperatorList now;
    QVERIFY(operators_load(DataFolder::in_working_directory(st.working_directory()), &now).ok());
    // Sorted by name, so the comparison does not depend on the order in which operators are
    // loaded.
    std::sort(now.begin(), now.end(),
              [](const OperatorAccount &a, const OperatorAccount &b) { return a.name < b.name; });
    QCOMPARE(now, (OperatorList{{kAdministrator, kDefaultAdministratorPassword},
                                {"Ewa", "e-haslo"},
                                {"Kasia", "Tajne"}}));
    QVERIFY2(QString::fromLocal8Bit(out.data()).contains("351"), out.data().constData());
    // A successful run writes nothing to the error stream.
    QCOMPARE(err.data(), QByteArray());
}

void TestAdminPassword::refuses_what_it_cannot_do_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file"); // empty: no data folder at all
    QTest::addColumn<int>("code");
    // Any argument at all is refused as bad usage.
    QTest::newRow("an argument") << QStringList{"Kasia"} << QByteArray("x")
                                 << kAdminPasswordBadUsage;
    QTest::newRow("no data folder here") << QStringList() << QByteArray() << kAdminPasswordFailed;
    // A file the program did not write is never replaced by a new one.
    QTest::newRow("damaged operator file")
        << QStringList() << QByteArray("ADMINISTRATOR\r\n") << kAdminPasswordFailed;
}

void TestAdminPassword::refuses_what_it_cannot_do()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QTemporaryDir elsewhere;
    ScratchStation st;
    QString dir = elsewhere.path();
    // An empty file column runs the command in an unrelated temporary folder; otherwise the
    // command runs in the station's working directory holding the given operator.txt.
    if (!file.isEmpty()) {
        st.put("operator.txt", file);
        dir = st.working_directory();
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(run_admin_password_command(arguments, dir, out, err), code);
    // Every refusal explains itself on the error stream, and the operator file keeps its bytes.
    QVERIFY(!err.data().isEmpty());
    if (!file.isEmpty())
        QCOMPARE(st.get("operator.txt"), file);
    // No data folder may be created in the temporary folder, even when the command is run there.
    QVERIFY(!QDir(elsewhere.path() + "/dane").exists());
}

QTEST_GUILESS_MAIN(TestAdminPassword)
#include "tst_admin_password.moc"
