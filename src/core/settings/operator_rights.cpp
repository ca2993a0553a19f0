/*
 * Derives an operator's rights from the settings. The administrator, matched exactly, keeps the
 * default rights. Any other operator cannot open the settings and loses each right that its "only
 * the administrator" setting reserves.
 */
#include "core/settings/operator_rights.h"

#include "core/settings/operator_file.h"

OperatorRights operator_rights(const QString &operator_name, const Settings &settings)
{
    OperatorRights r;
    if (operator_name == kAdministrator)
        return r;
    r.open_settings = false;
    r.delete_open = !settings.Tylko_admin_usuwa_wazenia_poczatkowe;
    r.delete_finished = !settings.Tylko_admin_usuwa_wazenia_zakonczone;
    r.edit_finished = !settings.Tylko_admin_edytuje_wazenia_zakonczone;
    r.edit_clients = !settings.Tylko_admin_edytuje_klientow;
    r.edit_materials = !settings.Tylko_admin_edytuje_materialy;
    r.change_mass = !settings.Tylko_admin_edytuje_mase;
    return r;
}
