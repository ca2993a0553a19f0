/*
 * Forwards announced kinds as the changed signal, skipping an empty set.
 */
#include "core/station/data_changes.h"

void DataChanges::announce(DataKinds what)
{
    if (what)
        emit changed(what);
}
