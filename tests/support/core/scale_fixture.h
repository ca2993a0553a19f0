#pragma once

#include "core/scale/live_scale.h"
#include "core/scale/port_log.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

// A station in a scratch folder with a fixed clock, kilograms and no
// decimals, and a live scale whose port log stamps every line 10:20:05.123.
struct ScaleFixture
{
    QTemporaryDir dir;
    FixedClock clock{make_datetime(2026, 12, 8, 10, 20, 5)};
    Station station;
    PortLog log{[] { return QTime(10, 20, 5, 123); }};
    std::unique_ptr<LiveScale> live;

    ScaleFixture()
    {
        QDir(dir.path()).mkdir(QStringLiteral("dane"));
        station.working_directory = dir.path();
        station.data = DataFolder::in_working_directory(dir.path());
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
        station.settings.Ilosc_miejsc_dziesietnych = 0;
        live = std::make_unique<LiveScale>(station, log);
    }

    // The port log without its time stamps: "<< text", ">> ", "!! timeout".
    QStringList log_entries() const
    {
        QStringList entries;
        for (const QString &line : log.lines())
            entries << line.mid(13);
        return entries;
    }
};
