// The main window of a station with an unattended lane, as the operator
// meets it: the real lane module talks Modbus TCP to a real server standing
// for the I/O module (tests/programs/waga_modbus_server, a process the test
// kills and starts again), and the test looks only at what the window shows
// and what the module's coils say.
#include "core/devices/card_terminal.h"
#include "gui/app/MainWindow.h"
#include "support/gui/main_window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

namespace {

// The I/O module: inputs set by the test, the coils as last written.
struct ModbusServer
{
    QProcess process;
    QByteArray out;
    QByteArray coils;
    bool ready = false;

    bool start(int port)
    {
        out.clear();
        coils.clear();
        ready = false;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            out += process.readAllStandardOutput();
            qsizetype nl;
            while ((nl = out.indexOf('\n')) >= 0) {
                const QByteArray line = out.left(nl);
                out.remove(0, nl + 1);
                if (line.startsWith("coils "))
                    coils = line.mid(6, 6);
                else if (line == "ready")
                    ready = true;
            }
        });
        process.start(QStringLiteral(WAGA_TEST_BINARY_DIR "/tests/waga_modbus_server"),
                      {QString::number(port)});
        if (!process.waitForStarted(5000))
            return false;
        for (int waited = 0; !ready && waited < 5000; waited += 10)
            QTest::qWait(10);
        return ready;
    }
    void set(int input, bool on)
    {
        process.write("in " + QByteArray::number(input) + (on ? " 1\n" : " 0\n"));
    }
    // A platform with nothing on it: both beams clear, no loop.
    void empty_platform()
    {
        set(0, true);
        set(1, true);
        set(2, false);
    }
    void kill()
    {
        process.disconnect();
        process.kill();
        process.waitForFinished(3000);
    }
    ~ModbusServer()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
};

// Coils 0..5: entry red, entry green, exit red, exit green, entry barrier,
// exit barrier.
const QByteArray kBothRed = "101000";
const QByteArray kEntryGreen = "011010";

QByteArray pin(const QByteArray &code)
{
    return "\x01s00A2\x02" + code + "\x03";
}

bool usable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled();
}

bool maps_hold(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class PeerLaneWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // First: once a station with a lane ran, the module stays loaded.
    void a_station_without_a_lane_shows_none();
    void the_operator_sees_the_lane_and_takes_it_over();

private:
    void write_station_file(const QByteArray &text);

    MainWindowFixture f_;
    QByteArray station_file_before_;
};

void PeerLaneWindow::init()
{
    station_file_before_ = qgetenv("WAGA_STATION_FILE");
    // The lane times its sensors and the scale's readings as it runs.
    f_.system_monotonic = true;
    ScratchStation &st = f_.new_station();
    st.put("konfig.ini", "Masa_w_Mg=0\r\nNumer_portu_czytnika_kart=5\r\n");
    st.put("vat.txt", "23\r\n");
    // The driver whose PIN is 8520 (the number in the vehicle's card field).
    st.put("pojazdy.txt", "WX 5501\tKOWALSKI\tFIRMA\tUL. 1\t7\t\t\t\t8520\r\n");
}

void PeerLaneWindow::cleanup()
{
    f_.stop();
    qputenv("WAGA_STATION_FILE", station_file_before_);
}

void PeerLaneWindow::write_station_file(const QByteArray &text)
{
    const QString path = f_.station().working_directory() + QStringLiteral("/stanowisko.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data plate: without it a lane works only by hand.
    file.write("[porty]\nCOM1=brak\nCOM5=brak\n[waga]\nMax=60000\ne=20\n" + text);
    file.close();
    qputenv("WAGA_STATION_FILE", path.toUtf8());
}

void PeerLaneWindow::a_station_without_a_lane_shows_none()
{
    write_station_file({});
    MainWindow *w = f_.start();
    QVERIFY(w);
    w->set_technical_mode(true);
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Pa_lane")));
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("Llane_link")));
    QVERIFY(!maps_hold("libwaga_lane.so"));
    QVERIFY(!maps_hold("libQt6SerialBus"));
    // The terminal's "C" weighs as it always did.
    f_.set_weight(15000);
    w->card_terminal().receive(pin("C"));
    QVERIFY2(f_.station().get("202612.txt").contains("\t15000\t"),
             f_.station().get("202612.txt").constData());
}

