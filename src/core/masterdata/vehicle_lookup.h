#pragma once

#include "core/store/result.h"

#include <QString>
#include <QStringList>

// What pojazdy.txt knows about a registration the operator has typed.
struct VehicleLookup
{
    QStringList drivers; // oldest first, so the last is the most recent
    QString client_name;
    QString client_address;
    QString client_code;
    QString client_nip;
    QString client_shortname;
    QString client_regon;
    bool found = false; // client data were found
    // Failed when pojazdy.txt is there but cannot be read: nothing was
    // looked up, which is not "unknown vehicle".
    Result read;
};

// Takes every line that begins with the registration (so longer
// registrations starting with it too); later lines override earlier ones.
// The typed driver, when not known yet, is added at the end. An empty
// registration finds nothing.
VehicleLookup vehicle_lookup(const QString &path, const QString &registry,
                             const QString &driver = {});
