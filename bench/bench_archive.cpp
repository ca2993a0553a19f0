// The data archive of a folder ten years old: 120 monthly files of 5,000
// finished weighings each, beside `zip -q -r` packing the same files in the
// same run (the archiver the operators knew). Goal: under 3 s, and at most
// 1.5 times the time of zip.

#include "core/store/data_archive.h"
#include "core/store/record.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kMonths = 120;
constexpr int kRecordsPerMonth = 5000;

w_record generated(int i, int year, int month)
{
    w_record r;
    r.registry = QStringLiteral("KR %1").arg(10000 + i % 3000);
    r.weight_doc = QStringLiteral("dw-%1/%2").arg(i + 1).arg(year);
    r.driver = QStringLiteral("Łukasz Żółkiewski %1").arg(i % 200);
    r.info = i % 5 ? QString() : QStringLiteral("towar zważony z plandeką");
    r.material_name = QStringLiteral("Kruszywo łamane 0-31,5 mm nr %1").arg(i % 40);
    r.client_name =
        QStringLiteral("Przedsiębiorstwo Usług Transportowych %1 sp. z o.o.").arg(i % 500);
    r.client_address = QStringLiteral("ul. Źródlana %1, 90-001 Łódź").arg(i % 90);
    r.time_in = make_datetime(year, month, 1 + i % 28, 6 + i % 12, i % 60, (i * 7) % 60);
    r.time_out = r.time_in.addSecs(900 + i % 600);
    r.weight_in = 14000 + (i * 37) % 9000;
    r.weight_out = 38000 - (i * 53) % 7000;
    r.weight_net = r.weight_out - r.weight_in;
    r.client_code = QString::number(i % 500);
    r.client_nip = QStringLiteral("7251234567");
    r.operator_name = QStringLiteral("Operator %1").arg(i % 4);
    r.price_net = 35.5;
    r.vat = QStringLiteral("23");
    r.price_gross = 43.67;
    r.total_price_net = r.weight_net / 1000 * r.price_net;
    r.total_vat = r.total_price_net * 0.23;
    r.total_price_gross = r.total_price_net + r.total_vat;
    r.material_code = QString::number(i % 40);
    r.client_shortname = QStringLiteral("PUT %1").arg(i % 500);
    r.client_regon = QStringLiteral("471234567");
    r.city = QStringLiteral("Kraków");
    r.registry2 = i % 2 ? QStringLiteral("KR %1X").arg(i % 700) : QString();
    return r;
}

struct DataFolderOfTenYears
{
    QTemporaryDir work;
    QString data;
    qint64 bytes = 0;

    DataFolderOfTenYears()
    {
        QDir(work.path()).mkpath(QStringLiteral("dane"));
        data = work.filePath(QStringLiteral("dane/"));
        for (int m = 0; m < kMonths; ++m) {
            const int year = 2016 + m / 12;
            const int month = 1 + m % 12;
            QStringList lines;
            for (int i = 0; i < kRecordsPerMonth; ++i)
                lines << format_record(generated(i, year, month), 0);
            const QString path =
                data + QStringLiteral("%1%2.txt").arg(year).arg(month, 2, 10, QLatin1Char('0'));
            write_lines(path, lines);
            bytes += QFile(path).size();
        }
        write_lines(data + QStringLiteral("plac.txt"), {format_record(generated(1, 2025, 12), 0)});
    }

    QString target() const { return work.filePath(QStringLiteral("Arch_vorlan_bench.zip")); }
};

const DataFolderOfTenYears &folder()
{
    static const DataFolderOfTenYears f;
    return f;
}

void BM_ArchiveDataFolder(benchmark::State &state)
{
    const DataFolderOfTenYears &f = folder();
    for (auto _ : state) {
        const Result r = archive_data_folder(f.data, f.target());
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error.text() + QLatin1Char(' ') + r.error.detail));
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["archive_MB"] = double(QFile(f.target()).size()) / 1e6;
    QFile::remove(f.target());
}

void BM_ZipBaseline(benchmark::State &state)
{
    const DataFolderOfTenYears &f = folder();
    const std::string target = QFile::encodeName(f.target()).toStdString();
    const std::string command = "cd '" + QFile::encodeName(f.work.path()).toStdString() +
                                "' && rm -f '" + target + "' && zip -q -r '" + target +
                                "' dane/*.txt";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed (is it installed?)");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["archive_MB"] = double(QFile(f.target()).size()) / 1e6;
    QFile::remove(f.target());
}

} // namespace

BENCHMARK(BM_ArchiveDataFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
