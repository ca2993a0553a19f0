#pragma once

#include "core/settings/settings.h"

#include <QString>

// What the logged-in operator may do beyond weighing. The administrator may
// do everything; everybody else is held back by the six Tylko_admin_
// settings, and never opens the settings window. Nobody logged in yet is
// not the administrator.
struct OperatorRights
{
    bool open_settings = true;   // BBparams
    bool delete_open = true;     // SBdel_site
    bool delete_finished = true; // SBdel_last
    bool edit_finished = true;   // SBedit_last
    bool edit_clients = true;    // edit and delete in the clients window
    bool edit_materials = true;  // edit and delete in the materials window
    bool change_mass = true;     // "Zmień masę i czas" of the weighing document

    bool operator==(const OperatorRights &) const = default;
};

OperatorRights operator_rights(const QString &operator_name, const Settings &settings);
