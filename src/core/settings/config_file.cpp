/*
 * Loads and saves konfig.ini through one static table of Key rows, each binding a key name to a
 * Settings member by pointer-to-member, with a Kind that picks how the value is parsed and bounds
 * that check it. config_load indexes the table by name and passes each name=value line to apply,
 * which writes the member only when the value passes, so a rejected value leaves what the record
 * held. config_lines renders each member in table order with value_text, in the form apply reads
 * back, and config_save writes those lines. The exported rate and font lists come from the same
 * arrays the table checks against.
 */
#include "core/settings/config_file.h"

#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QHash>

#include <algorithm>
#include <variant>
#include <vector>

namespace {

// Decides how apply parses a value and which alternative of Key::field it reads: Int, Rate and
// Port hold int members, Flag a bool, Text, Printer and Unit a QString, Real a double and Time a
// QTime; a Key whose kind and field disagree makes std::get throw std::bad_variant_access.
enum class Kind
{
    // Checked against min..max, or against list when one is set.
    Int,
    // Always carries kRates as its list, so only those thirteen values pass.
    Rate,
    // Carries the range 1..16 and no list.
    Port,
    Flag,
    Text,
    // Kept only when it names an installed printer, and then stored in that printer's own
    // spelling.
    Printer,
    // One of four unit texts, read from the value's first two characters.
    Unit,
    Real,
    // Read as two-digit hours and minutes, HH:mm.
    Time
};

// One row of the key table; the helper functions below fill it per kind, so each kind gets exactly
// the bounds it reads.
struct Key
{
    // Matched exactly, case included, against the text before a line's first '=', and written back
    // verbatim by config_lines.
    const char *name;
    Kind kind;
    std::variant<int Settings::*, bool Settings::*, QString Settings::*, double Settings::*,
                 QTime Settings::*>
        field;
    // Int: accepted range (a list where `list` is set); Text: `max` is the
    // length, `min` 1 for a text that means nothing when empty.
    int min = 0;
    // Also the length a Printer value is cut to before it is compared; for Real, min and max are
    // the inclusive bounds of the double.
    int max = 0;
    // When non-null it replaces min..max for the integer kinds; list_size is its element count.
    const int *list = nullptr;
    int list_size = 0;
};

// The accepted serial rates, ascending; serial_rates() hands the same values to the settings
// window.
constexpr int kRates[] = {110,   300,   600,   1200,  2400,  4800,  9600,
                          14400, 19200, 38400, 56000, 57600, 115200};
// The accepted font sizes of the three lists, each also exposed through its own accessor below.
constexpr int kFontsOpen[] = {8, 10, 12, 14, 16, 18, 20, 22, 24};
constexpr int kFontsFinished[] = {8, 10, 12, 14, 16};
constexpr int kFontsObserved[] = {8, 10, 12};

// N is deduced from the array, so list_size always matches the array it points at.
template <std::size_t N> Key int_in(const char *name, int Settings::*f, const int (&list)[N])
{
    return Key{name, Kind::Int, f, 0, 0, list, int(N)};
}
// Both bounds inclusive: int_range(name, f, 0, 200) accepts 0 and 200 and rejects 201.
Key int_range(const char *name, int Settings::*f, int min, int max)
{
    return Key{name, Kind::Int, f, min, max};
}
Key rate(const char *name, int Settings::*f)
{
    return Key{name, Kind::Rate, f, 0, 0, kRates, int(std::size(kRates))};
}
// Port numbers 1..16: a value of 0 or 17 is rejected and the member keeps its previous value.
Key port(const char *name, int Settings::*f)
{
    return Key{name, Kind::Port, f, 1, 16};
}
Key flag(const char *name, bool Settings::*f)
{
    return Key{name, Kind::Flag, f};
}
// min 0: config_load lets a bare "name=" through for these, so a cleared text reads back empty;
// longer values are cut to length.
Key text(const char *name, QString Settings::*f, int length)
{
    return Key{name, Kind::Text, f, 0, length};
}
// The numbering pattern and the document title: empty, every document would
// carry an empty number or title, so an empty value keeps the default.
Key needed_text(const char *name, QString Settings::*f, int length)
{
    // apply never reads min for texts; the min of 1 only makes config_load skip a bare "name="
    // line.
    return Key{name, Kind::Text, f, 1, length};
}
// The int bounds are compared with the parsed double, both inclusive.
Key real(const char *name, double Settings::*f, int min, int max)
{
    return Key{name, Kind::Real, f, min, max};
}
Key time_of_day(const char *name, QTime Settings::*f)
{
    return Key{name, Kind::Time, f};
}

// The key table, in the order in which the file is written.
const std::vector<Key> &keys()
{
    using S = Settings;
    // Built once on first call and never changed afterwards, so pointers to its entries stay valid
    // for the whole program. Its order is the order config_lines writes. Jednostka and the two
    // printer keys are written as Key literals because no helper builds those kinds.
    static const std::vector<Key> table = {
        port("Numer_portu", &S::Numer_portu),
        rate("Predkosc_transmisji", &S::Predkosc_transmisji),
        int_range("Czas_reakcji_opoznienie", &S::Czas_reakcji_opoznienie, 0, 200),
        port("Numer_portu2", &S::Numer_portu2),
        rate("Predkosc_transmisji2", &S::Predkosc_transmisji2),
        port("Numer_portu_wyswietlacz", &S::Numer_portu_wyswietlacz),
        rate("Predkosc_transmisji_wyswietlacz", &S::Predkosc_transmisji_wyswietlacz),
        Key{"Jednostka", Kind::Unit, &S::Jednostka, 0, 2},
        flag("Tryb_pelnoekranowy", &S::Tryb_pelnoekranowy),
        int_in("Rozmiar_czcionki_tabeli_wazen_pocz", &S::Rozmiar_czcionki_tabeli_wazen_pocz,
               kFontsOpen),
        int_in("Rozmiar_czcionki_tabeli_wazen_zakon", &S::Rozmiar_czcionki_tabeli_wazen_zakon,
               kFontsFinished),
        int_in("Rozmiar_czcionki_tabeli_mat_obserw", &S::Rozmiar_czcionki_tabeli_mat_obserw,
               kFontsObserved),
        int_range("Ilosc_wazen_zakonczonych", &S::Ilosc_wazen_zakonczonych, 100, 1000),
        Key{"Nazwa_drukarki", Kind::Printer, &S::Nazwa_drukarki, 0, 255},
        Key{"Nazwa_drukarki_term", Kind::Printer, &S::Nazwa_drukarki_term, 0, 255},
        int_range("Drukarka_term_pauza", &S::Drukarka_term_pauza, 0, 1000),
        int_range("Drukowanie_dok_wazenia", &S::Drukowanie_dok_wazenia, 0, 3),
        int_range("Drukowanie_dok_wazenia_lumo", &S::Drukowanie_dok_wazenia_lumo, 0, 3),
        int_range("Domyslny_wydruk_2na1kartce", &S::Domyslny_wydruk_2na1kartce, 1, 3),
        int_range("Domyslny_wydruk_ceny", &S::Domyslny_wydruk_ceny, 1, 3),
        int_range("Domyslny_wydruk_osi", &S::Domyslny_wydruk_osi, 1, 3),
        flag("Drukuj_kod_materialu", &S::Drukuj_kod_materialu),
        flag("Drukuj_kod_kontrahenta", &S::Drukuj_kod_kontrahenta),
        flag("Drukuj_kod_kontrolny", &S::Drukuj_kod_kontrolny),
        needed_text("Nazwa_wydruku", &S::Nazwa_wydruku, 30),
        text("Stopka_wydruku_linia1", &S::Stopka_wydruku_linia1, 100),
        text("Stopka_wydruku_linia2", &S::Stopka_wydruku_linia2, 100),
        flag("Mozliwosc_edycji_numeru_dokumentu_wagowego",
             &S::Mozliwosc_edycji_numeru_dokumentu_wagowego),
        flag("Pokaz_materialy_obserwowane", &S::Pokaz_materialy_obserwowane),
        flag("Tylko_admin_usuwa_wazenia_poczatkowe", &S::Tylko_admin_usuwa_wazenia_poczatkowe),
        flag("Tylko_admin_usuwa_wazenia_zakonczone", &S::Tylko_admin_usuwa_wazenia_zakonczone),
        flag("Tylko_admin_edytuje_wazenia_zakonczone", &S::Tylko_admin_edytuje_wazenia_zakonczone),
        flag("Tylko_admin_edytuje_klientow", &S::Tylko_admin_edytuje_klientow),
        flag("Tylko_admin_edytuje_materialy", &S::Tylko_admin_edytuje_materialy),
        flag("Tylko_admin_edytuje_mase", &S::Tylko_admin_edytuje_mase),
        flag("Masa_w_Mg", &S::Masa_w_Mg),
        flag("Automatyczna_tara_pojazdu", &S::Automatyczna_tara_pojazdu),
        flag("Rysunki_wazen", &S::Rysunki_wazen),
        flag("Blad_gdy_brak_nrrej", &S::Blad_gdy_brak_nrrej),
        flag("Blad_gdy_brak_material", &S::Blad_gdy_brak_material),
        flag("Blad_gdy_brak_klient", &S::Blad_gdy_brak_klient),
        flag("Wazenia_zakonczone_tylko_dzisiejsze", &S::Wazenia_zakonczone_tylko_dzisiejsze),
        flag("Wyswietl_0_gdy_brak_polaczenia", &S::Wyswietl_0_gdy_brak_polaczenia),
        int_range("Typ_korekty_masy", &S::Typ_korekty_masy, 0, 1),
        int_range("Nowa_numeracja_dokumentu_wagowego", &S::Nowa_numeracja_dokumentu_wagowego, 0, 3),
        needed_text("Format_dokumentu_wagowego", &S::Format_dokumentu_wagowego, 200),
        int_range("Sortowanie_tabeli_wazen_poczatkowych", &S::Sortowanie_tabeli_wazen_poczatkowych,
                  0, 1),
        int_range("Sortowanie_tabeli_wazen_zakonczonych", &S::Sortowanie_tabeli_wazen_zakonczonych,
                  0, 3),
        int_range("Ilosc_miejsc_dziesietnych", &S::Ilosc_miejsc_dziesietnych, 0, 3),
        int_range("Wersja_excel", &S::Wersja_excel, 0, 1),
        int_range("Maks_czas_miedzy_osiami", &S::Maks_czas_miedzy_osiami, 1, 30),
        int_range("Maks_masa_osi", &S::Maks_masa_osi, 0, 10000),
        int_range("Min_masa_osi", &S::Min_masa_osi, 0, 10000),
        port("Numer_portu_drukarki", &S::Numer_portu_drukarki),
        rate("Predkosc_transmisji_drukarki", &S::Predkosc_transmisji_drukarki),
        port("Numer_portu_czytnika_kart", &S::Numer_portu_czytnika_kart),
        rate("Predkosc_transmisji_czytnika_kart", &S::Predkosc_transmisji_czytnika_kart),
        real("Auto_waga_min", &S::Auto_waga_min, 0, 10000),
        real("Auto_waga_delta", &S::Auto_waga_delta, 0, 10000),
        int_range("Auto_waga_ilosc", &S::Auto_waga_ilosc, 5, 200),
        flag("Auto_waga_auto_wl", &S::Auto_waga_auto_wl),
        flag("Auto_waga_auto_wyl", &S::Auto_waga_auto_wyl),
        time_of_day("Auto_waga_auto_wl_czas", &S::Auto_waga_auto_wl_czas),
        time_of_day("Auto_waga_auto_wyl_czas", &S::Auto_waga_auto_wyl_czas),
        flag("Czytnik_dzwiek_ok", &S::Czytnik_dzwiek_ok),
        flag("Czytnik_dzwiek_blad", &S::Czytnik_dzwiek_blad),
        int_range("Szerokosc_okna_kamer", &S::Szerokosc_okna_kamer, 100, 10000),
        flag("Kamera1_wlaczona", &S::Kamera1_wlaczona),
        flag("Kamera2_wlaczona", &S::Kamera2_wlaczona),
        flag("Kamera3_wlaczona", &S::Kamera3_wlaczona),
        text("Kamera1_nazwa", &S::Kamera1_nazwa, 100),
        text("Kamera2_nazwa", &S::Kamera2_nazwa, 100),
        text("Kamera3_nazwa", &S::Kamera3_nazwa, 100),
    };
    return table;
}

// A decimal integer: optional sign and digits only.
bool strict_int(const QString &text, int *value)
{
    // Empty text is rejected before the character loop.
    if (text.isEmpty())
        return false;
    // A sign is allowed only as the first character: "+15" and "-3" pass, "1-5" fails here, and a
    // lone "-" passes the loop but fails in toInt.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && !c.isDigit())
            return false;
        // QChar::isDigit also accepts digits of other scripts; this keeps only ASCII characters.
        if (c.unicode() > 127)
            return false;
    }
    bool ok = false;
    // Base 10 is fixed, so "010" is ten; ok is false when the value does not fit an int, and
    // *value is then left untouched.
    const int v = text.toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// Only ASCII digits, with no sign and not empty; it is called on two-character fields, so toInt
// cannot overflow here.
bool digits_only(const QString &text, int *value)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return false;
    *value = text.toInt();
    return true;
}

