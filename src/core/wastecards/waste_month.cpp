/*
 * Reads one month file into a WasteMonth for the cards. scan_records passes each record to a
 * callback. The callback reads the entry index on the first record, then either replaces the
 * record by its entries or takes the record itself. Each take counts toward kMaxWeighings. Past
 * that limit records are only counted in left_out, and below it only loadings and unloadings are
 * kept. An index or lookup failure stops the scan through the callback's false return and is kept
 * in failure.
 */
#include "core/wastecards/waste_month.h"

#include "core/report/report.h"
#include "core/settings/messages.h"
#include "core/settings/settings.h"
#include "core/store/record_file.h"
#include "core/store/record_scan.h"

#include <cmath>

namespace {

// The texts a card shows, and those the entries are found by.
constexpr RecordFields kCardTexts =
    record_field_bit(1) | record_field_bit(2) | record_field_bit(5) | record_field_bit(6) |
    record_field_bit(7) | record_field_bit(13) | record_field_bit(22) | record_field_bit(23) |
    record_field_bit(24) | record_field_bit(25) | record_field_bit(27) | record_field_bit(28);

bool counts(const w_record &r)
{
    // Other weight types are dropped here, but take has already counted them toward the limit.
    return r.weight_type == WasteWeighing::HandedOver || r.weight_type == WasteWeighing::Received;
}

WasteWeighing weighing_of(const w_record &r, int decimals)
{
    WasteWeighing w;
    w.type = WasteWeighing::Type(r.weight_type);
    // What the monthly file shows, to its last decimal; kilograms become
    // thousandths of a megagram by the scale alone, never by a division.
    w.quantity = mass_units(std::abs(r.weight_net), decimals);
    w.day = r.time_out.date();
    w.registry = r.registry;
    w.client_code = r.client_code;
    w.client_shortname = r.client_shortname;
    w.client_name = r.client_name;
    w.client_address = r.client_address;
    w.client_regon = r.client_regon;
    w.material_code = r.material_code;
    w.material_name = r.material_name;
    w.transport_name = r.transport_name;
    w.transport_address = r.transport_address;
    w.transport_regon = r.transport_regon;
    return w;
}

} // namespace

QString waste_month_cut_text(const MessageTable &messages, const WasteMonth &month)
{
    if (month.left_out == 0)
        return {};
    // The placeholders take the zero-padded month (2024-03), the limit and the number left out.
    return messages.text("M_FREPORT_WASTE_MONTH_CUT")
        .arg(QStringLiteral("%1-%2").arg(month.year).arg(month.month, 2, 10, QLatin1Char('0')))
        .arg(WasteMonth::kMaxWeighings)
        .arg(month.left_out);
}

double WasteMonth::megagrams(qint64 quantity) const
{
    // With scale 3, a quantity of 12345 gives 12.345 Mg.
    return double(quantity) / std::pow(10.0, scale);
}

int waste_quantity_scale(const Settings &settings)
{
    // Two decimals in kilograms gives scale 5; two decimals in megagrams gives scale 2.
    return settings.Ilosc_miejsc_dziesietnych + (settings.Masa_w_Mg ? 0 : 3);
}

Result read_waste_month(const DataFolder &data, const Settings &settings, int year, int month,
                        WasteMonth *out)
{
    *out = WasteMonth();
    out->year = year;
    out->month = month;
    out->scale = waste_quantity_scale(settings);
    const int decimals = settings.Ilosc_miejsc_dziesietnych;
    const QString path =
        month_file_path(data, QDateTime(QDate(year, month, 1), QTime(0, 0), Qt::UTC));

    QList<WasteWeighing> taken;
    int read_count = 0; // every finished weighing, whether a card counts it or not
    EntryIndex entries;
    bool entries_read = false;
    Result failure;
    // Past the limit the rest is only counted, so that a short card says
    // how short it is.
    const auto take = [&](const w_record &r) {
        // Post-increment: the records counted 0 to 9999 are kept, and every one after that only
        // adds to left_out.
        if (read_count++ >= WasteMonth::kMaxWeighings) {
            ++out->left_out;
            return true;
        }
        if (counts(r))
            taken.append(weighing_of(r, decimals));
        return true;
    };
    const Result read = scan_records(
        path,
        [&](const w_record &record) {
            // The entry file is read only for a month that has weighings.
            if (!entries_read) {
                if (const Result index = read_entry_index(path, &entries, kCardTexts);
                    !index.ok()) {
                    failure = index;
                    return false;
                }
                entries_read = true;
            }
            Entries found;
            // The entries are looked up by the record's weighing document and registry.
            if (const Result one = entries.find(record.weight_doc, record.registry, &found);
                !one.ok()) {
                failure = one;
                return false;
            }
            if (found.count > 0) {
                for (const w_record &entry : std::as_const(found.entries)) {
                    if (!take(entry))
                        return false;
                }
                return true;
            }
            return take(record);
        },
        kCardTexts);
    // A failure from the index or the lookup is checked before the scan's own result, so its error
    // is the one returned.
    if (failure.failed())
        return failure;
    if (read.failed())
        return read;
    out->weighings = std::move(taken);
    // The count returned is the number of weighings kept, not the number of records read.
    return Result::done(int(out->weighings.size()));
}
