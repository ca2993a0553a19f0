/*
 * Implements the editors' OK checks and the conversions between stored records and editor forms.
 * Each check returns at its first failure with a message and a focus field. check_client may
 * instead return an empty message with a question, to be asked before storing. check_material also
 * rewrites the form's numbers and builds the record to store, using gross_price, which also
 * reports a net price still being typed.
 */
#include "core/masterdata/master_forms.h"

#include "core/store/data_folder.h"
#include "core/store/fields.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_values.h"

namespace {

// Said of a price below zero; a message without a key of its own.
QString negative_price_text()
{
    return QString::fromUtf8("Cena nie może być ujemna.");
}

} // namespace

ClientCheck check_client(const client_record &c, bool reachable, const MessageTable &messages)
{
    // Reachability comes first, so an unreachable folder hides every field message.
    if (!reachable)
        return {folder_unreachable_text(), ClientField::None, {}};
    if (c.code.isEmpty())
        return {messages.text("M_FNEW_CLI_CODE_CANT_BE_EMPTY"), ClientField::Code, {}};
    if (c.shortname.isEmpty())
        return {messages.text("M_FNEW_CLI_SHORTNAME_CANT_BE_EMPTY"), ClientField::Shortname, {}};
    if (c.name.isEmpty())
        return {messages.text("M_FNEW_CLI_NAME_CANT_BE_EMPTY"), ClientField::Name, {}};
    // Empty and Valid both pass, so an empty NIP is accepted.
    switch (check_nip(c.nip)) {
    case NipCheck::NotDigits:
        return {QString::fromUtf8("NIP musi mieć 10 cyfr (mogą je dzielić kreski lub spacje)!"),
                ClientField::Nip,
                {}};
    // The message is left empty, so the client counts as storable once the operator accepts the
    // question.
    case NipCheck::WrongCheckDigit:
        return {{},
                ClientField::Nip,
                QString::fromUtf8("Cyfra kontrolna NIP nie zgadza się. Zapisać mimo to?")};
    case NipCheck::Empty:
    case NipCheck::Valid:
        break;
    }
    return {};
}

NipCheck check_nip(const QString &nip)
{
    // Example: " pl 123-456-32-18 " becomes "PL123-456-32-18", and the prefix is then dropped
    // below.
    QString t = nip.trimmed().toUpper();
    if (t.isEmpty())
        return NipCheck::Empty;
    // Any other two letters followed by more text are accepted unchecked. A single leading letter,
    // or two letters alone, fall through and come out as NotDigits.
    if (t.startsWith(QLatin1String("PL")))
        t = t.mid(2).trimmed();
    else if (t.size() > 2 && t[0].isLetter() && t[1].isLetter())
        return NipCheck::Valid; // another country's number
    QList<int> digits;
    for (const QChar ch : t) {
        if (ch >= u'0' && ch <= u'9')
            digits << ch.digitValue();
        else if (ch != u'-' && ch != u' ')
            return NipCheck::NotDigits;
    }
    // Dashes and spaces may stand anywhere, even doubled; only the count of digits matters.
    if (digits.size() != 10)
        return NipCheck::NotDigits;
    static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    // Example: 1234563218 gives 6+10+21+8+15+24+15+12+7 = 118, and 118 % 11 = 8, the last digit,
    // so Valid. A remainder of 10 can never equal a digit, so such numbers are always
    // WrongCheckDigit.
    for (int i = 0; i < 9; ++i)
        sum += digits[i] * kWeights[i];
    return sum % 11 == digits[9] ? NipCheck::Valid : NipCheck::WrongCheckDigit;
}

MaterialForm material_form(const m_record &m, int decimals)
{
    MaterialForm f;
    f.code = m.code;
    f.name = m.name;
    f.price_net = money_text(m.price_net);
    f.vat = m.vat;
    f.minimum = mass_text(m.min_stock, decimals);
    f.stock = mass_text(m.stock, decimals);
    f.observed = m.observed;
    f.card_code = QString::number(m.card_code);
    return f;
}

