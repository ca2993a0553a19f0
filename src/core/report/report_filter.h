#pragma once

#include "core/store/record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What a weighing report lists: the weighings whose second weighing falls
// into a range of days, narrowed by texts and by the kind of weighing.

enum class WeighingKind
{
    All = 0,
    Loading = 1,   // goods issued, weight_type 1
    Unloading = 2, // goods received, weight_type 2
};

struct ReportFilter
{
    QDate from;
    QDate to;
    // Each, when not empty, must occur somewhere in its field.
    QString client;
    QString material;
    QString registration;
    QString driver;
    WeighingKind kind = WeighingKind::All;
    // The portions of multiple weighings instead of their summary records.
    bool entries = false;
    // When set, only the weighings whose document number is in it (or, with
    // `documents_excluded`, is not): what the waste database did with them.
    std::optional<QSet<QString>> documents;
    bool documents_excluded = false;

    bool has_texts() const
    {
        return !client.isEmpty() || !material.isEmpty() || !registration.isEmpty() ||
               !driver.isEmpty();
    }
    bool operator==(const ReportFilter &) const = default;
};

// False when the end date lies before the start date.
bool report_dates_in_order(const ReportFilter &filter);

// The first days of the months whose files can hold weighings finished in
// the range, in order, across year ends: 2011-12-20 to 2012-01-10 gives
// December 2011 and January 2012 and nothing between.
QList<QDate> report_months(const QDate &from, const QDate &to);

// A registration typed into the filter as it is written when the field is
// left: longer than 6 characters loses its spaces and becomes "GDA 1234"
// (three letters) or "GD 12345" (two), at most seven characters kept.
QString normalise_registration(const QString &text);

// The texts of a filter given from outside the window (the command line,
// the HTTP API) as the window's fields hold them: typed in capitals, the
// registration written as it is once its field is left.
void normalise_filter_texts(ReportFilter *filter);

// The filter made ready to test many records: the range as times, the
// texts in capitals.
class ReportTest
{
public:
    explicit ReportTest(const ReportFilter &filter);
    bool passes(const w_record &record) const;

private:
    QDateTime from_;
    QDateTime to_;
    QString client_;
    QString material_;
    QString registration_;
    QString driver_;
    int kind_;
    std::optional<QSet<QString>> documents_;
    bool documents_excluded_ = false;
};
