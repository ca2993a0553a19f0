/*
 * Operations a station runs on the shared data folder: reserving a document number, removing an
 * open weighing, deleting a finished weighing and giving back its stock change, setting a vehicle
 * tare, adding to a material's stock, loading a stored weighing and tidying leftovers. Each
 * writing operation opens a DataOperation on the folder, stages its file changes and keeps them
 * only through commit(); a return before commit() leaves it uncommitted. Both deletions also keep
 * a JournalScope naming host, operator and action for as long as the function runs. After a
 * commit, or when the target turns out to be gone, announced() passes the result through and tells
 * the windows which kinds of data are out of date.
 */
#include "core/operations/operations.h"

#include "core/masterdata/material_stock.h"
#include "core/masterdata/vehicle_tare.h"
#include "core/store/axle_file.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/weighing_values.h"

namespace {

// A single weighing never changed the stock, so deleting it gives nothing back.
bool changes_stock(const w_record &r)
{
    // A material name that is empty or holds only whitespace names no stock entry, so such a
    // record is skipped too.
    return r.weight_type != w_record::Single &&
           !r.material_name.simplified().remove(QLatin1Char(' ')).isEmpty();
}

RecordKey open_record_key(const OpenWeighingKey &key)
{
    // Open weighings are matched by document number and the entry time exactly as the key's text
    // carries it.
    return RecordKey::doc_and_time_in_text(key.weight_doc, key.time_in);
}

} // namespace

QString weighing_gone_text(const Station &station, const OpenWeighingKey &key)
{
    // The message gets the document number, registration and entry time for %1, %2 and %3, in that
    // order.
    return station.messages.text("M_FMAIN_OPEN_WEIGHT_GONE")
        .arg(key.weight_doc, key.registry, key.time_in);
}

QString weighing_gone_text(const Station &station, const FinishedWeighingKey &key)
{
    return station.messages.text("M_FMAIN_FINISHED_WEIGHT_GONE")
        .arg(key.weight_doc, key.registry, key.time_in);
}

Result reserve_document_number(Station &station, int *number)
{
    // The counter is read and written only under the data-folder lock, so two stations reading at
    // once cannot both take the same number.
    DataOperation op(station.data.dir, QStringLiteral("numer dokumentu"));
    if (!op.ready())
        return Result::failed(op.error());
    const QDateTime now = station.clock->now();
    // Works on a copy: the station's cached counter is replaced only after the commit succeeded,
    // so a failed commit leaves it untouched.
    DocCounter counter = station.document_counter;
    if (const Result read =
            doc_counter_read(&counter, station.data.nast_dok(),
                             station.settings.Nowa_numeracja_dokumentu_wagowego, now);
        !read.ok()) {
        // An unreadable counter file fails the whole reservation with a message naming the file
        // and the read error.
        return Result::failed(StoreError::of_file(
            station.data.nast_dok(), station.messages.text("M_FMAIN_DOC_COUNTER_UNREADABLE")
                                         .arg(station.data.nast_dok(), read.error.message)));
    }
    // Example: with next at 57 the document gets 57 and the file is saved with 58.
    const int taken = counter.next;
    counter.next = taken + 1;
    doc_counter_save(counter, station.data.nast_dok(), now);
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    station.document_counter = counter;
    *number = taken;
    // The count of one is the single number taken.
    return Result::done(1);
}

Result remove_open_weighing(const Station &station, const OpenWeighingKey &key)
{
    JournalScope journal(file_io::host_name(), station.operator_name,
                         QStringLiteral("usunięcie ważenia z placu"), station.clock->now());
    DataOperation op(station.data.dir, QStringLiteral("usunięcie ważenia z placu"));
    if (!op.ready())
        return Result::failed(op.error());
    // The open record goes first: if nothing matched, the related lines and axles are left alone
    // and only the gone status is announced.
    const Result removed = delete_records(station.data.plac(), open_record_key(key));
    if (!removed.ok())
        return removed;
    // Most often another station finished it meanwhile.
    if (removed.affected == 0)
        return announced(station, DataKind::OpenWeighings | DataKind::FinishedWeighings,
                         Result::gone());
    // The related lines are keyed by document and registration, not by entry time.
    if (Result r = delete_records(station.data.plac_p(),
                                  RecordKey::doc_and_registry(key.weight_doc, key.registry));
        !r.ok())
        return r;
    if (Result r = remove_open_axles(axle_file_path(station.data), key.weight_doc, key.registry);
        !r.ok())
        return r;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    // The affected count is the number of open records removed.
    return announced(station, DataKind::OpenWeighings, Result::done(removed.affected));
}

