// The settings window as the main window opens it: what it shows and
// saves, its checks, the ports used twice, the archive, and what OK applies.
#include "core/scale/scale.h"
#include "core/settings/config_file.h"
#include "core/settings/operator_file.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/settings/LoginDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/test_files.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/master_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Settings far from the defaults, every one of them something konfig.ini
// accepts, among them the rates above 19200 and a finished-list font of 16.
Settings unusual_settings()
{
    // The values sit far from the defaults, so any field the window fails to load or to save back
    // changes at least one byte of konfig.ini, which ok_without_change_writes_the_same_file
    // compares whole.
    Settings s;
    s.Numer_portu = 3;
    s.Predkosc_transmisji = 115200;
    s.Czas_reakcji_opoznienie = 25;
    s.Numer_portu2 = 4;
    s.Predkosc_transmisji2 = 38400;
    s.Numer_portu_wyswietlacz = 5;
    s.Predkosc_transmisji_wyswietlacz = 56000;
    s.Jednostka = "t";
    s.Rozmiar_czcionki_tabeli_wazen_pocz = 24;
    s.Rozmiar_czcionki_tabeli_wazen_zakon = 16;
    s.Rozmiar_czcionki_tabeli_mat_obserw = 12;
    s.Ilosc_wazen_zakonczonych = 155;
    s.Nazwa_drukarki = "PDF";
    s.Nazwa_drukarki_term = "Etykiety";
    s.Drukarka_term_pauza = 250;
    s.Drukowanie_dok_wazenia = 2;
    s.Drukowanie_dok_wazenia_lumo = 1;
    s.Domyslny_wydruk_2na1kartce = 3;
    s.Domyslny_wydruk_ceny = 2;
    s.Domyslny_wydruk_osi = 3;
    s.Drukuj_kod_materialu = false;
    s.Nazwa_wydruku = "Dokument %typ% nr";
    s.Stopka_wydruku_linia1 = "Waga = 60 t, e = d = 20 kg";
    // An empty second footer line is among them, so a save must keep an empty value as it stands
    // and not drop its key.
    s.Stopka_wydruku_linia2 = "";
    s.Mozliwosc_edycji_numeru_dokumentu_wagowego = false;
    s.Pokaz_materialy_obserwowane = false;
    s.Tylko_admin_usuwa_wazenia_zakonczone = false;
    s.Tylko_admin_edytuje_mase = false;
    s.Masa_w_Mg = false;
    s.Automatyczna_tara_pojazdu = false;
    s.Rysunki_wazen = false;
    s.Blad_gdy_brak_nrrej = true;
    s.Blad_gdy_brak_klient = true;
    s.Wazenia_zakonczone_tylko_dzisiejsze = true;
    s.Wyswietl_0_gdy_brak_polaczenia = true;
    s.Typ_korekty_masy = 1;
    s.Nowa_numeracja_dokumentu_wagowego = 2;
    s.Format_dokumentu_wagowego = "WZ/%n%/%y%";
    s.Sortowanie_tabeli_wazen_poczatkowych = 1;
    s.Sortowanie_tabeli_wazen_zakonczonych = 3;
    s.Ilosc_miejsc_dziesietnych = 2;
    s.Wersja_excel = 1;
    s.Maks_czas_miedzy_osiami = 20;
    s.Maks_masa_osi = 9000;
    s.Min_masa_osi = 50;
    s.Numer_portu_drukarki = 6;
    s.Predkosc_transmisji_drukarki = 57600;
    s.Numer_portu_czytnika_kart = 7;
    s.Predkosc_transmisji_czytnika_kart = 14400;
    s.Auto_waga_min = 12.5;
    s.Auto_waga_delta = 0.25;
    s.Auto_waga_ilosc = 200;
    s.Auto_waga_auto_wl = true;
    s.Auto_waga_auto_wyl = true;
    s.Auto_waga_auto_wl_czas = QTime(6, 15);
    s.Auto_waga_auto_wyl_czas = QTime(22, 45);
    s.Czytnik_dzwiek_ok = true;
    s.Szerokosc_okna_kamer = 5000;
    s.Kamera1_wlaczona = true;
    s.Kamera1_nazwa = "USB Camera: HD";
    // A camera name holding '=' must come back whole, although each line of the file is itself a
    // key, '=' and a value.
    s.Kamera3_nazwa = "x=y";
    s.frame_log = true;
    return s;
}

} // namespace

