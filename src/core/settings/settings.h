#pragma once

#include <QString>
#include <QTime>

// The settings record of `konfig.ini`: one field per key, named by the key,
// holding its built-in default until the file is read. Port numbers 1 to 16
// are COM1 to COM16; 17 means the port is not used.
struct Settings
{
    static constexpr int kNoPort = 17;

    int Numer_portu = 1;
    int Predkosc_transmisji = 9600;
    int Czas_reakcji_opoznienie = 10;
    int Numer_portu2 = kNoPort;
    int Predkosc_transmisji2 = 9600;
    int Numer_portu_wyswietlacz = kNoPort;
    int Predkosc_transmisji_wyswietlacz = 9600;
    QString Jednostka = QStringLiteral("kg");
    bool Tryb_pelnoekranowy = false;
    int Rozmiar_czcionki_tabeli_wazen_pocz = 10;
    int Rozmiar_czcionki_tabeli_wazen_zakon = 10;
    int Rozmiar_czcionki_tabeli_mat_obserw = 10;
    int Ilosc_wazen_zakonczonych = 100;
    QString Nazwa_drukarki;      // the system's current printer at start-up
    QString Nazwa_drukarki_term; // likewise
    int Drukarka_term_pauza = 200;
    int Drukowanie_dok_wazenia = 0;
    int Drukowanie_dok_wazenia_lumo = 3;
    int Domyslny_wydruk_2na1kartce = 2;
    int Domyslny_wydruk_ceny = 1;
    int Domyslny_wydruk_osi = 1;
    bool Drukuj_kod_materialu = true;
    bool Drukuj_kod_kontrahenta = true;
    // The record's check code on the document and the ticket, and the QR
    // code on the document. Off: the pages stay as they always were.
    bool Drukuj_kod_kontrolny = false;
    QString Nazwa_wydruku = QStringLiteral("Protokół wagowy nr");
    QString Stopka_wydruku_linia1 =
        QStringLiteral("Pojazd zważono na elektronicznej wadze samochodowej e = d = 20kg");
    QString Stopka_wydruku_linia2 = QStringLiteral("https://waga.example.org");
    bool Mozliwosc_edycji_numeru_dokumentu_wagowego = true;
    bool Pokaz_materialy_obserwowane = true;
    bool Tylko_admin_usuwa_wazenia_poczatkowe = true;
    bool Tylko_admin_usuwa_wazenia_zakonczone = true;
    bool Tylko_admin_edytuje_wazenia_zakonczone = true;
    bool Tylko_admin_edytuje_klientow = true;
    bool Tylko_admin_edytuje_materialy = true;
    bool Tylko_admin_edytuje_mase = true;
    bool Masa_w_Mg = true;
    bool Automatyczna_tara_pojazdu = true;
    bool Rysunki_wazen = true;
    bool Blad_gdy_brak_nrrej = false;
    bool Blad_gdy_brak_material = false;
    bool Blad_gdy_brak_klient = false;
    bool Wazenia_zakonczone_tylko_dzisiejsze = false;
    bool Wyswietl_0_gdy_brak_polaczenia = false;
    int Typ_korekty_masy = 0;
    int Nowa_numeracja_dokumentu_wagowego = 0;
    QString Format_dokumentu_wagowego = QStringLiteral("dw-%n%/%y%");
    int Sortowanie_tabeli_wazen_poczatkowych = 0;
    int Sortowanie_tabeli_wazen_zakonczonych = 0;
    int Ilosc_miejsc_dziesietnych = 0;
    int Wersja_excel = 0;
    int Maks_czas_miedzy_osiami = 10;
    int Maks_masa_osi = 5000;
    int Min_masa_osi = 100;
    int Numer_portu_drukarki = kNoPort;
    int Predkosc_transmisji_drukarki = 9600;
    int Numer_portu_czytnika_kart = kNoPort;
    int Predkosc_transmisji_czytnika_kart = 9600;
    double Auto_waga_min = 200;
    double Auto_waga_delta = 10;
    int Auto_waga_ilosc = 30;
    bool Auto_waga_auto_wl = false;
    bool Auto_waga_auto_wyl = false;
    QTime Auto_waga_auto_wl_czas = QTime(17, 0);
    QTime Auto_waga_auto_wyl_czas = QTime(7, 0);
    bool Czytnik_dzwiek_ok = false;
    bool Czytnik_dzwiek_blad = false;
    int Szerokosc_okna_kamer = 300;
    bool Kamera1_wlaczona = false;
    bool Kamera2_wlaczona = false;
    bool Kamera3_wlaczona = false;
    QString Kamera1_nazwa;
    QString Kamera2_nazwa;
    QString Kamera3_nazwa;

    // Switched on by the bare line "log"; frames are then appended to log.txt.
    bool frame_log = false;

    // The unit shown beside the live weight.
    QString mass_unit() const { return Masa_w_Mg ? QStringLiteral("Mg") : Jednostka; }

    bool operator==(const Settings &) const = default;
};