Result delete_finished_weighing(
    const Station &station, const FinishedWeighingKey &key,
    const std::function<Result(const w_record &record, WeighingChange change)> &within_delete)
{
    JournalScope journal(file_io::host_name(), station.operator_name,
                         QStringLiteral("usunięcie ważenia zakończonego"), station.clock->now());
    DataOperation op(station.data.dir, QStringLiteral("usunięcie ważenia zakończonego"));
    if (!op.ready())
        return Result::failed(op.error());
    // The month file is chosen from the exit time text of the key.
    const QString month = month_file_path_of_text(station.data, key.time_out);
    // What the stock is given back comes from what really leaves the files,
    // not from the list row: only a weighing that is removed here gives
    // back its stock change, and exactly the change it made.
    QList<w_record> removed;
    {
        // The matching records are read out before deleting, using the same
        // document-and-entry-time match as the deletion below, so the stock and the outlets see
        // exactly what is removed.
        QList<w_record> records;
        if (Result read = read_records(month, &records); read.failed())
            return read;
        for (const w_record &r : records) {
            if (r.weight_doc == key.weight_doc && datetime_text(r.time_in) == key.time_in)
                removed.append(r);
        }
    }
    // Portions are read before their entry lines are deleted further down.
    Entries portions;
    if (Result read = read_entries(month, key.weight_doc, key.registry, &portions); !read.ok())
        return read;
    const Result deleted =
        delete_records(month, RecordKey::doc_and_time_in_text(key.weight_doc, key.time_in));
    if (!deleted.ok())
        return deleted;
    // Nothing matched: another station already removed it, so nothing else is touched and the
    // finished list is announced as out of date.
    if (deleted.affected == 0)
        return announced(station, DataKind::FinishedWeighings, Result::gone());
    if (Result r = delete_records(entry_file_path(month),
                                  RecordKey::doc_and_registry(key.weight_doc, key.registry));
        !r.ok())
        return r;
    // A visit of several portions changed the stock of each portion's
    // material; its record names none.
    const QList<w_record> &changed = portions.count > 0 ? portions.entries : removed;
    for (const w_record &r : changed) {
        if (!changes_stock(r))
            continue;
        // A missing deduction counts as zero; the stock gets the negative of the change the
        // weighing made.
        const double dirty = r.weight_dirty == w_record::kNone ? 0 : r.weight_dirty;
        if (Result stock = material_stock_add(station.data.material(), r.material_name,
                                              -stock_change(r.weight_in, r.weight_out, dirty),
                                              station.settings.Ilosc_miejsc_dziesietnych);
            stock.failed())
            return stock;
    }
    // Each removed record is handed on inside the operation; a failure returns before the commit.
    if (within_delete) {
        for (const w_record &r : std::as_const(removed))
            if (Result told = within_delete(r, WeighingChange::Deleted); !told.ok())
                return told;
    }
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    // Materials are announced too, since stock may have changed.
    return announced(station, DataKind::FinishedWeighings | DataKind::Materials,
                     Result::done(deleted.affected));
}

Result store_vehicle_tare(const Station &station, const QString &registry, const QString &trailer,
                          double mass)
{
    // The tare is set with the station's number of decimals and the current time, inside its own
    // operation.
    DataOperation op(station.data.dir, QStringLiteral("tara pojazdu"));
    if (!op.ready())
        return Result::failed(op.error());
    if (Result set =
            vehicle_tare_set(station.data.pojazdy_tara(), registry, trailer, mass,
                             station.settings.Ilosc_miejsc_dziesietnych, station.clock->now());
        !set.ok())
        return set;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    return announced(station, DataKind::Vehicles, Result::done(1));
}

Result add_material_stock(const Station &station, const QString &name, double amount)
{
    DataOperation op(station.data.dir, QStringLiteral("stan magazynu"));
    if (!op.ready())
        return Result::failed(op.error());
    const Result stock = material_stock_add(station.data.material(), name, amount,
                                            station.settings.Ilosc_miejsc_dziesietnych);
    // A material absent from the stock file is reported as missing with the stock file's path,
    // before any commit.
    if (stock.status == Result::Missing)
        return Result::missing(station.data.material());
    if (!stock.ok())
        return stock;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    return announced(station, DataKind::Materials, Result::done());
}

namespace {

StoredWeighing load_weighing(const QString &path, const QString &weight_doc,
                             const QString &registry, const QString &time_in)
{
    // The result stays as constructed when all three steps succeed; otherwise it holds the first
    // failure and the later steps are skipped.
    StoredWeighing s;
    // A file that cannot be read is a failure to show, not a weighing
    // another station took away.
    const Result found = find_record_line(path, weight_doc, time_in, &s.line);
    if (!found.ok()) {
        s.result = found;
        return s;
    }
    QString reason;
    if (!parse_record(s.line, &s.record, &reason)) {
        // The failure names the path, found.affected and the parse reason.
        s.result = Result::failed(unreadable_record_line(path, found.affected, reason));
        return s;
    }
    // Counts the entry lines under the same document and registration.
    if (Result counted = count_entries(path, weight_doc, registry, &s.entry_count); !counted.ok()) {
        s.result = counted;
        return s;
    }
    return s;
}

} // namespace

// Reading changes nothing; a weighing that is no longer there means the
// list it was picked from is out of date, and its windows hear of that.
StoredWeighing load_open_weighing(const Station &station, const OpenWeighingKey &key)
{
    // Nothing is written, so no operation or lock is taken here.
    StoredWeighing s =
        load_weighing(station.data.plac(), key.weight_doc, key.registry, key.time_in);
    // Most often another station finished it: its finished list is out of
    // date too.
    if (s.result.status == Result::Gone)
        announced(station, DataKind::OpenWeighings | DataKind::FinishedWeighings, s.result);
    return s;
}

StoredWeighing load_finished_weighing(const Station &station, const FinishedWeighingKey &key)
{
    StoredWeighing s = load_weighing(month_file_path_of_text(station.data, key.time_out),
                                     key.weight_doc, key.registry, key.time_in);
    // Only the finished list is out of date when a finished weighing is gone.
    if (s.result.status == Result::Gone)
        announced(station, DataKind::FinishedWeighings, s.result);
    return s;
}

Result tidy_data_folder(const Station &station)
{
    // A clean folder is not touched at all, not even by the lock file.
    if (!has_leftovers(station.data.dir))
        return Result::done();
    {
        // The operation is opened and dropped uncommitted in its own scope; if it cannot be
        // readied, the failure returns before anything is swept.
        DataOperation op(station.data.dir, QStringLiteral("start programu"));
        if (!op.ready())
            return Result::failed(op.error());
    }
    sweep_leftovers(station.data.dir);
    return Result::done();
}
