#pragma once

// A station with a finished weighing in its print record, the demo owner and
// logo, for the printing tests, the screenshots and the benchmark.

#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/app/Platform.h"
#include "gui/print/PrintState.h"
#include "support/core/sample_weighing.h"
#include "support/core/station_fixture.h"
#include "support/gui/test_platform.h"

#include <QImage>

struct PrintFixture : StationFixture
{
    PrintState state;
    Platform platform = test_platform({});

    PrintFixture()
    {
        state.owner = {QString::fromUtf8("Kamieniołom Przykładowy Sp. z o.o."),
                       QString::fromUtf8("ul. Przemysłowa 12"), "62-800 Kalisz", "Kalisz",
                       "123456785"};
        state.set_logo(QImage(qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data/dane/logo.png"));
        state.print.fill(sample_weighing());
    }
};
