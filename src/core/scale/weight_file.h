#pragma once

#include <QString>

// The weight file `rs.txt` in the shared data folder: its first line is the
// latest frame of indicator 1 of the station that has one, so that stations
// without an indicator can show the same live weight.

// Publishes indicator 1's frames. At most one write per interval (the file
// lives on a file server and every write replaces it whole), and nothing
// while no new frame came: a file that stops changing tells the readers that
// the indicator went silent.
class WeightFileWriter
{
public:
    // About 250 ms of 9 ms ticks.
    static constexpr int kDefaultIntervalTicks = 28;

    explicit WeightFileWriter(QString path, int interval_ticks = kDefaultIntervalTicks);

    void note_frame(const QString &frame);
    // One tick of TimerComPort: writes the latest noted frame when due.
    // Returns false when a due write failed (it is tried again next time).
    bool tick();

private:
    QString path_;
    int interval_ticks_;
    int ticks_since_write_;
    QString pending_;
};

// The frame as one line of the file: line breaks inside it would end the
// line early, so trailing ones go and inner ones become blanks (which keeps
// the characters at their places for the frame cut).
QString weight_file_line(const QString &frame);

// Reads the weight file five times a second. A file that has not changed
// for a few seconds (or could not be read meanwhile) is stale: its writer
// stopped, and its last weight must not pass for a live one.
class WeightFileReader
{
public:
    // 3 s of 200 ms ticks: a writer refreshes the file several times a
    // second, and file servers keep modification times to 2 s at worst.
    static constexpr int kStaleTicks = 15;

    explicit WeightFileReader(QString path);

    struct Reading
    {
        bool read_ok = false;
        QString line;      // the first line; empty when the file is empty or unread
        bool stale = true; // no change seen since start, or none for kStaleTicks ticks
    };

    Reading tick();
    // Starts again as at start-up: the next change makes the file fresh.
    void reset();

private:
    struct Fingerprint
    {
        qint64 modified = 0;
        qint64 size = 0;
        QString line;
        bool operator==(const Fingerprint &) const = default;
    };

    QString path_;
    bool seen_ = false;
    bool changed_since_start_ = false;
    int unchanged_ticks_ = 0;
    Fingerprint last_;
};
