// The login of the first activation (the window and the program's two
// arguments), the management of operators, and the rights the main window
// gives the operator who logged in.
#include "core/settings/operator_file.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/settings/LoginDialog.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/master_fixture.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The administrator comes first and a second operator next. The login rows' "row 0" and "row 1"
// index this order, and both passwords are among those searched for in every dialog text.
const OperatorList kOperators = {{kAdministrator, "351"}, {"Kasia", "Tajne"}};

// A FILE that reads `text`, as standard input would.
struct Input
{
    // std::tmpfile gives an anonymous file that is removed on close. Writing and then rewinding
    // leaves it at the start, so it reads exactly `text` as a piped standard input would, and
    // nothing at all when `text` is empty.
    explicit Input(const QByteArray &text) : file(std::tmpfile())
    {
        std::fwrite(text.constData(), 1, size_t(text.size()), file);
        std::rewind(file);
    }
    // The file is closed with the Input, so an Input must outlive the window's use of the stream
    // within a test.
    ~Input() { std::fclose(file); }
    std::FILE *file;
};

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void login_data();
    void login();
    void damaged_operator_file_ends_the_program();
    void manage_operators();
    void rights_data();
    void rights();

private:
    // Writes the operator file into a new station and creates the window over it, returning null
    // when creation fails.
    MainWindow *start(const QStringList &arguments, std::FILE *input = nullptr);

    // One fixture for the test object; each call of start() gives it a new station.
    MainWindowFixture f_;
};

MainWindow *TestLoginWindow::start(const QStringList &arguments, std::FILE *input)
{
    // The operator file is in place before the window is created, so anything read at creation
    // already sees both operators.
    f_.new_station().put("operator.txt", operator_file_bytes(kOperators));
    // Shown only: activating it is the login, which the tests do themselves.
    MainWindow *w = f_.create(arguments, test_platform(), input);
    // A null window is passed back unshown, so the caller's QVERIFY reports the failed creation.
    if (w)
        w->show();
    return w;
}

void TestLoginWindow::login_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    // What the operator does in the window, when it shows: "row N", "password
    // X" (queued for the next prompt), "ok", "cancel". Empty: it must not show.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("logged_in");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("errors");
    // One empty list serves as no arguments, no actions and no expected errors alike.
    const QStringList none;
    QTest::newRow("typed password")
        << none << QByteArray() << QStringList{"row 1", "password Tajne", "ok"} << true << "Kasia"
        << none;
    // The password check heeds case: the lowercase attempt adds one error, and the right password
    // typed next logs in.
    QTest::newRow("wrong case, then right")
        << none << QByteArray()
        << QStringList{"row 1", "password tajne", "ok", "password Tajne", "ok"} << true << "Kasia"
        << QStringList{"Błędne hasło!"};
    // A bare "password" cancels the prompt raised by ok, so that ok logs nobody in and the final
    // cancel leaves without a login.
    QTest::newRow("password prompt cancelled, then cancel")
        << none << QByteArray() << QStringList{"row 1", "password", "ok", "cancel"} << false << ""
        << none;
    QTest::newRow("cancel") << none << QByteArray() << QStringList{"cancel"} << false << "" << none;
    // A name and a password as arguments log in without the window. Actions stay empty, so no hook
    // is installed and shown must remain false.
    QTest::newRow("command line") << QStringList{"Kasia", "Tajne"} << QByteArray() << none << true
                                  << "Kasia" << none;
    // The name is matched without regard to case but kept as typed, so the station's operator name
    // is the lowercase form.
    QTest::newRow("command line, name in small letters")
        << QStringList{"kasia", "Tajne"} << QByteArray() << none << true << "kasia" << none;
    // A wrong password on the command line falls back to the window, with one error recorded
    // before it shows.
    QTest::newRow("command line, wrong password")
        << QStringList{"Kasia", "tajne"} << QByteArray()
        << QStringList{"row 1", "password Tajne", "ok"} << true << "Kasia"
        << QStringList{"Błędne hasło!"};
    // An unknown name also falls back to the window, and its error names the user; row 0 there is
    // the administrator.
    QTest::newRow("command line, unknown user")
        << QStringList{"Zenek", "Tajne"} << QByteArray()
        << QStringList{"row 0", "password 351", "ok"} << true << kAdministrator
        << QStringList{"Błędny użytkownik: Zenek"};
    // "-" as the password reads it from the input stream; the trailing newline is not part of the
    // password.
    QTest::newRow("password from standard input")
        << QStringList{"Kasia", "-"} << QByteArray("Tajne\n") << none << true << "Kasia" << none;
    // A wrong password read from standard input is not retried: after the error the window shows
    // and is cancelled.
    QTest::newRow("wrong password from standard input")
        << QStringList{"Kasia", "-"} << QByteArray("Tajne2\n") << QStringList{"cancel"} << false
        << "" << QStringList{"Błędne hasło!"};
}

