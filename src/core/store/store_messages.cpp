/*
 * Holds the store layer's built-in Polish messages under their keys. A key is found by a linear
 * strcmp search, and its text is filled one argument at a time.
 */
#include "core/store/store_messages.h"

#include <QtGlobal>

#include <cstring>

namespace {

constexpr StoreMessage kStoreMessages[] = {
    {"M_STORE_DATA_BUSY", "Folder danych jest zajęty przez inne stanowisko%1. Nic nie zostało "
                          "zmienione. Spróbuj ponownie za chwilę."},
    {"M_STORE_LOCK_FAILED", "Nie można zablokować folderu danych („%1”): %2"},
    {"M_STORE_WRITE_FAILED",
     "Błąd zapisu do pliku%1! Dysk zabezpieczony przed zapisem lub brak wolnego miejsca"},
    {"M_STORE_CHANGE_WRITE_FAILED",
     "Błąd zapisu do pliku „%1”! Dysk zabezpieczony przed zapisem lub brak wolnego miejsca. "
     "Nic nie zostało zmienione."},
    {"M_STORE_JOURNAL_UNDO_FAILED",
     "Nie udało się cofnąć niedokończonej zmiany danych zapisanej w pliku „%1”. Żadne ważenie "
     "nie może być teraz zapisane. Sprawdź dysk lub połączenie z serwerem i spróbuj ponownie."},
    {"M_STORE_SHARE_WITHOUT_LOCKS",
     "Folder danych „%1” leży na udziale „%2” (%3) zamontowanym z opcją „%4”, która nie "
     "przekazuje blokad plików między komputerami: równoczesna praca kilku stanowisk mogłaby "
     "zniszczyć dane. Program nie zapisze żadnych danych. Zamontuj udział bez tej opcji lub "
     "zobacz w pliku /usr/share/doc/waga/manual.md rozdział „%5”."},
};

} // namespace

std::span<const StoreMessage> store_messages()
{
    // The whole table, for the message table to take in as its built-in texts.
    return kStoreMessages;
}

QString store_message(const char *key, const QStringList &args)
{
    for (const StoreMessage &m : kStoreMessages) {
        if (std::strcmp(m.key, key) == 0) {
            QString text = QString::fromUtf8(m.text);
            // Each arg() fills the lowest %n still left, so the arguments go in order: the five of
            // M_STORE_SHARE_WITHOUT_LOCKS fill %1 to %5.
            for (const QString &arg : args)
                text = text.arg(arg);
            return text;
        }
    }
    // An unknown key stops a debug build; a release build returns the key itself, so the text is
    // never empty.
    Q_ASSERT_X(false, "store_message", key);
    return QString::fromLatin1(key);
}