// A listed key ignores min and max: a rate key accepts 9600 and rejects 9601; otherwise the
// inclusive range decides.
bool accepted_int(const Key &key, int v)
{
    if (key.list)
        return std::find(key.list, key.list + key.list_size, v) != key.list + key.list_size;
    return v >= key.min && v <= key.max;
}

// Writes the member only when the value passes its kind's check; otherwise the member keeps its
// value, so when a key is repeated in the file the last accepted value wins.
void apply(Settings &s, const Key &key, const QString &value, const QStringList &printers)
{
    switch (key.kind) {
    case Kind::Int:
    case Kind::Rate:
    case Kind::Port: {
        int v = 0;
        // The value is cut to 12 characters before parsing, so longer input is judged on its first
        // 12 characters only.
        if (strict_int(value.left(12), &v) && accepted_int(key, v))
            s.*std::get<int Settings::*>(key.field) = v;
        break;
    }
    case Kind::Flag:
        // Never rejected: any value beginning with '1' is true and anything else ("0", "yes", "2")
        // is false; config_lines writes "1" or "0".
        s.*std::get<bool Settings::*>(key.field) = value.startsWith(QLatin1Char('1'));
        break;
    case Kind::Text:
        // Truncated to the key's length and never rejected here.
        s.*std::get<QString Settings::*>(key.field) = value.left(key.max);
        break;
    case Kind::Unit: {
        // Only the first two characters count: "kg" and "t" pass, "lbs" is read as "lb", and
        // "tons" is read as "to" and rejected.
        const QString unit = value.left(2);
        static const QStringList units = {QStringLiteral("kg"), QStringLiteral("g"),
                                          QStringLiteral("t"), QStringLiteral("lb")};
        if (units.contains(unit))
            s.*std::get<QString Settings::*>(key.field) = unit;
        break;
    }
    case Kind::Printer: {
        const QString name = value.left(key.max);
        // The first installed printer that matches without regard to case wins, and its installed
        // spelling is stored; with no match the member is left as it was.
        for (const QString &p : printers) {
            if (p.compare(name, Qt::CaseInsensitive) == 0) {
                s.*std::get<QString Settings::*>(key.field) = p;
                break;
            }
        }
        break;
    }
    case Kind::Real: {
        double v = 0;
        // Bounds are inclusive: for Auto_waga_min, 10000 passes and 10000.5 does not.
        if (parse_number(value.left(12), &v) && v >= key.min && v <= key.max)
            s.*std::get<double Settings::*>(key.field) = v;
        break;
    }
    case Kind::Time: {
        // Hours come from characters 0-1 and minutes from 3-4: "08:45" gives 8:45, "8:45" fails
        // because "8:" is not all digits, and QTime::isValid rejects "24:00" and "12:60".
        int h = -1, m = -1;
        if (digits_only(value.mid(0, 2), &h) && digits_only(value.mid(3, 2), &m) &&
            QTime::isValid(h, m, 0))
            s.*std::get<QTime Settings::*>(key.field) = QTime(h, m);
        break;
    }
    }
}