void TestLoginWindow::login()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, actions);
    QFETCH(bool, logged_in);
    QFETCH(QString, name);
    QFETCH(QStringList, errors);
    // An Input is made even for an empty byte array, so the window always receives a readable
    // stream.
    Input in(input);
    MainWindow *w = start(arguments, in.file);
    QVERIFY(w);
    bool shown = false;
    // The hook is set only when actions are expected. Otherwise a window that shows is caught by
    // shown staying false.
    if (!actions.isEmpty()) {
        when_shown<LoginDialog>([&](LoginDialog *login) {
            shown = true;
            QCOMPARE(login->mode(), LoginDialog::Mode::Login);
            // Ptools, the management toolbar, must be hidden in login mode.
            QVERIFY(!child<QWidget>(login, "Ptools")->isVisibleTo(login));
            QCOMPARE(login->selected_row(), 0); // the first operator, every time
            for (const QString &a : actions) {
                // Actions run in their listed order inside the shown window. A "password X" queues
                // an answer that the prompt raised by the next ok click consumes, so it must come
                // before that "ok".
                if (a.startsWith("row "))
                    login->select_row(a.mid(4).toInt());
                else if (a == "password")
                    f_.dialogs.cancel_input();
                else if (a.startsWith("password "))
                    f_.dialogs.answer_input(a.mid(9));
                else if (a == "ok")
                    child<QPushButton>(login, "BBok")->click();
                else if (a == "cancel")
                    child<QPushButton>(login, "BBcancel")->click();
            }
        });
    }
    // activate() performs the login, and its result must equal the expected outcome.
    QCOMPARE(w->activate(), logged_in);
    QCOMPARE(shown, !actions.isEmpty());
    QCOMPARE(f_.dialogs.errors(), errors);
    // Every queued answer must be consumed; a leftover means fewer prompts came than the row
    // expected.
    QVERIFY(f_.dialogs.all_answers_used());
    QCOMPARE(f_.startup().station().operator_name, name);
    if (logged_in)
        QCOMPARE(w->status_panel(9)->text(), name);
    // A password is never shown, nor written to the journal with an error.
    for (const QString &text : f_.dialogs.texts()) {
        // Every text any dialog showed is searched for each password, including the wrong-case one
        // typed in a row.
        for (const char *secret : {"Tajne", "tajne", "351"})
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }
}

void TestLoginWindow::damaged_operator_file_ends_the_program()
{
    // Logging in from the command line makes activation depend only on reading the operator file.
    MainWindow *w = start({kAdministrator, "351"});
    QVERIFY(w);
    // Keeping only a prefix of the encoded bytes gives a file that cannot be read whole.
    const QByteArray damaged = operator_file_bytes(kOperators).left(384);
    f_.station().put("operator.txt", damaged);
    // Activation over the damaged file returns false.
    QVERIFY(!w->activate());
    QCOMPARE(f_.dialogs.errors().size(), 1);
    // The one error must contain the file's full path in the station's data folder.
    QVERIFY2(f_.dialogs.errors()[0].contains(f_.station().data_file("operator.txt")),
             qPrintable(f_.dialogs.errors()[0]));
    // The damaged file is left byte for byte as it was, not rewritten.
    QCOMPARE(f_.station().get("operator.txt"), damaged);
}

