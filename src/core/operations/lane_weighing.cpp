/*
 * Turns an unattended lane's reading into a weighing document for a vehicle found by registration
 * in the vehicles list. It fills a WeighingForm as the document dialog would, then hands it to
 * store_weighing with the caller's hooks. In Tare mode the net is the mass less the vehicle's
 * stored tare. In two-pass mode, a vehicle with no open weighing gets an initial one, and a later
 * visit finishes it. Each refusal is returned as text in out.refused; out.record is filled only
 * when store_weighing reports the record stored.
 */
#include "core/operations/lane_weighing.h"

#include "core/app/main_lists.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/queries.h"
#include "core/operations/store_weighing.h"
#include "core/store/record_file.h"
#include "core/store/texts.h"

#include <cmath>

namespace {

// Every mass text on the form uses the station's number of decimals.
QString mass_of(const Station &station, double mass)
{
    return mass_text(mass, station.settings.Ilosc_miejsc_dziesietnych);
}

} // namespace

LaneWeighing store_lane_weighing(Station &station, LaneWeighingKind kind,
                                 const QString &registration, double mass,
                                 const QString &scale_rules,
                                 const std::function<Result(const w_record &)> &within_store,
                                 const std::function<Result(const w_record &)> &within_every_store)
{
    LaneWeighing out;
    QList<VehicleRow> vehicles;
    if (const Result read = vehicle_rows(station, {}, &vehicles); !read.ok()) {
        out.refused =
            QString::fromUtf8("baza pojazdów nieczytelna: ") + station.messages.text(read.error);
        return out;
    }
    const VehicleRow *vehicle = nullptr;
    // The loop does not stop at a match, so when several rows share the registration the last one
    // is used.
    for (const VehicleRow &row : std::as_const(vehicles))
        if (row.cell(VehicleColumn::Registry) == registration)
            vehicle = &row;
    if (!vehicle) {
        out.refused = QString::fromUtf8("pojazd %1 spoza bazy pojazdów").arg(registration);
        return out;
    }

    const QString now = datetime_text(station.clock->now());
    WeighingForm f;
    f.request.weighing_time = now;
    f.request.current_weight = mass;
    f.request.display_text = mass_of(station, mass);
    f.request.operator_name = station.operator_name;
    f.request.scale_rules = scale_rules;
    f.registry = registration;
    f.driver = vehicle->cell(VehicleColumn::Driver);
    f.client_code = vehicle->cell(VehicleColumn::ClientCode);
    f.client_shortname = vehicle->cell(VehicleColumn::ClientShortname);
    f.client_name = vehicle->cell(VehicleColumn::ClientName);
    f.client_address = vehicle->cell(VehicleColumn::ClientAddress);
    f.client_nip = vehicle->cell(VehicleColumn::ClientNip);
    f.client_regon = vehicle->cell(VehicleColumn::ClientRegon);
    f.weight_dirty = QStringLiteral("0");
    f.current_weight = mass;
    f.operator_name = station.operator_name;
    if (const Result vat = vat_default(station.data.vat(), &f.vat); !vat.ok()) {
        out.refused = station.messages.text(vat.error);
        return out;
    }

    if (kind == LaneWeighingKind::Tare) {
        double tare = 0;
        // An empty, unparsable, zero or negative tare refuses the weighing.
        if (!parse_number(vehicle->tare, &tare) || tare <= 0) {
            out.refused = QString::fromUtf8("pojazd %1 bez zapisanej tary (ustaw ją w bazie "
                                            "pojazdów albo ważenie=dwa w [modbus])")
                              .arg(registration);
            return out;
        }
        // A gross below the tare would give a negative net: tare 12000 with mass 11500 is refused.
        if (mass < tare) {
            out.refused = QString::fromUtf8("masa %1 poniżej tary pojazdu %2")
                              .arg(mass_of(station, mass), mass_of(station, tare));
            return out;
        }
        f.request.mode = WeighingMode::Single;
        f.time_in = now;
        f.weight_in = mass_of(station, mass);
        // weight_out holds the stored tare here, so mass 30000 against tare 12000 stores in 30000,
        // out 12000, net 18000.
        f.weight_out = mass_of(station, tare);
        f.weight_net = mass_of(station, mass - tare);
    } else {
        QList<OpenRow> open;
        if (const Result read = read_open_rows(station, &open); !read.ok()) {
            out.refused = station.messages.text(read.error);
            return out;
        }
        const OpenRow *first = nullptr;
        // As with vehicles, the last open row of this registration is the one kept.
        for (const OpenRow &row : std::as_const(open))
            if (row.key.registry == registration)
                first = &row;
        if (!first) {
            // No open weighing of this registration means this visit is the first pass, stored
            // open with "-" for out and net.
            out.first_pass = true;
            f.request.mode = WeighingMode::Initial;
            f.time_in = now;
            f.weight_in = mass_of(station, mass);
            f.weight_out = f.weight_net = QStringLiteral("-");
        } else {
            QString line;
            if (const Result found = find_record_line(station.data.plac(), first->key.weight_doc,
                                                      first->key.time_in, &line);
                !found.ok()) {
                out.refused = station.messages.text(found.error);
                return out;
            }
            // The fresh request and the default VAT are kept aside because f is replaced by the
            // stored form below.
            const WeighingRequest request = f.request;
            const QString vat = f.vat;
            WeighingForm stored = form_from_stored_line(line);
            // The open weighing's own data stand; the vehicles list fills
            // only what the first pass left empty.
            for (auto [field, from_list] : {std::pair{&stored.driver, f.driver},
                                            {&stored.client_code, f.client_code},
                                            {&stored.client_shortname, f.client_shortname},
                                            {&stored.client_name, f.client_name},
                                            {&stored.client_address, f.client_address},
                                            {&stored.client_nip, f.client_nip},
                                            {&stored.client_regon, f.client_regon}})
                if (field->isEmpty())
                    *field = from_list;
            f = stored;
            f.request = request;
            f.request.mode = WeighingMode::Final;
            f.request.open = first->key;
            f.request.stored_line = line;
            if (f.vat.isEmpty())
                f.vat = vat;
            double in = 0;
            parse_number(f.weight_in, &in);
            f.time_out = now;
            f.weight_out = mass_of(station, mass);
            // The net is the absolute difference: in 12000 and out 30000 give 18000 either way
            // round, and type_shown then records the direction.
            f.weight_net = mass_of(station, std::abs(in - mass));
            // Heavier on the way out: it was loaded here.
            f.type_shown = mass > in ? 1 : 2;
            f.current_weight = mass;
            f.operator_name = station.operator_name;
        }
    }
    if (f.weight_doc.isEmpty())
        f.weight_doc = f.proposed_doc = QString(); // the number is taken when stored

    StoreHooks hooks;
    hooks.within_store = within_store;
    hooks.within_every_store = within_every_store;
    StoreProgress progress;
    const StoreResult stored = store_weighing(station, f, hooks, progress);
    // Success is judged by progress.record_stored, not by the result, so a failure reported after
    // the record was stored still returns that record.
    if (!progress.record_stored) {
        out.refused = store_result_text(station.messages, stored.error);
        // A store error with no text still leaves refused non-empty.
        if (out.refused.isEmpty())
            out.refused = QString::fromUtf8("ważenie nie zapisane");
        return out;
    }
    out.record = stored.record;
    return out;
}
