#include "core/masterdata/material_stock.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/storing.h"
#include "core/operations/visit_records.h"
#include "core/store/axle_file.h"
#include "core/store/record_file.h"
#include "core/store/weighing_journal.h"
#include "core/weighing/mass_correction.h"

using namespace storing;

namespace {

// An open weighing whose number or registration was edited takes its axles
// with it; a line that cannot be read stays where it is, to be mended, but
// a file that cannot be read at all fails the edit (the axles would be
// left behind under the old number).
Result move_open_axles(const Station &station, const WeighingRequest &request,
                       const w_record &edited)
{
    if (edited.weight_doc == request.open.weight_doc && edited.registry == request.open.registry)
        return Result::done();
    const QString path = axle_file_path(station.data);
    AxleLoads axles;
    if (const Result read =
            read_open_axles(path, request.open.weight_doc, request.open.registry, &axles);
        !read.ok() || axles.empty())
        return read.failed() && read.error.line == 0 ? read : Result::done();
    if (const Result removed =
            remove_open_axles(path, request.open.weight_doc, request.open.registry);
        !removed.ok())
        return removed;
    return write_open_axles(path, edited.weight_doc, edited.registry, axles,
                            station.settings.Ilosc_miejsc_dziesietnych);
}

Written failed(Storing &s, const StoreError &error, const StoreResult::Error &headline = {})
{
    s.failure = caused_by(error, true, headline);
    return Written::No;
}

// --- the writes of each mode, inside the operation --------------------------

Written write_initial(Storing &s)
{
    Result stored = append_record(s.record(), s.data().plac(), s.decimals);
    if (stored.ok() && !s.request().axles.empty())
        stored = write_open_axles(axle_file_path(s.data()), s.record().weight_doc,
                                  s.record().registry, s.request().axles, s.decimals);
    if (!stored.ok())
        return failed(s, stored.error, own(StoreText::YardNotReachable));
    return Written::Yes;
}

Written write_final(Storing &s)
{
    const WeighingRequest &request = s.request();
    StoreResult &result = s.result;
    w_record &record = s.record();
    // Under the lock again: the open weighing must still be on the yard.
    if (!still_as_loaded(s.station, s.form, &result))
        return Written::Stopped;
    const Result removed =
        delete_records(s.data().plac(), RecordKey::doc_and_time_in_text(request.open.weight_doc,
                                                                        request.open.time_in));
    if (!removed.ok())
        return failed(s, removed.error);
    if (removed.affected == 0) {
        gone(result, request);
        return Written::Stopped;
    }
    Entries now;
    if (const Result entries =
            read_entries(s.data().plac(), s.closing.weight_doc, s.closing.registry, &now);
        !entries.ok())
        return failed(s, entries.error);
    if (!room_for_portion(s.mode, s.closing, now, &result.error) ||
        !table_fits_visit(s.form, now, &result.error))
        return Written::Stopped;
    if (now.count > 0)
        record = summary_of(s.closing, now, &result.entries);
    else if (!s.form.material_table.isEmpty())
        record = split_record(s.closing, s.form.material_table, &result.entries);
    else
        result.entries.clear();
    const QString month = month_file_path(s.data(), record.time_out);
    Result appended = append_record(record, month, s.decimals);
    for (const w_record &entry : std::as_const(result.entries)) {
        if (appended.ok())
            appended = append_record(entry, entry_file_path(month), s.decimals);
    }
    if (!appended.ok())
        return failed(s, appended.error, not_stored_in(month));
    if (const Result dropped =
            delete_records(s.data().plac_p(), RecordKey::doc_and_registry(request.open.weight_doc,
                                                                          request.open.registry));
        !dropped.ok())
        return failed(s, dropped.error);
    if (const Result dropped = remove_open_axles(axle_file_path(s.data()), request.open.weight_doc,
                                                 request.open.registry);
        !dropped.ok())
        return failed(s, dropped.error);
    return Written::Yes;
}

// An open or a finished weighing edited; masses of a finished one corrected
// by hand move the stock with it.
Written write_edit(Storing &s)
{
    const WeighingRequest &request = s.request();
    const w_record &record = s.record();
    const bool open = s.mode == WeighingMode::EditOpen;
    const QString path =
        open ? s.data().plac() : month_file_path_of_text(s.data(), request.finished.time_out);
    const QString doc = open ? request.open.weight_doc : request.finished.weight_doc;
    const QString time_in = open ? request.open.time_in : request.finished.time_in;
    if (!still_as_loaded(s.station, s.form, &s.result))
        return Written::Stopped;
    // The masses as stored decide the stock correction: a record that
    // cannot be read back fails the edit rather than skip it.
    QString stored_line;
    const Result found = find_record_line(path, doc, time_in, &stored_line);
    if (found.status == Result::Gone) {
        gone(s.result, request);
        return Written::Stopped;
    }
    if (!found.ok())
        return failed(s, found.error);
    w_record before;
    QString reason;
    if (!open && !parse_record(stored_line, &before, &reason))
        return failed(s, unreadable_record_line(path, found.affected, reason));
    const bool masses_corrected =
        !open && (before.weight_in != record.weight_in || before.weight_out != record.weight_out);
    s.masses_corrected = masses_corrected;
    if (masses_corrected)
        s.journal->operation = QStringLiteral("korekta mas ważenia");
    const Result replaced =
        replace_records(path, RecordKey::doc_and_time_in_text(doc, time_in), record, s.decimals);
    if (!replaced.ok())
        return failed(s, replaced.error);
    if (replaced.affected == 0) {
        gone(s.result, request);
        return Written::Stopped;
    }
    if (open) {
        if (const Result moved = move_open_axles(s.station, request, record); !moved.ok())
            return failed(s, moved.error);
    }
    // Masses corrected by hand change the stock with the record, in this
    // operation: a cancelled document changes neither, so the stock always
    // agrees with the stored weighing.
    if (!open && !blank(record.material_name)) {
        const double change = corrected_masses_stock_change(before.weight_in, before.weight_out,
                                                            record.weight_in, record.weight_out);
        if (change != 0) {
            if (const Result stock = material_stock_add(s.data().material(), record.material_name,
                                                        change, s.decimals);
                stock.failed())
                return failed(s, stock.error);
        }
    }
    return Written::Yes;
}

Written write_single(Storing &s)
{
    const QString month = month_file_path(s.data(), s.record().time_out);
    if (const Result appended = append_record(s.record(), month, s.decimals); !appended.ok())
        return failed(s, appended.error, not_stored_in(month));
    return Written::Yes;
}

Written write_intermediate(Storing &s)
{
    const WeighingRequest &request = s.request();
    const w_record &record = s.record();
    // Under the lock again: another station may have finished the visit or
    // added a portion since the check before the operation.
    if (!still_as_loaded(s.station, s.form, &s.result))
        return Written::Stopped;
    Entries now;
    if (const Result entries =
            read_entries(s.data().plac(), record.weight_doc, record.registry, &now);
        !entries.ok())
        return failed(s, entries.error);
    if (!room_for_portion(s.mode, record, now, &s.result.error))
        return Written::Stopped;
    // The portion goes in before the open record moves on; both are staged
    // in this operation, so neither is written without the other and a
    // portion is never counted twice or lost.
    if (const Result appended = append_record(record, s.data().plac_p(), s.decimals);
        !appended.ok())
        return failed(s, appended.error);
    QString vat;
    if (const Result read = vat_default(s.data().vat(), &vat); !read.ok())
        return failed(s, read.error);
    const Result replaced = replace_records(
        s.data().plac(),
        RecordKey::doc_and_time_in_text(request.open.weight_doc, request.open.time_in),
        open_after_portion(record, vat), s.decimals);
    if (!replaced.ok())
        return failed(s, replaced.error);
    if (replaced.affected == 0) {
        gone(s.result, request);
        return Written::Stopped;
    }
    return Written::Yes;
}

} // namespace

Written storing::write_records(Storing &s)
{
    switch (s.mode) {
    case WeighingMode::Initial:
        return write_initial(s);
    case WeighingMode::Final:
        return write_final(s);
    case WeighingMode::EditOpen:
    case WeighingMode::EditFinished:
        return write_edit(s);
    case WeighingMode::Single:
        return write_single(s);
    case WeighingMode::Intermediate:
        return write_intermediate(s);
    }
    return Written::Stopped;
}
