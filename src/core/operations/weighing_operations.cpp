#include "core/operations/operations.h"

#include "core/masterdata/material_stock.h"
#include "core/masterdata/vehicle_tare.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/weighing_values.h"

namespace {

// A single weighing never changed the stock, so deleting it gives nothing back.
bool changes_stock(const w_record &r)
{
    return r.weight_type != 3 && !r.material_name.simplified().remove(QLatin1Char(' ')).isEmpty();
}

RecordKey open_record_key(const OpenWeighingKey &key)
{
    return {2, key.weight_doc, 8, key.time_in};
}

} // namespace

QString weighing_gone_text(const Station &station, const OpenWeighingKey &key)
{
    return station.messages.text("M_FMAIN_OPEN_WEIGHT_GONE")
        .arg(key.weight_doc, key.registry, key.time_in);
}

QString weighing_gone_text(const Station &station, const FinishedWeighingKey &key)
{
    return station.messages.text("M_FMAIN_FINISHED_WEIGHT_GONE")
        .arg(key.weight_doc, key.registry, key.time_in);
}

NumberReservation reserve_document_number(Station &station)
{
    NumberReservation r;
    DataOperation op(station.data.dir, QStringLiteral("numer dokumentu"));
    if (!op.ready()) {
        r.error = op.error();
        return r;
    }
    const QDateTime now = station.clock->now();
    DocCounter counter = station.document_counter;
    QString why;
    if (!doc_counter_read(&counter, station.data.nast_dok(),
                          station.settings.Nowa_numeracja_dokumentu_wagowego, now, &why)) {
        r.error = StoreError::of_file(station.data.nast_dok(),
                                      station.messages.text("M_FMAIN_DOC_COUNTER_UNREADABLE")
                                          .arg(station.data.nast_dok(), why));
        return r;
    }
    const int number = counter.next;
    counter.next = number + 1;
    doc_counter_save(counter, station.data.nast_dok(), now);
    if (!op.commit(&r.error))
        return r;
    station.document_counter = counter;
    r.ok = true;
    r.number = number;
    return r;
}

OpResult remove_open_weighing(const Station &station, const OpenWeighingKey &key)
{
    DataOperation op(station.data.dir, QStringLiteral("usunięcie ważenia z placu"));
    if (!op.ready())
        return OpResult::failed(op.error());
    StoreError error;
    int removed = 0;
    if (!delete_records(station.data.plac(), open_record_key(key), &error, &removed))
        return OpResult::failed(error);
    if (removed == 0)
        return OpResult::gone();
    if (!delete_records(station.data.plac_p(),
                        RecordKey::doc_and_registry(key.weight_doc, key.registry), &error))
        return OpResult::failed(error);
    if (!op.commit(&error))
        return OpResult::failed(error);
    return OpResult::done(removed);
}

OpResult delete_finished_weighing(const Station &station, const FinishedWeighingKey &key)
{
    DataOperation op(station.data.dir, QStringLiteral("usunięcie ważenia zakończonego"));
    if (!op.ready())
        return OpResult::failed(op.error());
    const QString month = month_file_path_of_text(station.data, key.time_out);
    StoreError error;
    // What the stock is given back comes from what really leaves the files,
    // not from the list row: only a weighing that is removed here gives
    // back its stock change, and exactly the change it made.
    QList<w_record> removed;
    {
        QList<w_record> records;
        if (read_records(month, &records, &error) == ReadStatus::Failed)
            return OpResult::failed(error);
        for (const w_record &r : records) {
            if (r.weight_doc == key.weight_doc && datetime_text(r.time_in) == key.time_in)
                removed.append(r);
        }
    }
    Entries portions;
    if (!read_entries(month, key.weight_doc, key.registry, &portions, &error))
        return OpResult::failed(error);
    int deleted = 0;
    if (!delete_records(month, RecordKey{2, key.weight_doc, 8, key.time_in}, &error, &deleted))
        return OpResult::failed(error);
    if (deleted == 0)
        return OpResult::gone();
    if (!delete_records(entry_file_path(month),
                        RecordKey::doc_and_registry(key.weight_doc, key.registry), &error))
        return OpResult::failed(error);
    // A visit of several portions changed the stock of each portion's
    // material; its record names none.
    const QList<w_record> &changed = portions.count > 0 ? portions.entries : removed;
    for (const w_record &r : changed) {
        if (!changes_stock(r))
            continue;
        const double dirty = r.weight_dirty == w_record::kNone ? 0 : r.weight_dirty;
        if (material_stock_add(station.data.material(), r.material_name,
                               -stock_change(r.weight_in, r.weight_out, dirty),
                               station.settings.Ilosc_miejsc_dziesietnych,
                               &error) == MasterStatus::Failed)
            return OpResult::failed(error);
    }
    if (!op.commit(&error))
        return OpResult::failed(error);
    return OpResult::done(deleted);
}

OpResult store_vehicle_tare(const Station &station, const QString &registry, const QString &trailer,
                            double mass)
{
    DataOperation op(station.data.dir, QStringLiteral("tara pojazdu"));
    if (!op.ready())
        return OpResult::failed(op.error());
    StoreError error;
    if (!vehicle_tare_set(station.data.pojazdy_tara(), registry, trailer, mass,
                          station.settings.Ilosc_miejsc_dziesietnych, station.clock->now(),
                          &error) ||
        !op.commit(&error))
        return OpResult::failed(error);
    return OpResult::done(1);
}

OpResult add_material_stock(const Station &station, const QString &name, double amount)
{
    DataOperation op(station.data.dir, QStringLiteral("stan magazynu"));
    if (!op.ready())
        return OpResult::failed(op.error());
    StoreError error;
    const MasterStatus status = material_stock_add(
        station.data.material(), name, amount, station.settings.Ilosc_miejsc_dziesietnych, &error);
    if (status == MasterStatus::Missing)
        return OpResult::missing(station.data.material());
    if (status == MasterStatus::Failed || !op.commit(&error))
        return OpResult::failed(error);
    return OpResult::done();
}

namespace {

StoredWeighing load_weighing(const QString &path, const QString &weight_doc,
                             const QString &registry, const QString &time_in)
{
    StoredWeighing s;
    s.line = find_record_line(path, weight_doc, time_in);
    if (s.line.isEmpty()) {
        s.result = OpResult::gone();
        return s;
    }
    QString reason;
    if (!parse_record(s.line, &s.record, &reason)) {
        s.result = OpResult::failed(StoreError::of_file(path, reason));
        return s;
    }
    StoreError error;
    const std::optional<int> count = count_entries(path, weight_doc, registry, &error);
    if (!count) {
        s.result = OpResult::failed(error);
        return s;
    }
    s.entry_count = *count;
    return s;
}

} // namespace

StoredWeighing load_open_weighing(const Station &station, const OpenWeighingKey &key)
{
    return load_weighing(station.data.plac(), key.weight_doc, key.registry, key.time_in);
}

StoredWeighing load_finished_weighing(const Station &station, const FinishedWeighingKey &key)
{
    return load_weighing(month_file_path_of_text(station.data, key.time_out), key.weight_doc,
                         key.registry, key.time_in);
}

OpResult tidy_data_folder(const Station &station)
{
    // A clean folder is not touched at all, not even by the lock file.
    if (!has_leftovers(station.data.dir))
        return OpResult::done();
    {
        DataOperation op(station.data.dir, QStringLiteral("start programu"));
        if (!op.ready())
            return OpResult::failed(op.error());
    }
    sweep_leftovers(station.data.dir);
    return OpResult::done();
}
