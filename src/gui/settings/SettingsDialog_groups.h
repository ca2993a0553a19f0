#pragma once

#include "gui/settings/RadioGroup.h"
#include "gui/settings/SettingsDialog.h"

// The radio groups of the five ports, made in code: their items are the
// same for every device.
struct SettingsDialog::PortGroups
{
    RadioGroup *indicator1_port = nullptr;
    RadioGroup *indicator1_rate = nullptr;
    RadioGroup *indicator2_port = nullptr;
    RadioGroup *indicator2_rate = nullptr;
    RadioGroup *printer_port = nullptr;
    RadioGroup *printer_rate = nullptr;
    RadioGroup *reader_port = nullptr;
    RadioGroup *reader_rate = nullptr;
    RadioGroup *display_port = nullptr;
    RadioGroup *display_rate = nullptr;
};
