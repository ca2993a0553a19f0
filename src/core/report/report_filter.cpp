/*
 * Decides which weighings a report takes. report_dates_in_order and report_months check the range
 * and list the month files it spans. normalise_filter_texts brings outside texts to the window's
 * form, registration included. ReportTest turns the filter into keys once, and passes checks each
 * record against the range, the kind, the document set and the texts.
 */
#include "core/report/report_filter.h"

#include "core/store/text_filter.h"
#include "core/store/texts.h"

bool report_dates_in_order(const ReportFilter &filter)
{
    // An invalid date on either side counts as out of order.
    return filter.from.isValid() && filter.to.isValid() && filter.from <= filter.to;
}

QList<QDate> report_months(const QDate &from, const QDate &to)
{
    QList<QDate> months;
    if (!from.isValid() || !to.isValid())
        return months;
    const QDate last(to.year(), to.month(), 1);
    // Stepping from first days keeps addMonths from clamping a day at a month's end, and comparing
    // with the first of the last month includes that month. A start after the end gives an empty
    // list.
    for (QDate m(from.year(), from.month(), 1); m <= last; m = m.addMonths(1))
        months.append(m);
    return months;
}

QString normalise_registration(const QString &text)
{
    // Length is counted with the spaces, before they are removed.
    if (text.size() <= 6)
        return text;
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    const QChar third = plain.size() >= 3 ? plain[2] : QChar();
    const bool letter = (third >= QLatin1Char('A') && third <= QLatin1Char('Z')) ||
                        (third >= QLatin1Char('a') && third <= QLatin1Char('z'));
    // "GDA 12345" loses its space; its third character A is a letter, so head is 3 and the tail is
    // cut to "1234", giving "GDA 1234". "GD 123456" keeps two: "GD 12345".
    const int head = letter ? 3 : 2;
    const QString tail = plain.mid(head, 7 - head);
    // What was mostly blanks has nothing to set apart.
    return tail.isEmpty() ? plain.left(head) : plain.left(head) + QLatin1Char(' ') + tail;
}

// The range runs from midnight of the first day to 23:59:59 of the last, in UTC, for comparing
// with record times.
ReportTest::ReportTest(const ReportFilter &filter)
    : from_(filter.from, QTime(0, 0, 0), Qt::UTC), to_(filter.to, QTime(23, 59, 59), Qt::UTC),
      client_(filter_key(filter.client)), material_(filter_key(filter.material)),
      registration_(filter_key(filter.registration)), driver_(filter_key(filter.driver)),
      kind_(int(filter.kind)), documents_(filter.documents),
      documents_excluded_(filter.documents_excluded)
{
}

namespace {

// The filters were turned into their keys once, for the many records.
bool contains(const QString &field, const QString &filter_key_)
{
    return filter_key_.isEmpty() || filter_key(field).contains(filter_key_);
}

} // namespace

bool ReportTest::passes(const w_record &r) const
{
    if (!r.time_out.isValid() || r.time_out < from_ || r.time_out > to_)
        return false;
    if (kind_ != int(WeighingKind::All) && r.weight_type != kind_)
        return false;
    // The record fails when membership equals the exclusion flag. With the flag false, a number
    // outside the set fails; with it true, a number inside fails.
    if (documents_ && documents_->contains(r.weight_doc) == documents_excluded_)
        return false;
    return contains(r.client_name, client_) && contains(r.material_name, material_) &&
           contains(r.driver, driver_) && contains(r.registry, registration_);
}

void normalise_filter_texts(ReportFilter *filter)
{
    filter->client = polish_upper(filter->client);
    filter->material = polish_upper(filter->material);
    filter->registration = normalise_registration(polish_upper(filter->registration));
    filter->driver = polish_upper(filter->driver);
}
