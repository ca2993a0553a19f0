#include "gui/app/TFinput.h"
#include "gui/app/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <unistd.h>

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void input_prompt_returns_typed_text();
    void input_prompt_cancel_keeps_text();
    void masked_prompt();
    void error_box_goes_to_stderr();
};

void TestDialogs::input_prompt_returns_typed_text()
{
    TFinput dialog;
    QString text = "PKA 1";
    QTimer::singleShot(0, &dialog, [&] {
        auto *edit = dialog.findChild<QLineEdit *>("Etext");
        // The whole initial text is selected, so typing replaces it.
        QCOMPARE(edit->selectedText(), QStringLiteral("PKA 1"));
        QTest::keyClicks(edit, "wx 12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(dialog.ask("Ustawienie tary", "Podaj nr rejestracyjny pojazdu:", &text, false));
    QCOMPARE(text, QStringLiteral("wx 12"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ustawienie tary"));
    QCOMPARE(dialog.findChild<QLabel *>("Ldesc")->text(),
             QStringLiteral("Podaj nr rejestracyjny pojazdu:"));
}

void TestDialogs::input_prompt_cancel_keeps_text()
{
    TFinput dialog;
    QString text = "bez zmian";
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.findChild<QLineEdit *>("Etext"), "inny");
        QTest::mouseClick(dialog.findChild<QWidget *>("BBcancel"), Qt::LeftButton);
    });
    QVERIFY(!dialog.ask("c", "d", &text, false));
    QCOMPARE(text, QStringLiteral("bez zmian"));
}

void TestDialogs::masked_prompt()
{
    TFinput dialog;
    dialog.prepare("Hasło", "Podaj hasło:", "", true);
    QCOMPARE(dialog.findChild<QLineEdit *>("Etext")->echoMode(), QLineEdit::Password);
    dialog.findChild<QLineEdit *>("Etext")->setText("Tajne");
    QCOMPARE(dialog.findChild<QLineEdit *>("Etext")->displayText(), QStringLiteral("*****"));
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
    closer.start(20);
    const int saved = dup(2);
    char name[] = "/tmp/waga-stderr-XXXXXX";
    const int fd = mkstemp(name);
    dup2(fd, 2);
    dialogs.error(nullptr, QString::fromUtf8("Błąd zapisu\rdo pliku"));
    fflush(stderr);
    dup2(saved, 2);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(f.readAll()),
             QString::fromUtf8("waga: błąd: Błąd zapisu do pliku\n"));
    ::close(fd);
    ::unlink(name);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
