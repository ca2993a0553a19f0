#pragma once

#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QDate>
#include <QList>
#include <QString>

struct Settings;
class MessageTable;

// The finished weighings of one month as the waste cards count them: only
// loadings (material handed over) and unloadings (material received), a
// weighing of several materials through its portions. Quantities are whole
// units of the cards' last decimal, so that a year of them adds up exactly;
// the cards show megagrams whatever unit the weighings were taken in.
struct WasteWeighing
{
    enum Type
    {
        HandedOver = 1, // loading
        Received = 2,   // unloading
    };
    Type type = Received;
    qint64 quantity = 0; // |net| in units of 10^-WasteMonth::scale Mg
    QDate day;           // of the second weighing
    QString registry;
    QString client_code;
    QString client_shortname;
    QString client_name;
    QString client_address;
    QString client_regon;
    QString material_code;
    QString material_name;
    QString transport_name;
    QString transport_address;
    QString transport_regon;
};

struct WasteMonth
{
    // The finished weighings of a month (a weighing of several materials by
    // its portions) the cards read; those past it are counted in left_out.
    static constexpr int kMaxWeighings = 10000;

    int year = 0;
    int month = 0;
    int scale = 0;                  // decimal places of the quantities, in megagrams
    QList<WasteWeighing> weighings; // in the order of the monthly file
    int left_out = 0;               // weighings past kMaxWeighings, not read

    // The quantity as the card shows it, in megagrams.
    double megagrams(qint64 quantity) const;
};

// The decimal places that hold a quantity of this station exactly: those of
// its masses, and three more when they are kilograms.
int waste_quantity_scale(const Settings &settings);

// What the operator is told when the limit left weighings out of a month;
// empty when none were.
QString waste_month_cut_text(const MessageTable &messages, const WasteMonth &month);

// Reads the month's file and its entry file fresh. A missing month file is
// a month without weighings. Failed when a file or one of its lines cannot
// be read (the error names them); the month is then empty, so that a card
// never shows half a month.
Result read_waste_month(const DataFolder &data, const Settings &settings, int year, int month,
                        WasteMonth *out);
