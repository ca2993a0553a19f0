// The ticket window and the settings window's test print, with a buffer or
// no port at all in place of the serial line.
#include "core/print/ticket.h"
#include "gui/print/TicketPrintDialog.h"
#include "gui/print/ticket_print.h"
#include "support/gui/print_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

// The exact message the scripted dialogs must record when no port is given; both the ticket window
// test and the test print test compare against it.
const QString kNoConnection = QString::fromUtf8(
    "Brak połączenia z drukarką. Wybierz [Ustawienia], zakładka [Drukarka term.] i sprawdź "
    "ustawienia portu RS232.");

// Reads the ticket file that printing writes into the station's working directory. It returns the
// marker "<missing>" when the file cannot be opened, so a test can tell "no file written" apart
// from "empty file".
QByteArray lumo(const PrintFixture &f)
{
    QFile file(ticket_file_path(f.station.working_directory));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestPrintTicketWindow : public QObject
{
    Q_OBJECT
private slots:
    void controls_and_texts();
    void prints_once_or_twice_data();
    void prints_once_or_twice();
    void no_connection_keeps_window_open();
    void test_print();
};

void TestPrintTicketWindow::controls_and_texts()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    TicketPrintDialog w(f.station, dialogs, f.state);
    QCOMPARE(w.windowTitle(), QStringLiteral("Drukowanie kwitu wagowego"));
    const QList<QStringList> controls = {{"BBprint1", " x 1", "Zatwierdź i wydrukuj"},
                                         {"BBprint2", " x 2", "Zatwierdź i wydrukuj 2x"},
                                         {"BBok", "Zatwierdź bez druk.", ""},
                                         {"BBback", " Powrót", ""}};
    for (const QStringList &c : controls) {
        auto *b = w.findChild<QAbstractButton *>(c[0]);
        QVERIFY2(b, qPrintable(c[0]));
        QCOMPARE(b->text(), c[1]);
        QCOMPARE(b->toolTip(), c[2]);
    }
}

// Each row names the button to click, the number of ticket copies expected on the port, and what
// run() should return. BBok and BBback both print nothing, but only BBback makes run() return
// false.
void TestPrintTicketWindow::prints_once_or_twice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tickets");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("x 1") << "BBprint1" << 1 << true;
    QTest::newRow("x 2") << "BBprint2" << 2 << true;
    QTest::newRow("accept without a ticket") << "BBok" << 0 << true;
    QTest::newRow("back") << "BBback" << 0 << false;
}

void TestPrintTicketWindow::prints_once_or_twice()
{
    QFETCH(QString, button);
    PrintFixture f;
    f.station.settings.Drukarka_term_pauza = 0;
    ScriptedDialogs dialogs;
    TicketPrintDialog w(f.station, dialogs, f.state);
    QBuffer port;
    port.open(QIODevice::WriteOnly);
    // The zero-delay timer fires only once run() is spinning the window's event loop. That way the
    // click lands on the shown window instead of arriving before it opens.
    QTimer::singleShot(
        0, &w, [&] { QTest::mouseClick(w.findChild<QAbstractButton *>(button), Qt::LeftButton); });
    const bool result = w.run(true, &port);
    QFETCH(int, tickets);
    QFETCH(bool, accepted);
    QCOMPARE(result, accepted);
    // Expected port bytes are one ticket in the printer code page, repeated per copy. For "x 2"
    // that is one+one; for BBok and BBback it is empty.
    const QByteArray one =
        to_printer_code_page(ticket_text(f.state.print.record, f.state.owner, f.station.settings));
    QCOMPARE(port.data(), one.repeated(tickets));
    // The ticket file holds a single copy even when two are printed, and it is absent when nothing
    // was printed.
    QCOMPARE(lumo(f), tickets ? one : QByteArray("<missing>"));
    QVERIFY(dialogs.shown().isEmpty());
}

void TestPrintTicketWindow::no_connection_keeps_window_open()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    TicketPrintDialog w(f.station, dialogs, f.state);
    bool open_after_error = false;
    // Both clicks run inside the window's loop. After BBprint2 fails for lack of a port, the
    // window must still be visible; BBback then closes it, so run() returns false.
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBprint2"), Qt::LeftButton);
        open_after_error = w.isVisible();
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBback"), Qt::LeftButton);
    });
    QVERIFY(!w.run(true, nullptr));
    QVERIFY(open_after_error);
    // One message for the two tickets asked for; the file was written.
    QCOMPARE(dialogs.errors(), QStringList{kNoConnection});
    QVERIFY(lumo(f).contains("Kwit wagowy nr: dw-7/2026"));
}

void TestPrintTicketWindow::test_print()
{
    PrintFixture f;
    f.station.settings.Drukarka_term_pauza = 0;
    // The fixture's record is kept so the test can confirm that the test print leaves it
    // untouched.
    const w_record before = f.state.print.record;
    ScriptedDialogs dialogs;
    QBuffer port;
    port.open(QIODevice::WriteOnly);
    QVERIFY(print_test_ticket(f.station, dialogs, nullptr, f.state, &port));
    // The test print carries its own record, number 345/2013 rather than the fixture's, and its
    // lines end with CRLF.
    QVERIFY(port.data().contains("Kwit wagowy nr: 345/2013\r\n"));
    QVERIFY(port.data().contains("Czas wa\xBE"
                                 "enia: 2026-12-12, 08:12\r\n"));
    QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Wydruk testowy zakończony.")});
    QCOMPARE(f.state.print.record, before);

    // Without a port the test print is not reported as done.
    dialogs.clear();
    QVERIFY(!print_test_ticket(f.station, dialogs, nullptr, f.state, nullptr));
    QCOMPARE(dialogs.texts(), QStringList{kNoConnection});
}

QTEST_MAIN(TestPrintTicketWindow)
#include "tst_print_ticket_window.moc"