void TestLoginWindow::manage_operators()
{
    MainWindow *w = start({kAdministrator, "351"});
    // The administrator must be logged in before management is opened.
    QVERIFY(w && w->activate());
    // All of the management happens in this hook, which runs once the window shows and ends by
    // clicking BBclose.
    when_shown<LoginDialog>([this](LoginDialog *login) {
        QCOMPARE(login->mode(), LoginDialog::Mode::Manage);
        QVERIFY(child<QWidget>(login, "Ptools")->isVisibleTo(login));
        // In manage mode the ok button is hidden, so nobody can log in from here.
        QVERIFY(!child<QWidget>(login, "BBok")->isVisibleTo(login));
        auto *list = child<QTreeWidget>(login, "LVuser");
        auto names = [list] {
            QStringList out;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                out << list->topLevelItem(i)->text(0);
            return out;
        };
        // A name taken without regard to case, or one the file cannot hold,
        // is refused before a password is asked.
        f_.dialogs.answer_input("kasia");
        child<QToolButton>(login, "SBadd_user")->click();
        // This name carries a character the operator file cannot store, and it is refused with the
        // not-storable message.
        f_.dialogs.answer_input(QString::fromUtf8("Søren"));
        child<QToolButton>(login, "SBadd_user")->click();
        // A new password is typed twice; two that differ change nothing.
        f_.dialogs.answer_input("Ewa");
        f_.dialogs.answer_input("e-haslo");
        // The two passwords differ, so there is an error and no new operator, as the list that
        // follows shows.
        f_.dialogs.answer_input("e-hasla");
        child<QToolButton>(login, "SBadd_user")->click();
        QCOMPARE(names(), (QStringList{kAdministrator, "Kasia"}));
        f_.dialogs.answer_input("Ewa");
        f_.dialogs.answer_input("e-haslo");
        f_.dialogs.answer_input("e-haslo");
        child<QToolButton>(login, "SBadd_user")->click();
        // The new operator lands between the administrator and the other operator and becomes the
        // selected row.
        QCOMPARE(names(), (QStringList{kAdministrator, "Ewa", "Kasia"}));
        QCOMPARE(login->selected_row(), 1);

        // Double click manages, it does not log in.
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        QVERIFY(login->isVisible());

        // Yes is queued for the confirmation that the Delete key raises.
        f_.dialogs.answer(Dialogs::Answer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(names(), (QStringList{kAdministrator, "Kasia"}));
        // After row 1 is deleted, the selection stays at row 1, which now holds the next operator.
        QCOMPARE(login->selected_row(), 1);

        login->select_row(0);
        f_.dialogs.answer(Dialogs::Answer::Yes);
        // Deleting row 0, the administrator, ends in the refusal listed below. The queued Yes must
        // be used up too, as all_answers_used checks later.
        child<QToolButton>(login, "SBdel_user")->click();
        // The administrator cannot lock himself out with a password stored changed.
        f_.dialogs.answer_input(QString::fromUtf8("Nøwe"));
        f_.dialogs.answer_input(QString::fromUtf8("Nøwe"));
        child<QToolButton>(login, "SBchange_password")->click();
        f_.dialogs.answer_input("Nowe");
        f_.dialogs.answer_input("Nowa");
        child<QToolButton>(login, "SBchange_password")->click();
        f_.dialogs.answer_input("Nowe");
        f_.dialogs.answer_input("Nowe");
        child<QToolButton>(login, "SBchange_password")->click();
        child<QPushButton>(login, "BBclose")->click();
    });
    // manage() shows the window. The hook above drives it and closes it before the checks below
    // run.
    w->login_window().manage();
    const QString not_storable =
        f_.startup().station().messages.text("M_FLOGIN_CHARACTER_NOT_STORABLE");
    // The errors come in the order raised: duplicate name, unstorable name, differing passwords,
    // undeletable administrator, unstorable password, differing passwords.
    QCOMPARE(f_.dialogs.errors(), (QStringList{"Operator już istnieje!", not_storable,
                                               LoginDialog::passwords_differ_text(),
                                               "Administrator nie może być usunięty!", not_storable,
                                               LoginDialog::passwords_differ_text()}));
    QVERIFY(f_.dialogs.texts().contains("Czy napewno usunąć operatora: \"Ewa\"?"));
    QVERIFY(f_.dialogs.all_answers_used());
    // The file holds exactly the administrator with the new password and the other operator
    // unchanged; the operator added and then deleted is gone.
    QCOMPARE(f_.station().get("operator.txt"),
             operator_file_bytes({{kAdministrator, "Nowe"}, {"Kasia", "Tajne"}}));
    // Closing management leaves the window in login mode again.
    QCOMPARE(w->login_window().mode(), LoginDialog::Mode::Login);
}

void TestLoginWindow::rights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("flags");
    // Three rows: an operator with all six restricting flags on, the same operator with them off,
    // and the administrator with them on.
    QTest::newRow("operator, all six on") << "Kasia" << true;
    QTest::newRow("operator, all six off") << "Kasia" << false;
    QTest::newRow("administrator, all six on") << kAdministrator << true;
}

