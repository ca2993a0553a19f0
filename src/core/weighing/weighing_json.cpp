/*
 * Turns a w_record into the JSON object that the header describes, along with the kind name and
 * the RFC 3339 time text it uses. weighing_json inserts the fields in a fixed order. Masses go
 * through mass_value, which rounds them as the lists show them. Optional numbers go through
 * optional_number, which turns kNone into null, and times go through time_value. The station key
 * is written only when a station is given.
 */
#include "core/weighing/weighing_json.h"

#include "core/store/texts.h"

#include <QJsonValue>

#include <cstdlib>

namespace {

// The number the lists show, so that a reader who adds the objects gets the
// sums the report prints.
QJsonValue mass_value(double value, int decimals)
{
    // The value passes through the text that mass_text makes at these decimals and back to a
    // double, so the number equals what the text shows; a text that does not parse gives 0.
    return mass_text(value, decimals).toDouble();
}

QJsonValue optional_number(double value, int decimals)
{
    // Only the exact kNone value becomes null; zero and every other value are written as numbers.
    if (value == w_record::kNone)
        return QJsonValue::Null;
    return mass_value(value, decimals);
}

QJsonValue time_value(const QDateTime &time)
{
    // A null time becomes JSON null rather than the empty string that json_time_text returns for
    // it.
    if (time.isNull())
        return QJsonValue::Null;
    return json_time_text(time);
}

} // namespace

QString json_time_text(const QDateTime &time)
{
    if (time.isNull())
        return {};
    // The files hold the weighbridge's wall clock without a zone; the zone
    // of this machine, which is the site's, says where on the time line it
    // lies (RFC 3339), so a reader elsewhere or across a change of summer
    // time orders the weighings right.
    const int offset = QDateTime(time.date(), time.time(), Qt::LocalTime).offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString weighing_kind_name(const w_record &record)
{
    // A record without a second time is still on the yard, so it is "open" whatever
    // derived_weight_type says.
    if (record.time_out.isNull())
        return QStringLiteral("open");
    switch (derived_weight_type(record)) {
    case w_record::Loading:
        return QStringLiteral("loading");
    case w_record::Unloading:
        return QStringLiteral("unloading");
    case w_record::Single:
        return QStringLiteral("single");
    // Any other type that derived_weight_type returns is reported as "undetermined".
    default:
        return QStringLiteral("undetermined");
    }
}

QJsonObject weighing_json(const w_record &r, int decimals, const QString &station)
{
    QJsonObject o;
    o.insert(QStringLiteral("number"), r.weight_doc);
    o.insert(QStringLiteral("kind"), weighing_kind_name(r));
    o.insert(QStringLiteral("registration"), r.registry);
    o.insert(QStringLiteral("second_registration"), r.registry2);
    o.insert(QStringLiteral("first_time"), time_value(r.time_in));
    o.insert(QStringLiteral("second_time"), time_value(r.time_out));
    o.insert(QStringLiteral("first_mass"), mass_value(r.weight_in, decimals));
    o.insert(QStringLiteral("second_mass"), mass_value(r.weight_out, decimals));
    o.insert(QStringLiteral("packaging_mass"), optional_number(r.weight_dirty, decimals));
    o.insert(QStringLiteral("net_mass"), mass_value(r.weight_net, decimals));
    o.insert(QStringLiteral("client"),
             QJsonObject{{QStringLiteral("code"), r.client_code},
                         {QStringLiteral("name"), r.client_name},
                         {QStringLiteral("short_name"), r.client_shortname},
                         {QStringLiteral("address"), r.client_address},
                         {QStringLiteral("city"), r.city},
                         {QStringLiteral("tax_id"), r.client_nip},
                         {QStringLiteral("regon"), r.client_regon}});
    o.insert(QStringLiteral("carrier"),
             QJsonObject{{QStringLiteral("name"), r.transport_name},
                         {QStringLiteral("address"), r.transport_address},
                         {QStringLiteral("tax_id"), r.transport_nip},
                         {QStringLiteral("regon"), r.transport_regon}});
    o.insert(QStringLiteral("material"), QJsonObject{{QStringLiteral("code"), r.material_code},
                                                     {QStringLiteral("name"), r.material_name}});
    // Money fields use 2 decimals whatever the station's decimals are.
    o.insert(QStringLiteral("net_price"), optional_number(r.price_net, 2));
    // The VAT goes out as its text ("23" or "zw."), not as a number.
    o.insert(QStringLiteral("vat"), r.vat);
    o.insert(QStringLiteral("gross_price"), optional_number(r.price_gross, 2));
    o.insert(QStringLiteral("net_value"), optional_number(r.total_price_net, 2));
    o.insert(QStringLiteral("vat_value"), optional_number(r.total_vat, 2));
    o.insert(QStringLiteral("gross_value"), optional_number(r.total_price_gross, 2));
    o.insert(QStringLiteral("driver"), r.driver);
    o.insert(QStringLiteral("remarks"), r.info);
    o.insert(QStringLiteral("operator"), r.operator_name);
    o.insert(QStringLiteral("packaging"), r.box_name);
    o.insert(QStringLiteral("changed"), r.update_info);
    // An empty station leaves the key out rather than writing an empty string.
    if (!station.isEmpty())
        o.insert(QStringLiteral("station"), station);
    return o;
}
