#include "core/operations/visit_records.h"

#include <algorithm>
#include <cmath>

// The finished record of a visit with portions: the closing portion joins
// the entries, and the record sums them up.
w_record summary_of(const w_record &closing, const Entries &read, QList<w_record> *all)
{
    *all = read.entries;
    all->append(closing);
    w_record sum = closing;
    sum.time_in = read.summary.time_in;
    sum.weight_in = read.summary.weight_in;
    sum.material_code.clear();
    sum.material_name = QString::fromUtf8("<ważenie wielokrotne>");
    sum.price_net = 0;
    sum.price_gross = 0;
    sum.vat = QStringLiteral("0");
    auto value = [](double v) { return v == w_record::kNone ? 0.0 : v; };
    sum.total_price_net = value(read.summary.total_price_net) + value(closing.total_price_net);
    sum.total_vat = value(read.summary.total_vat) + value(closing.total_vat);
    sum.total_price_gross =
        value(read.summary.total_price_gross) + value(closing.total_price_gross);
    sum.weight_dirty = value(read.summary.weight_dirty) + value(closing.weight_dirty);
    sum.weight_net = std::abs(sum.weight_in - sum.weight_out) - sum.weight_dirty;
    return sum;
}

// The open record after an intermediate weighing starts where the portion
// ended, so that the next portion is measured from there; what belonged to
// the portion alone (material, prices, values, deduction) is cleared.
w_record open_after_portion(const w_record &portion, const QString &first_vat)
{
    w_record open = portion;
    open.time_in = portion.time_out;
    open.time_out = QDateTime();
    open.weight_in = portion.weight_out;
    open.weight_out = 0;
    open.weight_net = open.weight_in;
    open.material_code.clear();
    open.material_name.clear();
    open.price_net = w_record::kNone;
    open.price_gross = w_record::kNone;
    open.vat = first_vat;
    open.total_price_net = open.total_vat = open.total_price_gross = 0;
    open.weight_dirty = 0;
    return open;
}

// A visit holds at most kMaxEntries portions, the closing one included, so
// an intermediate weighing must leave a place for the final weighing.
bool room_for_portion(WeighingMode mode, const w_record &portion, const Entries &read,
                      StoreResult::Error *error)
{
    const int after = std::max(read.count, 0) + (mode == WeighingMode::Intermediate ? 2 : 1);
    if (after <= kMaxEntries)
        return true;
    error->text = StoreText::PortionsFull;
    error->args = {portion.weight_doc, portion.registry, QString::number(read.count),
                   QString::number(kMaxEntries)};
    return false;
}

// A visit weighed in portions has its materials already; a table would
// split the closing portion's net as if it were the whole visit's.
bool table_fits_visit(const WeighingForm &form, const Entries &read, StoreResult::Error *error)
{
    if (form.material_table.isEmpty() || read.count <= 0)
        return true;
    error->text = StoreText::TableWithPortions;
    return false;
}

// The finished record of a weighing split among the materials of a table.
w_record split_record(const w_record &closing, const QList<MaterialTableRow> &table,
                      QList<w_record> *all)
{
    const w_record sum = table_summary(closing, table_sums(table));
    *all = table_entries(sum, table);
    return sum;
}
