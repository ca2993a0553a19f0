/*
 * Tests config_load, config_save and config_lines for the settings file: load_from writes raw
 * bytes to a temporary konfig.ini and loads them with two known printer names, and line() encodes
 * one text line for it. Loaded values are checked mostly through config_lines, the key=value lines
 * save would write, so each case compares the saved text of one key rather than a field. The tests
 * cover which values are taken or refused with the default kept, a later line overriding an
 * earlier one, the bare log line, junk input, a missing file, the saved order and encoding, a full
 * round trip and the save error message.
 */
#include "core/settings/config_file.h"
#include "core/store/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The installed printers that load checks printer names against: "pdf" is taken as "PDF", and a
// name not in this list is saved as empty.
const QStringList kPrinters = {"PDF", "Biuro_HP"};

Settings load_from(const QByteArray &content)
{
    // The directory and file are removed when load_from returns, after the settings are read.
    QTemporaryDir dir;
    const QString path = dir.filePath("konfig.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    // Starts from defaults, so every key missing or refused keeps its default.
    Settings s;
    config_load(s, path, kPrinters);
    return s;
}

QByteArray line(const QString &text)
{
    // Encodes in code page 1250 and ends with CR LF, the line end save writes.
    return cp1250_encode(text) + "\r\n";
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void later_line_wins();
    void frame_log_line();
    void garbage_keeps_defaults();
    void missing_file_keeps_defaults_and_creates_nothing();
    void save_writes_table_order();
    void save_load_round_trip();
    void save_failure_message();
};

// One row per accepted or refused value: the line, then the setting's text
// after loading (read back through the line config_save would write).
void TestConfigFile::values_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // the saved line of that key

    // Only the first = ends the key; later ones stay in the value.
    QTest::newRow("value holding =")
        << "Stopka_wydruku_linia1=Pojazd zważono na elektronicznej wadze samochodowej e = d = 20kg"
        << "Stopka_wydruku_linia1=Pojazd zważono na elektronicznej wadze samochodowej e = d = 20kg";
    // Port numbers are taken from 1 to 16; 0, 17 and a non-number leave the default 1.
    QTest::newRow("port 0 refused") << "Numer_portu=0"
                                    << "Numer_portu=1";
    QTest::newRow("port 17 refused") << "Numer_portu=17"
                                     << "Numer_portu=1";
    QTest::newRow("port abc refused") << "Numer_portu=abc"
                                      << "Numer_portu=1";
    QTest::newRow("port 16 taken") << "Numer_portu=16"
                                   << "Numer_portu=16";
    QTest::newRow("rate 115200 taken") << "Predkosc_transmisji=115200"
                                       << "Predkosc_transmisji=115200";
    // 9601 is refused and the default 9600 kept.
    QTest::newRow("rate 9601 refused") << "Predkosc_transmisji=9601"
                                       << "Predkosc_transmisji=9600";
    // Only the first 12 characters are read: "000000000020" gives 20 and "xyz" is never seen.
    QTest::newRow("first 12 characters") << "Czas_reakcji_opoznienie=000000000020xyz"
                                         << "Czas_reakcji_opoznienie=20";
    // An empty value for a flag or number is skipped, leaving the default.
    QTest::newRow("empty value skipped") << "Kamera1_wlaczona="
                                         << "Kamera1_wlaczona=0";
    QTest::newRow("empty number skipped") << "Numer_portu="
                                          << "Numer_portu=1";
    // A text the operator cleared must stay cleared after a restart.
    QTest::newRow("empty text taken") << "Stopka_wydruku_linia2="
                                      << "Stopka_wydruku_linia2=";
    // Empty, every document would carry an empty number or title.
    QTest::newRow("empty numbering pattern keeps the default")
        << "Format_dokumentu_wagowego="
        << "Format_dokumentu_wagowego=dw-%n%/%y%";
    QTest::newRow("empty title keeps the default")
        << "Nazwa_wydruku=" << QString::fromUtf8("Nazwa_wydruku=Protokół wagowy nr");
    // A flag is read from its first character: "yes" starts with y and gives 0, "1x" gives 1.
    QTest::newRow("flag from first character") << "Drukuj_kod_materialu=yes"
                                               << "Drukuj_kod_materialu=0";
    QTest::newRow("flag 1x") << "Kamera1_wlaczona=1x"
                             << "Kamera1_wlaczona=1";
    // Refused font sizes fall back to 10.
    QTest::newRow("font 11 refused") << "Rozmiar_czcionki_tabeli_wazen_pocz=11"
                                     << "Rozmiar_czcionki_tabeli_wazen_pocz=10";
    QTest::newRow("font 24 taken") << "Rozmiar_czcionki_tabeli_wazen_pocz=24"
                                   << "Rozmiar_czcionki_tabeli_wazen_pocz=24";
    QTest::newRow("finished font 18 refused") << "Rozmiar_czcionki_tabeli_wazen_zakon=18"
                                              << "Rozmiar_czcionki_tabeli_wazen_zakon=10";
    // The count range is 5 to 200 inclusive, default 30.
    QTest::newRow("count 4 refused") << "Auto_waga_ilosc=4"
                                     << "Auto_waga_ilosc=30";
    QTest::newRow("count 201 refused") << "Auto_waga_ilosc=201"
                                       << "Auto_waga_ilosc=30";
    QTest::newRow("count 5 taken") << "Auto_waga_ilosc=5"
                                   << "Auto_waga_ilosc=5";
    QTest::newRow("count 200 taken") << "Auto_waga_ilosc=200"
                                     << "Auto_waga_ilosc=200";
    // Both -1 and 10000.5 are out of range and leave the default 200; the round trip shows 0.125
    // and 9999.5 are taken.
    QTest::newRow("real negative refused") << "Auto_waga_min=-1"
                                           << "Auto_waga_min=200";
    QTest::newRow("real above range refused") << "Auto_waga_min=10000.5"
                                              << "Auto_waga_min=200";
    QTest::newRow("unit g") << "Jednostka=g"
                            << "Jednostka=g";
    // Only the first two characters count, so "lbs" becomes "lb"; "Mg" is refused for this key and
    // kg stays.
    QTest::newRow("unit first two characters") << "Jednostka=lbs"
                                               << "Jednostka=lb";
    QTest::newRow("unit refused") << "Jednostka=Mg"
                                  << "Jednostka=kg";
    // Titles are cut to 30 characters.
    QTest::newRow("title cut to 30") << "Nazwa_wydruku=123456789012345678901234567890XYZ"
                                     << "Nazwa_wydruku=123456789012345678901234567890";
    QTest::newRow("time taken") << "Auto_waga_auto_wl_czas=18:45"
                                << "Auto_waga_auto_wl_czas=18:45";
    // Times need two-digit hours; "7:30" and the impossible "24:10" leave the defaults 17:00 and
    // 07:00.
    QTest::newRow("one-digit hour refused") << "Auto_waga_auto_wl_czas=7:30"
                                            << "Auto_waga_auto_wl_czas=17:00";
    QTest::newRow("invalid time refused") << "Auto_waga_auto_wyl_czas=24:10"
                                          << "Auto_waga_auto_wyl_czas=07:00";
    // Printer names match the kPrinters entry in any case and are stored in its spelling.
    QTest::newRow("printer by any case") << "Nazwa_drukarki=pdf"
                                         << "Nazwa_drukarki=PDF";
    QTest::newRow("printer not installed") << "Nazwa_drukarki_term=Nieznana"
                                           << "Nazwa_drukarki_term=";
    // Keys match only exactly: a blank before = or another case makes the line ignored.
    QTest::newRow("key with blank") << "Numer_portu =5"
                                    << "Numer_portu=1";
    QTest::newRow("key in other case") << "numer_portu=5"
                                       << "Numer_portu=1";
}

