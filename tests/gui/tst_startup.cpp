#include "core/app/instance_marker.h"
#include "core/store/codepage.h"
#include "core/store/file_io.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/print/PrintState.h"
#include "support/core/scratch_station.h"
#include "support/gui/admin_login.h"
#include "support/gui/scripted_dialogs.h"
#include "support/gui/test_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace {

StartupOptions options_in(const QString &dir)
{
    StartupOptions o;
    o.working_directory = dir;
    o.instance_name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    o.arguments = admin_login_arguments();
    return o;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void second_instance_refused();
    void missing_data_folder_refused();
    void unreadable_station_file_refused_data();
    void unreadable_station_file_refused();
    void missing_material_files_reported_data();
    void missing_material_files_reported();
    void activation_checks_data();
    void activation_checks();
    void the_logo_is_read_beside_the_start_data();
    void the_logo_is_read_beside_the_start();
    void settings_and_status_bar();
    void start_up_writes_nothing();
    void caption_names_the_version();
    void printers_asked_once_while_starting();

private:
    FixedClock clock_;
    QTemporaryDir station_file_dir_;
};

void TestStartup::initTestCase()
{
    // Indicator 1 on a device that is not there: its port cannot open.
    const QString path = station_file_dir_.filePath("stanowisko.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[porty]\nCOM1=/nonexistent/ttyWAGA\n");
    f.close();
    qputenv("WAGA_STATION_FILE", QFile::encodeName(path));
}

void TestStartup::second_instance_refused()
{
    ScratchStation st;
    ScriptedDialogs dialogs;
    const StartupOptions o = options_in(st.working_directory());
    InstanceMarker running;
    QVERIFY(running.acquire(o.instance_name));
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, o);
    QVERIFY(!s.create_main_window());
    QCOMPARE(dialogs.errors(), QStringList{"Program jest już w uruchomiony!"});
    // The first instance is left untouched, and once it is gone a start works.
    QVERIFY(running.held());
    running.release();
    Startup again(dialogs, test_platform({"PDF"}, 1 << 30), clock_, o);
    QVERIFY(again.create_main_window());
}

void TestStartup::missing_data_folder_refused()
{
    // A dane folder beside the executable must not be taken for the one of
    // the working directory.
    const QString beside = QCoreApplication::applicationDirPath() + "/dane";
    const bool made = QDir().mkpath(beside);
    QTemporaryDir empty;
    ScriptedDialogs dialogs;
    const StartupOptions o = options_in(empty.path());
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, o);
    QVERIFY(!s.create_main_window());
    QCOMPARE(dialogs.errors(),
             QStringList{"Folder [dane\\] is missing. Please extract folder [dane\\] from the "
                         "original ZIP file."});
    // The marker went with the refusal.
    QVERIFY(InstanceMarker().acquire(o.instance_name));
    if (made)
        QDir(beside).removeRecursively();
}

void TestStartup::unreadable_station_file_refused_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("starts");
    QTest::newRow("its read fails") << "fault" << false;
    QTest::newRow("no permission to read it") << "chmod" << false;
    // An office PC without one runs on the defaults.
    QTest::newRow("there is none") << "missing" << true;
}

// The ports, data plates and pictures of the station file must not fall
// back to defaults because the file could not be read.
void TestStartup::unreadable_station_file_refused()
{
    QFETCH(QString, how);
    QFETCH(bool, starts);
    const QByteArray station_file = qgetenv("WAGA_STATION_FILE");
    const QString path = QFile::decodeName(station_file);
    ScratchStation st;
    ScriptedDialogs dialogs;
    const StartupOptions o = options_in(st.working_directory());
    QString reason;
    if (how == "fault") {
        file_io::FaultPlan plan;
        plan.kind = file_io::FaultPlan::Fail;
        plan.only = file_io::FaultPlan::ReadCall;
        plan.file = QFileInfo(path).fileName();
        plan.at_call = 1;
        plan.err = EIO;
        file_io::set_fault_plan(plan);
        reason = file_io::error_text(EIO);
    } else if (how == "chmod") {
        if (geteuid() == 0)
            QSKIP("root reads a file of mode 000; the row of the failing read covers it");
        QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        reason = file_io::error_text(EACCES);
    } else {
        qputenv("WAGA_STATION_FILE", QFile::encodeName(st.working_directory() + "/none.ini"));
    }
    bool made = false;
    {
        Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, o);
        made = s.create_main_window() != nullptr;
    }
    const int reads = file_io::calls_counted();
    file_io::clear_fault_plan();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("WAGA_STATION_FILE", station_file);
    if (how == "fault")
        QVERIFY(reads >= 1);
    QCOMPARE(made, starts);
    if (starts)
        return;
    QCOMPARE(dialogs.errors().size(), 1);
    const QString said = dialogs.errors().constFirst();
    QVERIFY2(said.contains(path) && said.contains(reason), qPrintable(said));
    // The marker went with the refusal, and the file readable again starts.
    QVERIFY(InstanceMarker().acquire(o.instance_name));
    Startup again(dialogs, test_platform({"PDF"}, 1 << 30), clock_, o);
    QVERIFY(again.create_main_window());
}