// std::visit dispatches on the member pointer's type, and each branch produces text that apply
// accepts back: ints as decimal, flags as "1"/"0", times as "HH:mm", and doubles through mass_text
// with Ilosc_miejsc_dziesietnych decimals.
QString value_text(const Settings &s, const Key &key)
{
    return std::visit(
        [&](auto member) -> QString {
            using T = std::decay_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, int>)
                return QString::number(s.*member);
            else if constexpr (std::is_same_v<T, bool>)
                return (s.*member) ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, QString>)
                return s.*member;
            else if constexpr (std::is_same_v<T, double>)
                return mass_text(s.*member, s.Ilosc_miejsc_dziesietnych);
            else
                return (s.*member).toString(QStringLiteral("HH:mm"));
        },
        key.field);
}

} // namespace

// Overlays the file's values on the record passed in, in file order; keys absent from the file
// keep what settings already held.
Result config_load(Settings &settings, const QString &path, const QStringList &installed_printers)
{
    // No konfig.ini is a new folder's defaults; one that cannot be read is
    // not: a station must not weigh, number or save with defaults then.
    QStringList lines;
    // A read error is returned before the record is touched.
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    // Rebuilt on each call from the static table, whose entries outlive every lookup.
    QHash<QString, const Key *> by_name;
    for (const Key &k : keys())
        by_name.insert(QString::fromLatin1(k.name), &k);
    for (const QString &line : lines) {
        // Only the exact line "log" turns the frame log on; nothing in the file turns it off.
        if (line == QLatin1String("log")) {
            settings.frame_log = true;
            continue;
        }
        // The first '=' splits the line, so a value may itself contain '='; a line with no '=' is
        // ignored.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // An unknown or differently cased name gives null, and the line is skipped.
        const Key *key = by_name.value(line.left(eq));
        if (!key)
            continue;
        // A line ending with "=" is skipped, except for free texts: config_save
        // writes a cleared text that way, and it must read back cleared.
        if (eq == line.size() - 1 && (key->kind != Kind::Text || key->min > 0))
            continue;
        apply(settings, *key, line.mid(eq + 1), installed_printers);
    }
    // Reached whether or not any line was accepted; rejected values produce no error.
    return Result::done();
}

