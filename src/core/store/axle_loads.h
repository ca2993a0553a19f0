#pragma once

#include <QList>

// The axles of one weighing on an axle scale: the load limit it was checked
// against (kg, a whole number) and each axle's load in the mass unit of the
// display, in the order the axles rolled over. No loads: no axle weighing.
struct AxleLoads
{
    static constexpr int kMaxAxles = 8;

    int limit = 0;
    QList<double> loads;

    bool empty() const { return loads.isEmpty(); }
    bool operator==(const AxleLoads &) const = default;
};
