/*
 * Decides whether a finished weighing prints, from the print setting, the dialog's mode and the
 * weighing type.
 */
#include "core/print/print_conditions.h"

#include "core/store/record.h"

bool print_condition_met(int setting, int mode, int weight_type)
{
    // A setting of 3 (never), or any value outside 0 to 2, prints nothing, even for a single
    // weighing.
    if (setting < 0 || setting > 2)
        return false;
    if (mode == 4)
        return true;
    if (mode != 2)
        return false;
    switch (setting) {
    case 0:
        return true;
    case 1:
        return weight_type == w_record::Unloading;
    default:
        return weight_type == w_record::Loading;
    }
}
