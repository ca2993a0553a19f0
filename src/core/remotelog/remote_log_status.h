#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What the installer sees of the remote log.
struct RemoteLogStatus
{
    enum State
    {
        Off,     // no configuration file
        Damaged, // the configuration file cannot be used
        On,
    };
    State state = Off;
    QDateTime last_success; // the last statement the server accepted
    QDateTime last_error_time;
    QString last_error;
    int rows_waiting = 0;   // weighing rows in the outbox, not yet confirmed
    int events_dropped = 0; // events given up (server down, refused, queue full)
    int rows_set_aside = 0; // weighing rows the server refused, in the set-aside file
    bool operator==(const RemoteLogStatus &) const = default;
};
Q_DECLARE_METATYPE(RemoteLogStatus)

// One line for the status bar: "Zdalny log: ..." .
QString remote_log_status_text(const RemoteLogStatus &status);
