// The master data windows on big files: 20,000 clients, 20,000 materials and
// 50,000 vehicles. Opening a window reads its file, and every key of a
// search from the third character reads it again, so both must stay well
// under the 100 ms an operator notices.
#include "core/station/station.h"
#include "core/store/text_file.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Platform.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/masterdata/VehicleListWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kClients = 20000;
constexpr int kMaterials = 20000;
constexpr int kVehicles = 50000;

// Answers every message box with Ok, declines every input prompt and returns empty paths from the
// save and folder choosers, so no modal dialog can block a timed run.
class SilentDialogs : public Dialogs
{
protected:
    Answer show_box(QWidget *, Kind, const QString &, const QStringList &, Answer) override
    {
        return Answer::Ok;
    }
    bool show_input(QWidget *, Prompt &) override { return false; }
    QString show_save_file(QWidget *, const QString &, const QString &, const QString &,
                           bool) override
    {
        return {};
    }
    QString show_choose_folder(QWidget *, const QString &, const QString &) override { return {}; }
};

// Ten words, several with Polish letters, so the names and searches handle text beyond ASCII.
const char *const kWords[] = {
    "Przedsiębiorstwo", "Budowlane", "Żwirek", "Transport", "Skup", "Złomu",
    "Kamieniołom",      "Łąka",      "Handel", "Usługi"};

// The last digit picks the first word and the tens digit picks the second; e.g. i = 123 gives
// "Transport Żwirek 123 Sp. z o.o.".
QString name_of(int i)
{
    return QString::fromUtf8(kWords[i % 10]) + QLatin1Char(' ') +
           QString::fromUtf8(kWords[(i / 10) % 10]) + QStringLiteral(" %1 Sp. z o.o.").arg(i);
}

QTemporaryDir *data_dir()
{
    // Built once and shared by every benchmark; main calls data_dir() before the runs so
    // generating the files is not timed.
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir(d->path()).mkpath("dane");
        const DataFolder data = DataFolder::in_working_directory(d->path());
        QStringList clients, materials, vehicles, tares;
        // 7919 shares no factor with 20,000, so i * 7919 % kClients visits each index exactly once
        // in shuffled order. For example i = 3 gives 23757 % 20000 = 3757, so every name appears
        // once and the file is not sorted.
        for (int i = 0; i < kClients; ++i)
            clients << QStringLiteral(
                           "%1\tul. Kamienna %2, 62-800 Kalisz\tSKR%2\t618%2\t%2\t250%2\t"
                           "62 555 %2")
                           .arg(name_of(i * 7919 % kClients))
                           .arg(i);
        // The second field runs from -50 to 249; the third is "T" for every fifth material and "N"
        // for all others.
        for (int i = 0; i < kMaterials; ++i)
            materials << QStringLiteral("%1\t100\t%2\t%3\t38.00\t23\t46.74\t%4\t%4")
                             .arg(name_of(i * 7919 % kMaterials))
                             .arg(i % 300 - 50)
                             .arg(i % 5 ? "N" : "T")
                             .arg(i + 1);
        for (int i = 0; i < kVehicles; ++i) {
            // 50,000 is also coprime with 7919, so each registration is unique and zero-padded to
            // five digits; e.g. i = 1 gives "PKA 07919".
            const QString reg =
                QStringLiteral("PKA %1").arg(i * 7919 % kVehicles, 5, 10, QLatin1Char('0'));
            vehicles << QStringLiteral("%1\tKierowca %2\t%3\tul. Polna 7\t%4\t618\tSKR%4\t250\t")
                            .arg(reg)
                            .arg(i % 900)
                            .arg(name_of(i % kClients))
                            .arg(i % kClients);
            // One vehicle in ten, 5,000 in all, also gets a tare line.
            if (i % 10 == 0)
                tares << reg + QStringLiteral("\t\t14200\t2026-11-30, 07:42:10");
        }
        write_lines(data.klient(), clients);
        write_lines(data.material(), materials);
        write_lines(data.pojazdy(), vehicles);
        write_lines(data.pojazdy_tara(), tares);
        write_lines(data.vat(), {"23", "8", "zw."});
        return d;
    }();
    return dir;
}

// Points each benchmark's Station at the shared folder. The Platform answers the printer and
// free-space queries with fixed values (a PDF printer and 2^40 bytes) instead of asking the
// machine.
struct Bench
{
    SilentDialogs dialogs;
    Station station;
    Platform platform;