// Each test starts a main window on a new scratch station through the fixture, and cleanup stops
// it, so no test sees another's files, settings or recorded dialogs.
class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void ok_without_change_writes_the_same_file_data();
    void ok_without_change_writes_the_same_file();
    void ok_applies_and_cancel_changes_nothing();
    void ports_used_twice();
    void field_checks_data();
    void field_checks();
    void leaving_a_field_checks_it();
    void archive();
    void operators_and_test_print();
    void settings_take_effect_in_a_weighing();

private:
    // Writes konfig.ini only when given bytes, so start() with no argument leaves the station
    // without one; nast_dok.txt always holds number 17 for the fixture's day, which later checks
    // compare against.
    MainWindow *start(const QByteArray &konfig = {});
    // The settings window owned by the main window, driven directly by tests that call load(),
    // switch tabs and click without opening it modally.
    SettingsDialog &params() { return w_->settings_window(); }

    // The fixed time 2026-12-12 10:00:05 shows in nast_dok.txt's date, in the document number's
    // year and in the archive's name.
    MainWindowFixture f_{make_datetime(2026, 12, 12, 10, 0, 5)};
    MainWindow *w_ = nullptr;
};

MainWindow *TestSettingsWindow::start(const QByteArray &konfig)
{
    ScratchStation &st = f_.new_station();
    if (!konfig.isNull())
        st.put("konfig.ini", konfig);
    st.put("nast_dok.txt", "17\r\n2026-12-12\r\n");
    // Logged in as administrator, with PDF and Etykiety as the installed printers that the tests
    // select.
    w_ = f_.start(admin_login_arguments(), test_platform({"PDF", "Etykiety"}));
    // What start-up said about the empty data folder is not this test's business.
    f_.dialogs.clear();
    return w_;
}

// Runs after each test function and each data row, so the next start() always gets a new station.
void TestSettingsWindow::cleanup()
{
    f_.stop();
    w_ = nullptr;
}

void TestSettingsWindow::ok_without_change_writes_the_same_file_data()
{
    QTest::addColumn<QByteArray>("konfig");
    QTest::newRow("unusual settings") << lines_bytes(config_lines(unusual_settings()));
    // Both printers are set to PDF, an installed printer: start-up replaces a printer name that is
    // not installed (see tst_startup), which would change the file before OK writes it.
    QTest::newRow("defaults") << lines_bytes(config_lines([] {
        Settings s;
        s.Nazwa_drukarki = s.Nazwa_drukarki_term = "PDF";
        return s;
    }()));
}

void TestSettingsWindow::ok_without_change_writes_the_same_file()
{
    QFETCH(QByteArray, konfig);
    QVERIFY(start(konfig));
    // The handler is registered before open_settings so it is in place when the window appears; it
    // does all the clicking inside the window.
    when_shown<SettingsDialog>([](SettingsDialog *p) {
        QCOMPARE(child<QTabWidget>(p, "PageControl1")->currentIndex(), 0);
        child<QPushButton>(p, "BBok")->click();
    });
    w_->open_settings();
    // OK with nothing changed shows no message at all.
    QCOMPARE(f_.dialogs.texts(), QStringList());
    // Equal bytes prove every field was loaded and written back as read, its CRLF line ends
    // included.
    QCOMPARE(f_.station().get("konfig.ini"), konfig);
    // The counter file stays as it was when the next number is not edited.
    QCOMPARE(f_.station().get("nast_dok.txt"), QByteArray("17\r\n2026-12-12\r\n"));
}

