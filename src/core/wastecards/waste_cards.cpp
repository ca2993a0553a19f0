/*
 * Turns a month's or year's weighings into the cells an office suite writes into a card form, and
 * builds the card file names and the client and material lists a batch works through. Each cell is
 * a (row, column, value) triple that put appends to the OfficeFill, with rows and columns in the
 * form's own coordinates. Sums splits a group of weighings into handed-over and received totals.
 * The transfer card uses the larger of the two both for the quantity it shows and to decide which
 * party fills the left block.
 */
#include "core/wastecards/waste_cards.h"

#include "core/store/texts.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kAttached = QString::fromUtf8("wg. załącznika");
const QString kVariousVehicles = QString::fromUtf8("<różne>");

void put(OfficeFill *fill, int row, int column, const QVariant &value)
{
    fill->cells.append({row, column, value});
}

struct Sums
{
    qint64 handed_over = 0; // type 1
    qint64 received = 0;    // type 2
    int weighings = 0;

    void add(const WasteWeighing &w)
    {
        (w.type == WasteWeighing::HandedOver ? handed_over : received) += w.quantity;
        ++weighings;
    }
    // A card shows one quantity: the larger flow decides which.
    qint64 shown() const { return handed_over > received ? handed_over : received; }
};

// The first non-empty value of a field among the weighings.
template <typename Field> QString first_given(const QList<const WasteWeighing *> &ws, Field field)
{
    for (const WasteWeighing *w : ws) {
        if (!(w->*field).isEmpty())
            return w->*field;
    }
    return {};
}

} // namespace

QString card_safe_name(const QString &name)
{
    static const QString kRefused = QStringLiteral("!/\\?><,\"':");
    // Characters are replaced one for one, so the length is kept: "A/B:C" becomes "A@B@C".
    QString out = name;
    for (QChar &c : out) {
        if (kRefused.contains(c))
            c = QLatin1Char('@');
    }
    return out;
}

QString record_card_file_name(int year, const QString &material_code)
{
    return card_safe_name(QStringLiteral("KEO_%1_%2.xls").arg(year).arg(material_code));
}

QString transfer_card_file_name(int year, int month, const QString &client_code,
                                const QString &material_code, bool aggregated)
{
    const QString prefix = aggregated ? QStringLiteral("KPOz_") : QStringLiteral("KPO_");
    // The month is not zero-padded: year 2024, month 3, client C1 and material M gives
    // "KPO_2024-3_C1_M.xls".
    return card_safe_name(
        prefix +
        QStringLiteral("%1-%2_%3_%4.xls").arg(year).arg(month).arg(client_code, material_code));
}

QString transfer_card_folder_name(const QString &client_name)
{
    return card_safe_name(client_name);
}

QString card_template_missing_text(const QString &template_path)
{
    return QStringLiteral("Błąd! Brak pliku ze wzorem raportu \"%1\".").arg(template_path);
}

OfficeFill record_card_fill(const RecordCard &card, const WasteYear &year, const CardSigner &signer,
                            const QString &template_path, const QString &target_path)
{
    OfficeFill fill;
    fill.template_path = template_path;
    fill.target_path = target_path;
    put(&fill, 3, 21, card.year);
    put(&fill, 3, 16, QStringLiteral("%1/%2").arg(card.material_code).arg(card.year));
    put(&fill, 6, 9, card.material_code);
    put(&fill, 7, 9, card.material_name);
    put(&fill, 9, 7, signer.owner.company);
    // A month outside 1–12 is skipped, which keeps the rows within 22–33. Weighings are matched by
    // material name, not by code.
    for (const WasteMonth &month : year) {
        if (month.month < 1 || month.month > 12)
            continue;
        Sums sums;
        for (const WasteWeighing &w : month.weighings) {
            if (w.material_name == card.material_name)
                sums.add(w);
        }
        // January is row 22 and December row 33.
        const int row = 21 + month.month;
        // Received quantities go to columns 8 and 10 and handed-over ones to 16 and 18. A month
        // with neither leaves its row blank and unsigned.
        if (sums.received != 0) {
            put(&fill, row, 8, month.megagrams(sums.received));
            put(&fill, row, 10, kAttached);
        }
        if (sums.handed_over != 0) {
            put(&fill, row, 16, month.megagrams(sums.handed_over));
            put(&fill, row, 18, kAttached);
        }
        if (sums.received != 0 || sums.handed_over != 0)
            put(&fill, row, 20, signer.operator_name);
    }
    return fill;
}

