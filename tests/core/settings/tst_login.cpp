/*
 * Checks the login rules against a two-entry operator list: matching a name and password given on
 * the command line, checking a typed password by list index, taking the password from the
 * arguments or from one line of an input stream, and deriving operator rights from the logged-in
 * name and the settings flags. At login, names match without regard to case. The rights test,
 * however, expects only the exact administrator name to get administrator rights. Passwords always
 * compare exactly, case and spaces included.
 */
#include "core/app/command_line_login.h"
#include "core/settings/login.h"
#include "core/settings/operator_rights.h"

#include <QtTest>

#include <cstdio>

// Registered so the data-driven tests can put these types in QTest columns and fetch them back.
Q_DECLARE_METATYPE(LoginCheck::Outcome)
Q_DECLARE_METATYPE(OperatorRights)

namespace {

// The administrator is entry 0 and Kasia entry 1, and the expected indices in the data rows follow
// this order.
const OperatorList kOperators = {{kAdministrator, "351"}, {"Kasia", "Tajne"}};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void command_line_data();
    void command_line();
    void typed_password();
    void password_from_standard_input_data();
    void password_from_standard_input();
    void rights_data();
    void rights();
};

void TestLogin::command_line_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginCheck::Outcome>("outcome");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("right pair") << "Kasia"
                                << "Tajne" << LoginCheck::Passed << 1 << "";
    QTest::newRow("name in other case") << "KASIA"
                                        << "Tajne" << LoginCheck::Passed << 1 << "";
    QTest::newRow("password in other case")
        << "Kasia"
        << "tajne" << LoginCheck::WrongPassword << 1 << "Błędne hasło!";
    QTest::newRow("unknown user") << "Zenek"
                                  << "Tajne" << LoginCheck::UnknownUser << -1
                                  << "Błędny użytkownik: Zenek";
    // The lowercase spelling still finds entry 0, so the administrator name is matched without
    // regard to case at login too.
    QTest::newRow("administrator in small letters") << "administrator"
                                                    << "351" << LoginCheck::Passed << 0 << "";
}

void TestLogin::command_line()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(LoginCheck::Outcome, outcome);
    QFETCH(int, index);
    QFETCH(QString, message);
    // A default message table supplies the built-in texts compared in the message column, and a
    // pass leaves the message empty.
    const LoginCheck c = check_command_line_login(kOperators, name, password, MessageTable());
    QCOMPARE(c.outcome, outcome);
    QCOMPARE(c.index, index);
    QCOMPARE(c.message, message);
}

void TestLogin::typed_password()
{
    const MessageTable m;
    QCOMPARE(check_password(kOperators, 1, "Tajne", m).outcome, LoginCheck::Passed);
    QCOMPARE(check_password(kOperators, 1, "TAJNE", m).outcome, LoginCheck::WrongPassword);
    QCOMPARE(check_password(kOperators, 1, "Tajne ", m).outcome, LoginCheck::WrongPassword);
    // Index 0 is the administrator, whose password is 351, so Kasia's password is refused there
    // because the check uses only the entry at the given index.
    QCOMPARE(check_password(kOperators, 0, "Tajne", m).outcome, LoginCheck::WrongPassword);
}

void TestLogin::password_from_standard_input_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("password");
    QTest::newRow("on the command line")
        << QStringList{"Kasia", "Tajne"} << QByteArray("x\n") << true << "Tajne";
    QTest::newRow("dash reads a line")
        << QStringList{"Kasia", "-"} << QByteArray("Tajne\nrest\n") << true << "Tajne";
    QTest::newRow("dash, CR LF") << QStringList{"Kasia", "-"} << QByteArray("Tajne\r\n") << true
                                 << "Tajne";
    QTest::newRow("dash, no line end")
        << QStringList{"Kasia", "-"} << QByteArray("Tajne") << true << "Tajne";
    // Empty input still counts as a given login, with an empty password.
    QTest::newRow("dash, nothing") << QStringList{"Kasia", "-"} << QByteArray() << true << "";
    // Only exactly two arguments give a login. With one or three, the stream is not used and the
    // password stays empty.
    QTest::newRow("one argument") << QStringList{"Kasia"} << QByteArray("Tajne\n") << false << "";
    QTest::newRow("three arguments")
        << QStringList{"Kasia", "-", "x"} << QByteArray("Tajne\n") << false << "";
}

