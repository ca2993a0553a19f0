#include "core/operations/store_weighing.h"

#include "core/masterdata/material_stock.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
#include "core/operations/storing.h"
#include "core/operations/visit_records.h"
#include "core/print/print_conditions.h"
#include "core/store/axle_file.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"
#include "core/weighing/doc_number.h"
#include "core/weighing/mass_correction.h"
#include "core/weighing/weighing_values.h"

using namespace storing;

namespace {

double number_or(const QString &text, double none)
{
    double v = 0;
    return parse_number(text, &v) ? v : none;
}

// The operation the weighing journal names for each mode.
QString journal_operation(WeighingMode mode)
{
    switch (mode) {
    case WeighingMode::Initial:
        return QStringLiteral("ważenie pierwsze");
    case WeighingMode::Final:
        return QStringLiteral("ważenie końcowe");
    case WeighingMode::EditOpen:
        return QStringLiteral("edycja ważenia otwartego");
    case WeighingMode::Single:
        return QStringLiteral("ważenie jednorazowe");
    case WeighingMode::Intermediate:
        return QStringLiteral("ważenie pośrednie");
    case WeighingMode::EditFinished:
        return QStringLiteral("edycja ważenia zakończonego");
    }
    return {};
}

// Mandatory fields by mode, in the order they are tested.
StoreResult check_mandatory(const WeighingForm &f, const Station &station)
{
    const Settings &s = station.settings;
    const WeighingMode mode = f.request.mode;
    StoreResult r;
    auto refuse = [&](const StoreResult::Error &error, StoreResult::Field field) {
        r.error = error;
        r.focus = field;
        return r;
    };
    // A record without a number can never be found, printed or told apart.
    // A new document's number is made on OK while the field shows the one
    // proposed.
    const bool composed = starts_new_document(mode) && f.weight_doc == f.proposed_doc;
    if (!composed && f.weight_doc.trimmed().isEmpty())
        return refuse(keyed("M_FWEIGHT_DOC_NUM_CANT_BE_EMPTY"), StoreResult::WeightDoc);
    // A text that is no number would be stored as 0 without a word.
    double number = 0;
    if (!f.weight_dirty.trimmed().isEmpty() && !parse_number(f.weight_dirty, &number))
        return refuse(keyed("M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC"), StoreResult::WeightDirty);
    if (!f.price_net.trimmed().isEmpty() && !parse_number(f.price_net, &number))
        return refuse(keyed("M_FWEIGHT_PRICE_NOT_NUMERIC"), StoreResult::PriceNet);
    if (mode == WeighingMode::Initial || mode == WeighingMode::EditOpen)
        return r;
    const bool full = mode == WeighingMode::Final || mode == WeighingMode::EditFinished;
    if (s.Blad_gdy_brak_nrrej && f.registry.isEmpty()) {
        // The intermediate weighing keeps the Polish text under a translation.
        return refuse(mode == WeighingMode::Intermediate ? own(StoreText::RegistryEmpty)
                                                         : keyed("M_FWEIGHT_REG_NUM_CANT_BE_EMPTY"),
                      StoreResult::Registry);
    }
    // The table names the materials of a split weighing.
    if (s.Blad_gdy_brak_material && f.material_table.isEmpty()) {
        if (full && f.material_code.isEmpty())
            return refuse(keyed("M_FWEIGHT_MAT_CODE_CANT_BE_EMPTY"), StoreResult::MaterialCode);
        if (f.material_name.isEmpty())
            return refuse(keyed("M_FWEIGHT_MAT_NAME_CANT_BE_EMPTY"), StoreResult::MaterialName);
    }
    if (s.Blad_gdy_brak_klient) {
        if (full && f.client_code.isEmpty())
            return refuse(keyed("M_FWEIGHT_CLI_CODE_CANT_BE_EMPTY"), StoreResult::ClientCode);
        if (f.client_name.isEmpty())
            return refuse(keyed("M_FWEIGHT_CLI_NAME_CANT_BE_EMPTY"), StoreResult::ClientName);
    }
    return r;
}

// A split weighing: the table must account for the whole net, and a
// deduction could not be shared among its materials.
StoreText check_table(const WeighingForm &f, int decimals)
{
    if (f.material_table.isEmpty())
        return StoreText::None;
    double dirty = 0;
    if (parse_number(f.weight_dirty, &dirty) && dirty != 0)
        return StoreText::TableWithDeduction;
    if (f.weight_net != mass_text(table_sums(f.material_table).mass, decimals))
        return StoreText::TableMassMissing;
    return StoreText::None;
}

// The weighing is learned for later documents: the vehicle with its driver
// and client, and the trailer used with it.
StoreText learn_vehicle(const Station &station, const w_record &r)
{
    const bool someone =
        !r.driver.isEmpty() || !r.client_name.isEmpty() || !r.client_address.isEmpty();
    if (!r.registry.isEmpty() && someone) {
        const QStringList eight = {r.registry,         r.driver,      r.client_name,
                                   r.client_address,   r.client_code, r.client_nip,
                                   r.client_shortname, r.client_regon};
        QStringList lines;
        const Result read = read_lines(station.data.pojazdy(), &lines);
        bool known = false;
        for (const QString &line : lines) {
            // Fields a short line does not reach read as empty.
            QStringList fields = split_fields(line).mid(0, 8);
            while (fields.size() < 8)
                fields.append(QString());
            if (fields == eight) {
                known = true;
                break;
            }
        }
        if (read.failed() ||
            (!known &&
             !append_line(station.data.pojazdy(), join_fields(eight + QStringList{""})).ok()))
            return StoreText::VehiclesNotReachable;
    }
    if (!r.registry.isEmpty() && !r.registry2.isEmpty()) {
        QStringList lines;
        const Result read = read_lines(station.data.pojazdy_tara(), &lines);
        bool known = false;
        for (const QString &line : lines) {
            if (field(line, 1) == r.registry && field(line, 2) == r.registry2) {
                known = true;
                break;
            }
        }
        if (read.failed() || (!known && !append_line(station.data.pojazdy_tara(),
                                                     join_fields({r.registry, r.registry2, "", ""}))
                                             .ok()))
            return StoreText::TrailersNotReachable;
    }
    return StoreText::None;
}

// Whether storing in this mode shows a printout before it writes.
bool offers_printouts(const Station &station, const StoreHooks &hooks, WeighingMode mode,
                      int weight_type)
{
    if (mode != WeighingMode::Final && mode != WeighingMode::Single)
        return false;
    const Settings &s = station.settings;
    return (hooks.print_document &&
            print_condition_met(s.Drukowanie_dok_wazenia, int(mode), weight_type)) ||
           (hooks.print_ticket &&
            print_condition_met(s.Drukowanie_dok_wazenia_lumo, int(mode), weight_type));
}

bool offer_printouts(const Station &station, const StoreHooks &hooks, const w_record &record,
                     const QList<w_record> &entries, const AxleData &axles, WeighingMode mode)
{
    const Settings &s = station.settings;
    if (print_condition_met(s.Drukowanie_dok_wazenia, int(mode), record.weight_type) &&
        hooks.print_document && !hooks.print_document(record, entries, axles))
        return false;
    if (print_condition_met(s.Drukowanie_dok_wazenia_lumo, int(mode), record.weight_type) &&
        hooks.print_ticket && !hooks.print_ticket(record))
        return false;
    return true;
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
    if (mode == WeighingMode::Single)
        r.time_out = r.time_in;
    else if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate ||
             mode == WeighingMode::EditFinished)
        parse_datetime(f.time_out, &r.time_out);
    r.weight_in = number_or(f.weight_in, 0);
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
    if (mode == WeighingMode::Single)
        r.weight_type = w_record::Single;
    else if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate ||
             mode == WeighingMode::EditFinished)
        r.weight_type = f.type_shown;
    fit_record_texts(&r);
    Q_UNUSED(station);
    return r;
}