void TestConfigFile::values()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Settings s = load_from(line(input));
    // The key is taken from the expected line, the text before its first =.
    const QString key = expected.section('=', 0, 0);
    QString saved;
    // If no saved line has the key, saved stays empty and the comparison fails.
    for (const QString &l : config_lines(s)) {
        if (l.section('=', 0, 0) == key)
            saved = l;
    }
    QCOMPARE(saved, expected);
}

void TestConfigFile::later_line_wins()
{
    // Lines are applied in order, so the later valid value replaces the earlier one.
    const Settings s = load_from(line("Numer_portu=3") + line("Numer_portu=4"));
    QCOMPARE(s.Numer_portu, 4);
    // A refused later line leaves the earlier value.
    QCOMPARE(load_from(line("Numer_portu=3") + line("Numer_portu=99")).Numer_portu, 3);
}

void TestConfigFile::frame_log_line()
{
    // Only a line that is exactly log turns frame logging on; a leading blank, a value or capitals
    // do not.
    QVERIFY(load_from(line("log")).frame_log);
    QVERIFY(!load_from(line(" log")).frame_log);
    QVERIFY(!load_from(line("log=1")).frame_log);
    QVERIFY(!load_from(line("LOG")).frame_log);
    Settings s;
    s.frame_log = true;
    // Saved as a bare log line after all the keys.
    QCOMPARE(config_lines(s).last(), QStringLiteral("log"));
}

