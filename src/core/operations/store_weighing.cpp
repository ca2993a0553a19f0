#include "core/operations/store_weighing.h"

#include "core/masterdata/material_stock.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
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
    auto refuse = [&](const QString &text, StoreResult::Field field) {
        r.message = text;
        r.focus = field;
        return r;
    };
    // A record without a number can never be found, printed or told apart.
    // A new document's number is made on OK while the field shows the one
    // proposed.
    const bool composed = starts_new_document(mode) && f.weight_doc == f.proposed_doc;
    if (!composed && f.weight_doc.trimmed().isEmpty())
        return refuse(m.text("M_FWEIGHT_DOC_NUM_CANT_BE_EMPTY"), StoreResult::WeightDoc);
    // A text that is no number would be stored as 0 without a word.
    double number = 0;
    if (!f.weight_dirty.trimmed().isEmpty() && !parse_number(f.weight_dirty, &number))
        return refuse(m.text("M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC"), StoreResult::WeightDirty);
    if (!f.price_net.trimmed().isEmpty() && !parse_number(f.price_net, &number))
        return refuse(m.text("M_FWEIGHT_PRICE_NOT_NUMERIC"), StoreResult::PriceNet);
    if (mode == WeighingMode::Initial || mode == WeighingMode::EditOpen)
        return r;
    const bool full = mode == WeighingMode::Final || mode == WeighingMode::EditFinished;
    if (s.Blad_gdy_brak_nrrej && f.registry.isEmpty()) {
        // The intermediate weighing keeps the Polish text under a translation.
        const QString text = mode == WeighingMode::Intermediate
                                 ? fixed_text("Numer rejestracyjny nie może być pusty!")
                                 : m.text("M_FWEIGHT_REG_NUM_CANT_BE_EMPTY");
        return refuse(text, StoreResult::Registry);
    }
    // The table names the materials of a split weighing.
    if (s.Blad_gdy_brak_material && f.material_table.isEmpty()) {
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

// A split weighing: the table must account for the whole net, and a
// deduction could not be shared among its materials.
QString check_table(const WeighingForm &f, int decimals)
{
    if (f.material_table.isEmpty())
        return {};
    double dirty = 0;
    if (parse_number(f.weight_dirty, &dirty) && dirty != 0)
        return fixed_text("Przy wyborze wielu materiałów nie można wprowadzać masy "
                          "opakowania/zanieczyszczeń!");
    if (f.weight_net != mass_text(table_sums(f.material_table).mass, decimals))
        return fixed_text("Brakująca masa jest różna od zera! Popraw tabelę materiałów");
    return {};
}

// The weighing is learned for later documents: the vehicle with its driver
// and client, and the trailer used with it.
QString learn_vehicle(const Station &station, const w_record &r)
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
            return fixed_text(
                "Brak połączenia z bazą pojazdów! Proszę spróbować ponownie za chwilę!");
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
            return fixed_text(
                "Brak połączenia z bazą tar pojazdów! Proszę spróbować ponownie za chwilę!");
    }
    return {};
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

QString write_failed_text(const Station &station, const QString &path)
{
    return station.messages.text("M_FWEIGHT_NOT_STORED").arg(path);
}

// The store's error as the operator reads it, with the system's own words
// (which file, what failed) when it has them.
QString error_text(const Station &station, const StoreError &error)
{
    const QString text = station.messages.text(error);
    if (error.detail.isEmpty() || text.contains(error.detail))
        return text;
    return text + QLatin1Char('\r') + error.detail;
}

QString axles_not_read_text(const Station &station, const StoreError &error)
{
    return fixed_text("Nie odczytano mas osi pierwszego ważenia; ważenie zapisano bez nich.") +
           QLatin1Char('\r') + station.messages.text(error);
}

// An open weighing whose number or registration was edited takes its axles
// with it; a line that cannot be read stays where it is, to be mended, but
// a file that cannot be read at all fails the edit (the axles would be
// left behind under the old number).
Result move_open_axles(const Station &station, const WeighingRequest &request,
                       const w_record &edited)
{
    if (edited.weight_doc == request.open_weight_doc && edited.registry == request.open_registry)
        return Result::done();
    const QString path = axle_file_path(station.data);
    AxleLoads axles;
    if (const Result read =
            read_open_axles(path, request.open_weight_doc, request.open_registry, &axles);
        !read.ok() || axles.empty())
        return read.failed() && read.error.line == 0 ? read : Result::done();
    if (const Result removed =
            remove_open_axles(path, request.open_weight_doc, request.open_registry);
        !removed.ok())
        return removed;
    return write_open_axles(path, edited.weight_doc, edited.registry, axles,
                            station.settings.Ilosc_miejsc_dziesietnych);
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
        r.weight_type = 3;
    else if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate ||
             mode == WeighingMode::EditFinished)
        r.weight_type = f.type_shown;
    fit_record_texts(&r);
    Q_UNUSED(station);
    return r;
}

