/*
 * Converts the settings window's field texts and list selections to setting values and back, with
 * no widgets involved. Each check returns a FieldCheck: refused ones carry the error text,
 * accepted ones carry the normalised text the field shows from then on, and field_int,
 * field_number and field_time later read values only from such text. resolve_port_conflicts works
 * through a fixed table of device pairs, writing into PortChoices as it goes, so each check sees
 * the earlier ones' changes. The help and archive texts are assembled from MessageTable entries,
 * with lines joined by CR.
 */
#include "core/settings/params_form.h"

#include "core/store/texts.h"

#include <QDateTime>

namespace {

// Message box lines are joined by a bare carriage return, with no line feed.
const QChar kCr = QLatin1Char('\r');

bool all_digits(const QString &text)
{
    // Empty text counts as no digits, so whole_number refuses "" and a lone "-" or "+".
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Only ASCII 0 to 9 pass; other Unicode digits are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// An optional sign and digits, nothing else: "12.5", "1e3" and " 7" are not
// whole numbers to an operator.
bool whole_number(const QString &text, int *value)
{
    // The sign is skipped only for the digit test; toInt still receives it, so "-4" gives -4.
    const bool sign = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'));
    if (!all_digits(sign ? text.mid(1) : text))
        return false;
    bool ok = false;
    *value = text.toInt(&ok, 10);
    // toInt fails on overflow, so "99999999999" passes the digit test and is still refused here.
    return ok;
}

FieldCheck refused(const QString &message)
{
    // A refusal leaves `rewritten` empty; the field's text must not be replaced from it.
    return {false, message, {}};
}

} // namespace

int combo_index(ComboMapping mapping, int value, int count, const QList<int> &numbers)
{
    int index = -1;
    switch (mapping) {
    case ComboMapping::Position:
        // Example: with PositionPlusOne, value 3 among 5 items gives index 2, and value 0 gives -1
        // at the range test below.
        index = value;
        break;
    case ComboMapping::PositionPlusOne:
        index = value - 1;
        break;
    case ComboMapping::Number:
        // indexOf gives -1 for a number the list does not show.
        index = int(numbers.indexOf(value));
        break;
    }
    // Every mapping is held to 0..count-1, so an out-of-range setting selects nothing.
    return index >= 0 && index < count ? index : -1;
}

int combo_value(ComboMapping mapping, int index, const QList<int> &numbers)
{
    switch (mapping) {
    case ComboMapping::Position:
        return index;
    case ComboMapping::PositionPlusOne:
        return index + 1;
    case ComboMapping::Number:
        // An index past the end of `numbers` gives -1 rather than reading out of bounds.
        return numbers.value(index, -1);
    }
    // Reached only for a value outside the enumeration.
    return -1;
}

int port_index(int port, bool has_off)
{
    // Example: port 5 is item 4. Port 17, and any other number outside 1 to 16, becomes item 16
    // ("wyłącz") when the group has it, else -1.
    if (port >= 1 && port <= 16)
        return port - 1;
    return has_off ? Settings::kNoPort - 1 : -1;
}

int port_at(int index)
{
    // This reverses port_index, so item 16 gives 17, which is Settings::kNoPort.
    return index + 1;
}

FieldCheck check_next_document_number(const QString &text, const MessageTable &messages)
{
    int v = 0;
    // Trimming first lets " 12 " through, rewritten as "12"; "+7" is rewritten as "7"; 0 and
    // negative numbers are refused.
    if (!whole_number(text.trimmed(), &v) || v < 1)
        return refused(messages.text("M_FPARAMS_WRONG_NEXT_WEIGHTDOC_FORMAT"));
    return {true, {}, QString::number(v)};
}

FieldCheck check_auto_mass(const QString &text, int decimals, const char *message_key,
                           const MessageTable &messages)
{
    double v = 0;
    // konfig.ini keeps 0 to 10000; anything else would be lost at the next start.
    if (!parse_number(text, &v) || v < 0 || v > 10000)
        return refused(messages.text(message_key));
    return {true, {}, mass_text(v, decimals)};
}

FieldCheck check_auto_count(const QString &text)
{
    int v = 0;
    // Text that is not a whole number and a whole number out of range get different messages.
    if (!whole_number(text.trimmed(), &v))
        return refused(QStringLiteral("Podaj liczbę całkowitą"));
    if (v < 5 || v > 200)
        return refused(QStringLiteral("Podaj liczbę całkowitą od 5 do 200"));
    return {true, {}, QString::number(v)};
}

FieldCheck check_time_of_day(const QString &text, const MessageTable &messages)
{
    const QString hours = text.mid(0, 2);
    const QString minutes = text.mid(3, 2);
    // The size test must come before text[2], and || stops at the first failure, so text shorter
    // than five characters is never indexed. Example: "7:30" is refused by its size, "24:00" by
    // QTime::isValid, and "23:59" is kept unchanged.
    if (text.size() != 5 || text[2] != QLatin1Char(':') || !all_digits(hours) ||
        !all_digits(minutes) || !QTime::isValid(hours.toInt(), minutes.toInt(), 0))
        return refused(messages.text("M_FPARAMS_WRONG_AUTOADD_TIME_FORMAT"));
    return {true, {}, text};
}

int field_int(const QString &text)
{
    int v = 0;
    // This relies on the text having passed its check; text that fails the digit test leaves v at
    // 0.
    whole_number(text.trimmed(), &v);
    return v;
}

double field_number(const QString &text)
{
    double v = 0;
    parse_number(text, &v);
    return v;
}

QTime field_time(const QString &text)
{
    // No validation happens here; only text accepted by check_time_of_day gives a meaningful time.
    return QTime(text.mid(0, 2).toInt(), text.mid(3, 2).toInt());
}

// Returns a reference so resolve_port_conflicts can switch a device off through it.
int &PortChoices::of(PortDevice device)
{
    switch (device) {
    case PortDevice::Indicator1:
        return indicator1;
    case PortDevice::Indicator2:
        return indicator2;
    case PortDevice::TicketPrinter:
        return ticket_printer;
    case PortDevice::CardReader:
        return card_reader;
    case PortDevice::Display:
        return display;
    }
    return display;
}

QList<PortConflict> resolve_port_conflicts(PortChoices *ports, const MessageTable &messages)
{
    using D = PortDevice;
    const QString printer_off = QStringLiteral("Drukarka termiczna zostanie wyłączona.");
    const QString reader_off = QStringLiteral("Czytnik kart zostanie wyłączony.");
    const QString display_off = QStringLiteral("Wyświetlacz zostanie wyłączony.");
    struct Check
    {
        D first;
        D second;
        QString line1;
        QString line2;
    };
    // Order matters. Example: indicator 1, the printer and the display all on COM3. The second
    // check switches the printer off, the fourth switches the display off, and the last check
    // finds the display off and skips. Two conflicts are reported.
    const Check checks[] = {
        {D::Indicator1, D::Indicator2, messages.text("M_FPARAMS_COM_SCALE1_USED_BY_SCALE21"),
         messages.text("M_FPARAMS_COM_SCALE1_USED_BY_SCALE22")},
        {D::Indicator1, D::TicketPrinter, messages.text("M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM1"),
         messages.text("M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM2")},
        {D::Indicator1, D::CardReader,
         QStringLiteral("Port dla [wagi 1] jest już używany przez czytnik kart"), reader_off},
        {D::Indicator1, D::Display,
         QStringLiteral("Port dla [wagi 1] jest już używany przez wyświetlacz"), display_off},
        {D::Indicator2, D::TicketPrinter, messages.text("M_FPARAMS_COM_SCALE2_USED_BY_PRTTERM"),
         printer_off},
        {D::Indicator2, D::CardReader,
         QStringLiteral("Port dla [wagi 2] jest już używany przez czytnik kart!"), reader_off},
        {D::Indicator2, D::Display,
         QStringLiteral("Port dla [wagi 2] jest już używany przez wyświetlacz!"), display_off},
        {D::CardReader, D::TicketPrinter,
         QStringLiteral("Port dla czytnika kart jest już używany przez drukarkę termiczną!"),
         printer_off},
        {D::CardReader, D::Display,
         QStringLiteral("Port dla czytnika kart jest już używany przez wyświetlacz!"), display_off},
        {D::Display, D::TicketPrinter,
         QStringLiteral("Port dla wyświetlacza jest już używany przez drukarkę termiczną!"),
         printer_off},
    };
    QList<PortConflict> found;
    for (const Check &c : checks) {
        const int first = ports->of(c.first);
        // A first device on "wyłącz" is skipped, so two unused devices never conflict.
        if (first == Settings::kNoPort || first != ports->of(c.second))
            continue;
        ports->of(c.second) = Settings::kNoPort;
        found.append({c.second, c.line1 + kCr + c.line2});
    }
    return found;
}

QString document_format_help(const MessageTable &messages)
{
    const QString indent = QStringLiteral("   ");
    return messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT1") + kCr + indent +
           messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT2") + kCr + indent +
           messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT3") + kCr + indent +
           messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT4") + kCr + indent +
           messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT5") + kCr + kCr +
           messages.text("M_FPARAMS_WEIGHTDOC_FORMAT_HINT6");
}

QString document_title_help(const MessageTable &messages)
{
    return messages.text("M_FPARAMS_HELP_PRINT_HEADER1") + kCr +
           messages.text("M_FPARAMS_HELP_PRINT_HEADER2") + kCr + kCr +
           messages.text("M_FPARAMS_HELP_PRINT_HEADER3");
}

QString archive_file_name(const QDateTime &now)
{
    // The timestamp to the second keeps archives made at different seconds apart and in time order
    // by name.
    return QStringLiteral("Arch_vorlan_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".zip");
}

QString archive_done_text(const QString &archive_path, const MessageTable &messages)
{
    return messages.text("M_FPARAMS_SAVED_COMPR_DATA") + QLatin1Char(' ') + archive_path;
}

QString archive_error_text(const QString &archive_path, const MessageTable &messages)
{
    QString text = messages.text("M_FPARAMS_ERROR_SAVING_COMPR_DATA1") + QLatin1Char(' ') +
                   archive_path + kCr + messages.text("M_FPARAMS_ERROR_SAVING_COMPR_DATA2") + kCr;
    for (const char *key :
         {"M_FPARAMS_ERROR_SAVING_COMPR_DATA3", "M_FPARAMS_ERROR_SAVING_COMPR_DATA4",
          "M_FPARAMS_ERROR_SAVING_COMPR_DATA5", "M_FPARAMS_ERROR_SAVING_COMPR_DATA6",
          "M_FPARAMS_ERROR_SAVING_COMPR_DATA7"})
        text += messages.text(key) + kCr;
    return text;
}
