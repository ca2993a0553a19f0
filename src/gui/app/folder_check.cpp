/*
 * Shows the error and answers true while the station's shared data folder is unreachable,
 * otherwise false.
 */
#include "gui/app/folder_check.h"

#include "core/station/station.h"
#include "gui/app/Dialogs.h"

bool refuse_while_unreachable(const Station &station, Dialogs &dialogs, QWidget *parent)
{
    if (station.folder_reachable)
        return false;
    dialogs.error(parent, folder_unreachable_text());
    return true;
}
