#pragma once

#include "core/operations/store_weighing.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "support/core/scratch_station.h"

#include <QDir>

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
        station.settings.Masa_w_Mg = false;
        station.settings.Ilosc_miejsc_dziesietnych = 0;
        station.settings.Nazwa_drukarki = "PDF";
    }
};

// The station the storing tests start from: a data folder "dane" made in
// `working_directory`, masses in kilograms, "now" from `clock`.
inline Station storing_station(const QString &working_directory, const Clock &clock)
{
    QDir(working_directory).mkpath(QStringLiteral("dane"));
    Station station;
    station.data = DataFolder::in_working_directory(working_directory);
    station.clock = &clock;
    station.settings.Masa_w_Mg = false;
    return station;
}

// Printouts the operator always accepts, so storing goes on to the files.
inline StoreHooks accepted_printouts()
{
    StoreHooks hooks;
    hooks.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
        return true;
    };
    hooks.print_ticket = [](const w_record &) { return true; };
    return hooks;
}
