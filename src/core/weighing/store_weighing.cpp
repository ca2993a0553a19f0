/*
 * Turns the weighing dialog's form into records and writes them according to the mode: an initial
 * weighing goes to the yard file, final and single weighings go to the month's file, and edits
 * replace the matching record. store_weighing builds the record with record_from_form and tests
 * the mandatory fields. It then offers the printouts, writes the record, corrects the material
 * stock and learns the vehicle and trailer. StoreProgress, kept by the caller across OK presses,
 * marks which writes are done, so a retry after a partial failure resumes where it stopped.
 * remove_open_weighing clears the yard afterwards.
 */
#include "core/weighing/store_weighing.h"

#include "core/masterdata/material_stock.h"
#include "core/print/print_conditions.h"
#include "core/store/fields.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_values.h"

namespace {

// The same material text that table_summary gives a split weighing.
const QString kMultipleMaterial = QStringLiteral("<ważenie wielokrotne>");

// Falls back to `none` when the text is no number, so an empty price can become kNone while an
// empty mass becomes 0.
double number_or(const QString &text, double none)
{
    double v = 0;
    return parse_number(text, &v) ? v : none;
}

bool blank(const QString &t)
{
    return t.trimmed().isEmpty();
}

QString fixed_text(const char *polish)
{
    return QString::fromUtf8(polish);
}

// Mandatory fields by mode, in the order they are tested.
StoreResult check_mandatory(const WeighingForm &f, const Station &station)
{
    const Settings &s = station.settings;
    const MessageTable &m = station.messages;
    const WeighingMode mode = f.request.mode;
    StoreResult r;
    // The first failing test wins, so the order of the tests decides which message is shown and
    // which field takes focus.
    auto refuse = [&](const QString &text, StoreResult::Field field) {
        r.message = text;
        r.focus = field;
        return r;
    };
    // Initial weighings and edits of open ones demand no fields.
    if (mode == WeighingMode::Initial || mode == WeighingMode::EditOpen)
        return r;
    // Codes are demanded only by modes that finish a weighing; names are demanded in every tested
    // mode, so Single and Intermediate need only the names.
    const bool full = mode == WeighingMode::Final || mode == WeighingMode::EditFinished;
    if (s.Blad_gdy_brak_nrrej && f.registry.isEmpty()) {
        // The intermediate weighing keeps the Polish text under a translation.
        const QString text = mode == WeighingMode::Intermediate
                                 ? fixed_text("Numer rejestracyjny nie może być pusty!")
                                 : m.text("M_FWEIGHT_REG_NUM_CANT_BE_EMPTY");
        return refuse(text, StoreResult::Registry);
    }
    if (s.Blad_gdy_brak_material) {
        if (full && f.material_code.isEmpty())
            return refuse(m.text("M_FWEIGHT_MAT_CODE_CANT_BE_EMPTY"), StoreResult::MaterialCode);
        if (f.material_name.isEmpty())
            return refuse(m.text("M_FWEIGHT_MAT_NAME_CANT_BE_EMPTY"), StoreResult::MaterialName);
    }
    if (s.Blad_gdy_brak_klient) {
        if (full && f.client_code.isEmpty())
            return refuse(m.text("M_FWEIGHT_CLI_CODE_CANT_BE_EMPTY"), StoreResult::ClientCode);
        if (f.client_name.isEmpty())
            return refuse(m.text("M_FWEIGHT_CLI_NAME_CANT_BE_EMPTY"), StoreResult::ClientName);
    }
    return r;
}

// The weighing is learned for later documents: the vehicle with its driver
// and client, and the trailer used with it.
QString learn_vehicle(const Station &station, const w_record &r)
{
    // A vehicle is learned only with a registry and at least one of driver, client name or client
    // address.
    const bool someone =
        !r.driver.isEmpty() || !r.client_name.isEmpty() || !r.client_address.isEmpty();
    if (!r.registry.isEmpty() && someone) {
        const QStringList eight = {r.registry,         r.driver,      r.client_name,
                                   r.client_address,   r.client_code, r.client_nip,
                                   r.client_shortname, r.client_regon};
        QStringList lines;
        const ReadStatus read = read_lines(station.data.pojazdy(), &lines);
        bool known = false;
        for (const QString &line : lines) {
            // A line whose first eight fields equal these eight is already known and is not added
            // again.
            if (split_fields(line).mid(0, 8) == eight) {
                known = true;
                break;
            }
        }
        // A failed read is reported as an error without appending, so no line is added unless it
        // was compared against the file; a new line gets an empty ninth field.
        if (read == ReadStatus::Failed ||
            (!known && !append_line(station.data.pojazdy(), join_fields(eight + QStringList{""}))))
            return fixed_text(
                "Brak połączenia z bazą pojazdów! Proszę spróbować ponownie za chwilę!");
    }
    if (!r.registry.isEmpty() && !r.registry2.isEmpty()) {
        QStringList lines;
        const ReadStatus read = read_lines(station.data.pojazdy_tara(), &lines);
        bool known = false;
        for (const QString &line : lines) {
            // The trailer pair is matched on fields 1 and 2 only; a new pair is added with two
            // empty fields.
            if (field(line, 1) == r.registry && field(line, 2) == r.registry2) {
                known = true;
                break;
            }
        }
        if (read == ReadStatus::Failed ||
            (!known && !append_line(station.data.pojazdy_tara(),
                                    join_fields({r.registry, r.registry2, "", ""}))))
            return fixed_text(
                "Brak połączenia z bazą tar pojazdów! Proszę spróbować ponownie za chwilę!");
    }
    return {};
}

bool offer_printouts(const Station &station, const StoreHooks &hooks, const w_record &record,
                     const QList<w_record> &entries, WeighingMode mode)
{
    const Settings &s = station.settings;
    // Each printout is offered only when a hook is set and its setting's condition holds for this
    // mode and weighing type; a cancelled document stops before the ticket is offered.
    if (print_condition_met(s.Drukowanie_dok_wazenia, int(mode), record.weight_type) &&
        hooks.print_document && !hooks.print_document(record, entries))
        return false;
    if (print_condition_met(s.Drukowanie_dok_wazenia_lumo, int(mode), record.weight_type) &&
        hooks.print_ticket && !hooks.print_ticket(record))
        return false;
    return true;
}

// The finished record of a visit with portions: the closing portion joins
// the entries, and the record sums them up.
w_record summary_of(const w_record &closing, const Entries &read, QList<w_record> *all)
{
    *all = read.entries;
    // The closing portion becomes the last entry, after those read from the yard.
    all->append(closing);
    w_record sum = closing;
    // The first time and mass of the visit come from the yard summary; the second mass, time and
    // other texts come from the closing portion.
    sum.time_in = read.summary.time_in;
    sum.weight_in = read.summary.weight_in;
    sum.material_code.clear();
    sum.material_name = kMultipleMaterial;
    sum.price_net = 0;
    sum.price_gross = 0;
    sum.vat = QStringLiteral("0");
    // Money or dirt recorded as kNone counts as 0, so a portion without prices leaves the sums
    // intact.
    auto value = [](double v) { return v == w_record::kNone ? 0.0 : v; };
    sum.total_price_net = value(read.summary.total_price_net) + value(closing.total_price_net);
    sum.total_vat = value(read.summary.total_vat) + value(closing.total_vat);
    sum.total_price_gross =
        value(read.summary.total_price_gross) + value(closing.total_price_gross);
    sum.weight_dirty = value(read.summary.weight_dirty) + value(closing.weight_dirty);
    // Net is taken again from the visit's masses: first 30000, second 12000 and dirt 200 give
    // 17800; abs keeps it positive when the second mass is the larger.
    sum.weight_net = std::abs(sum.weight_in - sum.weight_out) - sum.weight_dirty;
    return sum;
}

QString write_failed_text(const QString &path)
{
    return fixed_text("Nie udało się zapisać ważenia w pliku „%1”! Ważenie NIE zostało zapisane "
                      "i nic nie zostało zmienione. Sprawdź dysk lub połączenie z serwerem i "
                      "naciśnij OK ponownie.")
        .arg(path);
}

} // namespace

