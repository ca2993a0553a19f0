#pragma once

#include <QString>

#include <optional>

// The net mass and the money values of the weighing document, computed as
// the operator types.

struct NetInput
{
    double reference_mass = 0; // the tare of a single weighing, else the first mass
    double other_mass = 0;     // the current weight
    int correction_type = 0;   // 0 packaging mass typed, 1 impurity percentage typed
    QString deduction_text;    // the packaging mass field
    QString percent_text;      // the impurity percentage field
};

struct NetResult
{
    enum Error
    {
        None,
        DeductionNotNumber,
        PercentNotNumber
    };
    Error error = None;
    double deduction = 0; // packaging or impurity mass
    double net = 0;
};

// d = |reference - other|; deduction typed, or percent x d / 100; net = d - deduction.
// An empty or blank field counts as 0.
NetResult compute_net(const NetInput &in);

// The rate of a VAT text: the whole text as a whole number when it begins
// with a digit ("23"), else 0 ("zw.").
int vat_rate_percent(const QString &vat_text);

struct MoneyResult
{
    enum Status
    {
        NoPrice,
        PriceNotNumber,
        Computed
    };
    Status status = NoPrice;
    double price_gross = 0;
    double total_net = 0;
    double total_vat = 0;
    double total_gross = 0;
};

// Values for a unit price and a net mass; without a net (the second mass is
// not taken yet) only the gross price is computed. Each value is rounded
// to 2 decimals on its own when shown, so gross need not be net + VAT.
MoneyResult compute_money(const QString &price_text, const QString &vat_text,
                          std::optional<double> net);

// The stock change of a finished portion: first mass minus current weight
// is what was unloaded; the deduction lowers what was received or raises
// what was issued.
double stock_change(double first_mass, double current_weight, double deduction);
