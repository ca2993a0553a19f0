/*
 * Turns a weighing, whether a journal record or a report row, into what a BDO receive confirmation
 * needs. It also says why a weighing cannot take a card and builds the pending confirmation for a
 * chosen card.
 */
#include "core/bdo/bdo_weighing.h"

#include "core/report/report.h"
#include "core/settings/settings.h"
#include "core/store/record.h"

#include <QRegularExpression>

#include <cmath>

qint64 net_kilograms(double net, const Settings &settings)
{
    // The sign is dropped. With `Masa_w_Mg` set the value is in megagrams and is scaled by 1000,
    // so 0.0126 gives 12.6, which `llround` rounds to 13 kg.
    const double value = std::abs(net);
    return std::llround(settings.Masa_w_Mg ? value * 1000.0 : value);
}

WasteReceipt waste_receipt(const w_record &record, const Settings &settings)
{
    WasteReceipt w;
    w.document = record.weight_doc;
    // A weighing with no valid second time falls back to its first.
    w.weighed = record.time_out.isValid() ? record.time_out : record.time_in;
    w.net_kg = net_kilograms(record.weight_net, settings);
    w.issued = derived_weight_type(record) == w_record::Loading;
    w.waste_code = record.material_code;
    return w;
}

WasteReceipt waste_receipt(const ReportRow &row, const Settings &settings)
{
    WasteReceipt w;
    w.document = row.weight_doc;
    w.weighed = row.time_out.isValid() ? row.time_out : row.time_in;
    w.net_kg = net_kilograms(row.weight_net, settings);
    w.issued = row.icon() == ReportRow::Loading;
    w.waste_code = row.material_code;
    return w;
}

QString card_refusal(const WasteReceipt &weighing)
{
    static const QRegularExpression waste_code(QStringLiteral("^\\d{6}\\*?$"));
    // Checks run in order and the first one failing is the one reported, so a loading with no
    // waste code gets the waste-code words.
    if (!waste_code.match(waste_code_key(weighing.waste_code)).hasMatch())
        return QString::fromUtf8("Materiał tego ważenia nie ma kodu odpadu: nie można do niego "
                                 "wybrać karty przekazania w BDO");
    // Since the mass is absolute, only zero reaches this check, for instance 0.0004 Mg, which
    // rounds to 0 kg.
    if (weighing.net_kg <= 0)
        return QString::fromUtf8("Masa netto tego ważenia jest zerowa: BDO nie przyjmie nią "
                                 "potwierdzenia karty przekazania");
    if (weighing.issued)
        return QString::fromUtf8("To ważenie wydało towar z placu: w BDO potwierdza się kartą "
                                 "przekazania tylko przyjęcie odpadów");
    return {};
}

PendingConfirmation confirmation_for(const WasteReceipt &weighing, const BdoCard &card)
{
    PendingConfirmation c;
    c.weighed = weighing.weighed;
    c.document = weighing.document;
    // Unique within the station: a document is confirmed again only when
    // its card was changed by hand.
    c.id = weighing.document + QLatin1Char('|') + card.id;
    c.card_kind = card.kind;
    c.card_id = card.id;
    c.card_number = card.number;
    c.net_kg = weighing.net_kg;
    return c;
}
