#pragma once

#include "core/settings/messages.h"
#include "core/settings/net_settings.h"
#include "core/settings/operator_file.h"
#include "core/settings/settings.h"
#include "core/settings/station_file.h"
#include "core/station/clock.h"
#include "core/station/data_changes.h"
#include "core/store/data_folder.h"
#include "core/weighing/doc_counter.h"

#include <QChar>
#include <QString>

#include <memory>

// The state of one running station that lives for the whole run: where its
// data are, its settings, its message texts and who is logged in. Created
// once at start-up and handed by reference to whoever needs it, so a test can
// build a fresh station in a scratch folder.
struct Station
{
    QString working_directory; // absolute, at start-up
    DataFolder data;
    QChar decimal_separator = QLatin1Char('.');
    Settings settings;
    MessageTable messages;
    NetSettings net;
    // This machine's own settings (ports, data plates, cameras, lane, BDO
    // secret), as start-up read them from StationFile::default_path().
    StationFile station_file;
    QString operator_name;
    // On until the first login of the run has checked a password; a later
    // change of operator from the settings window asks for none.
    bool password_required = true;
    DocCounter document_counter; // the number the next new document carries
    double memorised_mass = 0;   // BBweight_memo's sum, kept for the run
    // Whether the shared data folder answers; fed by the shared-folder
    // watch, read by everything that would change shared data.
    bool folder_reachable = true;
    const Clock *clock = &system_clock(); // never null: "now" of every record comes from here
    // Never null: every interval (stability, time-outs, gaps) is measured on it.
    const MonotonicClock *monotonic = &monotonic_clock();
    // Where the operations announce what they changed and the windows listen.
    // Shared, not copied, by a copy of the station: a copy works on the same
    // data folder, so its changes concern the same listeners. Never null.
    std::shared_ptr<DataChanges> changes = std::make_shared<DataChanges>();

    QString reports_dir() const { return working_directory + QStringLiteral("/raporty/"); }
};
