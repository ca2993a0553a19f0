#include "core/bdo/bdo_weighing.h"

#include "core/settings/settings.h"
#include "core/store/record.h"

#include <cmath>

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
