#include "core/serve/serve_snapshot.h"

#include "core/operations/read_snapshot_op.h"
#include "core/serve/query_params.h"
#include "core/serve/weighings_api.h"
#include "core/station/clock.h"

#include <QRegularExpression>

namespace {

// As long as a station waits for the lock (0: the lock's usual wait): the
// stations writing without a pause must not shut the readers out, and the
// answer is refused after that, not delayed for ever.
constexpr int kLockWaitMs = 0;

// The first day of the month a monthly file (or its entries' file) holds.
QDate month_of_file(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})(\d{2})(_p)?\.txt$)"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1) : QDate();
}

struct MonthRange
{
    QDate first, last; // first days of months; both invalid: none
    bool holds(const QDate &month) const
    {
        return first.isValid() && month >= first && month <= last;
    }
};

MonthRange months_asked(const ServeData &serve, const ApiRequest &request)
{
    const QDate today = serve.clock->now().date();
    MonthRange range{QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), 1)};
    QueryParams params(request.query);
    WeighingsQuery query;
    if (read_weighings_query(params, today, &query))
        range = {QDate(query.filter.from.year(), query.filter.from.month(), 1),
                 QDate(query.filter.to.year(), query.filter.to.month(), 1)};
    if (const auto id = request.params.constFind(QStringLiteral("id"));
        id != request.params.cend()) {
        const QDate month = weighing_id_month(*id);
        if (month.isValid()) {
            range.first = std::min(range.first, month);
            range.last = std::max(range.last, month);
        }
    }
    return range;
}

} // namespace

ApiHandler read_through_snapshot(const ServeData &serve, ApiHandler handler)
{
    return [serve, handler = std::move(handler)](const ApiRequest &request) {
        const MonthRange months = months_asked(serve, request);
        const auto wanted = [months](const QString &name) {
            if (const QDate month = month_of_file(name); month.isValid())
                return months.holds(month);
            return name.endsWith(QLatin1String(".txt")) || name.endsWith(QLatin1String(".ini"));
        };
        ReadSnapshot snapshot;
        if (const Result taken = take_read_snapshot(serve.data.dir, wanted, &snapshot, kLockWaitMs);
            !taken.ok())
            return json_error(QHttpServerResponse::StatusCode::ServiceUnavailable,
                              taken.error.text());
        const ReadSnapshot::Use use(snapshot);
        return handler(request);
    };
}