// A station without its materials or its VAT rates hears of it as the
// program starts, before the operator opens a document that needs them.
void TestStartup::missing_material_files_reported_data()
{
    QTest::addColumn<bool>("materials");
    QTest::addColumn<bool>("rates");
    QTest::addColumn<QStringList>("warnings");
    const QString no_materials = QString::fromUtf8("Nie znaleziono pliku z materiałami!");
    const QString no_rates = QStringLiteral("Nie znaleziono pliku ze stawkami VAT!");
    // The observed materials of the main window, then the materials window.
    QTest::newRow("neither") << false << false << QStringList{no_materials, no_rates, no_materials};
    QTest::newRow("no VAT rates") << true << false << QStringList{no_rates};
    QTest::newRow("no materials") << false << true << QStringList{no_materials, no_materials};
    QTest::newRow("both") << true << true << QStringList();
}

void TestStartup::missing_material_files_reported()
{
    QFETCH(bool, materials);
    QFETCH(bool, rates);
    QFETCH(QStringList, warnings);
    ScratchStation st;
    if (materials)
        st.put("material.txt", cp1250_encode("Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"));
    if (rates)
        st.put("vat.txt", "23\r\n");
    ScriptedDialogs dialogs;
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, options_in(st.working_directory()));
    QVERIFY(s.create_main_window());
    QStringList missing = dialogs.texts();
    missing.removeIf([](const QString &t) { return !t.startsWith("Nie znaleziono pliku"); });
    QCOMPARE(missing, warnings);
}

void TestStartup::activation_checks_data()
{
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("error");
    QTest::newRow("no printer") << QStringList() << qint64(1)
                                << "Żadna drukarka nie jest zainstalowana. Program wymaga aby na "
                                   "komputerze była zainstalowana conajmniej jedna drukarka.";
    QTest::newRow("1999999 bytes free") << QStringList{"PDF"} << qint64(1999999)
                                        << "Zbyt mało wolnego miejsca na dysku! Program "
                                           "potrzebuje około 2MB wolnej przestrzeni.";
    QTest::newRow("2000000 bytes free") << QStringList{"PDF"} << qint64(2000000) << "";
}

