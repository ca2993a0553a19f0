/*
 * Turns a storing error into the operator's text: a message-table entry or a built-in text as
 * headline, then the store's cause with optional system detail, parts joined by carriage returns.
 * An error with neither gives an empty string.
 */
#include "core/operations/store_weighing.h"

namespace {

// Storing's own texts.
QString own_text(StoreText text, const QStringList &args)
{
    // A value outside the enum gives an empty text.
    switch (text) {
    case StoreText::None:
        return {};
    case StoreText::RegistryEmpty:
        return QString::fromUtf8("Numer rejestracyjny nie może być pusty!");
    case StoreText::TableWithDeduction:
        return QString::fromUtf8("Przy wyborze wielu materiałów nie można wprowadzać masy "
                                 "opakowania/zanieczyszczeń!");
    case StoreText::TableMassMissing:
        return QString::fromUtf8("Brakująca masa jest różna od zera! Popraw tabelę materiałów");
    case StoreText::PortionsFull:
        // The first two values are put in together, then the third and fourth fill the lowest
        // markers left; an absent value becomes an empty string.
        return QString::fromUtf8("Ważenie %1 (%2) ma już %3 pozycji, a ważenie może mieć "
                                 "najwyżej %4 (z ostatnią, ważenia końcowego). Nic nie zostało "
                                 "zapisane.")
            .arg(args.value(0), args.value(1))
            .arg(args.value(2))
            .arg(args.value(3));
    case StoreText::TableWithPortions:
        return QString::fromUtf8("Ważenie z ważeniami pośrednimi nie może mieć tabeli materiałów.");
    case StoreText::YardNotReachable:
        return QString::fromUtf8("Brak połączenia z bazą pojazdów na placu! Proszę spróbować "
                                 "ponownie za chwilę!");
    case StoreText::VehiclesNotReachable:
        return QString::fromUtf8(
            "Brak połączenia z bazą pojazdów! Proszę spróbować ponownie za chwilę!");
    case StoreText::TrailersNotReachable:
        return QString::fromUtf8(
            "Brak połączenia z bazą tar pojazdów! Proszę spróbować ponownie za chwilę!");
    case StoreText::AxlesNotRead:
        return QString::fromUtf8(
            "Nie odczytano mas osi pierwszego ważenia; ważenie zapisano bez nich.");
    }
    return {};
}

// A message of the table with its values, put in all at once as the
// message's %1, %2... (a value holding "%2" stays as it is).
QString worded(const MessageTable &messages, const QString &key, const QStringList &args)
{
    const QString text = messages.text(key);
    // Only the first three values are used; any more are ignored.
    switch (args.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(args[0]);
    case 2:
        return text.arg(args[0], args[1]);
    default:
        return text.arg(args[0], args[1], args[2]);
    }
}

} // namespace

QString store_result_text(const MessageTable &messages, const StoreResult::Error &error)
{
    QStringList parts;
    // A key takes precedence, so a built-in text set alongside it is not shown.
    if (!error.key.isEmpty())
        parts << worded(messages, error.key, error.args);
    else if (error.text != StoreText::None)
        parts << own_text(error.text, error.args);
    if (!error.cause.ok()) {
        QString text = messages.text(error.cause);
        // The system's own words (which file, what failed), when the text
        // does not hold them already.
        if (error.with_detail && !error.cause.detail.isEmpty() &&
            !text.contains(error.cause.detail))
            text += QLatin1Char('\r') + error.cause.detail;
        parts << text;
    }
    return parts.join(QLatin1Char('\r'));
}
