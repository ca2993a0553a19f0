/*
 * Passes indicator 1's latest frame to other stations through a one-line file. The writer keeps
 * only the newest cleaned line and writes it at most once per interval of ticks. The reader
 * fingerprints the file on each tick and reports it stale until it has changed since start, or
 * once it has stayed unchanged for kStaleTicks ticks.
 */
#include "core/scale/weight_file.h"

#include "core/store/text_file.h"

#include <QFileInfo>
#include <QStringList>

QString weight_file_line(const QString &frame)
{
    QString line = frame;
    // "12.5\r\n" becomes "12.5". Inner CR or LF become spaces, so the file always holds one line.
    while (!line.isEmpty() &&
           (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char('\n')))
        line.chop(1);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// The counter starts full, so the first frame noted is written on the first tick.
WeightFileWriter::WeightFileWriter(QString path, int interval_ticks)
    : path_(std::move(path)), interval_ticks_(qMax(1, interval_ticks)),
      ticks_since_write_(interval_ticks_)
{
}

void WeightFileWriter::note_frame(const QString &frame)
{
    const QString line = weight_file_line(frame);
    if (!line.isEmpty())
        pending_ = line;
}

bool WeightFileWriter::tick()
{
    if (ticks_since_write_ < interval_ticks_)
        ++ticks_since_write_;
    if (pending_.isEmpty() || ticks_since_write_ < interval_ticks_)
        return true;
    // The counter restarts before the write, so a failed write keeps pending_ and is tried again
    // one interval later.
    ticks_since_write_ = 0;
    const bool ok = write_transient_lines(path_, QStringList{pending_}).ok();
    if (ok)
        pending_.clear();
    return ok;
}

WeightFileReader::WeightFileReader(QString path) : path_(std::move(path)) {}

void WeightFileReader::reset()
{
    seen_ = false;
    changed_since_start_ = false;
    unchanged_ticks_ = 0;
    last_ = {};
}

WeightFileReader::Reading WeightFileReader::tick()
{
    Reading reading;
    QStringList lines;
    reading.read_ok = read_lines(path_, &lines).ok();
    bool changed = false;
    if (reading.read_ok) {
        reading.line = lines.value(0);
        const QFileInfo info(path_);
        const Fingerprint now{info.lastModified().toMSecsSinceEpoch(), info.size(), reading.line};
        // The first successful read only records the fingerprint and does not count as a change.
        changed = seen_ && now != last_;
        last_ = now;
        seen_ = true;
    }
    if (changed) {
        changed_since_start_ = true;
        unchanged_ticks_ = 0;
    } else if (unchanged_ticks_ < kStaleTicks) {
        ++unchanged_ticks_;
    }
    reading.stale = !changed_since_start_ || unchanged_ticks_ >= kStaleTicks;
    return reading;
}