    Bench()
    {
        station.data = DataFolder::in_working_directory(data_dir()->path());
        platform.installed_printers = [] { return QStringList{"PDF"}; };
        platform.default_printer = [] { return QStringLiteral("PDF"); };
        platform.free_bytes = [](const QString &) { return qint64(1) << 40; };
    }
};

// Showing the window as the main window does, up to its first paint.
void open(QWidget &w)
{
    w.show();
    QApplication::processEvents();
}

void BM_create_clients_window(benchmark::State &state)
{
    Bench b;
    for (auto _ : state) {
        // Times construction alone, without showing the window.
        ClientListWindow w(b.station, b.dialogs, b.platform);
        benchmark::DoNotOptimize(w.row_count());
    }
}
BENCHMARK(BM_create_clients_window)->Unit(benchmark::kMillisecond);

void BM_open_clients_window_after_search(benchmark::State &state)
{
    Bench b;
    ClientListWindow w(b.station, b.dialogs, b.platform);
    auto *search = w.findChild<QLineEdit *>("Esearch_client");
    for (auto _ : state) {
        // Hiding the window and filtering it to "KAM" are left out of the timing, so only the
        // reopening is measured.
        state.PauseTiming();
        w.hide();
        search->setText("KAM");
        emit search->textEdited(search->text());
        state.ResumeTiming();
        open(w); // the search ends: the whole list is read again
        benchmark::DoNotOptimize(w.row_count());
    }
}
BENCHMARK(BM_open_clients_window_after_search)->Unit(benchmark::kMillisecond);

// One key of a search: `range(0)` characters typed, from 2 to 3 (the filter
// begins) and back (the whole list returns).
void BM_search_clients(benchmark::State &state)
{
    Bench b;
    ClientListWindow w(b.station, b.dialogs, b.platform);
    open(w);
    auto *search = w.findChild<QLineEdit *>("Esearch_client");
    // "ŻWIREK 1" is cut to range(0) characters: 2 gives "ŻW", 3 gives "ŻWI" and 8 the whole
    // string. The untimed reset puts the box on the other side of the three-character threshold:
    // "AB" before 3 or 8, and "ABC" before 2, so the timed key always crosses it.
    const QString text = QString::fromUtf8("ŻWIREK 1").left(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(state.range(0) >= 3 ? QStringLiteral("AB") : QStringLiteral("ABC"));
        emit search->textEdited(search->text());
        state.ResumeTiming();
        search->setText(text);
        emit search->textEdited(text);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.row_count());
    }
    state.counters["rows"] = w.row_count();
}
BENCHMARK(BM_search_clients)->Arg(3)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_open_materials_window(benchmark::State &state)
{
    Bench b;
    MaterialListWindow w(b.station, b.dialogs, b.platform);
    for (auto _ : state) {
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
        open(w);
        benchmark::DoNotOptimize(w.row_count());
    }
}
BENCHMARK(BM_open_materials_window)->Unit(benchmark::kMillisecond);

void BM_search_materials(benchmark::State &state)
{
    Bench b;
    MaterialListWindow w(b.station, b.dialogs, b.platform);
    open(w);
    auto *search = w.findChild<QLineEdit *>("Esearch_mat");
    for (auto _ : state) {
        // The same text is set on every pass, but textEdited is emitted each time, so every
        // iteration runs the search again.
        search->setText("KAM");
        emit search->textEdited(search->text());
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.row_count());
    }
    state.counters["rows"] = w.row_count();
}
BENCHMARK(BM_search_materials)->Unit(benchmark::kMillisecond);

void BM_open_cars_window(benchmark::State &state)
{
    Bench b;
    VehicleListWindow w(b.station, b.dialogs, b.platform);
    for (auto _ : state) {
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
        open(w);
        benchmark::DoNotOptimize(w.row_count());
    }
}
BENCHMARK(BM_open_cars_window)->Unit(benchmark::kMillisecond);

void BM_search_cars(benchmark::State &state)
{
    Bench b;
    VehicleListWindow w(b.station, b.dialogs, b.platform);
    open(w);
    auto *search = w.findChild<QLineEdit *>("Esearch_car");
    for (auto _ : state) {
        search->setText("PKA 1");
        emit search->textEdited(search->text());
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.row_count());
    }
    state.counters["rows"] = w.row_count();
}
BENCHMARK(BM_search_cars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets windows be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data_dir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
