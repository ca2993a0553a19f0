#pragma once

#include "core/settings/messages.h"
#include "core/settings/settings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// The rules of the settings window that need no widget: how its lists map
// to settings, the checks of its fields and the ports used twice.

// How a list's chosen item becomes a setting.
enum class ComboMapping
{
    Position,        // the item's position from 0
    PositionPlusOne, // the item's position from 1
    Number,          // the number the item shows (font sizes, rates)
};

// The item that shows `value` among `count` items (`numbers` for Number);
// -1 when none does, and the list then keeps the selection it had.
int combo_index(ComboMapping mapping, int value, int count, const QList<int> &numbers = {});
// The setting of the item at `index`.
int combo_value(ComboMapping mapping, int index, const QList<int> &numbers = {});

// Port groups list COM1 to COM16 and, for the devices that may be unused, a
// last item "wyłącz"; the port setting is the item's position from 1, so
// "wyłącz" is Settings::kNoPort.
int port_index(int port, bool has_off);
int port_at(int index);

// --- checks when a field is left ---------------------------------------------

struct FieldCheck
{
    bool ok = true;
    QString message;   // the error box when not ok
    QString rewritten; // the field's text from now on (ok only)
};

// "Numer następnego dokumentu ważenia:": a whole number from 1.
FieldCheck check_next_document_number(const QString &text, const MessageTable &messages);
// "Masa minimalna:" and "Kryterium stabilizacji (masa):": a number with ","
// or ".", 0 to 10000 as konfig.ini keeps it; rewritten with the mass
// decimals and ".". `message_key` is the field's own message.
FieldCheck check_auto_mass(const QString &text, int decimals, const char *message_key,
                           const MessageTable &messages);
// "Kryterium stabilizacji (ilość):": a whole number, 5 to 200.
FieldCheck check_auto_count(const QString &text);
// "o godzinie:": hh:mm, two digits each, a valid time of day.
FieldCheck check_time_of_day(const QString &text, const MessageTable &messages);

// The value of a field that passed its check.
int field_int(const QString &text);
double field_number(const QString &text);
QTime field_time(const QString &text);

// --- ports used twice ---------------------------------------------------------

enum class PortDevice
{
    Indicator1,
    Indicator2,
    TicketPrinter,
    CardReader,
    Display,
};

struct PortChoices
{
    int indicator1 = 1;
    int indicator2 = Settings::kNoPort;
    int ticket_printer = Settings::kNoPort;
    int card_reader = Settings::kNoPort;
    int display = Settings::kNoPort;

    int &of(PortDevice device);
    bool operator==(const PortChoices &) const = default;
};

struct PortConflict
{
    PortDevice switched_off; // the second device, now on "wyłącz"
    QString message;         // two lines joined by CR
};

// Runs the ten checks in their order; each one that finds two devices on
// the same port (the first not on "wyłącz") puts the second on "wyłącz"
// before the next check. Indicator 1 never gives way. The conflicts in the
// order found, one error box each.
QList<PortConflict> resolve_port_conflicts(PortChoices *ports, const MessageTable &messages);

// --- help boxes -----------------------------------------------------------------

QString document_format_help(const MessageTable &messages);
QString document_title_help(const MessageTable &messages);

// --- the data archive -------------------------------------------------------------

// The archive's name for this moment: "Arch_vorlan_" yyyymmdd_hhmmss ".zip".
QString archive_file_name(const QDateTime &now);
QString archive_done_text(const QString &archive_path, const MessageTable &messages);
// The error box, with the possible causes, one line each.
QString archive_error_text(const QString &archive_path, const MessageTable &messages);
