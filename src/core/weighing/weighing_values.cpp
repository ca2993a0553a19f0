/*
 * Computes the document's net mass, money values and stock change from the texts the operator
 * types. Unparsable input is reported in an error or status field of the result. compute_net
 * parses only the field that matches correction_type. compute_money takes its rate from
 * vat_rate_percent and fills the totals only when a net is given.
 */
#include "core/weighing/weighing_values.h"

#include "core/store/texts.h"

#include <cmath>

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

NetResult compute_net(const NetInput &in)
{
    NetResult r;
    int percent = 0;
    // Only the field of the chosen correction type is parsed, so junk in the other one is ignored;
    // with any other type neither is parsed and the deduction stays 0.
    if (in.correction_type == 1 && !blank(in.percent_text) &&
        !parse_int(in.percent_text, &percent)) {
        r.error = NetResult::PercentNotNumber;
        return r;
    }
    double deduction = 0;
    if (in.correction_type == 0 && !blank(in.deduction_text) &&
        !parse_number(in.deduction_text, &deduction)) {
        r.error = NetResult::DeductionNotNumber;
        return r;
    }
    // Reference 15000 and other 40000 give d 25000; at 10 percent the deduction is 2500 and the
    // net is 22500. fabs makes the order of the two masses irrelevant.
    const double d = std::fabs(in.reference_mass - in.other_mass);
    if (in.correction_type == 1)
        deduction = percent * d / 100.0;
    r.deduction = deduction;
    r.net = d - deduction;
    return r;
}

int vat_rate_percent(const QString &vat_text)
{
    // "zw." begins with a letter and gives 0, and "23" gives 23. "23%" begins with a digit but
    // fails toInt, so it also gives 0.
    if (vat_text.isEmpty() || !vat_text[0].isDigit())
        return 0;
    bool ok = false;
    const int rate = vat_text.toInt(&ok);
    return ok ? rate : 0;
}

MoneyResult compute_money(const QString &price_text, const QString &vat_text,
                          std::optional<double> net)
{
    MoneyResult r;
    if (price_text.isEmpty())
        return r;
    double price = 0;
    if (!parse_number(price_text, &price)) {
        r.status = MoneyResult::PriceNotNumber;
        return r;
    }
    r.status = MoneyResult::Computed;
    const double rate = vat_rate_percent(vat_text) / 100.0;
    // Price 100 with VAT "23" gives a gross price of 123; a net of 2.5 then gives 250 net, 57.5
    // VAT and 307.5 gross.
    r.price_gross = std::fabs(price * (rate + 1));
    if (net) {
        r.total_net = std::fabs(price * *net);
        r.total_vat = std::fabs(*net * price * rate);
        r.total_gross = std::fabs(*net * price * (rate + 1));
    }
    return r;
}

double stock_change(double first_mass, double current_weight, double deduction)
{
    const double a = first_mass - current_weight;
    // First 30000 and current 10000 give 20000 and, with a deduction of 500, 19500; the reverse
    // gives -19500. A difference of exactly 0 takes the second branch and gets the deduction
    // added.
    return a > 0 ? a - deduction : a + deduction;
}