namespace storing {

bool blank(const QString &t)
{
    return t.trimmed().isEmpty();
}

StoreResult::Error keyed(const char *key, const QStringList &args)
{
    StoreResult::Error e;
    e.key = QString::fromLatin1(key);
    e.args = args;
    return e;
}

StoreResult::Error own(StoreText text)
{
    StoreResult::Error e;
    e.text = text;
    return e;
}

// The store's error alone, or under a headline.
StoreResult::Error caused_by(const StoreError &cause, bool with_detail, StoreResult::Error headline)
{
    headline.cause = cause;
    headline.with_detail = with_detail;
    return headline;
}

// The headline of a record that could not be written to `path`.
StoreResult::Error not_stored_in(const QString &path)
{
    return keyed("M_FWEIGHT_NOT_STORED", {path});
}

// The weighing of a final weighing or an edit is no longer there.
StoreResult &gone(StoreResult &result, const WeighingRequest &r)
{
    result.status = StoreResult::Gone;
    result.error = r.mode == WeighingMode::EditFinished
                       ? keyed("M_FMAIN_FINISHED_WEIGHT_GONE",
                               {r.finished.weight_doc, r.finished.registry, r.finished.time_in})
                       : keyed("M_FMAIN_OPEN_WEIGHT_GONE",
                               {r.open.weight_doc, r.open.registry, r.open.time_in});
    return result;
}

// The weighing a final weighing or an edit works on is still stored as the
// document was filled from it. Otherwise `result` says it is gone, or was
// changed on another station (whose change must not be overwritten).
bool still_as_loaded(const Station &station, const WeighingForm &form, StoreResult *result)
{
    const WeighingRequest &r = form.request;
    const bool finished = r.mode == WeighingMode::EditFinished;
    const QString doc = finished ? r.finished.weight_doc : r.open.weight_doc;
    const QString registry = finished ? r.finished.registry : r.open.registry;
    const QString time_in = finished ? r.finished.time_in : r.open.time_in;
    const QString path =
        finished ? month_file_path_of_text(station.data, r.finished.time_out) : station.data.plac();
    QString line;
    const Result found = find_record_line(path, doc, time_in, &line);
    if (found.status == Result::Gone) {
        gone(*result, r);
        return false;
    }
    if (!found.ok()) {
        // Unreadable is not gone: the operator is told which file failed.
        result->status = StoreResult::NotStored;
        result->error = caused_by(found.error);
        return false;
    }
    if (r.stored_line.isEmpty() || line == r.stored_line)
        return true;
    result->status = StoreResult::Gone;
    result->error = keyed("M_FMAIN_WEIGHT_CHANGED_ELSEWHERE", {doc, registry, time_in});
    return false;
}

} // namespace storing

