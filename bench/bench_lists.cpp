// The finished-weighings list of the main window over 25 monthly files, read
// by core alone and shown through its table model, with and without "only
// today's weighings"; and the start-up of a station on that data folder up to
// a shown main window, in this process (bench/compare.sh times the program
// itself as a whole process).
//
// Arguments of the list benchmarks: weighings a month, the list's limit N,
// and whether only today's weighings are listed.
#include "core/app/main_lists.h"
#include "core/station/clock.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MainListsView.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "support/gui/admin_login.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The station's today: the 12th of the newest month, which the generated
// weighings reach (their first weighings spread over days 1 to 28).
const QDate kToday(2026, 12, 12);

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

// A working directory with 25 monthly files of `per_month` weighings each, up
// to kToday's month; made once for each size.
QString working_directory(int per_month)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[per_month];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QDir(dir->path()).mkpath("dane");
        const DataFolder data = DataFolder::in_working_directory(dir->path());
        QDate month(kToday.year(), kToday.month(), 1);
        for (int m = 0; m < 25; ++m, month = month.addMonths(-1)) {
            QStringList lines;
            lines.reserve(per_month);
            for (int i = 0; i < per_month; ++i)
                lines << format_record(generated_weighing(i, month.year(), month.month(), i + 1),
                                       0);
            write_lines(month_file_path(data, QDateTime(month, QTime(), Qt::UTC)), lines);
        }
    }
    return dir->path();
}

Station station_for(const benchmark::State &state, const Clock *clock)
{
    Station st;
    st.data = DataFolder::in_working_directory(working_directory(int(state.range(0))));
    st.settings.Ilosc_wazen_zakonczonych = int(state.range(1));
    st.settings.Wazenia_zakonczone_tylko_dzisiejsze = state.range(2) != 0;
    st.settings.Sortowanie_tabeli_wazen_zakonczonych = 1;
    st.clock = clock;
    return st;
}

void BM_read_finished_rows(benchmark::State &state)
{
    FixedClock clock(QDateTime(kToday, QTime(12, 0)));
    const Station st = station_for(state, &clock);
    qsizetype rows = 0;
    for (auto _ : state) {
        const FinishedList list = read_finished_rows(st, kToday);
        rows = list.rows.size();
        benchmark::DoNotOptimize(list.rows.data());
    }
    state.counters["rows"] = double(rows);
}

// What the operator waits for: the rows read, formatted, sorted and handed to
// the list's table model, as the main window does.
void BM_refill_finished_list(benchmark::State &state)
{
    FixedClock clock(QDateTime(kToday, QTime(12, 0)));
    Station st = station_for(state, &clock);
    SilentDialogs dialogs;
    QMainWindow window;
    auto *last = new QTableView(&window);
    window.setCentralWidget(last);
    auto *site = new QTableView(&window);
    auto *observed = new QTableView(&window);
    auto *site_count = new QLabel(&window);
    auto *last_count = new QLabel(&window);
    auto *observed_count = new QLabel(&window);
    MainListsView lists(st, dialogs, {site, site_count, last, last_count, observed, observed_count},
                        &window);
    window.resize(1024, 686);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        lists.refill_finished_list();
        QApplication::processEvents(); // the view lays out and paints the new rows
    }
    state.counters["rows"] = double(lists.finished_count());
}

void list_args(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"per_month", "N", "today"});
    for (int per_month : {5000, 20000})
        for (int today : {0, 1})
            b->Args({per_month, 1000, today});
    b->Args({5000, 100, 0});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_read_finished_rows)->Apply(list_args);
BENCHMARK(BM_refill_finished_list)->Apply(list_args);

void BM_startup_to_shown_window(benchmark::State &state)
{
    Platform platform;
    platform.installed_printers = [] { return QStringList{"PDF"}; };
    platform.default_printer = [] { return QStringLiteral("PDF"); };
    platform.free_bytes = [](const QString &) { return qint64(1) << 40; };
    SilentDialogs dialogs;
    SystemClock clock;
    for (auto _ : state) {
        StartupOptions o;
        o.working_directory = working_directory(5000);
        o.instance_name = QStringLiteral("bench-startup");
        o.arguments = admin_login_arguments();
        Startup s(dialogs, platform, clock, o);
        MainWindow *w = s.create_main_window();
        w->show();
        benchmark::DoNotOptimize(w->activate());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_startup_to_shown_window)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