OfficeFill transfer_card_fill(const TransferCard &card, const WasteMonth &month,
                              const CardSigner &signer, const QString &template_path,
                              const QString &target_path)
{
    OfficeFill fill;
    fill.template_path = template_path;
    fill.target_path = target_path;

    // These pointers point into month.weighings, so they are valid only while month is.
    QList<const WasteWeighing *> of_card;
    QStringList vehicles; // in the order they first came
    for (const WasteWeighing &w : month.weighings) {
        if (w.client_code != card.client_code || w.material_code != card.material_code)
            continue;
        of_card.append(&w);
        if (!vehicles.contains(w.registry))
            vehicles.append(w.registry);
    }

    constexpr int kFirstRow = 18;
    Sums all;
    for (const WasteWeighing *w : std::as_const(of_card))
        all.add(*w);
    // The dates are written as texts: a spreadsheet would take 2026-03-05
    // for a date and show it in its own form.
    if (card.aggregated) {
        // One row holds the larger total for all vehicles, a zero-padded year-month (2024-03) and
        // the placeholder in place of a registry.
        put(&fill, kFirstRow, 12, month.megagrams(all.shown()));
        put(&fill, kFirstRow, 4,
            QStringLiteral("%1-%2").arg(card.year).arg(card.month, 2, 10, QLatin1Char('0')));
        put(&fill, kFirstRow, 17, kVariousVehicles);
    } else {
        if (vehicles.size() > 1) {
            // One vehicle needs no inserted row. Three vehicles insert two copies of row 18, for
            // rows 18–20.
            fill.template_row = kFirstRow;
            fill.inserted_rows = int(vehicles.size()) - 1;
        }
        for (int i = 0; i < vehicles.size(); ++i) {
            Sums one;
            // Points to the last weighing of the vehicle. It is read only when that vehicle has
            // exactly one weighing.
            const WasteWeighing *only = nullptr;
            for (const WasteWeighing *w : std::as_const(of_card)) {
                if (w->registry == vehicles[i]) {
                    one.add(*w);
                    only = w;
                }
            }
            const int row = kFirstRow + i;
            put(&fill, row, 12, month.megagrams(one.shown()));
            put(&fill, row, 4,
                one.weighings == 1 ? only->day.toString(QStringLiteral("yyyy-MM-dd"))
                                   : QStringLiteral("%1-%2").arg(card.year).arg(card.month));
            put(&fill, row, 17, vehicles[i]);
        }
    }

    const QString client_address = first_given(of_card, &WasteWeighing::client_address);
    const QString client_regon = first_given(of_card, &WasteWeighing::client_regon);
    // The party that hands the material over fills the left block.
    struct Party
    {
        QString name, address, number;
    };
    const Party owner{signer.owner.company, signer.owner.address1, signer.owner.regon};
    const Party client{card.client_name, client_address, client_regon};
    // When the two totals are equal, including a card with no weighings, the client fills the left
    // block and the owner the right.
    const bool owner_hands_over = all.handed_over > all.received;
    const Party &left = owner_hands_over ? owner : client;
    const Party &right = owner_hands_over ? client : owner;
    put(&fill, 7, 1, left.name);
    put(&fill, 9, 1, left.address);
    put(&fill, 11, 6, left.number);
    put(&fill, 7, 16, right.name);
    put(&fill, 9, 16, right.address);
    put(&fill, 11, 20, right.number);

    put(&fill, 7, 9, first_given(of_card, &WasteWeighing::transport_name));
    put(&fill, 9, 9, first_given(of_card, &WasteWeighing::transport_address));
    put(&fill, 11, 13, first_given(of_card, &WasteWeighing::transport_regon));
    put(&fill, 16, 4, card.material_code);
    put(&fill, 16, 12, first_given(of_card, &WasteWeighing::material_name));

    // The card number taken for this card, next to the year.
    put(&fill, 3, 16, card.number);
    put(&fill, 3, 21, card.year);
    return fill;
}

QList<CardClient> card_clients(const WasteMonth &month)
{
    QList<CardClient> clients;
    QSet<QString> seen;
    for (const WasteWeighing &w : month.weighings) {
        if (seen.contains(w.client_code))
            continue;
        seen.insert(w.client_code);
        clients.append({w.client_code, w.client_shortname, w.client_name});
    }
    // stable_sort keeps clients with equal names in the order they first appeared in the month.
    std::stable_sort(clients.begin(), clients.end(), [](const CardClient &a, const CardClient &b) {
        return list_text_compare(a.name, b.name) < 0;
    });
    return clients;
}

bool card_client_matches(const CardClient &client, const QString &search)
{
    // An empty search text matches every client, because every field contains it.
    const QString wanted = polish_upper(search);
    for (const QString *field : {&client.code, &client.shortname, &client.name}) {
        if (polish_upper(*field).contains(wanted))
            return true;
    }
    return false;
}

QStringList card_materials_of(const WasteMonth &month, const QString &client_code)
{
    // contains keeps each code once, in order of first appearance.
    QStringList codes;
    for (const WasteWeighing &w : month.weighings) {
        if (w.client_code == client_code && !codes.contains(w.material_code))
            codes.append(w.material_code);
    }
    return codes;
}