void TestConfigFile::garbage_keeps_defaults()
{
    // The length is given so the leading NUL byte is kept: 26 bytes holding a key-less = line, an
    // empty one and a line with no =.
    QByteArray junk("\x00\x01\xff\xfe=\r\n=\r\nno equals here\r\n", 26);
    // A 100000-character line with no = at all.
    junk += QByteArray(100000, 'x') + "\r\n";
    // 5000 nines, far above 16, so the default port stays.
    junk += "Numer_portu=" + QByteArray(5000, '9') + "\r\n";
    // A NUL after the digit; the expected settings show this line is not taken.
    junk += QByteArray("Numer_portu2=5\x00\r\n", 17);
    // A comma as decimal mark, read as 12.5.
    junk += "Auto_waga_min=12,5";
    const Settings s = load_from(junk);
    Settings expected;
    expected.Auto_waga_min = 12.5; // the last line, without a line end, still counts
    QCOMPARE(config_lines(s), config_lines(expected));
    // The point form is read too.
    QCOMPARE(load_from("Auto_waga_delta=12.5\r\n").Auto_waga_delta, 12.5);
}

void TestConfigFile::missing_file_keeps_defaults_and_creates_nothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("konfig.ini");
    Settings s;
    // A non-default value shows load leaves fields untouched when there is no file.
    s.Nazwa_drukarki = "PDF";
    Settings before = s;
    config_load(s, path, kPrinters);
    QCOMPARE(s, before);
    QVERIFY(!QFile::exists(path));
}

void TestConfigFile::save_writes_table_order()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("konfig.ini");
    Settings s;
    // With two decimal places, 12.5 is saved as 12.50.
    s.Ilosc_miejsc_dziesietnych = 2;
    s.Auto_waga_min = 12.5;
    QVERIFY(config_save(s, path).ok());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at LF leaves the CR on each line.
    QCOMPARE(lines.size(), 74); // 73 keys and the empty text after the last CR LF
    QCOMPARE(lines.first(), QByteArray("Numer_portu=1\r"));
    QCOMPARE(lines[72], QByteArray("Kamera3_nazwa=\r"));
    QVERIFY(bytes.contains("\r\nAuto_waga_min=12.50\r\n"));
    // The default title is written in code page 1250, not UTF-8.
    QVERIFY(bytes.contains("\r\nNazwa_wydruku=Protok\xF3\xB3 wagowy nr\r\n"));
    QVERIFY(bytes.contains("\r\nAuto_waga_auto_wyl_czas=07:00\r\n"));
}

