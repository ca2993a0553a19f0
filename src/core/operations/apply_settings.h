#pragma once

#include "core/settings/settings.h"
#include "core/station/station.h"
#include "core/store/result.h"

#include <functional>
#include <optional>

// What the main window does when the settings window is confirmed, in the
// order it must happen: ports are closed before their numbers change and
// opened again (by the refresh) with the new ones.
struct SettingsApplySteps
{
    std::function<void()> close_ports;
    std::function<void()> show_ticket_printer; // status bar panel 5
    std::function<void()> release_picked_weighing;
    std::function<void()> refresh_main_window; // lists, fonts, pictures, ports
};

struct SettingsApplied
{
    Result counter; // Done and untouched when the number was not changed
    Result config;
};

// OK of the settings window: the taken settings replace the station's, the
// main window follows, then the next document number (when the operator
// changed it) and konfig.ini are saved. The settings stay in force when a
// save fails; the results say what to show.
//
// The number is written only when it was changed: the counter in
// nast_dok.txt moves on with every document of every station sharing the
// folder, and writing back the number shown when the window opened would
// hand out numbers that are already taken.
SettingsApplied apply_settings(Station &station, const Settings &taken,
                               std::optional<int> changed_next_document,
                               const SettingsApplySteps &steps);

// Sets the next document number under the data-folder lock.
Result set_next_document_number(Station &station, int next);
