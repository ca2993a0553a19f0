#pragma once

// Whether a finished weighing is printed, for the document
// (Drukowanie_dok_wazenia) and for the ticket (Drukowanie_dok_wazenia_lumo)
// alike. setting: 0 always, 1 only an unloading (type 2), 2 only a loading
// (type 1), 3 never. mode: the weighing dialog's mode; only a final weighing
// (2) and a single weighing (4) print, and a single weighing prints whatever
// the setting says unless it says never.
bool print_condition_met(int setting, int mode, int weight_type);
