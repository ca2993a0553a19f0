// A site's day in a data folder, for the tests of `waga serve` and its page:
//
//   waga_site_day DATA_DIR TODAY OPEN EARLIER
//
// appends TODAY weighings finished today (before now), EARLIER ones on the
// earlier days of this month and OPEN trucks on the yard (plac.txt), with a
// few materials and clients whose names carry Polish letters. The records
// go through the store's own writer, as a station writes them.
#include "core/store/data_folder.h"
#include "core/store/record_file.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kMaterials = {QStringLiteral("Piasek płukany"), QStringLiteral("Żwir 8-16"),
                                QStringLiteral("Kruszywo łamane 0-31,5"),
                                QStringLiteral("Gruz betonowy")};
const QStringList kClients = {QStringLiteral("Betoniarnia Łęczyca sp. z o.o."),
                              QStringLiteral("Przedsiębiorstwo Drogowe Śródmieście"),
                              QStringLiteral("Żbik Transport")};

w_record weighing(int i, const QDateTime &time_in)
{
    w_record r;
    r.registry = QStringLiteral("EL %1").arg(20000 + i * 37 % 9000);
    r.weight_doc = QStringLiteral("%1/%2").arg(i + 1).arg(time_in.date().year());
    r.material_name = kMaterials[i % kMaterials.size()];
    r.material_code = QString::number(i % kMaterials.size() + 1);
    r.client_name = kClients[i % kClients.size()];
    r.client_code = QString::number(i % kClients.size() + 1);
    r.driver = QStringLiteral("Józef Kowalczyk");
    r.operator_name = QStringLiteral("Operator");
    r.time_in = time_in;
    r.weight_in = 12000 + i * 173 % 4000;
    return r;
}

int fail(const Result &result)
{
    std::fprintf(stderr, "waga_site_day: %s\n", qPrintable(result.error.text()));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fputs("usage: waga_site_day DATA_DIR TODAY OPEN EARLIER\n", stderr);
        return 2;
    }
    const DataFolder data{QDir(QFile::decodeName(argv[1])).absolutePath() + QLatin1Char('/')};
    const int today = std::atoi(argv[2]);
    const int open = std::atoi(argv[3]);
    const int earlier = std::atoi(argv[4]);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date(), QTime(0, 0));
    const qint64 seconds_today = qMax<qint64>(midnight.secsTo(now), 120);
    int n = 0;
    auto finish = [&](w_record r, const QDateTime &time_out) {
        r.time_out = time_out;
        // Every other truck brings goods (heavier on the way in).
        const double load = 8000 + n * 311 % 15000;
        r.weight_out = n % 2 ? r.weight_in : r.weight_in + load;
        if (n % 2)
            r.weight_in += load;
        r.weight_net = std::abs(r.weight_out - r.weight_in);
        return append_record(r, month_file_path(data, r.time_out), 0);
    };
    for (int i = 0; i < earlier && now.date().day() > 1; ++i, ++n) {
        const QDateTime out(now.date().addDays(-(1 + i % (now.date().day() - 1))),
                            QTime(6 + i % 14, i * 7 % 60));
        if (const Result r = finish(weighing(n, out.addSecs(-900)), out); !r.ok())
            return fail(r);
    }
    for (int i = 0; i < today; ++i, ++n) {
        // Spread over the part of today that is past, the last a minute ago.
        const QDateTime out = midnight.addSecs((seconds_today - 60) * (i + 1) / today);
        if (const Result r = finish(weighing(n, out.addSecs(-60)), out); !r.ok())
            return fail(r);
    }
    for (int i = 0; i < open; ++i, ++n) {
        const w_record r = weighing(n, midnight.addSecs(seconds_today * i / qMax(open, 1)));
        if (const Result stored = append_record(r, data.plac(), 0); !stored.ok())
            return fail(stored);
    }
    return 0;
}
