/*
 * Keeps the scale port's log in memory and writes it to a file. port_log_add stamps each text with
 * the time of day and a direction marker, and clears the list first once it has grown past
 * kClearAbove, so a listener sees cleared before line_added. The time comes from the function
 * given to the constructor, or from local_time_of_day when none is given. save_port_logs writes
 * the scale lines and the card reader lines, each under its own heading line.
 */
#include "core/scale/port_log.h"

#include "core/store/text_file.h"

#include <QDateTime>

#include <limits>

namespace {

void put_two(QChar *out, int value)
{
    out[0] = QLatin1Char(char('0' + value / 10));
    out[1] = QLatin1Char(char('0' + value % 10));
}

} // namespace

PortLog::PortLog(TimeOfDay time_of_day, QObject *parent)
    : QObject(parent), time_of_day_(time_of_day ? std::move(time_of_day) : local_time_of_day)
{
}

QString port_log_line(QTime time, PortLog::Kind kind, const QString &text)
{
    // Indexed by int(kind): the first three Kind values pick these markers in order.
    static const char *const markers[] = {" << ", " >> ", " !! "};
    constexpr int kStamp = 12; // hh-mm-ss.zzz
    // The length is 12 stamp characters, 4 marker characters, then the text; every position is
    // written below, because Qt::Uninitialized leaves them unset.
    QString line(kStamp + 4 + text.size(), Qt::Uninitialized);
    QChar *out = line.data();
    put_two(out, time.hour());
    out[2] = QLatin1Char('-');
    put_two(out + 3, time.minute());
    out[5] = QLatin1Char('-');
    put_two(out + 6, time.second());
    out[8] = QLatin1Char('.');
    const int ms = time.msec();
    // Milliseconds take three digits: 57 ms gives '0' and then "57".
    out[9] = QLatin1Char(char('0' + ms / 100));
    put_two(out + 10, ms % 100);
    const char *marker = markers[int(kind)];
    for (int i = 0; i < 4; ++i)
        out[kStamp + i] = QLatin1Char(marker[i]);
    std::copy(text.cbegin(), text.cend(), out + kStamp + 4);
    return line;
}

void PortLog::port_log_add(Kind kind, const QString &text)
{
    // Checked before appending, so after the append the list holds at most kClearAbove + 1 lines.
    if (lines_.size() > kClearAbove) {
        lines_.clear();
        emit cleared();
    }
    lines_.append(port_log_line(time_of_day_(), kind, text));
    emit line_added(lines_.constLast());
}

QTime local_time_of_day()
{
    thread_local qint64 cached_second = std::numeric_limits<qint64>::min();
    thread_local qint64 offset_ms = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Floor division keeps times before the epoch in the right second; the UTC offset is looked up
    // again only when the second changes.
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cached_second) {
        offset_ms = qint64(QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc()) * 1000;
        cached_second = second;
    }
    constexpr qint64 kDay = 24 * 3600 * 1000;
    // The modulo, with its fix for negative results, keeps the value within one day, from 0 to
    // kDay - 1 ms.
    qint64 of_day = (now + offset_ms) % kDay;
    if (of_day < 0)
        of_day += kDay;
    return QTime::fromMSecsSinceStartOfDay(int(of_day));
}

QStringList port_log_file_lines(const QStringList &scale_lines, const QStringList &card_lines)
{
    QStringList lines;
    lines.reserve(scale_lines.size() + card_lines.size() + 2);
    lines << QStringLiteral("------ Waga ------ ") << scale_lines
          << QStringLiteral("------ Czytnik ------ ") << card_lines;
    return lines;
}

Result save_port_logs(const QString &path, const QStringList &scale_lines,
                      const QStringList &card_lines)
{
    return write_lines(path, port_log_file_lines(scale_lines, card_lines));
}
