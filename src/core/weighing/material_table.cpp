/*
 * Prices and sums a table that splits one weighing's net mass among several materials, and turns
 * it into records. Each row is priced with price_table_row, table_sums adds up the rounded row
 * money, table_summary puts those sums on a copy of the finished record, and table_entries derives
 * one entry per row from that summary, chaining the masses from row to row.
 */
#include "core/weighing/material_table.h"

#include "core/store/texts.h"

#include <cmath>

namespace {

double money(double v)
{
    // Half away from zero, as the money texts round; the sums then add up
    // to what the rows show.
    return std::round(v * 100.0) / 100.0;
}

} // namespace

int vat_rate_number(const QString &vat)
{
    int digits = 0;
    while (digits < vat.size() && vat[digits].isDigit())
        ++digits;
    // Only the leading digits count: "8%" gives 8; a text that starts with no digit gives 0.
    return digits == 0 ? 0 : vat.left(digits).toInt();
}

double table_mass(double typed, int decimals)
{
    double shown = 0;
    // The mass makes a round trip through its displayed text; if that text does not parse back,
    // the typed value is kept.
    return parse_number(mass_text(typed, decimals), &shown) ? shown : typed;
}

void price_table_row(MaterialTableRow *row, double price_net, const QString &vat,
                     double price_gross)
{
    const double rate = vat_rate_number(vat);
    row->price_net = price_net;
    row->vat = vat;
    row->price_gross = price_gross;
    row->total_net = money(row->mass * price_net);
    row->total_vat = money(row->mass * price_net * rate / 100.0);
    // Gross comes from the net price times (1 + rate), rounded once, not from net plus VAT: mass
    // 1.5, net price 10, rate 23 give net 15.00, VAT 3.45 and gross 18.45.
    row->total_gross = money(row->mass * (price_net * (rate / 100.0 + 1)));
}

MaterialTableSums table_sums(const QList<MaterialTableRow> &rows)
{
    MaterialTableSums sums;
    for (const MaterialTableRow &r : rows) {
        sums.mass += r.mass;
        sums.net += r.total_net;
        sums.vat += r.total_vat;
        sums.gross += r.total_gross;
    }
    return sums;
}

w_record table_summary(const w_record &record, const MaterialTableSums &sums)
{
    w_record sum = record;
    sum.material_code.clear();
    sum.material_name = QString::fromUtf8("<ważenie wielokrotne>");
    sum.price_net = 0;
    sum.price_gross = 0;
    sum.vat = QStringLiteral("0");
    sum.total_price_net = sums.net;
    sum.total_vat = sums.vat;
    sum.total_price_gross = sums.gross;
    return sum;
}

QList<w_record> table_entries(const w_record &summary, const QList<MaterialTableRow> &rows)
{
    QList<w_record> entries;
    // Each entry starts at the mass where the previous one ended.
    double running = summary.weight_in;
    for (const MaterialTableRow &r : rows) {
        w_record e = summary;
        e.material_code = r.code;
        e.material_name = r.name;
        e.weight_in = running;
        // Unloading subtracts each row's mass and other types add it: first mass 20000 with rows
        // of 3000 and 2000 when unloading gives 20000→17000, then 17000→15000.
        running += summary.weight_type == w_record::Unloading ? -r.mass : r.mass;
        e.weight_out = running;
        e.weight_net = r.mass;
        e.weight_dirty = 0;
        e.price_net = r.price_net;
        e.vat = r.vat;
        e.price_gross = r.price_gross;
        e.total_price_net = r.total_net;
        e.total_vat = r.total_vat;
        e.total_price_gross = r.total_gross;
        fit_record_texts(&e);
        entries.append(e);
    }
    return entries;
}
