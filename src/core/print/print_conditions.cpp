#include "core/print/print_conditions.h"

bool print_condition_met(int setting, int mode, int weight_type)
{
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
        return weight_type == 2;
    default:
        return weight_type == 1;
    }
}
