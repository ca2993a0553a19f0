#pragma once

#include <QFlags>
#include <QObject>

// What a change of the data folder touched, as the windows that show it
// think of it: each list or window re-reads what it shows when one of its
// kinds is announced, and only then.
enum class DataKind : unsigned
{
    OpenWeighings = 1u << 0,     // plac.txt and its entries and axles
    FinishedWeighings = 1u << 1, // the monthly files
    Clients = 1u << 2,
    Materials = 1u << 3, // material.txt, its stock included
    Vehicles = 1u << 4,  // known vehicles and their tares
    Words = 1u << 5,     // packaging, places, remarks
    Operators = 1u << 6,
    Settings = 1u << 7,
    Captures = 1u << 8, // automatically captured weighings
};
Q_DECLARE_FLAGS(DataKinds, DataKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataKinds)

// The one place a station hears that its data changed: the operations
// announce what they changed once it is on the disk, and the watch of a
// shared folder announces what other stations changed. Listeners re-read
// from the files; nothing is carried in the signal but the kinds, so a
// listener never shows a copy of what another part of the program holds.
class DataChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Nothing is emitted for no kind at all.
    void announce(DataKinds what);

signals:
    void changed(DataKinds what);
};
