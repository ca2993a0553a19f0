#pragma once

#include "core/store/data_folder.h"

#include <QList>
#include <QStringList>
#include <QStringView>

// The drop-down lists of the weighing document's registration fields.

// Registrations known from pojazdy.txt, in capitals, each once and sorted;
// those shorter than 7 characters are not offered. `prefix` (in capitals)
// narrows the list to registrations that begin with it.
QStringList known_registrations(const DataFolder &data, const QString &prefix = {});

// Trailers stored with a vehicle in pojazdy_tara.txt, in capitals, each once,
// sorted, at least 7 characters.
QStringList known_trailers(const DataFolder &data, const QString &registry,
                           const QString &prefix = {});

// The registrations of a client's vehicles, as the client picker offers them:
// a blank after the first three characters when the third is a letter, else
// after the first two, and at most five characters after the blank. Also the
// drivers of those vehicles, each moved to the end when seen again.
struct ClientVehicles
{
    QStringList registrations; // sorted
    QStringList drivers;
};
ClientVehicles client_vehicles(const DataFolder &data, const QString &client_code);

// Names in the order of their last appearance in `seen`, each once: the list
// a name "moved to the end when seen again" gives, built in one pass, since
// pojazdy.txt can repeat a few drivers over tens of thousands of lines.
QStringList latest_last(const QList<QStringView> &seen);
QString registration_with_blank(const QString &registry);
