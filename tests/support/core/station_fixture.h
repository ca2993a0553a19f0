#pragma once

#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "support/core/scratch_station.h"

// A station on a scratch data folder of its own, at a fixed time, with the
// settings most tests assume: masses in kilograms without decimals and the
// "PDF" printer.
struct StationFixture
{
    ScratchStation dir;
    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 5)};
    Station station;

    StationFixture()
    {
        station.working_directory = dir.working_directory();
        station.data = DataFolder::in_working_directory(dir.working_directory());
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
        station.settings.Ilosc_miejsc_dziesietnych = 0;
        station.settings.Nazwa_drukarki = "PDF";
    }
};