void TestLogin::password_from_standard_input()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(bool, given);
    QFETCH(QString, password);
    // The input bytes go to a temporary file and are rewound so command_line_login reads them from
    // the start, as it would read standard input.
    std::FILE *in = std::tmpfile();
    QVERIFY(in);
    std::fwrite(input.constData(), 1, size_t(input.size()), in);
    std::rewind(in);
    const CommandLineLogin login = command_line_login(arguments, in);
    std::fclose(in);
    QCOMPARE(login.given, given);
    QCOMPARE(login.password, password);
    if (given)
        QCOMPARE(login.name, arguments[0]);
}

void TestLogin::rights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("flags");
    QTest::addColumn<OperatorRights>("expected");
    const OperatorRights all;
    // All seven fields are false, and an operator with every flag on is expected to get none of
    // them, opening the settings included.
    OperatorRights none{false, false, false, false, false, false, false};
    // An operator with no flag set gets everything except opening the settings.
    OperatorRights ordinary = all;
    ordinary.open_settings = false;
    QTest::newRow("administrator, flags on") << kAdministrator << true << all;
    QTest::newRow("administrator, flags off") << kAdministrator << false << all;
    QTest::newRow("operator, flags on") << "Kasia" << true << none;
    QTest::newRow("operator, flags off") << "Kasia" << false << ordinary;
    // Rights look for the exact administrator name, so the lowercase spelling, accepted at login,
    // gets no rights here.
    QTest::newRow("administrator in small letters") << "administrator" << true << none;
    QTest::newRow("nobody logged in") << "" << true << none;
}

void TestLogin::rights()
{
    QFETCH(QString, name);
    QFETCH(bool, flags);
    QFETCH(OperatorRights, expected);
    Settings s;
    s.Tylko_admin_usuwa_wazenia_poczatkowe = flags;
    s.Tylko_admin_usuwa_wazenia_zakonczone = flags;
    s.Tylko_admin_edytuje_wazenia_zakonczone = flags;
    s.Tylko_admin_edytuje_klientow = flags;
    s.Tylko_admin_edytuje_materialy = flags;
    s.Tylko_admin_edytuje_mase = flags;
    QVERIFY(operator_rights(name, s) == expected);

    // Each flag withholds its own right only.
    if (name != QLatin1String("Kasia") || flags)
        return;
    // Pairs each settings flag with the one right it withholds, and the member pointers let one
    // loop set any flag and clear the matching right.
    const struct
    {
        bool Settings::*flag;
        bool OperatorRights::*right;
    } rows[] = {
        {&Settings::Tylko_admin_usuwa_wazenia_poczatkowe, &OperatorRights::delete_open},
        {&Settings::Tylko_admin_usuwa_wazenia_zakonczone, &OperatorRights::delete_finished},
        {&Settings::Tylko_admin_edytuje_wazenia_zakonczone, &OperatorRights::edit_finished},
        {&Settings::Tylko_admin_edytuje_klientow, &OperatorRights::edit_clients},
        {&Settings::Tylko_admin_edytuje_materialy, &OperatorRights::edit_materials},
        {&Settings::Tylko_admin_edytuje_mase, &OperatorRights::change_mass},
    };
    for (const auto &row : rows) {
        // Starting from all flags off, setting only this flag must clear only its right. For
        // example, the clients flag leaves Kasia every right of ordinary except edit_clients.
        Settings one = s;
        one.*row.flag = true;
        OperatorRights want = expected;
        want.*row.right = false;
        QVERIFY(operator_rights(name, one) == want);
    }
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
