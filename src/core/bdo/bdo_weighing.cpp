#include "core/bdo/bdo_weighing.h"

#include "core/settings/settings.h"
#include "core/store/record.h"

#include <QRegularExpression>

#include <cmath>

bool is_waste_code(const QString &material_code)
{
    static const QRegularExpression code(QStringLiteral("^\\d\\d ?\\d\\d ?\\d\\d\\s?\\*?$"));
    return code.match(material_code.trimmed()).hasMatch();
}

bool is_waste_receipt(const w_record &record)
{
    return (record.weight_type == w_record::Unloading || record.weight_type == w_record::Single) &&
           is_waste_code(record.material_code) && record.weight_net != 0;
}

CardQuery card_query_for(const w_record &record)
{
    const QDateTime when = record.time_out.isValid() ? record.time_out : record.time_in;
    return {record.client_name, record.client_nip, record.registry, record.material_code,
            when.date()};
}

PendingConfirmation confirmation_for(const w_record &record, const Settings &settings,
                                     const BdoCard &card)
{
    return confirmation_for(record.weight_doc,
                            record.time_out.isValid() ? record.time_out : record.time_in,
                            record.weight_net, settings, card);
}

PendingConfirmation confirmation_for(const QString &document, const QDateTime &weighed,
                                     double net_mass, const Settings &settings, const BdoCard &card)
{
    PendingConfirmation c;
    c.weighed = weighed;
    c.document = document;
    // Unique within the station: a document is confirmed again only when
    // its card was changed by hand.
    c.id = document + QLatin1Char('|') + card.id;
    c.card_id = card.id;
    c.card_number = card.number;
    const double net = std::abs(net_mass);
    c.net_kg = std::llround(settings.Masa_w_Mg ? net * 1000.0 : net);
    return c;
}