MaterialCheck check_material(const MaterialForm &form, bool reachable, bool card_reader,
                             int decimals, const MessageTable &messages)
{
    MaterialCheck c;
    c.form = form;
    // A refusal returns the partly built c: its form may already hold zero texts for empty masses,
    // and material may be partly filled.
    auto refuse = [&](const QString &message, MaterialField focus) {
        c.message = message;
        c.focus = focus;
        return c;
    };
    if (!reachable)
        return refuse(folder_unreachable_text(), MaterialField::None);
    if (form.code.isEmpty())
        return refuse(messages.text("M_FNEW_MAT_CODE_CANT_BE_EMPTY"), MaterialField::Code);
    if (form.name.isEmpty())
        return refuse(messages.text("M_FNEW_MAT_NAME_CANT_BE_EMPTY"), MaterialField::Name);
    // An empty minimum or stock is replaced by a zero text before parsing and so is accepted as 0.
    // The net price has no such default.
    if (c.form.minimum.isEmpty())
        c.form.minimum = mass_text(0, decimals);
    if (c.form.stock.isEmpty())
        c.form.stock = mass_text(0, decimals);
    m_record &m = c.material;
    if (!parse_number(c.form.minimum, &m.min_stock))
        return refuse(messages.text("M_FNEW_MAT_STOCK_MIN_NOT_NUMERIC"), MaterialField::Minimum);
    if (!parse_number(c.form.stock, &m.stock))
        return refuse(messages.text("M_FNEW_MAT_STOCK_NOT_NUMERIC"), MaterialField::Stock);
    if (!parse_number(form.price_net, &m.price_net))
        return refuse(messages.text("M_FNEW_MAT_PRICE_NOT_NUMERIC"), MaterialField::PriceNet);
    if (m.price_net < 0)
        return refuse(negative_price_text(), MaterialField::PriceNet);
    bool integer = false;
    // Example: " 12 " gives 12. "abc" or an empty text gives 0, with integer false.
    m.card_code = form.card_code.trimmed().toLongLong(&integer);
    // Without a card reader the operator cannot see the code: it is kept as
    // stored (what is not a number was read as 0) rather than block OK.
    if (card_reader && !integer)
        return refuse(QStringLiteral("Kod dla czytnika kart musi być liczbą."),
                      MaterialField::CardCode);
    // With a reader, "0" or "-3" parse as integers but are refused here.
    if (card_reader && m.card_code <= 0)
        return refuse(QString::fromUtf8("Kod dla czytnika kart musi być większy od 0 (kod 0 jest "
                                        "zarezerwowany dla pustego pojazdu)."),
                      MaterialField::CardCode);
    // The texts are rewritten from the parsed numbers, so the editor shows what is stored; for
    // example, a net price of "5" becomes "5.00".
    c.form.price_net = money_text(m.price_net);
    c.form.minimum = mass_text(m.min_stock, decimals);
    c.form.stock = mass_text(m.stock, decimals);
    c.form.card_code = QString::number(m.card_code);
    m.code = form.code;
    m.name = form.name;
    m.vat = form.vat;
    m.observed = form.observed;
    // The gross price is computed from the rewritten net text. Neither its ok flag nor the parse
    // is checked, since the net price has already parsed and is not negative.
    parse_number(gross_price(c.form.price_net, form.vat, messages).text, &m.price_gross);
    return c;
}

GrossPrice gross_price(const QString &net_text, const QString &vat, const MessageTable &messages)
{
    GrossPrice g;
    const QString typed = net_text.trimmed();
    // A lone sign is the start of a number: there is no refusal and no text, and ok stays false.
    if (typed == QLatin1String("-") || typed == QLatin1String("+")) {
        g.unfinished = true;
        return g;
    }
    double net = 0;
    // An empty net text skips parsing and stays 0, which gives a gross price of 0.
    if (!typed.isEmpty() && !parse_number(typed, &net)) {
        g.refusal = messages.text("M_FNEW_MAT_PRICE_NOT_NUMERIC");
        return g;
    }
    if (net < 0) {
        g.refusal = negative_price_text();
        return g;
    }
    g.ok = true;
    // Example: net 100 with VAT "23" gives 100 × 1.23 = 123.00, and with "zw." it gives 100.00.
    g.text = money_text(net * (vat_rate_percent(vat) / 100.0 + 1));
    return g;
}

VehicleForm vehicle_form(const QString &line)
{
    const QStringList f = split_fields(line);
    // Field numbers are 1-based. Missing fields become empty, and fields after the ninth are
    // dropped, so vehicle_line does not write them back.
    auto at = [&](int number) { return number <= f.size() ? f[number - 1] : QString(); };
    return {at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9)};
}

QString vehicle_line(const VehicleForm &v)
{
    // The order matches vehicle_form, with field 3 the client name and field 5 the client code, so
    // a form read and written again keeps every text in its field.
    return join_fields({v.registry, v.driver, v.client_name, v.client_address, v.client_code,
                        v.client_nip, v.client_shortname, v.client_regon, v.card});
}

VehicleCheck check_vehicle(const VehicleForm &v, const MessageTable &messages)
{
    if (v.registry.isEmpty())
        return {messages.text("M_FNEW_CAR_REGISTRY_CANT_BE_EMPTY"), VehicleField::Registry};
    if (v.driver.isEmpty())
        return {messages.text("M_FNEW_CAR_DRIVER_CANT_BE_EMPTY"), VehicleField::Driver};
    if (v.client_code.isEmpty())
        return {messages.text("M_FNEW_CAR_CLIENT_CANT_BE_EMPTY"), VehicleField::ClientCode};
    return {};
}

QString registration_capitals(QString registry)
{
    for (QChar &c : registry) {
        // Only ASCII a to z change, so "ż" or "ą" stay lower case, unlike with QString::toUpper.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return registry;
}
