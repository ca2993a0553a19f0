// The finished-weighings list over 25 monthly files of 5,000 records, and the
// start-up of a station on that data folder up to a shown main window.
#include "core/app/main_lists.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "gui/app/TForm1.h"
#include "gui/app/dialogs.h"
#include "gui/app/startup.h"
#include "support/gui/admin_login.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class SilentDialogs : public Dialogs
{
protected:
    Answer show_box(QWidget *, Kind, const QString &, const QStringList &) override
    {
        return Answer::Ok;
    }
    bool show_input(QWidget *, Prompt &) override { return false; }
    QString show_save_file(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString show_choose_folder(QWidget *, const QString &, const QString &) override { return {}; }
};

QTemporaryDir *data_dir()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir(d->path()).mkpath("dane");
        const DataFolder data = DataFolder::in_working_directory(d->path());
        QDate month(2026, 12, 1);
        for (int m = 0; m < 25; ++m, month = month.addMonths(-1)) {
            QStringList lines;
            for (int i = 0; i < 5000; ++i) {
                w_record r;
                r.registry = QStringLiteral("PKA %1").arg(i);
                r.weight_doc = QStringLiteral("dw-%1/%2").arg(i).arg(month.year());
                r.driver = QStringLiteral("Jan Kowalski");
                r.material_name = QStringLiteral("Piasek płukany 0-2 mm");
                r.client_name = QStringLiteral("Przedsiębiorstwo Budowlane Żwirek Sp. z o.o.");
                r.time_in = QDateTime(month, QTime(6, 0), Qt::UTC).addSecs(i * 300);
                r.time_out = r.time_in.addSecs(1200);
                r.weight_in = 32460;
                r.weight_out = 14200;
                r.weight_net = 18260;
                r.price_net = 38;
                r.vat = "23";
                r.price_gross = 46.74;
                lines << format_record(r, 0);
            }
            write_lines(month_file_path(data, QDateTime(month, QTime(), Qt::UTC)), lines);
        }
        return d;
    }();
    return dir;
}

void BM_refill_finished_list(benchmark::State &state)
{
    Station st;
    st.data = DataFolder::in_working_directory(data_dir()->path());
    st.settings.Ilosc_wazen_zakonczonych = int(state.range(0));
    for (auto _ : state) {
        const FinishedList list = read_finished_rows(st, QDate(2026, 12, 12));
        benchmark::DoNotOptimize(list.rows.size());
    }
}
BENCHMARK(BM_refill_finished_list)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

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
        o.working_directory = data_dir()->path();
        o.instance_name = QStringLiteral("bench-startup");
        o.arguments = admin_login_arguments();
        Startup s(dialogs, platform, clock, o);
        TForm1 *w = s.create_main_window();
        w->show();
        benchmark::DoNotOptimize(w->activate());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_startup_to_shown_window)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data_dir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
