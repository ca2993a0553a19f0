#pragma once

// What the weighing document dialog is opened for.
enum class WeighingMode
{
    Initial = 1,        // first weighing; the weighing stays open on the yard
    Final = 2,          // second weighing of an open weighing
    EditOpen = 3,       // change the data of an open weighing
    Single = 4,         // one weighing against a known tare
    Intermediate = 10,  // an extra weighing closing one portion of a visit
    EditFinished = 100, // change the data of a finished weighing
};

// Modes that start a new document number.
inline bool starts_new_document(WeighingMode m)
{
    return m == WeighingMode::Initial || m == WeighingMode::Single;
}
