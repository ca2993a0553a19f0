#pragma once

#include "core/settings/station_file.h"
#include "core/station/station.h"
#include "core/store/result.h"

#include <QStringList>

// The steps of start-up that need no window. The window side shows the
// messages and ends the program when a check fails.

// Below this many free bytes in the working directory the program refuses
// to start.
constexpr qint64 kMinimumFreeBytes = 2000000;
inline bool enough_free_space(qint64 free_bytes)
{
    return free_bytes >= kMinimumFreeBytes;
}

// Free bytes of the file system of `path`; -1 when it cannot be told.
qint64 free_bytes_at(const QString &path);

// Fixed start-up texts (not translatable).
QString already_running_text();
QString data_folder_missing_text();

// Puts the settings and the run-time state of the station to their start
// values (both printer names to `default_printer`), then reads the network
// settings and konfig.ini of its data folder.
// Failed when one of these files is there but cannot be read: the station
// must not run on defaults then.
Result load_station(Station &station, const QString &default_printer,
                    const QStringList &installed_printers);

// Reads the station file of `path` into the station. Failed, naming the file
// and the system's words, when it is there but cannot be read: its ports,
// data plates, BDO secret and pictures must not fall back to defaults. Lines
// it skips are reported on the journal.
Result load_station_file(Station &station, const QString &path);

// Refuses every change of the data folder for this run when its share does
// not pass file locks between machines, unless its station file allows it
// (see share_check.h). Failed: the message to show at start-up.
Result check_data_folder_share(const Station &station);

// The width of the status bar's value panels 1, 3, 5 and 7 for a main window
// of this width.
int status_value_panel_width(int window_width);
