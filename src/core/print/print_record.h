#pragma once

#include "core/store/axle_loads.h"
#include "core/store/record.h"

#include <QList>
#include <QStringList>

#include <array>

// Axle masses of one weighing, in the mass unit of the record.
struct AxleWeighing
{
    int limit = 0; // the axle load limit, a whole number
    std::array<double, 8> masses{};
    int count = 0; // axles read on this weighing; 0: not weighed by axles

    bool operator==(const AxleWeighing &) const = default;
};

// The axles of the vehicle on both weighings; count 0 to 8.
struct AxleData
{
    static constexpr int kMaxAxles = 8;

    int count = 0;
    AxleWeighing first;
    AxleWeighing second;

    bool operator==(const AxleData &) const = default;

    // Both weighings' axles; a weighing not made on the axle scale has none
    // (limit 0). The count is the larger of the two.
    static AxleData of(const AxleLoads &first_weighing, const AxleLoads &second_weighing)
    {
        AxleData data;
        const auto put = [&data](const AxleLoads &from, AxleWeighing *to) {
            to->limit = from.limit;
            const int n = qMin(int(from.loads.size()), kMaxAxles);
            for (int i = 0; i < n; ++i)
                to->masses[size_t(i)] = from.loads[i];
            to->count = n;
            data.count = qMax(data.count, n);
        };
        put(first_weighing, &data.first);
        put(second_weighing, &data.second);
        return data;
    }
};

// The weighing that the document and the ticket print: the record, the
// portions of a weighing of several materials and the axle data. One lives
// for the run; storing a weighing (final and single weighings) and the
// report's reprint fill it with fill() before they open the preview or the
// ticket window, which only read it.
struct PrintRecord
{
    static constexpr int kMaxEntries = 100;

    w_record record;
    QList<w_record> entries; // in file order, at most kMaxEntries
    AxleData axles;
    // The cameras' pictures to print with the weighing (files); none unless
    // the station prints pictures. fill() forgets them.
    QStringList pictures;

    // Replaces the whole content; entries beyond kMaxEntries are left out and
    // an axle count outside 0 to 8 is brought into it.
    void fill(const w_record &weighing, const QList<w_record> &portions = {},
              const AxleData &axle_data = {})
    {
        record = weighing;
        entries = portions.mid(0, kMaxEntries);
        axles = axle_data;
        pictures.clear();
        axles.count = qBound(0, axles.count, AxleData::kMaxAxles);
    }

    int entry_count() const { return int(entries.size()); }
};
