#include "core/settings/messages.h"

#include <QtGlobal>

namespace {

struct Message
{
    const char *key;
    const char *text; // UTF-8
};

// Built-in Polish texts. Later subsystems add their keys here.
constexpr Message kMessages[] = {
    // Main window
    {"M_FMAIN_SIMULATION", "symulacja (przyciski -/+)"},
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
    // Weighing document
    {"M_FWEIGHT_BEGINNING_WEIGHT", "WAŻENIE POCZĄTKOWE"},
    {"M_FWEIGHT_ENDING_WEIGHT", "WAŻENIE KOŃCOWE"},
    {"M_FWEIGHT_EDIT_BEGINNING_WEIGHT", "EDYCJA DOKUMENTU WAŻENIA"},
    {"M_FWEIGHT_MIDDLE_WEIGHT", "WAŻENIE POŚREDNIE"},
    {"M_FWEIGHT_SINGLE_WEIGHT", "WAŻENIE POJEDYNCZE"},
    {"M_FWEIGHT_EDIT_FINNISHED_WEIGHT", "EDYCJA ZAKOŃCZONEGO WAŻENIA"},
    {"M_FWEIGHT_LOADING", "wydanie (załadunek)"},
    {"M_FWEIGHT_UNLOADING", "przyjęcie (rozładunek)"},
    {"M_FWEIGHT_REG_NUM_CANT_BE_EMPTY", "Numer rejestracyjny nie może być pusty!"},
    {"M_FWEIGHT_MAT_CODE_CANT_BE_EMPTY", "Kod materiału nie może być pusty!"},
    {"M_FWEIGHT_MAT_NAME_CANT_BE_EMPTY", "Nazwa materiału nie może być pusta!"},
    {"M_FWEIGHT_CLI_CODE_CANT_BE_EMPTY", "Kod kontrahenta nie może być pusty!"},
    {"M_FWEIGHT_CLI_NAME_CANT_BE_EMPTY", "Nazwa kontrahenta nie może być pusta!"},
    {"M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC", "Masa opakowania musi być wartością liczbową!"},
    {"M_FWEIGHT_PRICE_NOT_NUMERIC", "Cena musi być wartością liczbową!"},
    {"M_FWEIGHT_WRONG_WEIGHT", "Błędna wartość!"},
    {"M_FWEIGHT_CHANGE_TARE", "Zmiana tary"},
    {"M_FWEIGHT_ENTER_TARE", "Podaj nową tarę"},
    {"M_FWEIGHT_NONE", "<brak>"},
};

} // namespace

MessageTable::MessageTable()
{
    reset_to_defaults();
}

void MessageTable::reset_to_defaults()
{
    texts_.clear();
    for (const Message &m : kMessages)
        texts_.insert(QString::fromLatin1(m.key), QString::fromUtf8(m.text));
}

QString MessageTable::text(const char *key) const
{
    return text(QString::fromLatin1(key));
}

QString MessageTable::text(const QString &key) const
{
    const auto it = texts_.constFind(key);
    Q_ASSERT_X(it != texts_.constEnd(), "MessageTable::text", qPrintable(key));
    return it != texts_.constEnd() ? *it : key;
}

void MessageTable::set(const QString &key, const QString &text)
{
    if (texts_.contains(key))
        texts_.insert(key, text);
}

QStringList MessageTable::keys()
{
    QStringList list;
    for (const Message &m : kMessages)
        list << QString::fromLatin1(m.key);
    return list;
}

QString MessageTable::default_text(const QString &key)
{
    for (const Message &m : kMessages) {
        if (key == QLatin1String(m.key))
            return QString::fromUtf8(m.text);
    }
    return {};
}