namespace {

// Takes the number of a new document on its first OK, under the lock, so
// the number printed is the number stored and no other station has it.
bool take_number(Station &station, const WeighingForm &form, StoreProgress &progress,
                 w_record *record, QString *message)
{
    if (progress.number == 0) {
        int number = 0;
        if (const Result r = reserve_document_number(station, &number); !r.ok()) {
            *message = station.messages.text(r.error);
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

OpenWeighingKey open_key(const WeighingRequest &r)
{
    return {r.open_weight_doc, r.open_registry, r.open_time_in};
}

FinishedWeighingKey finished_key(const WeighingRequest &r)
{
    return {r.finished_weight_doc, r.finished_registry, r.finished_time_in, r.finished_time_out};
}

// The weighing of a final weighing or an edit is no longer there.
StoreResult &gone(StoreResult &result, const Station &station, const WeighingRequest &r)
{
    result.status = StoreResult::Gone;
    result.message = r.mode == WeighingMode::EditFinished
                         ? weighing_gone_text(station, finished_key(r))
                         : weighing_gone_text(station, open_key(r));
    return result;
}

// The weighing a final weighing or an edit works on is still stored as the
// document was filled from it. Otherwise `result` says it is gone, or was
// changed on another station (whose change must not be overwritten).
bool still_as_loaded(const Station &station, const WeighingForm &form, StoreResult *result)
{
    const WeighingRequest &r = form.request;
    const bool finished = r.mode == WeighingMode::EditFinished;
    const QString doc = finished ? r.finished_weight_doc : r.open_weight_doc;
    const QString registry = finished ? r.finished_registry : r.open_registry;
    const QString time_in = finished ? r.finished_time_in : r.open_time_in;
    const QString path =
        finished ? month_file_path_of_text(station.data, r.finished_time_out) : station.data.plac();
    QString line;
    const Result found = find_record_line(path, doc, time_in, &line);
    if (found.status == Result::Gone) {
        gone(*result, station, r);
        return false;
    }
    if (!found.ok()) {
        // Unreadable is not gone: the operator is told which file failed.
        result->status = StoreResult::NotStored;
        result->message = station.messages.text(found.error);
        return false;
    }
    if (r.stored_line.isEmpty() || line == r.stored_line)
        return true;
    result->status = StoreResult::Gone;
    result->message =
        station.messages.text("M_FMAIN_WEIGHT_CHANGED_ELSEWHERE").arg(doc, registry, time_in);
    return false;
}

// A record whose two weighing times are equal is read back as a single
// weighing (no stock, no portion), so a second weighing in the same second
// as its first is stored with the clock's next second, once it has come;
// until then it is refused with the reason.
bool second_weighing_time(const Station &station, const WeighingForm &form, w_record *record,
                          QString *message)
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
    *message = station.messages.text("M_FWEIGHT_SAME_SECOND").arg(datetime_text(record->time_in));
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

StoreResult store_weighing_steps(Station &station, const WeighingForm &form,
                                 const StoreHooks &hooks, StoreProgress &progress)
{
    const WeighingMode mode = form.request.mode;
    const int decimals = station.settings.Ilosc_miejsc_dziesietnych;
    StoreResult result;
    result.record = record_from_form(form, station);
    w_record &record = result.record;
    w_record closing = record;

    if (!progress.record_stored) {
        StoreResult refused = check_mandatory(form, station);
        if (!refused.message.isEmpty())
            return refused;
        if (!second_weighing_time(station, form, &record, &result.message))
            return result;
        closing = record;
        if (mode == WeighingMode::Final) {
            result.message = check_table(form, decimals);
            if (!result.message.isEmpty())
                return result;
        }

        // A final weighing whose open weighing another station finished or
        // removed is refused before anything is printed.
        Entries read;
        if (mode == WeighingMode::Final || mode == WeighingMode::Intermediate) {
            if (!still_as_loaded(station, form, &result))
                return result;
            if (const Result entries =
                    read_entries(station.data.plac(), record.weight_doc, record.registry, &read);
                !entries.ok()) {
                // A visit whose portions cannot be read cannot be finished: they would be lost.
                result.message = station.messages.text(entries.error);
                return result;
            }
            if (!room_for_portion(mode, record, read, &result.message))
                return result;
            if (!table_fits_visit(form, read, &result.message))
                return result;
            if (mode == WeighingMode::Final && read.count > 0)
                record = summary_of(closing, read, &result.entries);
            else if (mode == WeighingMode::Final && !form.material_table.isEmpty())
                record = split_record(closing, form.material_table, &result.entries);
        }
        // A number to be printed is taken before the printout, in an
        // operation of its own; otherwise with everything else below.
        const bool prints = offers_printouts(station, hooks, mode, record.weight_type);
        if (starts_new_document(mode) && prints &&
            !take_number(station, form, progress, &record, &result.message))
            return result;
        // The first weighing's axles wait beside the open record; a line that
        // cannot be read must not keep the vehicle on the yard, so the
        // weighing goes on without them and the operator is told.
        QString axle_message;
        if (mode == WeighingMode::Final || mode == WeighingMode::Single) {
            AxleLoads first;
            if (mode == WeighingMode::Final) {
                if (const Result read =
                        read_open_axles(axle_file_path(station.data), form.request.open_weight_doc,
                                        form.request.open_registry, &first);
                    !read.ok())
                    axle_message = axles_not_read_text(station, read.error);
            }
            result.axles = AxleData::of(first, form.request.axles);
        }
        if (prints && !offer_printouts(station, hooks, record, result.entries, result.axles, mode))
            return result;

        // Everything the weighing changes, in one operation: all or nothing.
        // The journal lines of its records go with it.
        // The rules the weight was taken under ride on the operation's name,
        // which journal readers take as free text.
        QString operation = journal_operation(mode);
        if (!form.request.scale_rules.isEmpty())
            operation += QLatin1Char(' ') + form.request.scale_rules;
        JournalScope journal(file_io::host_name(), station.operator_name, operation,
                             station.clock->now());
        DataOperation op(station.data.dir, QStringLiteral("zapis ważenia"));
        if (!op.ready()) {
            result.message = station.messages.text(op.error());
            return result;
        }
        const bool number_here = starts_new_document(mode) && progress.number == 0;
        if (number_here && !take_number(station, form, progress, &record, &result.message))
            return result;
        StoreError error;
        // The operator's headline for a failed write; the store's own error
        // (which file, which line, the system's words) always follows it.
        QString headline;
        bool written = false;
        switch (mode) {
        case WeighingMode::Initial: {
            Result stored = append_record(record, station.data.plac(), decimals);
            if (stored.ok() && !form.request.axles.empty())
                stored = write_open_axles(axle_file_path(station.data), record.weight_doc,
                                          record.registry, form.request.axles, decimals);
            written = stored.ok();
            if (!written) {
                headline = fixed_text("Brak połączenia z bazą pojazdów na placu! Proszę "
                                      "spróbować ponownie za chwilę!");
                error = stored.error;
            }
            break;
        }
        case WeighingMode::Final: {
            // Under the lock again: the open weighing must still be on the yard.
            if (!still_as_loaded(station, form, &result))
                return result;
            const Result removed =
                delete_records(station.data.plac(), RecordKey{2, form.request.open_weight_doc, 8,
                                                              form.request.open_time_in});
            if (!removed.ok()) {
                error = removed.error;
                break;
            }
            if (removed.affected == 0)
                return gone(result, station, form.request);
            Entries now;
            if (const Result entries =
                    read_entries(station.data.plac(), closing.weight_doc, closing.registry, &now);
                !entries.ok()) {
                error = entries.error;
                break;
            }
            if (!room_for_portion(mode, closing, now, &result.message))
                return result;
            if (!table_fits_visit(form, now, &result.message))
                return result;
            if (now.count > 0)
                record = summary_of(closing, now, &result.entries);
            else if (!form.material_table.isEmpty())
                record = split_record(closing, form.material_table, &result.entries);
            else
                result.entries.clear();
            const QString month = month_file_path(station.data, record.time_out);
            Result appended = append_record(record, month, decimals);
            for (const w_record &entry : std::as_const(result.entries)) {
                if (appended.ok())
                    appended = append_record(entry, entry_file_path(month), decimals);
            }
            if (!appended.ok()) {
                headline = write_failed_text(station, month);
                error = appended.error;
                break;
            }
            if (const Result dropped = delete_records(
                    station.data.plac_p(), RecordKey::doc_and_registry(form.request.open_weight_doc,
                                                                       form.request.open_registry));
                !dropped.ok()) {
                error = dropped.error;
                break;
            }
            if (const Result dropped =
                    remove_open_axles(axle_file_path(station.data), form.request.open_weight_doc,
                                      form.request.open_registry);
                !dropped.ok()) {
                error = dropped.error;
                break;
            }
            written = true;
            break;
        }
        case WeighingMode::EditOpen:
        case WeighingMode::EditFinished: {
            const bool open = mode == WeighingMode::EditOpen;
            const QString path =
                open ? station.data.plac()
                     : month_file_path_of_text(station.data, form.request.finished_time_out);
            const QString doc =
                open ? form.request.open_weight_doc : form.request.finished_weight_doc;
            const QString time_in =
                open ? form.request.open_time_in : form.request.finished_time_in;
            if (!still_as_loaded(station, form, &result))
                return result;
            // The masses as stored decide the stock correction: a record
            // that cannot be read back fails the edit rather than skip it.
            QString stored_line;
            const Result found = find_record_line(path, doc, time_in, &stored_line);
            if (found.status == Result::Gone)
                return gone(result, station, form.request);
            if (!found.ok()) {
                error = found.error;
                break;
            }
            w_record before;
            QString reason;
            if (!open && !parse_record(stored_line, &before, &reason)) {
                error = unreadable_record_line(path, found.affected, reason);
                break;
            }
            const bool known = !open;
            if (!open && known &&
                (before.weight_in != record.weight_in || before.weight_out != record.weight_out))
                journal.operation = QStringLiteral("korekta mas ważenia");
            const Result replaced =
                replace_records(path, RecordKey{8, time_in, 2, doc}, record, decimals);
            if (!replaced.ok()) {
                error = replaced.error;
                break;
            }
            if (replaced.affected == 0)
                return gone(result, station, form.request);
            if (open) {
                if (const Result moved = move_open_axles(station, form.request, record);
                    !moved.ok()) {
                    error = moved.error;
                    break;
                }
            }
            // Masses corrected by hand change the stock with the record, in
            // this operation: a cancelled document changes neither, so the
            // stock always agrees with the stored weighing.
            if (!open && known && !blank(record.material_name)) {
                const double change = corrected_masses_stock_change(
                    before.weight_in, before.weight_out, record.weight_in, record.weight_out);
                if (change != 0) {
                    if (const Result stock = material_stock_add(
                            station.data.material(), record.material_name, change, decimals);
                        stock.failed()) {
                        error = stock.error;
                        break;
                    }
                }
            }
            written = true;
            break;
        }
        case WeighingMode::Single: {
            const QString month = month_file_path(station.data, record.time_out);
            const Result appended = append_record(record, month, decimals);
            written = appended.ok();
            if (!written) {
                headline = write_failed_text(station, month);
                error = appended.error;
            }
            break;
        }
        case WeighingMode::Intermediate: {
            // Under the lock again: another station may have finished the
            // visit or added a portion since the check above.
            if (!still_as_loaded(station, form, &result))
                return result;
            Entries now;
            if (const Result entries =
                    read_entries(station.data.plac(), record.weight_doc, record.registry, &now);
                !entries.ok()) {
                error = entries.error;
                break;
            }
            if (!room_for_portion(mode, record, now, &result.message))
                return result;
            // The portion goes in before the open record moves on; both are
            // staged in this operation, so neither is written without the other
            // and a portion is never counted twice or lost.
            if (const Result appended = append_record(record, station.data.plac_p(), decimals);
                !appended.ok()) {
                error = appended.error;
                break;
            }
            QString vat;
            if (const Result read = vat_default(station.data.vat(), &vat); !read.ok()) {
                error = read.error;
                break;
            }
            const Result replaced = replace_records(
                station.data.plac(),
                RecordKey{8, form.request.open_time_in, 2, form.request.open_weight_doc},
                open_after_portion(record, vat), decimals);
            if (!replaced.ok()) {
                error = replaced.error;
                break;
            }
            if (replaced.affected == 0)
                return gone(result, station, form.request);
            written = true;
            break;
        }
        }
        if (!written) {
            if (number_here)
                progress.number = 0; // taken in this operation, which wrote nothing
            result.message = headline.isEmpty()
                                 ? error_text(station, error)
                                 : headline + QLatin1Char('\r') + error_text(station, error);
            return result;
        }
        // The stock and the vehicle go with the record when they can; a
        // stock line that cannot be read must not keep a weighing from
        // being stored, so it is left for the next OK.
        QString stock_message;
        if (mode == WeighingMode::Final && !form.material_table.isEmpty() &&
            result.entries.size() == form.material_table.size()) {
            // Each material of the table receives (or gives) its own part.
            // A later OK could not tell which parts were booked, so a stock
            // line that cannot be read keeps the whole weighing back.
            for (const w_record &part : std::as_const(result.entries)) {
                const double change = record.weight_type == 2 ? part.weight_net : -part.weight_net;
                const Result stock = material_stock_add(station.data.material(), part.material_name,
                                                        change, decimals);
                if (stock.failed()) {
                    if (number_here)
                        progress.number = 0;
                    result.message = station.messages.text(stock.error);
                    return result;
                }
            }
            progress.stock_done = true;
        } else if ((mode == WeighingMode::Final || mode == WeighingMode::Intermediate) &&
                   !blank(closing.material_name)) {
            const Result stock = material_stock_add(station.data.material(), closing.material_name,
                                                    closing_stock_change(form, closing), decimals);
            progress.stock_done = !stock.failed();
            if (!progress.stock_done)
                stock_message = station.messages.text(stock.error);
        } else {
            progress.stock_done = true;
        }
        QString learn_message;
        if (mode != WeighingMode::EditFinished) {
            learn_message = learn_vehicle(station, record);
            progress.learned = learn_message.isEmpty();
        } else {
            progress.learned = true;
        }
        if (const Result committed = op.commit(); !committed.ok()) {
            error = committed.error;
            progress.stock_done = progress.learned = false;
            if (number_here)
                progress.number = 0;
            result.message = (mode == WeighingMode::Initial
                                  ? fixed_text("Brak połączenia z bazą pojazdów na placu! Proszę "
                                               "spróbować ponownie za chwilę!")
                                  : write_failed_text(station, error.file)) +
                             QLatin1Char('\r') + error_text(station, error);
            return result;
        }
        progress.record_stored = true;
        if (!axle_message.isEmpty() && stock_message.isEmpty() && learn_message.isEmpty()) {
            result.status = StoreResult::StoredPartly;
            result.message = axle_message;
            return result;
        }
        if (!stock_message.isEmpty()) {
            result.status = StoreResult::StoredPartly;
            result.message = station.messages.text("M_FMAIN_STOCK_NOT_CHANGED") +
                             QLatin1Char('\r') + stock_message;
            return result;
        }
        if (!learn_message.isEmpty()) {
            result.status = StoreResult::StoredPartly;
            result.message = learn_message;
            return result;
        }
        result.status = StoreResult::Stored;
        return result;
    }

    // A later OK finishes only what the stored weighing still lacks, each
    // in an operation of its own.
    if (!progress.stock_done) {
        const Result stock =
            add_material_stock(station, closing.material_name, closing_stock_change(form, closing));
        if (!stock.ok() && stock.status != Result::Missing) {
            result.status = StoreResult::StoredPartly;
            result.message = station.messages.text("M_FMAIN_STOCK_NOT_CHANGED") +
                             QLatin1Char('\r') + station.messages.text(stock.error);
            return result;
        }
        progress.stock_done = true;
    }
    if (!progress.learned) {
        DataOperation op(station.data.dir, QStringLiteral("nauka pojazdu"));
        QString message =
            op.ready() ? learn_vehicle(station, record) : station.messages.text(op.error());
        if (message.isEmpty()) {
            if (const Result committed = op.commit(); !committed.ok())
                message = station.messages.text(committed.error);
        }
        if (!message.isEmpty()) {
            result.status = StoreResult::StoredPartly;
            result.message = message;
            return result;
        }
        progress.learned = true;
    }
    result.status = StoreResult::Stored;
    return result;
}

} // namespace

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress)
{
    StoreResult result = store_weighing_steps(station, form, hooks, progress);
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
