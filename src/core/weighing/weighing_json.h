#pragma once

#include "core/store/record.h"

#include <QJsonObject>
#include <QString>

// One weighing record as a JSON object with English field names, for those
// who read the weighings without the program: the HTTP API and the webhooks.
// Masses are numbers in the unit the display showed, rounded to the
// station's decimals as the lists show them; money has 2 decimals; an
// optional number not given is null. Times are the weighbridge's wall clock
// ("2026-03-14T07:05:09", no zone: the files hold none), null when not set.
//
// Names, in order: number, kind (loading, unloading, single,
// undetermined; open for a weighing still on the yard),
// registration, second_registration, first_time, second_time, first_mass,
// second_mass, packaging_mass, net_mass, client {code, name, short_name,
// address, city, tax_id, regon}, carrier {name, address, tax_id, regon},
// material {code, name}, net_price, vat, gross_price, net_value, vat_value,
// gross_value, driver, remarks, operator, packaging, changed, and station
// when one is named.
QJsonObject weighing_json(const w_record &record, int decimals, const QString &station = {});

// The kind's name in the object: what derived_weight_type says of the record.
QString weighing_kind_name(const w_record &record);

// A wall-clock time as the object writes it, RFC 3339 with the offset of
// the local zone at that time ("2026-03-02T07:05:09+01:00"); an empty
// string for a null one.
QString json_time_text(const QDateTime &time);