void TestStartup::activation_checks()
{
    QFETCH(QStringList, printers);
    QFETCH(qint64, free);
    QFETCH(QString, error);
    ScratchStation st;
    ScriptedDialogs dialogs;
    Startup s(dialogs, test_platform(printers, free), clock_, options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QVERIFY(w);
    QCOMPARE(w->activate(), error.isEmpty());
    QCOMPARE(dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
}

void TestStartup::the_logo_is_read_beside_the_start_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("warned");
    QFile demo(qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data/dane/logo.png");
    QVERIFY(demo.open(QIODevice::ReadOnly));
    const QByteArray png = demo.readAll();
    QTest::newRow("demo logo") << png << QImage::fromData(png).size() << false;
    QTest::newRow("cut short") << png.left(60) << QSize(0, 0) << true;
    QTest::newRow("no picture") << QByteArray("tekst, nie obraz") << QSize(0, 0) << true;
}

// The logo is read on a thread of its own while the window is made; a logo
// that cannot be read is still told before the operator works, and the
// documents go without it.
void TestStartup::the_logo_is_read_beside_the_start()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QFETCH(bool, warned);
    ScratchStation st;
    st.put("logo.png", file);
    ScriptedDialogs dialogs;
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QVERIFY(w);
    QVERIFY(w->activate());
    QStringList told = dialogs.texts();
    told.removeIf([](const QString &t) { return !t.contains("logo.png"); });
    QCOMPARE(told.size(), warned ? 1 : 0);
    QCOMPARE(w->print_state().logo().size(), size);
}

void TestStartup::settings_and_status_bar()
{
    ScratchStation st;
    st.put("konfig.ini", "Nazwa_drukarki_term=Etykiety\r\nNazwa_drukarki=nieznana\r\n"
                         "Numer_portu_czytnika_kart=4\r\n");
    st.put("konfig_net.txt", "[Server]\r\nserver_dir=\\\\nas\\waga\r\n");
    ScriptedDialogs dialogs;
    Startup s(dialogs, test_platform({"PDF", "Etykiety"}, 1 << 30), clock_,
              options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QVERIFY(w);
    QCOMPARE(s.station().net.server_dir, QStringLiteral("\\\\nas\\waga\\"));
    QCOMPARE(s.station().settings.Nazwa_drukarki, QStringLiteral("PDF"));
    w->show();
    QVERIFY(w->activate());
    QCOMPARE(w->status_panel(0)->text(), QStringLiteral("Waga 1:"));
    // The port that failed to open before the window showed is reported there once shown.
    QVERIFY2(w->status_panel(1)->text().startsWith(
                 "COM1 (/nonexistent/ttyWAGA): nie można otworzyć portu"),
             qPrintable(w->status_panel(1)->text()));
    QCOMPARE(w->status_panel(5)->text(), QStringLiteral("Etykiety"));
    QCOMPARE(w->status_panel(7)->text(), QStringLiteral("PDF"));
    QCOMPARE(w->status_panel(8)->text(), QStringLiteral("Operator:"));
    QVERIFY(w->findChild<QWidget *>("StatusBar2")->isVisible());
    // It takes the room of the screen it opens on, never narrower than the
    // lists and the status bar need.
    const QRect room = w->screen()->availableGeometry();
    QCOMPARE(w->width(), std::max(room.width(), 1004));
    QVERIFY2(w->height() <= room.height(), qPrintable(QString::number(w->height())));
    // The value panels follow the window's width as far as the operator's
    // name, shown whole, leaves room: at the designed width they give way.
    w->resize(1024, 686);
    QVERIFY(w->status_panel(1)->width() < 134); // (1024 - 1004) / 5 + 130
    QTRY_COMPARE(w->status_panel(9)->shown_text(), QStringLiteral("ADMINISTRATOR"));
    w->resize(1700, 686);
    QCOMPARE(w->status_panel(3)->width(), 269); // (1700 - 1004) / 5 + 130
    w->resize(800, 500);
    QCOMPARE(w->size(), QSize(1004, 586));
}

// A read-only data folder must still start: nothing is written before the
// operator's first change.
void TestStartup::start_up_writes_nothing()
{
    ScratchStation st;
    st.put("konfig.ini", "Numer_portu=2\r\n");
    // Only a first start creates the operator file.
    st.put("operator.txt", operator_file_bytes({{kAdministrator, kDefaultAdministratorPassword}}));
    const QStringList before = QDir(st.data_dir()).entryList(QDir::Files | QDir::Hidden);
    ScriptedDialogs dialogs;
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QVERIFY(w);
    QVERIFY(w->activate());
    QCOMPARE(QDir(st.data_dir()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(st.get("konfig.ini"), QByteArray("Numer_portu=2\r\n"));
}

// The program's entry sets the version of the build; without one (as in these
// tests) the caption stays as designed.
void TestStartup::caption_names_the_version()
{
    ScratchStation st;
    ScriptedDialogs dialogs;
    {
        Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_,
                  options_in(st.working_directory()));
        MainWindow *w = s.create_main_window();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Waga"));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1+4.g15a5cdd"));
    Startup s(dialogs, test_platform({"PDF"}, 1 << 30), clock_, options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QCoreApplication::setApplicationVersion(QString());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Waga 0.1+4.g15a5cdd"));
}

// Start-up takes the printers from one answer of the spooler; once started,
// the program asks again, so a printer removed since shows as gone.
void TestStartup::printers_asked_once_while_starting()
{
    ScratchStation st;
    st.put("konfig.ini", "Nazwa_drukarki=Etykiety\r\n");
    Platform machine = test_platform();
    auto answers =
        std::make_shared<QList<QStringList>>(QList<QStringList>{{"PDF", "Etykiety"}, {"PDF"}});
    machine.installed_printers = [answers] {
        return answers->size() > 1 ? answers->takeFirst() : answers->first();
    };
    ScriptedDialogs dialogs;
    Startup s(dialogs, machine, clock_, options_in(st.working_directory()));
    MainWindow *w = s.create_main_window();
    QVERIFY(w);
    w->show();
    QVERIFY(w->activate());
    QCOMPARE(s.station().settings.Nazwa_drukarki, QStringLiteral("Etykiety"));
    QCOMPARE(w->status_panel(7)->text(), QStringLiteral("Etykiety"));
    s.started();
    w->apply_main_window_settings();
    QCOMPARE(w->status_panel(7)->text(), QStringLiteral("PDF"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
