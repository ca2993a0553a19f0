/*
 * Stores one terminal weighing as a single record inside one data operation. The document counter
 * is read, a number is composed from it, the record is appended to the month's file, the counter
 * is advanced and saved, the optional hook runs, and then all of it is committed together. On a
 * failure the function returns at once with that result and never reaches the commit. The
 * station's own counter copy is replaced only after the commit succeeds.
 */
#include "core/operations/card_weighing.h"

#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/weighing_journal.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/doc_number.h"

CardWeighing store_card_weighing(Station &station, double mass, const QString &scale_rules,
                                 const QString &registration,
                                 const std::function<Result(const w_record &)> &within_store)
{
    CardWeighing out;
    const QDateTime now = station.clock->now();
    // The record's journal line goes with it, like every weighing's.
    JournalScope journal(file_io::host_name(), station.operator_name,
                         scale_rules.isEmpty()
                             ? QStringLiteral("ważenie z terminala")
                             : QStringLiteral("ważenie z terminala ") + scale_rules,
                         now);
    DataOperation op(station.data.dir, QStringLiteral("ważenie z terminala"));
    if (!op.ready()) {
        out.result = Result::failed(op.error());
        return out;
    }
    // A local copy is worked on, so an early return leaves station.document_counter as it was.
    DocCounter counter = station.document_counter;
    if (const Result read =
            doc_counter_read(&counter, station.data.nast_dok(),
                             station.settings.Nowa_numeracja_dokumentu_wagowego, now);
        !read.ok()) {
        out.result = Result::failed(StoreError::of_file(
            station.data.nast_dok(), station.messages.text("M_FMAIN_DOC_COUNTER_UNREADABLE")
                                         .arg(station.data.nast_dok(), read.error.message)));
        return out;
    }

    w_record &r = out.record;
    r.registry = registration;
    // The number comes from counter.next before it is incremented: with next 41 the document gets
    // 41 and the saved counter holds 42.
    r.weight_doc = doc_number_cut(
        doc_number_compose(station.settings.Format_dokumentu_wagowego, counter.next, now));
    r.time_in = now;
    r.time_out = now;
    // In and out share one moment and the out weight is zero, so the net equals the gross: mass
    // 18000 stores in 18000, out 0, net 18000.
    r.weight_in = mass;
    r.weight_out = 0;
    r.weight_net = mass;
    r.operator_name = station.operator_name;
    if (const Result vat = vat_default(station.data.vat(), &r.vat); !vat.ok()) {
        out.result = vat;
        return out;
    }
    r.total_price_net = 0;
    r.total_vat = 0;
    r.total_price_gross = 0;
    r.weight_dirty = 0;
    r.weight_type = w_record::Single;
    fit_record_texts(&r);

    const QString month = month_file_path(station.data, now);
    if (const Result appended = append_record(r, month, station.settings.Ilosc_miejsc_dziesietnych);
        !appended.ok()) {
        out.result = appended;
        return out;
    }
    counter.next += 1;
    if (const Result saved = doc_counter_save(counter, station.data.nast_dok(), now);
        saved.failed()) {
        out.result = saved;
        return out;
    }
    // The hook runs after the record and counter are staged and before the commit, so its failure
    // returns without committing them.
    if (within_store) {
        if (const Result kept = within_store(r); !kept.ok()) {
            out.result = kept;
            return out;
        }
    }
    if (Result committed = op.commit(); !committed.ok()) {
        out.result = committed;
        return out;
    }
    station.document_counter = counter;
    out.result = announced(station, DataKind::FinishedWeighings, Result::done(1));
    return out;
}