namespace {

// Takes the number of a new document on its first OK, under the lock, so
// the number printed is the number stored and no other station has it.
bool take_number(Station &station, const WeighingForm &form, StoreProgress &progress,
                 w_record *record, StoreResult::Error *error)
{
    if (progress.number == 0) {
        int number = 0;
        if (const Result r = reserve_document_number(station, &number); !r.ok()) {
            *error = caused_by(r.error);
            return false;
        }
        progress.number = number;
    }
    if (form.weight_doc == form.proposed_doc) {
        QDateTime when;
        parse_datetime(form.request.weighing_time, &when);
        record->weight_doc =
            doc_number_compose(station.settings.Format_dokumentu_wagowego, progress.number, when);
        fit_record_texts(record);
    }
    return true;
}

// A record whose two weighing times are equal is read back as a single
// weighing (no stock, no portion), so a second weighing in the same second
// as its first is stored with the clock's next second, once it has come;
// until then it is refused with the reason.
bool second_weighing_time(const Station &station, const WeighingForm &form, w_record *record,
                          StoreResult::Error *error)
{
    const WeighingMode mode = form.request.mode;
    if (mode != WeighingMode::Final && mode != WeighingMode::Intermediate)
        return true;
    if (!record->time_in.isValid() || record->time_out != record->time_in)
        return true;
    QDateTime now = station.clock->now();
    now = now.addMSecs(-now.time().msec());
    if (now > record->time_in) {
        record->time_out = now;
        return true;
    }
    *error = keyed("M_FWEIGHT_SAME_SECOND", {datetime_text(record->time_in)});
    return false;
}

// The stock change of a closing portion: goods received add, goods issued take off.
double closing_stock_change(const WeighingForm &form, const w_record &closing)
{
    const double dirty = closing.weight_dirty == w_record::kNone ? 0 : closing.weight_dirty;
    double first = 0;
    parse_number(form.weight_in, &first);
    return stock_change(first, form.current_weight, dirty);
}

// --- before the operation ---------------------------------------------------

// The checks, the visit's portions, a number to be printed, the axles and
// the printouts. False when storing stops here; `result` says why (nothing
// for a cancelled printout).
bool prepare(Storing &s)
{
    StoreResult &result = s.result;
    w_record &record = s.record();
    if (StoreResult refused = check_mandatory(s.form, s.station); !refused.error.ok()) {
        result = refused;
        return false;
    }
    if (!second_weighing_time(s.station, s.form, &record, &result.error))
        return false;
    s.closing = record;
    if (s.mode == WeighingMode::Final) {
        if (const StoreText table = check_table(s.form, s.decimals); table != StoreText::None) {
            result.error = own(table);
            return false;
        }
    }

    // A final weighing whose open weighing another station finished or
    // removed is refused before anything is printed.
    if (s.mode == WeighingMode::Final || s.mode == WeighingMode::Intermediate) {
        if (!still_as_loaded(s.station, s.form, &result))
            return false;
        Entries read;
        if (const Result entries =
                read_entries(s.data().plac(), record.weight_doc, record.registry, &read);
            !entries.ok()) {
            // A visit whose portions cannot be read cannot be finished: they would be lost.
            result.error = caused_by(entries.error);
            return false;
        }
        if (!room_for_portion(s.mode, record, read, &result.error) ||
            !table_fits_visit(s.form, read, &result.error))
            return false;
        if (s.mode == WeighingMode::Final && read.count > 0)
            record = summary_of(s.closing, read, &result.entries);
        else if (s.mode == WeighingMode::Final && !s.form.material_table.isEmpty())
            record = split_record(s.closing, s.form.material_table, &result.entries);
    }
    // A number to be printed is taken before the printout, in an operation
    // of its own; otherwise with everything else.
    const bool prints = offers_printouts(s.station, s.hooks, s.mode, record.weight_type);
    if (starts_new_document(s.mode) && prints &&
        !take_number(s.station, s.form, s.progress, &record, &result.error))
        return false;
    // The first weighing's axles wait beside the open record; a line that
    // cannot be read must not keep the vehicle on the yard, so the weighing
    // goes on without them and the operator is told.
    if (s.mode == WeighingMode::Final || s.mode == WeighingMode::Single) {
        AxleLoads first;
        if (s.mode == WeighingMode::Final) {
            if (const Result read =
                    read_open_axles(axle_file_path(s.data()), s.request().open.weight_doc,
                                    s.request().open.registry, &first);
                !read.ok())
                s.axle_problem = caused_by(read.error, false, own(StoreText::AxlesNotRead));
        }
        result.axles = AxleData::of(first, s.request().axles);
    }
    return !prints ||
           offer_printouts(s.station, s.hooks, record, result.entries, result.axles, s.mode);
}

// --- after the records, in the same operation -------------------------------

// The stock goes with the record when it can; a stock line that cannot be
// read must not keep a weighing from being stored, so it is left for the
// next OK (`problem`). False only for a split weighing, whose stock keeps
// the whole weighing back: a later OK could not tell which parts were
// booked. `result` then says why.
bool stage_stock(Storing &s, StoreResult::Error *problem)
{
    const w_record &record = s.record();
    if (s.mode == WeighingMode::Final && !s.form.material_table.isEmpty() &&
        s.result.entries.size() == s.form.material_table.size()) {
        // Each material of the table receives (or gives) its own part.
        for (const w_record &part : std::as_const(s.result.entries)) {
            const double change =
                record.weight_type == w_record::Unloading ? part.weight_net : -part.weight_net;
            const Result stock =
                material_stock_add(s.data().material(), part.material_name, change, s.decimals);
            if (stock.failed()) {
                s.result.error = caused_by(stock.error);
                return false;
            }
        }
        s.progress.stock_done = true;
    } else if ((s.mode == WeighingMode::Final || s.mode == WeighingMode::Intermediate) &&
               !blank(s.closing.material_name)) {
        const Result stock =
            material_stock_add(s.data().material(), s.closing.material_name,
                               closing_stock_change(s.form, s.closing), s.decimals);
        s.progress.stock_done = !stock.failed();
        if (!s.progress.stock_done)
            *problem = caused_by(stock.error, false, keyed("M_FMAIN_STOCK_NOT_CHANGED"));
    } else {
        s.progress.stock_done = true;
    }
    return true;
}

// The weighing stored; what it still lacks makes it stored only partly.
StoreResult &stored(Storing &s, const StoreResult::Error &stock_problem, StoreText learn_problem)
{
    StoreResult &result = s.result;
    result.status = StoreResult::StoredPartly;
    if (!s.axle_problem.ok() && stock_problem.ok() && learn_problem == StoreText::None)
        result.error = s.axle_problem;
    else if (!stock_problem.ok())
        result.error = stock_problem;
    else if (learn_problem != StoreText::None)
        result.error = own(learn_problem);
    else
        result.status = StoreResult::Stored;
    return result;
}

// The first OK that gets past the checks: everything the weighing changes,
// in one operation, all or nothing. The journal lines of its records go
// with it.
StoreResult store_first_time(Storing &s)
{
    StoreResult &result = s.result;
    if (!prepare(s))
        return result;
    // The rules the weight was taken under ride on the operation's name,
    // which journal readers take as free text.
    QString operation = journal_operation(s.mode);
    if (!s.request().scale_rules.isEmpty())
        operation += QLatin1Char(' ') + s.request().scale_rules;
    JournalScope journal(file_io::host_name(), s.station.operator_name, operation,
                         s.station.clock->now());
    s.journal = &journal;
    DataOperation op(s.data().dir, QStringLiteral("zapis ważenia"));
    if (!op.ready()) {
        result.error = caused_by(op.error());
        return result;
    }
    const bool number_here = starts_new_document(s.mode) && s.progress.number == 0;
    if (number_here && !take_number(s.station, s.form, s.progress, &s.record(), &result.error))
        return result;
    // A number taken in this operation goes with it when it writes nothing.
    auto drop_number = [&] {
        if (number_here)
            s.progress.number = 0;
    };
    switch (write_records(s)) {
    case Written::Stopped:
        return result;
    case Written::No:
        drop_number();
        result.error = s.failure;
        return result;
    case Written::Yes:
        break;
    }
    StoreResult::Error stock_problem;
    if (!stage_stock(s, &stock_problem)) {
        drop_number();
        return result;
    }
    StoreText learn_problem = StoreText::None;
    if (s.mode != WeighingMode::EditFinished)
        learn_problem = learn_vehicle(s.station, s.record());
    s.progress.learned = learn_problem == StoreText::None;
    const bool edit = s.mode == WeighingMode::EditOpen || s.mode == WeighingMode::EditFinished;
    const bool sent_on = s.mode == WeighingMode::Final || s.mode == WeighingMode::Single;
    for (const auto *hook : {edit ? nullptr : &s.hooks.within_every_store,
                             sent_on ? &s.hooks.within_store : nullptr}) {
        if (!hook || !*hook)
            continue;
        if (const Result kept = (*hook)(s.record()); !kept.ok()) {
            s.progress.stock_done = s.progress.learned = false;
            drop_number();
            result.error = caused_by(kept.error, true, not_stored_in(kept.error.file));
            return result;
        }
    }
    if (s.mode == WeighingMode::EditFinished && s.hooks.within_change) {
        const WeighingChange change =
            s.masses_corrected ? WeighingChange::Corrected : WeighingChange::Edited;
        if (const Result kept = s.hooks.within_change(s.record(), change); !kept.ok()) {
            s.progress.stock_done = s.progress.learned = false;
            result.error = caused_by(kept.error, true, not_stored_in(kept.error.file));
            return result;
        }
    }
    if (const Result committed = op.commit(); !committed.ok()) {
        s.progress.stock_done = s.progress.learned = false;
        drop_number();
        result.error =
            caused_by(committed.error, true,
                      s.mode == WeighingMode::Initial ? own(StoreText::YardNotReachable)
                                                      : not_stored_in(committed.error.file));
        return result;
    }
    s.progress.record_stored = true;
    return stored(s, stock_problem, learn_problem);
}

// A later OK finishes only what the stored weighing still lacks, each in
// an operation of its own.
StoreResult finish_later(Storing &s)
{
    StoreResult &result = s.result;
    if (!s.progress.stock_done) {
        const Result stock = add_material_stock(s.station, s.closing.material_name,
                                                closing_stock_change(s.form, s.closing));
        if (!stock.ok() && stock.status != Result::Missing) {
            result.status = StoreResult::StoredPartly;
            result.error = caused_by(stock.error, false, keyed("M_FMAIN_STOCK_NOT_CHANGED"));
            return result;
        }
        s.progress.stock_done = true;
    }
    if (!s.progress.learned) {
        DataOperation op(s.data().dir, QStringLiteral("nauka pojazdu"));
        StoreResult::Error problem;
        if (!op.ready()) {
            problem = caused_by(op.error());
        } else if (const StoreText learn = learn_vehicle(s.station, s.record());
                   learn != StoreText::None) {
            problem = own(learn);
        } else if (const Result committed = op.commit(); !committed.ok()) {
            problem = caused_by(committed.error);
        } else {
            s.station.changes->announce(DataKind::Vehicles);
        }
        if (!problem.ok()) {
            result.status = StoreResult::StoredPartly;
            result.error = problem;
            return result;
        }
        s.progress.learned = true;
    }
    result.status = StoreResult::Stored;
    return result;
}

// What a weighing of each mode writes when it is stored: the lists that show
// it, the stock a closed portion moves, the vehicle it teaches.
DataKinds stored_kinds(WeighingMode mode)
{
    switch (mode) {
    case WeighingMode::Initial:
    case WeighingMode::EditOpen:
        return DataKind::OpenWeighings | DataKind::Vehicles;
    case WeighingMode::Final:
        return DataKind::OpenWeighings | DataKind::FinishedWeighings | DataKind::Materials |
               DataKind::Vehicles;
    case WeighingMode::Single:
        return DataKind::FinishedWeighings | DataKind::Vehicles;
    case WeighingMode::Intermediate:
        return DataKind::OpenWeighings | DataKind::Materials | DataKind::Vehicles;
    case WeighingMode::EditFinished:
        return DataKind::FinishedWeighings | DataKind::Materials;
    }
    return {};
}

StoreResult store_weighing_steps(Station &station, const WeighingForm &form,
                                 const StoreHooks &hooks, StoreProgress &progress)
{
    Storing s{station, form, hooks, progress};
    s.result.record = record_from_form(form, station);
    s.closing = s.result.record;
    return progress.record_stored ? finish_later(s) : store_first_time(s);
}

} // namespace

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress)
{
    const bool stored_before = progress.record_stored;
    StoreResult result = store_weighing_steps(station, form, hooks, progress);
    const WeighingMode mode = form.request.mode;
    if (progress.record_stored && !stored_before)
        station.changes->announce(stored_kinds(mode));
    else if (result.status == StoreResult::Gone)
        // The list the weighing was picked from no longer holds it as shown;
        // an open weighing was most often finished by another station.
        station.changes->announce(mode == WeighingMode::EditFinished
                                      ? DataKinds(DataKind::FinishedWeighings)
                                      : DataKind::OpenWeighings | DataKind::FinishedWeighings);
    // The weighing is in the record files from the first press that wrote
    // it, even when the stock or the vehicle is finished by a later one:
    // listeners hear of it once, then.
    if (progress.record_stored && !progress.announced) {
        progress.announced = true;
        for (const auto &listener : hooks.after_store)
            listener(form, result);
    }
    return result;
}