void TestConfigFile::save_load_round_trip()
{
    Settings s;
    s.Numer_portu = 3;
    s.Predkosc_transmisji = 115200;
    s.Czas_reakcji_opoznienie = 0;
    s.Numer_portu2 = 16;
    s.Predkosc_transmisji2 = 110;
    s.Numer_portu_wyswietlacz = 2;
    s.Predkosc_transmisji_wyswietlacz = 57600;
    s.Jednostka = "lb";
    s.Tryb_pelnoekranowy = true;
    s.Rozmiar_czcionki_tabeli_wazen_pocz = 24;
    s.Rozmiar_czcionki_tabeli_wazen_zakon = 16;
    s.Rozmiar_czcionki_tabeli_mat_obserw = 8;
    s.Ilosc_wazen_zakonczonych = 1000;
    s.Nazwa_drukarki = "Biuro_HP";
    s.Nazwa_drukarki_term = "PDF";
    s.Drukarka_term_pauza = 0;
    s.Drukowanie_dok_wazenia = 3;
    s.Drukowanie_dok_wazenia_lumo = 0;
    s.Domyslny_wydruk_2na1kartce = 3;
    s.Domyslny_wydruk_ceny = 2;
    s.Domyslny_wydruk_osi = 3;
    s.Drukuj_kod_materialu = false;
    s.Drukuj_kod_kontrahenta = false;
    s.Drukuj_kod_kontrolny = true;
    s.Nazwa_wydruku = QString::fromUtf8("Kwit wagowy ąę=");
    s.Stopka_wydruku_linia1 = "a = b";
    s.Stopka_wydruku_linia2 = "";
    s.Mozliwosc_edycji_numeru_dokumentu_wagowego = false;
    s.Pokaz_materialy_obserwowane = false;
    s.Tylko_admin_usuwa_wazenia_poczatkowe = false;
    s.Tylko_admin_usuwa_wazenia_zakonczone = false;
    s.Tylko_admin_edytuje_wazenia_zakonczone = false;
    s.Tylko_admin_edytuje_klientow = false;
    s.Tylko_admin_edytuje_materialy = false;
    s.Tylko_admin_edytuje_mase = false;
    s.Masa_w_Mg = false;
    s.Automatyczna_tara_pojazdu = false;
    s.Rysunki_wazen = false;
    s.Blad_gdy_brak_nrrej = true;
    s.Blad_gdy_brak_material = true;
    s.Blad_gdy_brak_klient = true;
    s.Wazenia_zakonczone_tylko_dzisiejsze = true;
    s.Wyswietl_0_gdy_brak_polaczenia = true;
    s.Typ_korekty_masy = 1;
    s.Nowa_numeracja_dokumentu_wagowego = 2;
    s.Format_dokumentu_wagowego = "%n%/%m%/%y%";
    s.Sortowanie_tabeli_wazen_poczatkowych = 1;
    s.Sortowanie_tabeli_wazen_zakonczonych = 3;
    s.Ilosc_miejsc_dziesietnych = 3;
    s.Wersja_excel = 1;
    s.Maks_czas_miedzy_osiami = 30;
    s.Maks_masa_osi = 10000;
    s.Min_masa_osi = 0;
    s.Numer_portu_drukarki = 5;
    s.Predkosc_transmisji_drukarki = 19200;
    s.Numer_portu_czytnika_kart = 6;
    s.Predkosc_transmisji_czytnika_kart = 4800;
    s.Auto_waga_min = 0.125;
    s.Auto_waga_delta = 9999.5;
    s.Auto_waga_ilosc = 200;
    s.Auto_waga_auto_wl = true;
    s.Auto_waga_auto_wyl = true;
    s.Auto_waga_auto_wl_czas = QTime(0, 0);
    s.Auto_waga_auto_wyl_czas = QTime(23, 59);
    s.Czytnik_dzwiek_ok = true;
    s.Czytnik_dzwiek_blad = true;
    s.Szerokosc_okna_kamer = 10000;
    s.Kamera1_wlaczona = true;
    s.Kamera2_wlaczona = true;
    s.Kamera3_wlaczona = true;
    s.Kamera1_nazwa = "Kamera wjazd";
    s.Kamera2_nazwa = "/dev/video1";
    s.Kamera3_nazwa = QString::fromUtf8("wyjazd – tył");
    s.frame_log = true;

    QTemporaryDir dir;
    const QString path = dir.filePath("konfig.ini");
    QVERIFY(config_save(s, path).ok());
    Settings back;
    config_load(back, path, kPrinters);
    // Compared both as saved lines and as whole settings.
    QCOMPARE(config_lines(back), config_lines(s));
    QCOMPARE(back, s);
    // Every field differs from its default, so the comparison sees each key.
    const QStringList defaults = config_lines(Settings{});
    const QStringList saved = config_lines(s);
    // The first 73 lines are the keys; the 74th, log, has no counterpart in the defaults.
    for (int i = 0; i < 73; ++i)
        QVERIFY2(defaults[i] != saved[i], qPrintable(saved[i]));
}

void TestConfigFile::save_failure_message()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/konfig.ini");
    // The folder does not exist, so the write must fail.
    const Result saved = config_save(Settings{}, path);
    QVERIFY(saved.failed());
    // The message is one text with CR between its sentences and the path in quotes.
    QCOMPARE(saved.error.message,
             QStringLiteral("Błąd zapisu pliku konfiguracyjnego \"%1\"!\r"
                            "Prawdopodobnie plik jest zabezpieczony przed zapisem lub "
                            "użytkownik windows nie ma uprawnień do zapisu.\r"
                            "Bieżące ustawienia programu nie zostały zapamiętane.")
                 .arg(path));
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
