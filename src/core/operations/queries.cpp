/*
 * Answers the windows' reads of master data by mapping each request to its file in the station's
 * data folder and handing it to the store's readers. Most functions pass straight through. The
 * rest decide what a missing or unreadable file means: a missing word list is no words and a
 * missing VAT file still offers "0", while a read failure empties the output so that no default
 * can be stored.
 */
#include "core/operations/queries.h"

#include "core/masterdata/material_record.h"

#include "core/masterdata/vehicle_tare.h"
#include "core/masterdata/word_lists.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"

QString word_list_file(const Station &station, WordList list)
{
    // The empty path is reached only for a value outside the enum.
    switch (list) {
    case WordList::Packaging:
        return station.data.opakowanie();
    case WordList::Places:
        return station.data.miasto();
    case WordList::Remarks:
        return station.data.info();
    }
    return {};
}

Result word_list(const Station &station, WordList list, QStringList *words)
{
    const Result read = dictionary_load(word_list_file(station, list), words);
    // Missing becomes Done, so callers treat an absent list as empty rather than as a problem.
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok()) {
        words->clear();
        return read;
    }
    // Sorted only after a successful read.
    sort_list_texts(words);
    return read;
}

Result vat_choices(const Station &station, QStringList *rates)
{
    const Result read = vat_rates(station.data.vat(), rates);
    // failed() rather than !ok(): a Missing file falls through, gets "0" and keeps its Missing
    // status.
    if (read.failed()) {
        rates->clear();
        return read;
    }
    // For example, a vat.txt holding no rates yields the single choice "0".
    if (rates->isEmpty())
        *rates << QStringLiteral("0");
    return read;
}

Result client_rows(const Station &station, const QString &filter, QList<ClientRow> *rows)
{
    return read_client_rows(station.data.klient(), filter, rows);
}

Result material_rows(const Station &station, const QString &filter, QList<MaterialRow> *rows,
                     QList<StoreError> *problems)
{
    return read_material_rows(station.data.material(), filter, rows, problems);
}

Result vehicle_rows(const Station &station, const QString &filter, QList<VehicleRow> *rows)
{
    return read_vehicle_rows(station.data, filter, station.settings.Ilosc_miejsc_dziesietnych,
                             rows);
}

VehicleLookup known_vehicle(const Station &station, const QString &registry, const QString &driver)
{
    return vehicle_lookup(station.data.pojazdy(), registry, driver);
}

Result stored_tare(const Station &station, const QString &registry, const QString &trailer,
                   double *tare)
{
    return vehicle_tare_read(station.data.pojazdy_tara(), registry, trailer, tare);
}

Result load_document_counter(Station &station)
{
    return doc_counter_load(&station.document_counter, station.data.nast_dok(),
                            station.settings.Nowa_numeracja_dokumentu_wagowego,
                            station.clock->now());
}

Result price_material_table(const Station &station, QList<MaterialTableRow> *rows)
{
    QStringList lines;
    // A missing material.txt leaves no lines, so every row gets the prices of a default record.
    if (const Result read = read_lines(station.data.material(), &lines);
        read.status != Result::Missing && !read.ok())
        return read;
    for (MaterialTableRow &row : *rows) {
        m_record found;
        // The first line matching both code and name wins; the scan repeats for each row.
        for (const QString &line : std::as_const(lines)) {
            m_record m;
            material_line_parse(line, &m);
            if (m.code == row.code && m.name == row.name) {
                found = m;
                break;
            }
        }
        // Rows without a match are priced from the default-constructed `found`.
        price_table_row(&row, found.price_net, found.vat, found.price_gross);
    }
    return Result::done();
}
