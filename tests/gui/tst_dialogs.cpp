/*
 * Tests the prompt dialog, the QtDialogs facade, installed Qt translations and window captions,
 * each on objects made inside the test. Modal calls block in their own event loop, so each test
 * sets up its answer beforehand: a zero-delay single shot, or a 20 ms timer that finds the active
 * modal widget and answers it. The stderr test swaps file descriptor 2 for a temporary file around
 * the call and restores it afterwards.
 */
#include "gui/app/Dialogs.h"
#include "gui/app/PromptDialog.h"
#include "gui/app/WindowCaptions.h"
#include "gui/app/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <unistd.h>

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void input_prompt_returns_typed_text();
    void input_prompt_cancel_keeps_text();
    void masked_prompt();
    void error_box_goes_to_stderr();
    void enter_gives_the_default_answer_data();
    void enter_gives_the_default_answer();
    void qt_dialogs_speak_the_language_data();
    void qt_dialogs_speak_the_language();
    void window_titles_name_the_program();
};

void TestDialogs::input_prompt_returns_typed_text()
{
    PromptDialog dialog;
    QString text = "PKA 1";
    // `ask` blocks until the dialog closes. The shot, tied to the dialog, runs inside its loop,
    // types over the selected text and accepts with Return.
    QTimer::singleShot(0, &dialog, [&] {
        auto *edit = dialog.findChild<QLineEdit *>("Etext");
        // The whole initial text is selected, so typing replaces it.
        QCOMPARE(edit->selectedText(), QStringLiteral("PKA 1"));
        QTest::keyClicks(edit, "wx 12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Returns true on accept and writes the typed text back through the pointer.
    QVERIFY(dialog.ask("Ustawienie tary", "Podaj nr rejestracyjny pojazdu:", &text, false));
    QCOMPARE(text, QStringLiteral("wx 12"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ustawienie tary"));
    QCOMPARE(dialog.findChild<QLabel *>("Ldesc")->text(),
             QStringLiteral("Podaj nr rejestracyjny pojazdu:"));
}

void TestDialogs::input_prompt_cancel_keeps_text()
{
    PromptDialog dialog;
    QString text = "bez zmian";
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.findChild<QLineEdit *>("Etext"), "inny");
        QTest::mouseClick(dialog.findChild<QWidget *>("BBcancel"), Qt::LeftButton);
    });
    // Cancel returns false and leaves the caller's text as it was, even though the edit was
    // changed.
    QVERIFY(!dialog.ask("c", "d", &text, false));
    QCOMPARE(text, QStringLiteral("bez zmian"));
}

void TestDialogs::masked_prompt()
{
    PromptDialog dialog;
    // `prepare` sets up the dialog without showing it. The masked flag gives Password echo, so the
    // five characters of "Tajne" display as five mask characters.
    dialog.prepare("Hasło", "Podaj hasło:", "", true);
    QCOMPARE(dialog.findChild<QLineEdit *>("Etext")->echoMode(), QLineEdit::Password);
    dialog.findChild<QLineEdit *>("Etext")->setText("Tajne");
    QCOMPARE(dialog.findChild<QLineEdit *>("Etext")->displayText(), QStringLiteral("*****"));
    // Preparing the same dialog again unmasked has to reset the echo mode.
    dialog.prepare("Tara", "Podaj:", "", false);
    QCOMPARE(dialog.findChild<QLineEdit *>("Etext")->echoMode(), QLineEdit::Normal);
}

void TestDialogs::error_box_goes_to_stderr()
{
    // The real facade: close the box as soon as it shows, and read stderr.
    QtDialogs dialogs;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    // Fires every 20 ms until the box exists, then accepts it, so `error()` returns.
    closer.start(20);
    // Saves the real stderr. `mkstemp` opens a new unique file by filling in the XXXXXX, and
    // `dup2` points descriptor 2 at it.
    const int saved = dup(2);
    char name[] = "/tmp/waga-stderr-XXXXXX";
    const int fd = mkstemp(name);
    dup2(fd, 2);
    dialogs.error(nullptr, QString::fromUtf8("Błąd zapisu\rdo pliku"));
    // Flushes C stdio's buffer into the temporary file before stderr is pointed back.
    fflush(stderr);
    dup2(saved, 2);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The carriage return in the message becomes a space, and the line is prefixed with "waga:
    // błąd: ".
    QCOMPARE(QString::fromLocal8Bit(f.readAll()),
             QString::fromUtf8("waga: błąd: Błąd zapisu do pliku\n"));
    ::close(fd);
    ::unlink(name);
}

// The real box, answered with Enter alone: a question that would throw
// work away gives the answer that keeps it.
void TestDialogs::enter_gives_the_default_answer_data()
{
    QTest::addColumn<int>("default_answer");
    QTest::addColumn<bool>("yes");
    // The answer is carried as an int and cast back to `Dialogs::Answer` in the test.
    QTest::newRow("Yes by default") << int(Dialogs::Answer::Yes) << true;
    QTest::newRow("No by default") << int(Dialogs::Answer::No) << false;
}

void TestDialogs::enter_gives_the_default_answer()
{
    QFETCH(int, default_answer);
    QFETCH(bool, yes);
    QtDialogs dialogs;
    QWidget parent;
    parent.show();
    bool pressed = false;
    QTimer enter;
    connect(&enter, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // `pressed` makes sure Return is sent only once, to the first box seen.
        if (!box || pressed)
            return;
        pressed = true;
        // The box is made the active window so the key press reaches it.
        QApplication::setActiveWindow(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    enter.start(20);
    // `confirm` returns true only for Yes. Enter alone must give the default passed in.
    QCOMPARE(dialogs.confirm(&parent, QStringLiteral("?"), Dialogs::Answer(default_answer)), yes);
    QVERIFY(pressed);
}

void TestDialogs::qt_dialogs_speak_the_language_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("replace"); // a word of the file chooser's question
    QTest::newRow("Polish system") << QLocale(QLocale::Polish, QLocale::Poland) << "Anuluj"
                                   << "istnieje";
    // No Qt translation for the C locale: the program's own language.
    QTest::newRow("C locale") << QLocale::c() << "Anuluj"
                              << "istnieje";
    QTest::newRow("German system") << QLocale(QLocale::German, QLocale::Germany) << "Abbrechen"
                                   << "existiert";
}

void TestDialogs::qt_dialogs_speak_the_language()
{
    QFETCH(QLocale, system);
    QFETCH(QString, cancel);
    QFETCH(QString, replace);
    // Returns the translator it installed, or null when no Qt translation is found.
    QTranslator *qt = install_qt_translations(system);
    QVERIFY2(qt, "Qt's translations are not installed");
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QString cancel_text = buttons.button(QDialogButtonBox::Cancel)->text();
    const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?");
    // The translator is removed and deleted before any comparison, so a failing row cannot leave
    // it installed for the next one.
    QCoreApplication::removeTranslator(qt);
    delete qt;
    // Removes the mnemonic marker before comparing the word.
    QCOMPARE(cancel_text.remove('&'), cancel);
    QVERIFY2(question.contains(replace), qPrintable(question));
}

// What the window system is given (peer_window_titles reads it on a real
// display): the program's name after a window's own title, the main window's
// caption as it is, and the widgets' titles untouched.
void TestDialogs::window_titles_name_the_program()
{
    // The application name is set to "Waga" for the captions and put back at the end.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Waga");
    WindowCaptions captions;
    // Filtering every object's events lets the captions see each window's title as it is set or
    // changed.
    qApp->installEventFilter(&captions);
    QMainWindow main;
    main.setWindowTitle("Waga 0.1+4.g15a5cdd");
    captions.set_main_window(&main);
    main.show();
    QDialog dialog(&main);
    dialog.setWindowTitle(QString::fromUtf8("Raport ważeń zakończonych"));
    dialog.show();
    // The main window's platform title stays as set. A dialog's platform title gets " — Waga"
    // appended, while its widget title is unchanged.
    QCOMPARE(main.windowHandle()->title(), QStringLiteral("Waga 0.1+4.g15a5cdd"));
    QCOMPARE(dialog.windowHandle()->title(), QString::fromUtf8("Raport ważeń zakończonych — Waga"));
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Raport ważeń zakończonych"));
    // A caption changed while shown (a translation, a mode of the document).
    dialog.setWindowTitle("Dokument");
    QCOMPARE(dialog.windowHandle()->title(), QString::fromUtf8("Dokument — Waga"));
    // A title equal to the name is not doubled, and an empty title stays empty.
    QCOMPARE(WindowCaptions::shown_title("Waga"), QStringLiteral("Waga"));
    QCOMPARE(WindowCaptions::shown_title(""), QString());
    QCoreApplication::setApplicationName(name);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
