#pragma once

#include "core/store/result.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

// The port log of the technical panel: every text given to the weight
// parser, every query and every error of the query cycle, one line each as
// "hh-mm-ss.zzz << text" (">>" sent, "!!" error). The card reader keeps a
// second log of the same kind.
class PortLog : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        Received,
        Sent,
        Error
    };

    // Once the log holds more than this many lines the next line replaces
    // them all, so it never holds more than kClearAbove + 1 lines.
    static constexpr int kClearAbove = 2000;

    using TimeOfDay = std::function<QTime()>;

    // `time_of_day` is the clock of the line stamps; the default is the local
    // time with milliseconds.
    explicit PortLog(TimeOfDay time_of_day = {}, QObject *parent = nullptr);

    void port_log_add(Kind kind, const QString &text);
    const QStringList &lines() const { return lines_; }

signals:
    // The window mirrors the log in its memo: cleared() comes before the
    // line that follows a full log.
    void cleared();
    void line_added(const QString &line);

private:
    TimeOfDay time_of_day_;
    QStringList lines_;
};

QString port_log_line(QTime time, PortLog::Kind kind, const QString &text);

// The local time of day, milliseconds included. Cheap enough to be called
// for every frame: the time-zone offset is looked up once per second.
QTime local_time_of_day();

// The file of "save the logs": a header line, the port log, a second header,
// the card reader log; Windows-1250, CR LF.
QStringList port_log_file_lines(const QStringList &scale_lines, const QStringList &card_lines);
Result save_port_logs(const QString &path, const QStringList &scale_lines,
                      const QStringList &card_lines);
