#include "core/wastecards/waste_card_batch.h"

// On its own, so that what only fills cards through a recorder (the tests)
// links without the office suite.
CardWriter CardWriter::of(OfficeSuite &suite)
{
    return {[&suite] { return suite.start(); },
            [&suite](const OfficeFill &fill) { return suite.fill(fill); }};
}