// Each key appears once, in table order, followed by "log" only when frame_log is set, matching
// what config_load reads.
QStringList config_lines(const Settings &settings)
{
    QStringList lines;
    for (const Key &k : keys())
        lines << QString::fromLatin1(k.name) + QLatin1Char('=') + value_text(settings, k);
    if (settings.frame_log)
        lines << QStringLiteral("log");
    return lines;
}

Result config_save(const Settings &settings, const QString &path)
{
    // On failure the store's error is replaced by a file error that names the path and carries the
    // operator's message from config_save_error_text, while keeping the store's detail.
    Result written = write_lines(path, config_lines(settings));
    if (written.failed())
        written.error =
            StoreError::of_file(path, config_save_error_text(path), written.error.detail);
    return written;
}

namespace {
// Copies a fixed array into a QList for the accessors below.
template <std::size_t N> QList<int> as_list(const int (&values)[N])
{
    return QList<int>(std::begin(values), std::end(values));
}
} // namespace

// Built once from kRates, so the rates the settings window offers are the ones a rate key accepts.
const QList<int> &serial_rates()
{
    static const QList<int> list = as_list(kRates);
    return list;
}

const QList<int> &open_list_font_sizes()
{
    static const QList<int> list = as_list(kFontsOpen);
    return list;
}

const QList<int> &finished_list_font_sizes()
{
    static const QList<int> list = as_list(kFontsFinished);
    return list;
}

const QList<int> &observed_list_font_sizes()
{
    static const QList<int> list = as_list(kFontsObserved);
    return list;
}

// Three Polish sentences joined by single CR characters, with the path quoted in the first.
QString config_save_error_text(const QString &path)
{
    const QChar cr = QLatin1Char('\r');
    return QStringLiteral("Błąd zapisu pliku konfiguracyjnego \"") + path + QStringLiteral("\"!") +
           cr +
           QStringLiteral("Prawdopodobnie plik jest zabezpieczony przed zapisem lub użytkownik "
                          "windows nie ma uprawnień do zapisu.") +
           cr + QStringLiteral("Bieżące ustawienia programu nie zostały zapamiętane.");
}
