// Two tickets through a serial line: a socat pseudo-terminal pair stands in
// for the cable, one end is the ticket printer port, the other the printer.
#include "core/print/ticket.h"
#include "gui/print/TicketPrintDialog.h"
#include "support/gui/print_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class PeerTicketSerial : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void two_tickets_line_by_line();

private:
    QTemporaryDir dir_;
    QProcess socat_;
};

void PeerTicketSerial::init()
{
    socat_.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + dir_.filePath("a"),
                           "pty,raw,echo=0,link=" + dir_.filePath("b")});
    if (!socat_.waitForStarted(5000))
        QSKIP("socat is not installed");
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(dir_.filePath("a")) && QFileInfo::exists(dir_.filePath("b")), 5000);
}

void PeerTicketSerial::cleanup()
{
    socat_.terminate();
    socat_.waitForFinished(3000);
}

void PeerTicketSerial::two_tickets_line_by_line()
{
    PrintFixture f;
    const int pause = 60;
    f.station.settings.Drukarka_term_pauza = pause;
    QSerialPort port(QFileInfo(dir_.filePath("a")).canonicalFilePath());
    port.setBaudRate(9600);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QSerialPort printer(QFileInfo(dir_.filePath("b")).canonicalFilePath());
    QVERIFY2(printer.open(QIODevice::ReadOnly), qPrintable(printer.errorString()));

    // When each line end reaches the printer.
    QByteArray received;
    QList<qint64> line_ends;
    QElapsedTimer clock;
    clock.start();
    connect(&printer, &QSerialPort::readyRead, this, [&] {
        const QByteArray chunk = printer.readAll();
        for (char c : chunk) {
            received.append(c);
            if (c == '\n')
                line_ends << clock.elapsed();
        }
    });

    ScriptedDialogs dialogs;
    TicketPrintDialog w(f.station, dialogs, f.state);
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBprint2"), Qt::LeftButton);
    });
    QVERIFY(w.run(true, &port));
    QVERIFY(dialogs.shown().isEmpty());

    const QByteArray one =
        to_printer_code_page(ticket_text(f.state.print.record, f.state.owner, f.station.settings));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2 * one.size(), 5000);
    QCOMPARE(received, one + one);
    QCOMPARE(line_ends.size(), 32);
    // Every line waits for the pause after the one before it: the last comes
    // about 31 pauses after the first (less the first line's delay on the
    // way), and lines arrive one by one (a loaded machine may now and then
    // hand two over together).
    QVERIFY(line_ends.last() - line_ends.first() >= 30 * pause);
    int spaced = 0;
    for (int i = 1; i < line_ends.size(); ++i)
        spaced += line_ends[i] - line_ends[i - 1] >= pause * 2 / 3;
    QVERIFY2(spaced >= 28, qPrintable(QStringLiteral("%1 of 31 gaps").arg(spaced)));
    QCOMPARE(QFile(ticket_file_path(f.station.working_directory)).size(), one.size());
}

QTEST_MAIN(PeerTicketSerial)
#include "peer_ticket_serial.moc"
