#pragma once

#include "core/store/axle_loads.h"
#include "core/store/record.h"
#include "core/weighing/material_table.h"
#include "core/weighing/weighing_mode.h"

#include <QList>
#include <QString>

// What the main window hands to the weighing document dialog.
struct WeighingRequest
{
    WeighingMode mode = WeighingMode::Initial;
    QString weighing_time;     // yyyy-mm-dd, hh:nn:ss: the button's time or a captured one
    double current_weight = 0; // the mass read from the display
    QString display_text;      // the display as the main window showed it
    QString operator_name;
    int document_counter = 1; // loaded just before a new document

    // Modes 2, 3 and 10: the open weighing chosen in the list.
    OpenWeighingKey open;
    // Mode 100: the finished weighing chosen in the list.
    FinishedWeighingKey finished;

    // Modes 2, 3 and 100: the record's line as the document was filled from
    // it. Storing refuses when another station has changed it since, rather
    // than overwrite that change with what this document shows.
    QString stored_line;
    // The axles of a vehicle weighed on the axle scale, when the mass is
    // their sum; empty otherwise.
    AxleLoads axles;
    // Which trade rules held when the weight was taken, for the journal;
    // empty where the indicator has no data plate.
    QString scale_rules;
    // The registration a camera read for the truck on the platform of an
    // unattended lane: a new document starts with it in its registration
    // field, where the operator corrects it if need be.
    QString plate_read;
};

// The dialog's controls as texts, gathered when the operator presses OK;
// storing builds the record from these.
struct WeighingForm
{
    WeighingRequest request;

    QString registry, registry2, weight_doc, driver, info;
    // The number the dialog proposed for a new document. While the number
    // field still shows it, the number taken on OK replaces it.
    QString proposed_doc;
    QString client_code, client_shortname, client_name, client_address, client_nip, client_regon;
    QString material_code, material_name, price_net, vat, price_gross;
    QString transport_name, transport_address, transport_nip, transport_regon;
    QString city, box_name;
    QString weight_dirty;                      // the packaging or impurity mass field
    QString time_in, time_out;                 // as shown; "<brak>" or empty when none
    QString weight_in, weight_out, weight_net; // as shown; "-" when none
    QString total_price_net, total_vat, total_price_gross;
    QString operator_name, update_info;
    int type_shown = 0;        // 0 "-", 1 loading, 2 unloading
    double current_weight = 0; // may differ from the request after corrections
    // The net split among several materials (a final weighing only); empty
    // for one material.
    QList<MaterialTableRow> material_table;
};

// The texts of a stored record line as the document shows them, field by
// field as stored (a mass keeps the decimals it was written with). The
// request is left empty.
WeighingForm form_from_stored_line(const QString &line);