void PeerLaneWindow::the_operator_sees_the_lane_and_takes_it_over()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    auto server = std::make_unique<ModbusServer>();
    QVERIFY(server->start(port));
    server->empty_platform();
    write_station_file("[modbus]\nadres=127.0.0.1:" + QByteArray::number(port) +
                       "\nwjazd_czerwone=0\nwjazd_zielone=1\nwyjazd_czerwone=2\n"
                       "wyjazd_zielone=3\nszlaban_wjazd=4\nszlaban_wyjazd=5\n"
                       "czujnik_przod=0\nczujnik_tyl=1\npetla_wjazd=2    ; the entry loop\n"
                       "petla_wyjazdu=3\n");

    MainWindow *w = f_.start();
    QVERIFY(w);
    w->set_technical_mode(true);
    f_.set_weight(0);
    auto *panel = w->findChild<QWidget *>(QStringLiteral("Pa_lane"));
    auto *link = w->findChild<QLabel *>(QStringLiteral("Llane_link"));
    auto *state = w->findChild<QLabel *>(QStringLiteral("Llane_state"));
    auto *fault = w->findChild<QLabel *>(QStringLiteral("Llane_fault"));
    auto *manual = w->findChild<QPushButton *>(QStringLiteral("Blane_manual"));
    QVERIFY(panel && link && state && fault && manual);
    QVERIFY(usable(panel));
    QVERIFY(link->isVisible());
    // The line the program could not use is said where the lane is, and on
    // the technical panel; the one with a comment after its value is used.
    auto *config = w->findChild<QLabel *>(QStringLiteral("Llane_config"));
    auto *skipped = w->findChild<QLabel *>(QStringLiteral("Lstation_file_skipped"));
    QVERIFY(config && config->isVisible() && skipped && skipped->isVisible());
    QVERIFY2(config->text().contains(QStringLiteral("petla_wyjazdu=3")) &&
                 !config->text().contains(QStringLiteral("petla_wjazd=2")),
             qPrintable(config->text()));
    QVERIFY(skipped->text().contains(QStringLiteral("petla_wyjazdu=3")));
    QTRY_VERIFY_WITH_TIMEOUT(link->text().contains(QString::fromUtf8("połączony")), 5000);
    // The empty platform lets the next truck on.
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kEntryGreen, 5000);
    QCOMPARE(state->text(), QString::fromUtf8("wjazd wolny"));

    // A beam cut with nothing on the platform: stuck, red, and said.
    server->set(0, false);
    QTRY_VERIFY_WITH_TIMEOUT(
        fault->isVisible() && fault->text().contains(QString::fromUtf8("czujnik przód")), 10000);
    QCOMPARE(state->text(), QString::fromUtf8("awaria"));
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kBothRed, 2000);

    // The operator takes the lane by hand, mends the beam and hands it back.
    QVERIFY(usable(manual));
    QCOMPARE(manual->text(), QString::fromUtf8("Obsługa ręczna"));
    QTest::mouseClick(manual, Qt::LeftButton);
    QCOMPARE(state->text(), QString::fromUtf8("obsługa ręczna"));
    QCOMPARE(manual->text(), QString::fromUtf8("Przywróć automat"));
    QVERIFY(fault->text().isEmpty());
    server->set(0, true);
    QTest::qWait(300);
    QCOMPARE(server->coils, kBothRed); // by hand nothing turns green
    QVERIFY(usable(manual));
    QTest::mouseClick(manual, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kEntryGreen, 2000);

    // A truck drives on; its driver types a PIN nobody has: refused.
    server->set(2, true);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString::fromUtf8("identyfikacja"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kBothRed, 2000);
    w->card_terminal().receive(pin("1111"));
    QCOMPARE(state->text(), QString::fromUtf8("awaria"));
    QVERIFY2(fault->text().contains(QString::fromUtf8("Identyfikacja odrzucona (PIN)")),
             qPrintable(fault->text()));
    QTest::mouseClick(manual, Qt::LeftButton);
    QTest::mouseClick(manual, Qt::LeftButton);
    // The truck backs off and comes again; its PIN is known this time.
    server->set(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString::fromUtf8("wjazd wolny"), 2000);
    server->set(2, true);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString::fromUtf8("identyfikacja"), 2000);
    w->card_terminal().receive(pin("8520"));
    QCOMPARE(state->text(), QString::fromUtf8("ważenie"));
    server->set(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString::fromUtf8("wjazd wolny"), 2000);

    // The module's server dies: the connection shown lost, the lane at fault.
    QElapsedTimer shown;
    shown.start();
    server->kill();
    QTRY_VERIFY_WITH_TIMEOUT(link->text().contains(QString::fromUtf8("brak połączenia")), 5000);
    qInfo("server killed: the window showed the module lost after %lld ms", shown.elapsed());
    QVERIFY(fault->text().contains(QString::fromUtf8("Brak połączenia z modułem")));
    QCOMPARE(state->text(), QString::fromUtf8("awaria"));
    // Back: connected again, and the lights it is given are red until the
    // operator has looked.
    server = std::make_unique<ModbusServer>();
    QVERIFY(server->start(port));
    server->empty_platform();
    shown.restart();
    QTRY_VERIFY_WITH_TIMEOUT(link->text().contains(QString::fromUtf8("połączony")) &&
                                 !link->text().contains(QString::fromUtf8("brak")),
                             5000);
    qInfo("server back: the window showed it connected after %lld ms", shown.elapsed());
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kBothRed, 2000);
    QCOMPARE(state->text(), QString::fromUtf8("awaria"));
    QVERIFY(usable(manual));
    QTest::mouseClick(manual, Qt::LeftButton);
    QTest::mouseClick(manual, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(server->coils, kEntryGreen, 2000);
}

QTEST_MAIN(PeerLaneWindow)
#include "peer_lane_window.moc"
