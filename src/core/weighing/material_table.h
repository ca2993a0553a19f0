#pragma once

#include "core/store/record.h"

#include <QList>
#include <QString>

// The net mass of one final weighing split among several materials. The
// weighing is stored as a summary record with one entry per material.

struct MaterialTableRow
{
    QString code;
    QString name;
    double mass = 0;
    // From the material's line as the table was last priced; a material no
    // longer listed prices at 0.
    double price_net = 0;
    QString vat;
    double price_gross = 0;
    // Money of the row, each rounded to 2 decimals as shown.
    double total_net = 0;
    double total_vat = 0;
    double total_gross = 0;
};

struct MaterialTableSums
{
    double mass = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
};

// The rate a VAT text stands for: its leading whole number, 0 for "zw." and
// the like.
int vat_rate_number(const QString &vat);

// A typed mass as the table shows it, to the configured decimals: what
// the operator sees is what is priced, summed and stored.
double table_mass(double typed, int decimals);

// The row's money from its material's prices.
void price_table_row(MaterialTableRow *row, double price_net, const QString &vat,
                     double price_gross);

MaterialTableSums table_sums(const QList<MaterialTableRow> &rows);

// The summary record of a weighing whose net the table splits: the
// finished record with the table's sums in place of one material.
w_record table_summary(const w_record &record, const MaterialTableSums &sums);

// One entry per row in row order, as if the materials had been unloaded (or
// loaded) one after another from the record's first mass.
QList<w_record> table_entries(const w_record &summary, const QList<MaterialTableRow> &rows);
