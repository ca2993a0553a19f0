#pragma once

#include <QString>
#include <QStringView>

// The texts of the live weight: what a raw weight becomes on the display and
// how the display text is read back as a number.

// The display text of a scale that delivers no reading.
inline const QString kNoConnectionText = QStringLiteral("- - - - -");

// What normalise_weight returns for a number that cannot be converted. It
// never reaches the display (the parser shows the empty text instead).
// Shown instead of a mass beyond the capacity of the scale.
inline const QString kOverloadText = QStringLiteral("PRZECIĄŻENIE");
inline const QString kWeightError = QStringLiteral("err");

// Keeps the digits, "-", "," and "." of a raw weight and formats the number
// with `decimals` places (see mass_text). "." and "," are both decimal
// points whatever the locale. Indicators send kilograms, so with
// `in_megagrams` the number is divided by 1000. Returns the empty text when
// no such character is left and kWeightError when the rest is no number
// ("1.234.5", "12-3", "-").
QString normalise_weight(QStringView text, int decimals, bool in_megagrams);

enum class CurrentWeight
{
    Ok,
    NoWeight,   // empty display or no connection
    NotANumber, // anything else that does not convert (e.g. a picked mass text gone wrong)
};

// The current weight as the weighing operations take it from the display.
CurrentWeight read_current_weight(const QString &display_text, double *value);