void TestSettingsWindow::ok_applies_and_cancel_changes_nothing()
{
    QVERIFY(start());
    when_shown<SettingsDialog>([](SettingsDialog *p) {
        // Everything changed in this first pass is thrown away by Cancel; the second pass repeats
        // part of it and confirms with OK.
        child<QComboBox>(p, "CBprinter_name")->setCurrentText("Etykiety");
        child<QComboBox>(p, "CBcomportprinter_name")->setCurrentText("Etykiety");
        child<QCheckBox>(p, "CBadmin_delete_weight")->setChecked(false);
        child<QRadioButton>(p, "RGcomport2_port_disable")->click();
        child<QRadioButton>(p, "RGcomport_baudrate_12")->click(); // 115200
        child<QCheckBox>(p, "CBshow_rs_log")->setChecked(true);
        child<QPushButton>(p, "BBcancel")->click();
    });
    w_->open_settings();
    // Cancel writes no konfig.ini, and start() made none, so its absence shows nothing was saved.
    QVERIFY(!QFile::exists(f_.station().data_file("konfig.ini")));
    // Panel 5 shows the ticket printer's name, Nazwa_drukarki_term, as the checks after OK
    // confirm.
    QCOMPARE(w_->status_panel(5)->text(), QStringLiteral("PDF"));
    // The RS log panel stays hidden after Cancel and appears once OK applies CBshow_rs_log.
    QVERIFY(!child<QWidget>(w_, "Pa_rs_log")->isVisibleTo(w_));

    when_shown<SettingsDialog>([](SettingsDialog *p) {
        // Opened again, the window shows the settings, not what was cancelled.
        QCOMPARE(child<QComboBox>(p, "CBcomportprinter_name")->currentText(), "PDF");
        QVERIFY(child<QCheckBox>(p, "CBadmin_delete_weight")->isChecked());
        child<QComboBox>(p, "CBcomportprinter_name")->setCurrentText("Etykiety");
        child<QRadioButton>(p, "RGcomport_baudrate_12")->click();
        child<QCheckBox>(p, "CBshow_rs_log")->setChecked(true);
        // The next document number lives in nast_dok.txt, not in konfig.ini: OK turns 17 into 250
        // and keeps the date line.
        child<QLineEdit>(p, "Eweightdoc_next")->setText("250");
        child<QPushButton>(p, "BBok")->click();
    });
    w_->open_settings();
    const Station &station = f_.startup().station();
    QCOMPARE(station.settings.Nazwa_drukarki_term, QStringLiteral("Etykiety"));
    QCOMPARE(station.settings.Predkosc_transmisji, 115200);
    QCOMPARE(w_->status_panel(5)->text(), QStringLiteral("Etykiety"));
    QVERIFY(child<QWidget>(w_, "Pa_rs_log")->isVisibleTo(w_));
    QCOMPARE(station.document_counter.next, 250);
    QCOMPARE(f_.station().get("nast_dok.txt"), QByteArray("250\r\n2026-12-12\r\n"));
    // The saved file equals what config_lines makes of the applied settings, so the window saves
    // through the same writer as the tests.
    QCOMPARE(f_.station().get("konfig.ini"), lines_bytes(config_lines(station.settings)));
    QVERIFY(f_.station().get("konfig.ini").contains("Predkosc_transmisji=115200\r\n"));
}

