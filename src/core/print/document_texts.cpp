/*
 * Builds the texts of the weighing document and its print jobs from record values: the title,
 * dates and standing time, VAT rate, masses and money with units, gross and tare ordered by
 * weighing type, and spooler job titles. Each function stands alone, and those given an optional
 * mass or money value turn w_record::kNone into an empty text.
 */
#include "core/print/document_texts.h"

#include "core/store/texts.h"

#include <cmath>

QString document_title(const QString &configured_title, int weight_type, const QString &doc)
{
    QString title = configured_title;
    const QString placeholder = QStringLiteral("%typ%");
    // Only the first match is replaced; "Dokument %TYP%" with a loading and doc "12" gives
    // "Dokument WZ 12".
    const qsizetype at = title.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString kind = weight_type == w_record::Loading     ? QStringLiteral("WZ")
                             : weight_type == w_record::Unloading ? QStringLiteral("PZ")
                                                                  : QString();
        title.replace(at, placeholder.size(), kind);
    }
    return title + QLatin1Char(' ') + doc;
}

QString print_date_text(const QDateTime &dt)
{
    return datetime_text(dt);
}

QString weighing_time_text(const QDateTime &dt)
{
    // A null or invalid time prints as an empty text.
    if (dt.isNull() || !dt.isValid())
        return {};
    return dt.toString(QStringLiteral("yyyy-MM-dd, hh:mm"));
}

QString standing_time_text(const QDateTime &first, const QDateTime &second,
                           const QString &hours_word, const QString &minutes_word)
{
    // Either time invalid counts as zero minutes, giving "0 min.".
    const double minutes =
        (first.isValid() && second.isValid()) ? first.secsTo(second) / 60.0 : 0.0;
    // The default rounding mode of the FPU is to nearest, halves to even.
    const long m = std::lrint(minutes);
    const QString rest = QString::number(m % 60) + QLatin1Char(' ') + minutes_word;
    // The unrounded value picks the form: 59.5 rounds to 60 and gives "1 godz. 0 min."; 125.5
    // rounds to 126 and gives "2 godz. 6 min.".
    if (minutes >= 59.5)
        return QString::number(m / 60) + QLatin1Char(' ') + hours_word + QLatin1Char(' ') + rest;
    return rest;
}

QString vat_rate_text(const QString &vat)
{
    if (vat == QLatin1String("zw."))
        return vat;
    if (vat.isEmpty())
        return {};
    return vat + QStringLiteral(" %");
}

QString mass_with_unit(double mass, int decimals, const QString &unit)
{
    if (mass == w_record::kNone)
        return {};
    return mass_text(mass, decimals) + QLatin1Char(' ') + unit;
}

QString money_with_currency(double value, const QString &currency)
{
    if (value == w_record::kNone)
        return {};
    return money_text(value) + QLatin1Char(' ') + currency;
}

GrossTare gross_and_tare(double first_mass, double second_mass, int weight_type)
{
    // Masses 12500 then 8000 of an unloading give gross 12500 and tare 8000; a loading swaps them.
    if (weight_type == w_record::Unloading || weight_type == w_record::Single)
        return {first_mass, second_mass};
    return {second_mass, first_mass};
}

int document_weight_type(const w_record &record)
{
    return record.weight_type != w_record::Undetermined ? record.weight_type
                                                        : derived_weight_type(record);
}

QString document_job_title(const QString &doc)
{
    // The prefix takes 15 characters, so only the first 15 of doc survive the cut to 30.
    return (QStringLiteral("Dok_wazenia_nr_") + doc).left(30);
}

QString copy_job_title(int copy, int copies, const QString &doc)
{
    // For copy 1 of 2 the prefix is 23 characters, again leaving 15 for doc within 38.
    return (QStringLiteral("Protokol_wagowy_nr_%1z%2_").arg(copy).arg(copies) + doc).left(38);
}
