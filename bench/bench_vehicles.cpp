// The vehicle data the weighing document fills in: a registration's drivers
// and client on leaving the registration field, and a client's vehicles and
// drivers after a client is picked. pojazdy.txt gains a line for every new
// pair of vehicle and driver, so a busy vehicle has many lines and many
// drivers; here every line is of the looked-up vehicle and client, each with
// a driver of its own (the worst case), beside reading the same file's lines,
// which any look-up has to do.
//
// Argument: lines of pojazdy.txt.
#include "core/masterdata/vehicle_lookup.h"
#include "core/store/data_folder.h"
#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/weighing/vehicle_lists.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QString kRegistry = QStringLiteral("KR 12345");
const QString kClientCode = QStringLiteral("417");

DataFolder folder(int lines)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[lines];
    DataFolder data;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QStringList out;
        for (int i = 0; i < lines; ++i)
            out << join_fields({kRegistry, QStringLiteral("Łukasz Żółkiewski %1").arg(i),
                                QStringLiteral("Przedsiębiorstwo Transportowe sp. z o.o."),
                                QStringLiteral("ul. Źródlana 4, 90-001 Łódź"), kClientCode,
                                QStringLiteral("7251234567"), QStringLiteral("PT"),
                                QStringLiteral("471234567"), QString()});
        write_lines(QDir(dir->path()).filePath(QStringLiteral("pojazdy.txt")), out);
    }
    data.dir = dir->path() + QLatin1Char('/');
    return data;
}

void BM_vehicle_lookup(benchmark::State &state)
{
    const DataFolder data = folder(int(state.range(0)));
    for (auto _ : state) {
        const VehicleLookup v = vehicle_lookup(data.pojazdy(), kRegistry, QStringLiteral("Ewa"));
        if (v.drivers.size() != state.range(0) + 1)
            state.SkipWithError("not every driver was found");
    }
}

void BM_client_vehicles(benchmark::State &state)
{
    const DataFolder data = folder(int(state.range(0)));
    for (auto _ : state) {
        const ClientVehicles v = client_vehicles(data, kClientCode);
        if (v.drivers.size() != state.range(0))
            state.SkipWithError("not every driver was found");
    }
}

// The floor: the file's lines read and decoded, nothing looked at.
void BM_read_lines(benchmark::State &state)
{
    const DataFolder data = folder(int(state.range(0)));
    for (auto _ : state) {
        QStringList lines;
        read_lines(data.pojazdy(), &lines);
        benchmark::DoNotOptimize(lines.data());
    }
}

} // namespace

BENCHMARK(BM_vehicle_lookup)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_client_vehicles)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_lines)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