// Indicator 1 and indicator 2 share port 1 in the file, and the ticket printer has port 3.
void TestSettingsWindow::ports_used_twice()
{
    Settings s;
    s.Numer_portu = 1;
    s.Numer_portu_drukarki = 3;
    s.Numer_portu2 = 1; // already clashing in the file
    QVERIFY(start(lines_bytes(config_lines(s))));
    SettingsDialog &p = params();
    p.load();
    QCOMPARE(f_.dialogs.errors(), QStringList()); // opening checks nothing
    auto *tabs = child<QTabWidget>(&p, "PageControl1");
    // Leaving the first tab runs the port check: the device found clashing, indicator 2 here, is
    // switched off with one message whose lines are split by '\r'.
    tabs->setCurrentIndex(1);
    QCOMPARE(f_.dialogs.errors(), QStringList{"Port dla [wagi 1] jest już używany przez [wagę 2]!\r"
                                              "[Waga 2] zostanie wyłączona."});
    QVERIFY(child<QRadioButton>(&p, "RGcomport2_port_disable")->isChecked());

    f_.dialogs.clear();
    // Taking a port already used moves it to the device just set and switches the printer off,
    // instead of refusing the choice.
    child<QRadioButton>(&p, "RGcomport_port_2")->click(); // COM3, the ticket printer's
    QCOMPARE(f_.dialogs.errors(),
             QStringList{"Port dla [wagi 1] jest już używany przez drukarkę termiczną!\r"
                         "Drukarka termiczna zostanie wyłączona."});
    QVERIFY(child<QRadioButton>(&p, "RGcomportprinter_port_disable")->isChecked());
    QVERIFY(child<QRadioButton>(&p, "RGcomport_port_2")->isChecked());
    // taken() gives the settings as the window holds them now, unsaved; a switched-off device has
    // Settings::kNoPort.
    const Settings taken = p.taken();
    QCOMPARE(taken.Numer_portu, 3);
    QCOMPARE(taken.Numer_portu2, Settings::kNoPort);
    QCOMPARE(taken.Numer_portu_drukarki, Settings::kNoPort);

    // Two devices both off are no conflict.
    f_.dialogs.clear();
    child<QRadioButton>(&p, "RGcard_reader_port_disable")->click();
    // Leaving the tab again checks once more; devices switched off all hold kNoPort and raise no
    // message.
    tabs->setCurrentIndex(2);
    QCOMPARE(f_.dialogs.errors(), QStringList());
}

void TestSettingsWindow::field_checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: OK closes the window
    // Times need two hour digits from 00 to 23 and two minute digits, so "7:30" and "24:00" fail
    // while "07:30" passes.
    const QString time = "Błędna wartość! Wprowadź czas w formacie: GG:MM (np. \"08:45\")!";
    QTest::newRow("switch-on at 7:30") << "Eautoadd_auto_enable_time"
                                       << "7:30" << time;
    QTest::newRow("switch-on at 24:00") << "Eautoadd_auto_enable_time"
                                        << "24:00" << time;
    // The only row that passes; field_checks then expects 7:30 applied as the switch-on time.
    QTest::newRow("switch-on at 07:30") << "Eautoadd_auto_enable_time"
                                        << "07:30"
                                        << "";
    QTest::newRow("switch-off at 7:30") << "Eautoadd_auto_disable_time"
                                        << "7:30" << time;
    QTest::newRow("count 12.5") << "Eautoadd_count"
                                << "12.5"
                                << "Podaj liczbę całkowitą";
    QTest::newRow("minimal mass in letters") << "Eautoadd_min"
                                             << "dużo"
                                             << "Błędna wartość! Masa musi być liczbą!";
    // The stabilisation delta must be a number of at least zero, so -5 fails.
    QTest::newRow("negative delta") << "Eautoadd_delta"
                                    << "-5"
                                    << "Błędna wartość! Kryterium stabilizacji musi być liczbą!";
    QTest::newRow("next number with letters")
        << "Eweightdoc_next"
        << "12a"
        << "Numer następnego dokumentu musi być liczbą całkowitą!";
}

