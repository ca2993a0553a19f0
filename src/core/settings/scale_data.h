#pragma once

// What the data plate of an indicator says and how strictly this site holds
// the weighing to it. Masses in kilograms, as the indicator counts. A zero
// `e` leaves every rule below off: the station weighs as it always did.
struct ScaleData
{
    double max = 0;       // capacity Max; 0: not set, no capacity rule
    double e = 0;         // verification interval; 0: not set, rules off
    double minimum = 0;   // 0: 20 e
    double zero_band = 0; // 0: ±1 e
    int stability_ms = 1000;
    // After a vehicle was stored, the next vehicle waits for an empty platform.
    bool return_to_zero = true;

    bool active() const { return e > 0; }
    double minimum_kg() const { return minimum > 0 ? minimum : 20 * e; }
    double zero_band_kg() const { return zero_band > 0 ? zero_band : e; }
    // Beyond this the indicator no longer weighs: Max + 9 e.
    double overload_kg() const { return max + 9 * e; }
};
