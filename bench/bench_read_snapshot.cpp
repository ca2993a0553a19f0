// How long an answer of `waga serve` holds the data folder's lock to take
// its read snapshot (the time a station's change may wait for it): a folder
// of 50 months (a monthly file and its entries each) and the data set's
// files, snapshots of 1, 12 and 50 months.
#include "core/operations/read_snapshot_op.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QDate kFirst(2022, 11, 1);

QString make_folder(QTemporaryDir &dir)
{
    const QString data = dir.path() + QStringLiteral("/dane/");
    QDir().mkpath(data);
    auto write = [&](const QString &name, qsizetype bytes) {
        QFile f(data + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(bytes, 'x'));
    };
    for (int m = 0; m < 50; ++m) {
        const QString stem = kFirst.addMonths(m).toString(QStringLiteral("yyyyMM"));
        write(stem + QStringLiteral(".txt"), 600000);
        write(stem + QStringLiteral("_p.txt"), 20000);
    }
    for (const char *name :
         {"plac.txt", "plac_p.txt", "klient.txt", "material.txt", "opakowanie.txt", "miasto.txt",
          "info.txt", "vat.txt", "operator.txt", "pojazdy.txt", "pojazdy_tara.txt", "szablon.txt",
          "auto_waga.txt", "nast_dok.txt", "przejazdy.txt", "konfig.ini", "log.txt", "rs.txt"})
        write(QString::fromLatin1(name), 4000);
    return data;
}

void snapshot_of_months(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = make_folder(dir);
    const QDate last = kFirst.addMonths(49);
    const QDate first = last.addMonths(1 - int(state.range(0)));
    const auto wanted = [&](const QString &name) {
        const QDate month = QDate::fromString(name.left(6), QStringLiteral("yyyyMM"));
        if (month.isValid() && name.size() <= 12)
            return month >= first && month <= last;
        return true;
    };
    qsizetype files = 0;
    for (auto _ : state) {
        ReadSnapshot snapshot;
        if (!take_read_snapshot(data, wanted, &snapshot, 1000).ok())
            state.SkipWithError("no snapshot");
        files = snapshot.files();
    }
    state.counters["files"] = double(files);
}
BENCHMARK(snapshot_of_months)->Arg(1)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