void TestSettingsWindow::field_checks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QVERIFY(start());
    bool still_open = false;
    when_shown<SettingsDialog>([&](SettingsDialog *p) {
        child<QLineEdit>(p, qPrintable(field))->setText(text);
        child<QPushButton>(p, "BBok")->click();
        // Whether the window is still visible after OK tells if OK was refused; it is then
        // cancelled so open_settings returns.
        still_open = p->isVisible();
        if (still_open)
            child<QPushButton>(p, "BBcancel")->click();
    });
    w_->open_settings();
    QCOMPARE(still_open, !error.isEmpty());
    QCOMPARE(f_.dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
    // konfig.ini exists only when OK went through, since start() made none.
    QCOMPARE(QFile::exists(f_.station().data_file("konfig.ini")), error.isEmpty());
    if (error.isEmpty())
        QCOMPARE(f_.startup().station().settings.Auto_waga_auto_wl_czas, QTime(7, 30));
}

void TestSettingsWindow::leaving_a_field_checks_it()
{
    Settings s;
    // With two decimals set, leaving the mass field rewrites a comma-typed "12,5" as "12.50".
    s.Ilosc_miejsc_dziesietnych = 2;
    QVERIFY(start(lines_bytes(config_lines(s))));
    when_shown<SettingsDialog>([this](SettingsDialog *p) {
        // Tab 5 holds the automatic weighing fields.
        child<QTabWidget>(p, "PageControl1")->setCurrentIndex(5);
        auto *count = child<QLineEdit>(p, "Eautoadd_count");
        auto *mass = child<QLineEdit>(p, "Eautoadd_min");
        retype(mass, "12,5");
        // Enter in the fields of this tab moves on instead of closing the window.
        QTest::keyClick(mass, Qt::Key_Return);
        QCOMPARE(mass->text(), QStringLiteral("12.50"));
        QVERIFY(p->isVisible());
        retype(count, "abc");
        // Moving focus off the count field with an invalid value reports the error at once, not
        // only at OK.
        child<QLineEdit>(p, "Eautoadd_delta")->setFocus();
        QCOMPARE(f_.dialogs.errors(), QStringList{"Podaj liczbę całkowitą"});
        // Pending events must run before the check, for focus to be back on the count field that
        // failed.
        QApplication::processEvents();
        QVERIFY(focused(count));
        child<QPushButton>(p, "BBcancel")->click();
    });
    w_->open_settings();
}

