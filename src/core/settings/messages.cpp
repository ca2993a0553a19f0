/*
 * Keeps the program's user-visible texts by key. A MessageTable starts from the built-in Polish
 * texts of kMessages plus the store's messages; a translation may then replace the text of any key
 * the table already holds, and windows ask for texts by key. A StoreError that carries a key is
 * worded from the table with its arguments filled in, or falls back to the error's own text. keys
 * and default_text read the built-in arrays directly, so they describe the defaults whatever a
 * translation has set.
 */
#include "core/settings/messages.h"

#include "core/store/store_messages.h"

#include <QtGlobal>

namespace {

// A built-in entry: both pointers point at string literals in static storage, so the array can be
// constexpr and read before any table exists.
struct Message
{
    // ASCII key text, converted with fromLatin1; it is the spelling that translation files and
    // callers of text() use.
    const char *key;
    // Decoded with fromUtf8 each time a table is filled or a default is asked for.
    const char *text; // UTF-8
};

// Built-in Polish texts. Later subsystems add their keys here, each starting
// with the prefix of a section of the message translation (message_section),
// and their German text to data/translation/tr_m_de.ini.
constexpr Message kMessages[] = {
    // Main window
    {"M_FMAIN_SIMULATION", "symulacja (przyciski -/+)"},
    // List of automatically captured weighings
    {"M_FAUTOADD_WEIGHTS_WEIGHT_NOT_SELECTED", "Nie wybrano żadnego ważenia!"},
    {"M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_WEIGHT", "Czy napewno usunąć ważenie:"},
    {"M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_ALL_WEIGHTS", "Czy napewno usunąć wszystkie ważenia?"},
    // The indicator's last readings disagree (its frames have no check value)
    {"M_FMAIN_WEIGHT_NOT_STEADY",
     "Wskazanie wagi nie jest jeszcze ustalone: ostatnie odczyty wskaźnika różnią się. Ważenie "
     "nie zostało rozpoczęte. Poczekaj, aż wskazanie się ustali, i spróbuj ponownie."},
    // A weight for trade: the rules of the indicator's data plate
    {"M_FMAIN_WEIGHT_MOTION",
     "Waga w ruchu: wskazanie nie było stałe (w granicach 1 działki) przez %1 s. Ważenie nie "
     "zostało wykonane. Poczekaj, aż pojazd stanie nieruchomo, i spróbuj ponownie."},
    {"M_FMAIN_WEIGHT_NO_ZERO",
     "Waga nie wróciła do zera od poprzedniego zapisanego ważenia. Ważenie następnego pojazdu "
     "nie zostało wykonane: poprzedni pojazd musi zjechać z wagi, a waga pokazać zero."},
    {"M_FMAIN_WEIGHT_OVERLOAD",
     "PRZECIĄŻENIE: masa przekracza obciążenie maksymalne wagi (Max %1 kg). Ważenie nie zostało "
     "wykonane."},
    {"M_FMAIN_WEIGHT_BELOW_MINIMUM",
     "Masa poniżej obciążenia minimalnego wagi (Min %1 kg). Ważenie nie zostało wykonane."},
    {"M_FMAIN_WEIGHT_BELOW_ZERO",
     "Wskazanie wagi poniżej zera. Ważenie nie zostało wykonane. Wyzeruj wagę i spróbuj "
     "ponownie."},
    // Changes of data that another station made first
    {"M_FMAIN_OPEN_WEIGHT_GONE",
     "Ważenie początkowe nr %1 (%2, %3) nie znajduje się już na liście samochodów na placu: "
     "zostało zakończone lub usunięte na innym stanowisku. Nic nie zostało zapisane ani "
     "wydrukowane. Listy zostały odczytane ponownie."},
    {"M_FMAIN_FINISHED_WEIGHT_GONE",
     "Ważenie zakończone nr %1 (%2, %3) nie znajduje się już w swoim pliku: zostało zmienione "
     "lub usunięte na innym stanowisku. Nic nie zostało zmienione. Lista została odczytana "
     "ponownie."},
    {"M_FMAIN_WEIGHT_CHANGED_ELSEWHERE",
     "Ważenie nr %1 (%2, %3) zostało zmienione na innym stanowisku, gdy ten dokument był "
     "otwarty. Nic nie zostało zapisane ani wydrukowane. Otwórz ważenie ponownie."},
    {"M_FCLIENT_CLIENT_GONE",
     "Wskazany kontrahent nie występuje już w pliku z kontrahentami (mógł zostać zmieniony na "
     "innym stanowisku). Lista została odczytana ponownie."},
    {"M_FMATERIAL_MATERIAL_GONE",
     "Wskazany materiał nie występuje już w pliku z materiałami (mógł zostać zmieniony na innym "
     "stanowisku). Lista została odczytana ponownie."},
    {"M_FCAR_CAR_GONE",
     "Wskazany pojazd nie występuje już w pliku z pojazdami (mógł zostać zmieniony na innym "
     "stanowisku). Lista została odczytana ponownie."},
    {"M_FWEIGHT_NOT_STORED",
     "Nie udało się zapisać ważenia w pliku „%1”! Ważenie NIE zostało zapisane i nic nie zostało "
     "zmienione. Sprawdź dysk lub połączenie z serwerem i naciśnij OK ponownie."},
    {"M_FWEIGHT_SAME_SECOND",
     "Drugie ważenie nie może mieć tej samej chwili co pierwsze (%1): zapisane tak ważenie "
     "byłoby odczytane jako jednorazowe. Ważenie nie zostało zapisane. Naciśnij OK ponownie za "
     "sekundę."},
    {"M_FMAIN_DOC_COUNTER_UNREADABLE",
     "Nie można odczytać numeru następnego dokumentu z pliku „%1”: %2. Ważenie nie zostało "
     "zapisane. Popraw plik (pierwszy wiersz: liczba całkowita) i spróbuj ponownie."},
    {"M_FMAIN_STOCK_NOT_CHANGED",
     "Ważenie zostało zapisane, ale stan magazynu materiału nie został zmieniony:"},
    {"M_FMAIN_NO_PRINTER_INSTALLED",
     "Żadna drukarka nie jest zainstalowana. Program wymaga aby na komputerze była zainstalowana "
     "conajmniej jedna drukarka."},
    {"M_FMAIN_NO_SPACE_ON_DISK",
     "Zbyt mało wolnego miejsca na dysku! Program potrzebuje około 2MB wolnej przestrzeni."},
    {"M_FMAIN_NO_CONNECTION_WITH_SCALE1", "Brak połączenia z wagą."},
    {"M_FMAIN_NO_CONNECTION_WITH_SCALE2", "Sprawdź ustawienia portu RS232."},
    {"M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED1", "Nie wybrano żadnego ważenia początkowego."},
    {"M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED2",
     "Wskaż najpierw ważenie początkowe z listy \"samochodów na placu\"."},
    {"M_FMAIN_CONFIRM_DELETE_BEGINNING_WEIGHT",
     "Czy napewno usunąć ważenie początkowe zarejestrowane"},
    {"M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED1", "Nie wybrano żadnego ważenia zakończonego."},
    {"M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED2", "Wskaż najpierw ważenie zakończone z listy."},
    {"M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT1", "Czy napewno usunąć ważenie zakończone?"},
    {"M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT2", "nr dok.:"},
    {"M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT3", "czas:"},
    {"M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT1", "Czy napewno edtować ważenie zakończone?"},
    {"M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT2", "nr dok.:"},
    {"M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT3", "czas:"},
    {"M_FMAIN_CANT_EDIT_MULTIPLE_WEIGHTING", "Nie można edytować ważenia wielokrotnego."},
    {"M_FMAIN_EDIT_FINISHED_ADMIN_ONLY", "Tylko administrator może edytować ważenia zakończone."},
    // Keys a site's translation file may carry; no window of this program
    // shows them, so their defaults only keep the table whole.
    {"M_FMAIN_NONE_THERMAL_PRINTER", "brak drukarki termicznej"},
    {"M_FMAIN_NONE_WEIGHT2", "brak wagi 2"},
    {"M_FMAIN_NO_COM_CONNECTION", "Brak połączenia z portem COM."},
    {"M_FMAIN_SETTING_CAR_TARE", "Ustawienie tary pojazdu i przyczepy:"},
    {"M_FMAIN_ENTER_REGISTRY", "Podaj nr rejestracyjny pojazdu:"},
    {"M_FMAIN_ENTER_REGISTRY2", "Podaj nr rejestracyjny przyczepy (lub pusty gdy brak przyczepy):"},
    {"M_FMAIN_MEMO_ALREADY_EXISTS", "W pamięci znajduje się już masa zapisana wcześniej:"},
    {"M_FMAIN_MEMO_ALREADY_EXISTS_OPTIONS", "Wybierz jedną z opcji:"},
    {"M_FMAIN_MEMO_ALREADY_EXISTS_OPT_YES",
     "[Tak] aby dodać masę aktualną do masy zapisanej wcześniej,"},
    {"M_FMAIN_MEMO_ALREADY_EXISTS_OPT_NO",
     "[Nie] aby zapisać w pamięci masę aktualną (masa zapisana wcześniej zostanie utracona),"},
    {"M_FMAIN_MEMO_ALREADY_EXISTS_OPT_CANCEL",
     "[Anuluj] aby nie zmieniać masy znajdującej się w pamięci."},
    {"M_FMAIN_MEMO_VALUE", "W pamięci zapisana jest masa:"},
    {"M_FMAIN_CHANGE_MAX_AXIS_WEIGHT", "Zmiana maks. masy / oś"},
    {"M_FMAIN_ENTER_MAX_AXIS_WEIGHT", "Podaj nową maksymalną masę (nacisk) / oś:"},
    {"M_FMAIN_CONFIRM_DELETE_WHEEL_WEIGHT", "Czy napewno usunąć ważenie?"},
    {"M_FMAIN_NO_CURRENT_WHEELS_WEIGHT", "Aktualnie nie jest wykonywane ważenie."},
    {"M_FMAIN_WHEELS_READY", "Można ważyć"},
    {"M_FMAIN_WHEELS_IN_PROGRESS", "Trwa ważenie"},
    {"M_FMAIN_WHEELS_FINNISHED", "Ważenie zakończone"},
    // Weighing document
    {"M_FWEIGHT_BEGINNING_WEIGHT", "WAŻENIE POCZĄTKOWE"},
    {"M_FWEIGHT_ENDING_WEIGHT", "WAŻENIE KOŃCOWE"},
    {"M_FWEIGHT_EDIT_BEGINNING_WEIGHT", "EDYCJA DOKUMENTU WAŻENIA"},
    {"M_FWEIGHT_MIDDLE_WEIGHT", "WAŻENIE POŚREDNIE"},
    {"M_FWEIGHT_SINGLE_WEIGHT", "WAŻENIE POJEDYNCZE"},
    {"M_FWEIGHT_EDIT_FINNISHED_WEIGHT", "EDYCJA ZAKOŃCZONEGO WAŻENIA"},
    {"M_FWEIGHT_LOADING", "wydanie (załadunek)"},
    {"M_FWEIGHT_UNLOADING", "przyjęcie (rozładunek)"},
    {"M_FWEIGHT_DOC_NUM_CANT_BE_EMPTY", "Numer dokumentu wagowego nie może być pusty!"},
    {"M_FWEIGHT_REG_NUM_CANT_BE_EMPTY", "Numer rejestracyjny nie może być pusty!"},
    {"M_FWEIGHT_MAT_CODE_CANT_BE_EMPTY", "Kod materiału nie może być pusty!"},
    {"M_FWEIGHT_MAT_NAME_CANT_BE_EMPTY", "Nazwa materiału nie może być pusta!"},
    {"M_FWEIGHT_CLI_CODE_CANT_BE_EMPTY", "Kod kontrahenta nie może być pusty!"},
    {"M_FWEIGHT_CLI_NAME_CANT_BE_EMPTY", "Nazwa kontrahenta nie może być pusta!"},
    {"M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC", "Masa opakowania musi być wartością liczbową!"},
    {"M_FWEIGHT_PRICE_NOT_NUMERIC", "Cena musi być wartością liczbową!"},
    {"M_FWEIGHT_WRONG_WEIGHT", "Błędna wartość!"},
    {"M_FWEIGHT_CHANGE_WEIGHT", "Zmiana masy"},
    {"M_FWEIGHT_ENTER_WEIGHT", "Podaj nową masę:"},
    {"M_FWEIGHT_CHANGE_DATE", "Zmiana daty ważenia"},
    {"M_FWEIGHT_ENTER_DATE", "Podaj nową datę w formacie: RRRR-MM-DD"},
    {"M_FWEIGHT_WRONG_DATE_FORMAT", "Błędny format daty!"},
    {"M_FWEIGHT_CHANGE_TIME", "Zmiana czasu ważenia"},
    {"M_FWEIGHT_ENTER_TIME", "Podaj nowy czas w formacie: GG:MM:SS"},
    {"M_FWEIGHT_WRONG_TIME_FORMAT", "Błędny format godziny!"},
    {"M_FWEIGHT_NO_WEIGHT_IN_MEMO", "Błąd! Brak masy zapisanej w pamięci."},
    {"M_FWEIGHT_CONFIRM_ADDING_WEIGHT_FROM_MEMO", "Czy napewno dodać masę zapisaną w pamięci:"},
    {"M_FWEIGHT_CHANGE_WEIGHT_BEG", "Zmiana masy (ważenie początkowe)"},
    {"M_FWEIGHT_CHANGE_WEIGHT_END", "Zmiana masy (ważenie końcowe)"},
    {"M_FWEIGHT_CHANGE_TARE", "Zmiana tary"},
    {"M_FWEIGHT_ENTER_TARE", "Podaj nową tarę"},
    {"M_FWEIGHT_NONE", "<brak>"},
    {"M_FMAIN_CONFIRM_PRINT_LVSITE",
     "Czy napewno drukować tabelę ważeń początkowych (\"samochody na placu\")?"},
    {"M_FMAIN_REPORT_DATE", "Data sporządzenia raportu: "},
    {"M_FMAIN_END_OF_REPORT", "Koniec raportu."},

    // Weighing report window
    {"M_FREPORT_PRINTER_TITLE", "Raport ważeń "},
    {"M_FREPORT_TITLE", "Raport ważeń końcowych przeprowadzonych w dniach: "},
    {"M_FREPORT_FILENAME", "raport ważeń"},
    {"M_FREPORT_OVERWRITE", "Plik docelowy już istnieje, czy nadpisać go?"},
    {"M_FREPORT_NOEXCEL_ERROR", "Błąd! Brak zainstalowanego programu Excel."},
    {"M_FREPORT_WEIGHTING_NOT_SELECTED1", "Nie zaznaczono żadnego dokumentu wagowego."},
    {"M_FREPORT_WEIGHTING_NOT_SELECTED2",
     "Najpierw zaznacz odpowiednie ważenie (wiersz w tabeli raportu)."},
    {"M_FREPORT_REPORT_PRINTED", "Raport wysłano do drukarki."},
    {"M_FREPORT_REPORT_SAVED", "Raport zapisano do pliku:"},
    {"M_FREPORT_NO_RESULTS", "<brak ważeń>"},
    {"M_FREPORT_DATE_BEG_MUST_BE_EARLIER", "Data początkowa musi być wcześniejsza od końcowej!"},
    {"M_FREPORT_CONFIRM_PRINT_A4_PRINTER", "Czy wydrukować dokument ważenia na drukarce A4?"},
    {"M_FREPORT_CONFIRM_PRINT_THERMAL_PRINTER",
     "Czy wydrukować dokument ważenia na drukarce termicznej?"},
    {"M_FREPORT_CONFIRM_PRINT_THERMAL_FISCAL_PRINTER1",
     "Czy wydrukować dokument ważenia na drukarce fiskalnej?"},
    {"M_FREPORT_CONFIRM_PRINT_THERMAL_FISCAL_PRINTER2", "Sprawdź, czy drukarka jest włączona."},
    {"M_FREPORT_REPORT_IS_EMPTY", "Raport jest pusty!"},
    // Limits that cut what a report or a card reads
    {"M_FREPORT_WASTE_MONTH_CUT",
     "Miesiąc %1 ma więcej ważeń zakończonych, niż karty odczytują (%2): %3 ważeń pominięto. "
     "Karty tego miesiąca są niepełne."},
    {"M_FREPORT_TEMPLATE_REPORT_CUT",
     "Raport obejmuje tylko pierwsze %1 ważeń: %2 ważeń spełniających kryteria pominięto. "
     "Wybierz krótszy okres."},
    {"M_FREPORT_CONFIRM_PRINTING_REPORT", "Czy napewno drukować raport ważeń końcowych?"},

    // Texts of the weighing document page
    {"M_FPRINT_BOX", "Opak."},
    {"M_FPRINT_BOX_NAME", "Nazwa opak.:"},
    {"M_FPRINT_CAR_WEIGHT", "Masa pojazdu:"},
    {"M_FPRINT_MAT_WEIGHT", "Masa ładunku:"},
    {"M_FPRINT_GROSS_WEIGHT", "Masa brutto"},
    {"M_FPRINT_NET_WEIGHT", "Masa netto"},
    {"M_FPRINT_PRICE_1KG", "Cena 1"},
    {"M_FPRINT_VALUE", "Wartość"},
    {"M_FPRINT_CURRENCY", "zł"},
    {"M_FPRINT_CLIENT", "Kontrahent:"},
    {"M_FPRINT_MATERIAL", "Materiał"},
    {"M_FPRINT_CODE", "kod"},
    {"M_FPRINT_WEIGHT_TIME", "Czas ważenia"},
    // No label of the page uses it; translation files carry it, so it stays.
    {"M_FPRINT_WEIGHT_TIME2", "Czas ważenia:"},
    {"M_FPRINT_WAITING_TIME", "Czas postoju pojazdu:"},
    {"M_FPRINT_WEIGHT_FIRST_TIME", "Pierwsze ważenie dnia:"},
    {"M_FPRINT_WEIGHT_LAST_TIME", "Ostatnie ważenie dnia:"},
    {"M_FPRINT_INFO", "Uwagi:"},
    {"M_FPRINT_CITY", "Miasto przezn.:"},
    {"M_FPRINT_USER_SIGNATURE", "Podpis operatora wagi:"},
    {"M_FPRINT_DRIVER_SIGNATURE", "Podpis kierowcy pojazdu:"},
    {"M_FPRINT_DOUBLE_NOT_FIT_ONPAGE1", "Wydruk podwójny nie zmieści się na jednej kartce."},
    {"M_FPRINT_DOUBLE_NOT_FIT_ONPAGE2",
     "Aby wykonać wydruk podwójny na jednej kartce wyłącz drukowanie osi."},
    {"M_FPRINT_OVERLOAD_CONTROL", "Wynik kontroli"},
    {"M_FPRINT_WARNING_OVERLOAD", "UWAGA - przeciążenie!"},
    {"M_FPRINT_WEIGHT_DOC_ORIGINAL", "ORYGINAŁ"},
    {"M_FPRINT_WEIGHT_DOC_COPY", "KOPIA"},
    {"M_FPRINT_REGISTRATION_NUMBER", "Numer rejestracyjny pojazdu:"},
    {"M_FPRINT_REGISTRATION_NUMBER2", "przyczepa:"},
    {"M_FPRINT_DATE", "dnia:"},
    {"M_FPRINT_NIP", "NIP:"},
    {"M_FPRINT_TRANSPORT", "Transport:"},
    {"M_FPRINT_SINGLE_WEIGHT_TIME", "Ważenie dnia:"},
    {"M_FPRINT_TOTAL", "Razem:"},
    {"M_FPRINT_TARE", "Tara"},
    {"M_FPRINT_GROSS", "Brutto"},
    {"M_FPRINT_NET", "Netto"},
    {"M_FPRINT_VAT", "Vat"},
    {"M_FPRINT_HOURS", "godz."},
    {"M_FPRINT_MINUTES", "min."},

    // Ticket window
    {"M_FPRINT_COMPORTPRINTER_NO_CONNECTION",
     "Brak połączenia z drukarką. Wybierz [Ustawienia], zakładka [Drukarka term.] i sprawdź "
     "ustawienia portu RS232."},
    {"M_FPARAMS_CONFIRM_COMPORTPRINTER_TEST_COMPLETED", "Wydruk testowy zakończony."},

    // Settings window
    {"M_FPARAMS_COM_SCALE1_USED_BY_SCALE21", "Port dla [wagi 1] jest już używany przez [wagę 2]!"},
    {"M_FPARAMS_COM_SCALE1_USED_BY_SCALE22", "[Waga 2] zostanie wyłączona."},
    {"M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM1",
     "Port dla [wagi 1] jest już używany przez drukarkę termiczną!"},
    {"M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM2", "Drukarka termiczna zostanie wyłączona."},
    {"M_FPARAMS_COM_SCALE2_USED_BY_PRTTERM",
     "Port dla [wagi 2] jest już używany przez drukarkę termiczną!"},
    {"M_FPARAMS_COM_SCALE2_USED_BY_SCALE1", "Port dla [wagi 2] jest już używany przez [wagę 1]!"},
    {"M_FPARAMS_COM_PRTTERM_USED_BY_SCALE1",
     "Port dla drukarki termicznej jest już używany przez [wagę 1]!"},
    {"M_FPARAMS_COM_PRTTERM_USED_BY_SCALE2",
     "Port dla drukarki termicznej jest już używany przez [wagę 2]!"},
    {"M_FPARAMS_WRONG_NEXT_WEIGHTDOC_FORMAT",
     "Numer następnego dokumentu musi być liczbą całkowitą!"},
    {"M_FPARAMS_AUTOADD_MIN_NOT_NUMERIC", "Błędna wartość! Masa musi być liczbą!"},
    {"M_FPARAMS_AUTOADD_DELTA_NOT_NUMERIC",
     "Błędna wartość! Kryterium stabilizacji musi być liczbą!"},
    {"M_FPARAMS_WRONG_AUTOADD_TIME_FORMAT",
     "Błędna wartość! Wprowadź czas w formacie: GG:MM (np. \"08:45\")!"},
    {"M_FPARAMS_HELP_AUTOADD_AUTO_ENABLE_TIME", "Format czasu: GG:MM"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT1", "Format dokumentu ważenia może zawierać:"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT2", "%n%  - numer następnego dokumentu wagowego"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT3", "%y%  - bierzący rok"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT4", "%m%  - bierzący miesiąc"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT5", "%d%  - bierzący dzień"},
    {"M_FPARAMS_WEIGHTDOC_FORMAT_HINT6", "np.: dok %n%/%y%-%m%-%d% --> dok 10/2012-03-15"},
    {"M_FPARAMS_HELP_PRINT_HEADER1", "Nagłówek dokumentu ważenia może zawierać:"},
    {"M_FPARAMS_HELP_PRINT_HEADER2",
     "%typ%  - typ dokumentu: \"WZ\" lub \"PZ\", w zależności od ważenia: załadunek lub "
     "rozładunek"},
    {"M_FPARAMS_HELP_PRINT_HEADER3", "np.: Dokument %typ% nr --> Dokument WZ nr"},
    {"M_FPARAMS_SAVING_COMPR_DATA", "Skompresowanie i zapisanie wszystkich danych programu "
                                    "(ważenia, kontrahenci, pojazdy itp.) we wskazanym katalogu."},
    {"M_FPARAMS_COMPR_DATA_DESTDIR", "Wskaż katalog docelowy:"},
    {"M_FPARAMS_SAVED_COMPR_DATA", "Utworzono plik archiwum:"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA1", "Błąd podczas tworzenia pliku archiwum:"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA2", "Możliwe przyczyny błędu to:"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA3", "- brak miejsca na lokalnym dysku"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA4", "- brak praw do zapisu na lokalnym dysku"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA5", "- brak miejsca na docelowym dysku"},
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA6", "- brak praw do zapisu na docelowym dysku"},
    // Archives are packed by the program itself; what can fail beyond the
    // disks is reading the data files or writing the archive.
    {"M_FPARAMS_ERROR_SAVING_COMPR_DATA7",
     "- nie można odczytać plików danych lub zapisać pliku archiwum"},

    // Operators window
    {"M_FLOGIN_NONE_USER_SELECTED", "Nie wybrano żadnego operatora!"},
    {"M_FLOGIN_PASSWORD", "Hasło"},
    {"M_FLOGIN_ENTER_PASSWORD", "Podaj hasło:"},
    {"M_FLOGIN_WRONG_PASSWORD", "Błędne hasło!"},
    {"M_FLOGIN_NEW_USER", "Nowy operator"},
    {"M_FLOGIN_ENTER_USER_NAME", "Podaj nazwisko operatora:"},
    {"M_FLOGIN_WRONG_USER_NAME", "Błędna nazwa operatora!"},
    {"M_FLOGIN_USER_ALREADY_EXISTS", "Operator już istnieje!"},
    {"M_FLOGIN_ENTER_PASSWORD_NEW_USER", "Wprowadź hasło dla nowego operatora:"},
    {"M_FLOGIN_PASSWORD_CANT_BE_EMPTY", "Hasło nie może być puste!"},
    {"M_FLOGIN_CHANGE_PASSWORD", "Zmiana hasła"},
    {"M_FLOGIN_ENTER_NEW_PASSWORD", "Wprowadź nowe hasło:"},
    {"M_FLOGIN_ADMIN_CANT_BE_DELETED", "Administrator nie może być usunięty!"},
    {"M_FLOGIN_CONFIRM_DELETE_USER", "Czy napewno usunąć operatora:"},
    {"M_FLOGIN_CHARACTER_NOT_STORABLE",
     "Nazwa operatora i hasło mogą zawierać tylko znaki strony kodowej Windows-1250 (litery "
     "polskie, cyfry i zwykłe znaki). Nic nie zostało zapisane; wpisz je ponownie."},

    // Materials, clients and vehicles windows and their editors
    {"M_FMATERIAL_MATERIAL_NOT_SELECTED", "Nie wybrano żadnego materiału!"},
    {"M_FMATERIAL_CONFIRM_DELETE_MATERIAL", "Czy napewno usunąć materiał:"},
    {"M_FCLIENT_CLIENT_NOT_SELECTED", "Nie wybrano żadnego kontrahenta!"},
    {"M_FCLIENT_CONFIRM_DELETE_CLIENT", "Czy napewno usunąć kontrahenta:"},
    {"M_FCLIENT_CONFIRM_PRINTING_REPORT", "Czy napewno drukować tabelę kontrahentów?"},
    {"M_FCAR_CAR_NOT_SELECTED", "Nie wybrano żadnego pojazdu!"},
    {"M_FCAR_CONFIRM_DELETE_CAR", "Czy napewno usunąć pojazd:"},
    {"M_FCAR_CONFIRM_PRINTING_REPORT", "Czy napewno drukować tabelę pojazdów?"},
    {"M_FNEW_CAR_REGISTRY_CANT_BE_EMPTY", "Numer rejestracyjny nie może być pusty!"},
    {"M_FNEW_CAR_DRIVER_CANT_BE_EMPTY", "Nazwisko kierowcy nie może być puste!"},
    {"M_FNEW_CAR_CLIENT_CANT_BE_EMPTY", "Nazwa kontrahenta nie może być pusta!"},
    {"M_FNEW_CLI_CODE_CANT_BE_EMPTY", "Kod kontrahenta nie może być pusty!"},
    // The misspelling is the installed text; translations key on it.
    {"M_FNEW_CLI_SHORTNAME_CANT_BE_EMPTY", "Nazwa sktócona kontrahenta nie może być pusta!"},
    {"M_FNEW_CLI_NAME_CANT_BE_EMPTY", "Nazwa kontrahenta nie może być pusta!"},
    {"M_FNEW_MAT_CODE_CANT_BE_EMPTY", "Kod materiału nie może być pusty!"},
    {"M_FNEW_MAT_NAME_CANT_BE_EMPTY", "Nazwa materiału nie może być pusta!"},
    {"M_FNEW_MAT_PRICE_NOT_NUMERIC", "Cena musi być wartością liczbową!"},
    {"M_FNEW_MAT_STOCK_NOT_NUMERIC", "Stan magazynu musi być wartością liczbową!"},
    {"M_FNEW_MAT_STOCK_MIN_NOT_NUMERIC",
     "Poziom minimalny w magazynie musi być wartością liczbową!"},
    {"M_FNEW_MAT_STOCK_MIN_HELP1",
     "Masa minimalna oznacza granicę poziomu ostrzegawczego w magazynie:"},
    {"M_FNEW_MAT_STOCK_MIN_HELP2",
     "jeśli stan magazynu jest mniejszy od masy minimalnej to wyświetlane jest ostrzeżenie."},
};

} // namespace

// A new table already answers every built-in key with its default, so lookups work before any
// translation is applied, or without one.
MessageTable::MessageTable()
{
    // Construction and a later reset go through the same method, so both give identical tables.
    reset_to_defaults();
}

void MessageTable::reset_to_defaults()
{
    // Clearing first drops every text that set() replaced, so nothing from an earlier translation
    // survives.
    texts_.clear();
    for (const Message &m : kMessages)
        texts_.insert(QString::fromLatin1(m.key), QString::fromUtf8(m.text));
    // Inserted after kMessages, and QHash::insert replaces an existing value, so a key present in
    // both arrays ends up with the store's text.
    for (const StoreMessage &m : store_messages())
        texts_.insert(QString::fromLatin1(m.key), QString::fromUtf8(m.text));
}

// For literal keys such as "M_FLOGIN_WRONG_PASSWORD": the key is converted as Latin-1 and looked
// up by the QString overload.
QString MessageTable::text(const char *key) const
{
    return text(QString::fromLatin1(key));
}

QString MessageTable::text(const QString &key) const
{
    // A single lookup serves both the assertion and the result.
    const auto it = texts_.constFind(key);
    // In a debug build, a key missing from the table stops the program with the key as the
    // message; Q_ASSERT_X does nothing when QT_NO_DEBUG is defined.
    Q_ASSERT_X(it != texts_.constEnd(), "MessageTable::text", qPrintable(key));
    // In a release build a missing key returns its own name, so the user sees the key rather than
    // empty text.
    return it != texts_.constEnd() ? *it : key;
}

// Unlike text(const QString &), an unknown key here does not assert: the error words itself
// through error.text().
QString MessageTable::text(const StoreError &error) const
{
    // An empty key and a key the table lacks both take the fallback.
    if (error.key.isEmpty() || !texts_.contains(error.key))
        return error.text();
    QString worded = texts_.value(error.key);
    // Each arg() call fills the lowest-numbered %n marker still left, so the arguments go in
    // order: "nr %1 (%2, %3)" with args "12", "R1", "10:05" becomes "nr 12 (R1, 10:05)".
    for (const QString &arg : error.args)
        worded = worded.arg(arg);
    // The filled text is handed to the error's text_with, which builds the final message from it.
    return error.text_with(worded);
}

// Only keys already in the table are replaced: a key the table lacks is ignored, so a translation
// cannot add keys, and when a key is given twice its last text stays.
void MessageTable::set(const QString &key, const QString &text)
{
    // QHash::insert on an existing key replaces that key's text.
    if (texts_.contains(key))
        texts_.insert(key, text);
}

// Built from the built-in arrays rather than texts_, so it lists the keys in array order,
// kMessages first, whatever set() has changed; a key present in both arrays is listed twice.
QStringList MessageTable::keys()
{
    QStringList list;
    for (const Message &m : kMessages)
        list << QString::fromLatin1(m.key);
    for (const StoreMessage &m : store_messages())
        list << QString::fromLatin1(m.key);
    return list;
}

// A linear search over the built-in arrays, kMessages first, that returns the first match; texts
// set on a table do not affect it.
QString MessageTable::default_text(const QString &key)
{
    for (const Message &m : kMessages) {
        if (key == QLatin1String(m.key))
            return QString::fromUtf8(m.text);
    }
    // Reached only when kMessages lacks the key.
    for (const StoreMessage &m : store_messages()) {
        if (key == QLatin1String(m.key))
            return QString::fromUtf8(m.text);
    }
    // A key in neither array gives an empty QString.
    return {};
}