void TestLoginWindow::rights()
{
    QFETCH(QString, name);
    QFETCH(bool, flags);
    // Each name logs in with its own password from kOperators.
    MainWindow *w = start({name, name == kAdministrator ? "351" : "Tajne"});
    QVERIFY(w);
    Settings &s = f_.startup().station().settings;
    // The flags are set before activation, so the rights applied at login see them.
    s.Tylko_admin_usuwa_wazenia_poczatkowe = flags;
    s.Tylko_admin_usuwa_wazenia_zakonczone = flags;
    s.Tylko_admin_edytuje_wazenia_zakonczone = flags;
    s.Tylko_admin_edytuje_klientow = flags;
    s.Tylko_admin_edytuje_materialy = flags;
    s.Tylko_admin_edytuje_mase = flags;
    // The edit of a finished weighing as a window that offers it has it.
    child<QWidget>(w, "SBedit_last")->show();
    QVERIFY(w->activate());

    const bool admin = name == kAdministrator;
    // The administrator is always allowed; any other operator only when the flags are off.
    const bool allowed = admin || !flags;
    // As the operator meets a control: there to see, and enabled.
    auto usable = [](QWidget *window, const char *name) {
        QWidget *c = child<QWidget>(window, name);
        // isVisibleTo the window rather than isVisible, so a control in a window that is not shown
        // still counts as visible if it would appear with that window.
        return c->isVisibleTo(window) && c->isEnabled();
    };
    // Shown to everybody, usable by the administrator only.
    QVERIFY(child<QWidget>(w, "BBparams")->isVisibleTo(w));
    // BBparams follows the login alone, not the six flags.
    QCOMPARE(usable(w, "BBparams"), admin);
    for (const char *b : {"SBdel_site", "SBdel_last", "SBedit_last"})
        QVERIFY2(usable(w, b) == allowed, b);
    for (QWidget *window :
         {static_cast<QWidget *>(&w->clients()), static_cast<QWidget *>(&w->materials())}) {
        for (const char *b : {"BBedit", "BBdelete"})
            QVERIFY2(usable(window, b) == allowed, b);
        // Adding clients and materials is never restricted by these flags.
        QVERIFY(usable(window, "BBadd"));
    }
    QCOMPARE(usable(&w->weighing_document(), "BBchange_weight"), allowed);
    // The masses of a finished weighing's edit, shown in that mode only.
    for (const char *b : {"BBchange_weight_in", "BBchange_weight_out"})
        QVERIFY2(child<QWidget>(&w->weighing_document(), b)->isEnabled() == allowed, b);
}

QTEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
