/*
 * Saves and loads the sender's counters and times for each address as a tab-separated file in the
 * data folder, and turns them into lines for a status panel. The first line is a header with a
 * version and the time the file was written. Every other line has ten fields in a fixed order that
 * the reader and the writer share. Times are written as local-time JSON text and read back as ISO
 * dates, and an invalid time and an empty field stand for each other.
 */
#include "core/webhooks/webhook_state.h"

#include "core/store/text_file.h"
#include "core/weighing/weighing_json.h"

#include <QDir>
#include <QStringList>

namespace {

const QString kHead = QStringLiteral("#webhooki_stan");

QString time_field(const QDateTime &t)
{
    // An invalid time is written as an empty field, which time_of reads back as invalid.
    return t.isValid() ? json_time_text(t.toLocalTime()) : QString();
}

QDateTime time_of(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate);
}

QString plain(QString text)
{
    // Control characters, tab and newline among them, become spaces, so a url or error text cannot
    // break a field or a line.
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return text;
}

QString panel_time(const QDateTime &t)
{
    // "-" stands for a time that never happened.
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss"))
                       : QStringLiteral("-");
}

} // namespace

QString webhook_state_path(const QString &data_dir)
{
    return QDir(data_dir).filePath(QStringLiteral("webhooki_stan.txt"));
}

Result webhook_states_read(const QString &data_dir, WebhookStates *states)
{
    *states = {};
    QStringList lines;
    // Any result that is not ok, from read_lines, is returned as it is.
    if (const Result read = read_lines(webhook_state_path(data_dir), &lines); !read.ok())
        return read;
    for (const QString &line : std::as_const(lines)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Tested before the comment skip, because the header also starts with '#'; a header
        // without a third field gives an invalid time.
        if (line.startsWith(kHead)) {
            states->written = time_of(f.value(2));
            continue;
        }
        // Lines with fewer than ten fields are skipped without a count; fields past the tenth are
        // ignored.
        if (line.startsWith(QLatin1Char('#')) || f.size() < 10)
            continue;
        WebhookAddressState a;
        a.url = f[0];
        // Text that is not a number reads as 0.
        a.waiting = f[1].toInt();
        a.delivered = f[2].toLongLong();
        a.set_aside = f[3].toLongLong();
        a.last_delivery = time_of(f[4]);
        a.last_error_time = time_of(f[5]);
        a.failing_since = time_of(f[6]);
        a.stopped_at = time_of(f[7]);
        a.last_error = f[8];
        a.stopped_reason = f[9];
        states->addresses.append(a);
    }
    return Result::done(int(states->addresses.size()));
}

Result webhook_states_write(const QString &data_dir, const WebhookStates &states)
{
    // The header is the head, "1" and the time written, separated by tabs.
    QStringList lines{kHead + QStringLiteral("\t1\t") + time_field(states.written)};
    for (const WebhookAddressState &a : states.addresses)
        lines << QStringList{plain(a.url),
                             QString::number(a.waiting),
                             QString::number(a.delivered),
                             QString::number(a.set_aside),
                             time_field(a.last_delivery),
                             time_field(a.last_error_time),
                             time_field(a.failing_since),
                             time_field(a.stopped_at),
                             plain(a.last_error),
                             plain(a.stopped_reason)}
                     .join(QLatin1Char('\t'));
    return write_lines(webhook_state_path(data_dir), lines);
}

QString webhook_states_text(const WebhookStates &states)
{
    // No addresses gives one fixed line instead of an empty string.
    if (states.addresses.isEmpty())
        return QStringLiteral("Webhooki: brak stanu nadawcy");
    QStringList out;
    for (const WebhookAddressState &a : states.addresses) {
        QString text = QStringLiteral("Webhooki %1: oczekuje %2, doręczone %3, odłożone %4, "
                                      "ostatnie doręczenie %5")
                           .arg(a.url)
                           .arg(a.waiting)
                           .arg(a.delivered)
                           .arg(a.set_aside)
                           .arg(panel_time(a.last_delivery));
        // A stopped address shows its stop reason instead of its error. An error shows only if it
        // is at or after the last delivery: an error at 10:00 followed by a delivery at 10:05
        // shows none.
        if (a.stopped())
            text += QStringLiteral("; WSTRZYMANY %1: %2")
                        .arg(panel_time(a.stopped_at), a.stopped_reason);
        else if (a.last_error_time.isValid() &&
                 (!a.last_delivery.isValid() || a.last_error_time >= a.last_delivery))
            text +=
                QStringLiteral("; błąd %1: %2").arg(panel_time(a.last_error_time), a.last_error);
        out << text;
    }
    // One line per address, in the file's order.
    return out.join(QLatin1Char('\n'));
}
