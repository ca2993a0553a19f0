#pragma once

#include "core/store/data_folder.h"
#include "core/store/result.h"

class Clock;
class ReportCache;
class ReportMonthCache;

// What the routes of `waga serve` read: the data folder (never written), the
// clock that says which day "today" is, and the parsed month files and
// reports kept between requests.
struct ServeData
{
    DataFolder data;
    const Clock *clock = nullptr;
    ReportMonthCache *months = nullptr;
    ReportCache *reports = nullptr; // when set, reports are kept between requests
};

// The decimals of the station's masses, read fresh from konfig.ini: the
// lists show masses as the stations do.
Result mass_decimals(const ServeData &serve, int *decimals);