w_record record_from_form(const WeighingForm &f, const Station &station)
{
    const WeighingMode mode = f.request.mode;
    w_record r;
    r.registry = f.registry;
    r.weight_doc = f.weight_doc;
    r.driver = f.driver;
    r.info = f.info;
    r.material_name = f.material_name;
    r.client_name = f.client_name;
    r.client_address = f.client_address;
    parse_datetime(f.time_in, &r.time_in);
    // A single weighing has one time, used for both; Initial and EditOpen leave time_out unset.
    if (mode == WeighingMode::Single)
        r.time_out = r.time_in;
    else if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate ||
             mode == WeighingMode::EditFinished)
        parse_datetime(f.time_out, &r.time_out);
    r.weight_in = number_or(f.weight_in, 0);
    // A second mass shown as "-" means there is none, so the net is the first mass.
    if (f.weight_out == QLatin1String("-")) {
        r.weight_out = 0;
        r.weight_net = r.weight_in;
    } else {
        r.weight_out = number_or(f.weight_out, 0);
        r.weight_net = number_or(f.weight_net, 0);
    }
    r.client_code = f.client_code;
    r.client_nip = f.client_nip;
    r.operator_name = f.operator_name;
    // Unit prices fall back to kNone while totals fall back to 0, so a missing price can be told
    // apart from a zero one.
    r.price_net = number_or(f.price_net, w_record::kNone);
    r.vat = f.vat;
    r.price_gross = number_or(f.price_gross, w_record::kNone);
    r.total_price_net = number_or(f.total_price_net, 0);
    r.total_vat = number_or(f.total_vat, 0);
    r.total_price_gross = number_or(f.total_price_gross, 0);
    r.material_code = f.material_code;
    r.client_shortname = f.client_shortname;
    r.transport_name = f.transport_name;
    r.transport_address = f.transport_address;
    r.transport_nip = f.transport_nip;
    r.transport_regon = f.transport_regon;
    r.client_regon = f.client_regon;
    r.city = f.city;
    r.box_name = f.box_name;
    r.weight_dirty = number_or(f.weight_dirty, 0);
    r.registry2 = f.registry2;
    r.update_info = f.update_info;
    // Single weighings always get type 3; finishing modes take the type shown on the form; Initial
    // and EditOpen keep w_record's default.
    if (mode == WeighingMode::Single)
        r.weight_type = 3;
    else if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate ||
             mode == WeighingMode::EditFinished)
        r.weight_type = f.type_shown;
    fit_record_texts(&r);
    Q_UNUSED(station);
    return r;
}

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress)
{
    const WeighingMode mode = form.request.mode;
    const int decimals = station.settings.Ilosc_miejsc_dziesietnych;
    StoreResult result;
    result.record = record_from_form(form, station);
    w_record &record = result.record;

    // Tests run only until the record is stored, so a retry after a partial store goes straight to
    // the remaining writes.
    if (!progress.record_stored) {
        StoreResult refused = check_mandatory(form, station);
        if (!refused.message.isEmpty())
            return refused;
    }

    switch (mode) {
    case WeighingMode::Initial:
        if (!progress.record_stored) {
            // A nonzero result from append_record is a failed write; nothing is marked done then,
            // and the next OK tries again.
            if (append_record(record, station.data.plac(), decimals) != 0) {
                result.message = fixed_text("Brak połączenia z bazą pojazdów na placu! Proszę "
                                            "spróbować ponownie za chwilę!");
                return result;
            }
            progress.record_stored = true;
        }
        break;
    case WeighingMode::Final: {
        // The open record and its entries stay on the yard until the main
        // window removes them after this; nothing here deletes anything.
        Entries read;
        StoreError error;
        // The visit's portions are looked up on the yard by its document number and registry.
        if (!read_entries(station.data.plac(), record.weight_doc, record.registry, &read, &error)) {
            // A visit whose portions cannot be read cannot be finished: they would be lost.
            result.message = error.text();
            return result;
        }
        const w_record closing = record;
        // With portions, the record becomes their summary and result.entries holds them all plus
        // the closing one; without any, entries stays empty and the record is stored as typed.
        if (read.count > 0)
            record = summary_of(closing, read, &result.entries);
        // The month file follows the record's second time, which is the closing portion's time in
        // both cases.
        const QString month = month_file_path(station.data, record.time_out);
        if (!progress.record_stored) {
            // Printouts come before the write; a cancel returns NotStored with an empty message.
            if (!offer_printouts(station, hooks, record, result.entries, mode))
                return result;
            if (append_record(record, month, decimals) != 0) {
                result.message = write_failed_text(month);
                return result;
            }
            progress.record_stored = true;
        }
        // Portions that did not reach the month's entry file are written by
        // the next OK; those written are not written again.
        for (int i = progress.entries_stored; i < result.entries.size(); ++i) {
            if (append_record(result.entries[i], entry_file_path(month), decimals) != 0) {
                result.status = StoreResult::StoredPartly;
                result.message = write_failed_text(entry_file_path(month));
                return result;
            }
            progress.entries_stored = i + 1;
        }
        // Stock changes once, for the closing portion's material, by stock_change of the form's
        // first mass, the current scale reading and the dirt; stock_done is set even when no
        // material is named.
        if (!progress.stock_done && !blank(closing.material_name)) {
            const double dirty = closing.weight_dirty == w_record::kNone ? 0 : closing.weight_dirty;
            double first = 0;
            parse_number(form.weight_in, &first);
            StoreError stock_error;
            const MasterStatus s = material_stock_add(
                station.data.material(), closing.material_name,
                stock_change(first, form.current_weight, dirty), decimals, &stock_error);
            if (s == MasterStatus::Failed) {
                result.status = StoreResult::StoredPartly;
                result.message = stock_error.text();
                return result;
            }
        }
        progress.stock_done = true;
        break;
    }
    case WeighingMode::EditOpen:
        if (!progress.record_stored) {
            StoreError error;
            // Keyed on the open record's original first time (field 8) and document number (field
            // 2) as the dialog received them, so edits to those fields still find the record.
            if (!replace_records(
                    station.data.plac(),
                    RecordKey{8, form.request.open_time_in, 2, form.request.open_weight_doc},
                    record, decimals, &error)) {
                result.message = error.text();
                return result;
            }
            progress.record_stored = true;
        }
        break;
    case WeighingMode::Single:
        if (!progress.record_stored) {
            if (!offer_printouts(station, hooks, record, {}, mode))
                return result;
            const QString month = month_file_path(station.data, record.time_out);
            if (append_record(record, month, decimals) != 0) {
                result.message = write_failed_text(month);
                return result;
            }
            progress.record_stored = true;
        }
        break;
    case WeighingMode::EditFinished: {
        StoreError error;
        // The month file comes from the finished record's original second-time text, so the record
        // is replaced where it lies even if its time was edited.
        const QString month = month_file_path_of_text(station.data, form.request.finished_time_out);
        if (!replace_records(
                month,
                RecordKey{8, form.request.finished_time_in, 2, form.request.finished_weight_doc},
                record, decimals, &error)) {
            result.message = error.text();
            return result;
        }
        progress.record_stored = true;
        result.status = StoreResult::Stored;
        // This mode skips printouts, stock correction and vehicle learning.
        return result; // an edit of a finished weighing learns nothing
    }
    case WeighingMode::Intermediate:
        // Intermediate weighings return NotStored with this message and write nothing.
        result.message = fixed_text("Ważenie pośrednie nie jest jeszcze dostępne.");
        return result;
    }

    // Reached by Initial, Final, EditOpen and Single. Learning runs again on each retry, but known
    // lines are not appended twice; a failure here leaves the record stored and reports
    // StoredPartly.
    const QString learn_error = learn_vehicle(station, record);
    if (!learn_error.isEmpty()) {
        result.status = StoreResult::StoredPartly;
        result.message = learn_error;
        return result;
    }
    result.status = StoreResult::Stored;
    return result;
}

QString find_record_line(const QString &path, const QString &weight_doc, const QString &time_in)
{
    QStringList lines;
    read_lines(path, &lines);
    for (const QString &line : lines) {
        // The loop returns at the first match, so among duplicate lines the earliest is returned.
        if (field(line, 2) == weight_doc && field(line, 8) == time_in)
            return line;
    }
    return {};
}

QString month_file_path_of_text(const DataFolder &data, const QString &time_out)
{
    return data.file(time_out.mid(0, 4) + time_out.mid(5, 2) + QStringLiteral(".txt"));
}

bool remove_open_weighing(const Station &station, const QString &weight_doc, const QString &time_in,
                          const QString &registry, QString *error)
{
    StoreError e;
    // The yard record is removed by document and first time, then its portions from plac_p.txt by
    // document and registry; if the first delete fails, the second is not tried, and `error` gets
    // the text of the one that failed.
    if (!delete_records(station.data.plac(), RecordKey{2, weight_doc, 8, time_in}, &e) ||
        !delete_records(station.data.plac_p(), RecordKey::doc_and_registry(weight_doc, registry),
                        &e)) {
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}