void TestSettingsWindow::archive()
{
    QVERIFY(start());
    f_.station().put("plac.txt", "dw-1/2026\tPO 1\r\n");
    QTemporaryDir target;
    SettingsDialog &p = params();
    // The name joins a fixed prefix with the clock's date and time, 20261212_100005.
    const QString name = "Arch_vorlan_20261212_100005.zip";

    // An empty answer to the folder dialog stands for cancelling: only the folder prompt is
    // recorded and no archive is written.
    f_.dialogs.answer_file(QString()); // no folder chosen
    child<QPushButton>(&p, "BBarchive")->click();
    QCOMPARE(f_.dialogs.texts(), QStringList{"Wskaż katalog docelowy:"});

    f_.dialogs.clear();
    f_.dialogs.answer_file(target.path());
    child<QPushButton>(&p, "BBarchive")->click();
    const QString path = QDir(target.path()).filePath(name);
    QCOMPARE(f_.dialogs.texts().last(), "Utworzono plik archiwum: " + path);
    QVERIFY(QFile::exists(path));

    QTemporaryDir locked_target;
    // FS_IMMUTABLE_FL makes the folder refuse new entries even for its owner; setting it needs
    // privileges, hence the skip when it fails.
    FileAttribute locked(locked_target.path(), FS_IMMUTABLE_FL);
    if (!locked.ok)
        QSKIP("the file system or the user cannot make a folder immutable");
    f_.dialogs.clear();
    f_.dialogs.answer_file(locked_target.path());
    child<QPushButton>(&p, "BBarchive")->click();
    QCOMPARE(f_.dialogs.errors().size(), 1);
    const QString error = f_.dialogs.errors()[0];
    // The error names the full target path and then the possible reasons, lines separated by '\r'.
    QVERIFY2(error.startsWith("Błąd podczas tworzenia pliku archiwum: " +
                              QDir(locked_target.path()).filePath(name) +
                              "\rMożliwe przyczyny błędu to:\r- brak miejsca na lokalnym dysku\r"),
             qPrintable(error));
    QVERIFY(error.contains("- brak praw do zapisu na docelowym dysku\r"));
    // A failed archive leaves no partial or hidden file behind in the target folder.
    QCOMPARE(QDir(locked_target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestSettingsWindow::operators_and_test_print()
{
    QVERIFY(start());
    bool managed = false;
    when_shown<SettingsDialog>([&](SettingsDialog *p) {
        when_shown<LoginDialog>([&](LoginDialog *login) {
            // From the settings window the login dialog opens for managing operators, not for
            // signing in.
            managed = login->mode() == LoginDialog::Mode::Manage;
            child<QPushButton>(login, "BBclose")->click();
        });
        child<QPushButton>(p, "BBlogin")->click();
        // No ticket printer port: the ticket still goes to lumo.txt.
        child<QPushButton>(p, "BBcomportprinter_test")->click();
        child<QAbstractButton>(p, "BBhelp_archive")->click();
        child<QPushButton>(p, "BBcancel")->click();
    });
    w_->open_settings();
    QVERIFY(managed);
    QVERIFY(file_bytes(f_.station().working_directory() + "/lumo.txt").contains("345/2013"));
    // The messages come in click order: the printer without a connection after the test print,
    // then the archive help's description.
    QCOMPARE(f_.dialogs.texts(),
             (QStringList{"Brak połączenia z drukarką. Wybierz [Ustawienia], zakładka [Drukarka "
                          "term.] i sprawdź ustawienia portu RS232.",
                          "Skompresowanie i zapisanie wszystkich danych programu (ważenia, "
                          "kontrahenci, pojazdy itp.) we wskazanym katalogu."}));
}

// The macro only defines main, so the test function defined after it still belongs to the class
// declared above.
QTEST_MAIN(TestSettingsWindow)
// What an installer does first: log in, set the decimals and the document
// number, confirm, weigh, and find both in the weighing.
void TestSettingsWindow::settings_take_effect_in_a_weighing()
{
    // Only Masa_w_Mg=0 is set, so the mass stays in kilograms and every other key takes its
    // default.
    QVERIFY(start("Masa_w_Mg=0\r\n"));
    when_shown<SettingsDialog>([](SettingsDialog *p) {
        child<QComboBox>(p, "CBnum_of_frac")->setCurrentIndex(1); // one decimal
        // With the counter at 17 and the clock's year 2026, the format gives the document number
        // WZ/17/2026.
        child<QLineEdit>(p, "Eweightdoc_format")->setText("WZ/%n%/%y%");
        child<QPushButton>(p, "BBok")->click();
    });
    w_->open_settings();
    QCOMPARE(f_.dialogs.texts(), QStringList());
    QVERIFY(f_.station().get("konfig.ini").contains("Ilosc_miejsc_dziesietnych=1\r\n"));

    // 12345.6 kg shows with the one decimal just chosen, not the default count.
    f_.set_weight(12345.6);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("12345.6"));
    when_shown<WeighingDocumentDialog>([](WeighingDocumentDialog *d) {
        child<QComboBox>(d, "CBregistry")->setEditText("PKA 100");
        child<QPushButton>(d, "BBok")->click();
    });
    // The first weighing opens the document dialog; its handler enters a registration and
    // confirms.
    child<QPushButton>(w_, "BBweight1")->click();
    // plac.txt was empty, so the new weighing is its first row, starting with the registration and
    // the document number separated by tabs.
    QVERIFY2(f_.station().get("plac.txt").startsWith("PKA 100\tWZ/17/2026\t"),
             f_.station().get("plac.txt"));
    QVERIFY2(f_.station().get("plac.txt").contains("\t12345.6\t"), f_.station().get("plac.txt"));
}

#include "tst_settings_window.moc"
