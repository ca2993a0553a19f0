#pragma once

#include "core/store/record.h"

#include <QDateTime>
#include <QString>

// The texts the weighing document and its print jobs are made of.

// The document's title: the configured title with its first "%typ%" (in any
// case) replaced by WZ for a loading, PZ for an unloading and nothing
// otherwise, then a blank and the document number.
QString document_title(const QString &configured_title, int weight_type, const QString &doc);

// The print date, 2012-03-15, 08:45:10, and a weighing time, 2012-03-15, 08:45.
QString print_date_text(const QDateTime &dt);
QString weighing_time_text(const QDateTime &dt);

// How long the vehicle stood between its weighings, rounded to whole minutes
// (halves to even): "59 min." below 59.5 minutes, "1 godz. 0 min." from there.
QString standing_time_text(const QDateTime &first, const QDateTime &second,
                           const QString &hours_word, const QString &minutes_word);

// "23 %", or "zw." (exempt) alone; nothing for a record without a rate.
QString vat_rate_text(const QString &vat);

// A mass with its unit, "12500 kg"; a money value with its currency,
// "46.74 zł". An absent optional value (-1) is an empty text, not "-1".
QString mass_with_unit(double mass, int decimals, const QString &unit);
QString money_with_currency(double value, const QString &currency);

// Gross and tare of a weighing: the first mass is the gross of an unloading
// and of a single weighing, the tare of anything else.
struct GrossTare
{
    double gross = 0;
    double tare = 0;
};
GrossTare gross_and_tare(double first_mass, double second_mass, int weight_type);

// A record's weighing type as the document sees it: the one it carries, or
// the one its masses and times give when it was built without one.
int document_weight_type(const w_record &record);

// Print job titles (the spooler shows them): one copy, and copy `copy` of
// `copies` ("Protokol_wagowy_nr_1z2_..." for x2).
QString document_job_title(const QString &doc);
QString copy_job_title(int copy, int copies, const QString &doc);
