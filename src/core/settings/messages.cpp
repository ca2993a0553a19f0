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
