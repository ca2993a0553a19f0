// A year of a busy weighbridge: 120,000 finished weighings in twelve monthly
// files. The report is timed beside `awk -F'\t'` filtering the same files
// in the same run: generating it, generating it into the window's list
// (with the memory the process then holds), and `waga report` writing it.
#include "core/report/report.h"
#include "core/station/station.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Platform.h"
#include "gui/reports/ReportWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kPerMonth = 10000;
constexpr int kMonths = 12;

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

w_record generated(int month, int i)
{
    // Half of them loadings, so the totals carry both signs.
    w_record r = generated_weighing(i, 2026, month, month * kPerMonth + i + 1);
    if (i % 2) {
        std::swap(r.weight_in, r.weight_out);
        r.weight_net = std::abs(r.weight_out - r.weight_in);
    }
    return r;
}

struct Year
{
    QTemporaryDir dir;
    DataFolder data;
    std::string files; // the monthly files, for the shell

    Year()
    {
        QDir(dir.path()).mkpath(QStringLiteral("dane"));
        data = DataFolder::in_working_directory(dir.path());
        for (int m = 1; m <= kMonths; ++m) {
            QStringList lines;
            for (int i = 0; i < kPerMonth; ++i)
                lines.append(format_record(generated(m, i), 0));
            const QString path = data.file(QStringLiteral("2026%1.txt").arg(m, 2, 10, QChar('0')));
            write_lines(path, lines);
            files += " " + QFile::encodeName(path).toStdString();
        }
    }
};

const Year &year()
{
    static const Year y;
    return y;
}

ReportFilter year_filter(bool client)
{
    ReportFilter f;
    f.from = QDate(2026, 1, 1);
    f.to = QDate(2026, 12, 31);
    if (client)
        f.client = QStringLiteral("TRANSPORTOWYCH 12"); // 11 of the 500 clients
    return f;
}

// The same choice and sums in awk: the second weighing's time in the range,
// the client's name containing the text, then the totals.
std::string awk_program(bool client, const char *action)
{
    std::string test = "$9 >= \"2026-01-01, 00:00:00\" && $9 <= \"2026-12-31, 23:59:59\"";
    if (client)
        test += " && index(toupper($6), \"TRANSPORTOWYCH 12\")";
    return "awk -F'\\t' '" + test + " { " + action + " }" + " END { print n, s1, s2, s3, v }'" +
           year().files;
}

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        std::abort();
}

long status_kb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void BM_ReportYear(benchmark::State &state)
{
    const Year &y = year();
    const ReportFilter filter = year_filter(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) {
        Report report;
        if (const Result generated = generate_report(y.data, filter, 0, &report); !generated.ok())
            state.SkipWithError(qPrintable(generated.error.text()));
        rows = report.rows.size();
        benchmark::DoNotOptimize(report.totals.weight_net);
    }
    state.counters["rows"] = double(rows);
}

void BM_AwkYear(benchmark::State &state)
{
    const std::string command =
        awk_program(state.range(0), "n++; s1 += $10; s2 += $11; s3 += $12; v += $21") +
        " >/dev/null";
    for (auto _ : state)
        run(command);
}

// Generation into the window's list, as "Generuj" does it, and what the
// process holds afterwards (the report of the last iteration included).
void BM_ReportYearInWindow(benchmark::State &state)
{
    SilentDialogs dialogs;
    Platform platform;
    platform.installed_printers = [] { return QStringList{"PDF"}; };
    platform.default_printer = [] { return QStringLiteral("PDF"); };
    platform.free_bytes = [](const QString &) { return qint64(1) << 40; };
    Station station;
    station.working_directory = year().dir.path();
    station.data = year().data;
    ReportWindow window(station, dialogs, platform);
    window.show();
    window.findChild<QLabel *>("Lday_from")->setText("2026-01-01");
    window.findChild<QLabel *>("Lday_to")->setText("2026-12-31");
    const long before_kb = status_kb("VmRSS:");
    for (auto _ : state) {
        window.generate();
        QApplication::processEvents();
    }
    // Scrolling to the end shows rows the view has to draw.
    auto *list = window.findChild<QTableView *>("LVreport");
    list->scrollToBottom();
    QApplication::processEvents();
    state.counters["rows"] = double(window.report().rows.size());
    state.counters["rss_before_MB"] = double(before_kb) / 1024;
    state.counters["rss_MB"] = double(status_kb("VmRSS:")) / 1024;
    state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024;
}

std::string command_line(const char *format)
{
    return std::string("cd ") + QFile::encodeName(year().dir.path()).toStdString() + " && " +
           WAGA_EXECUTABLE + " report --from 2026-01-01 --to 2026-12-31 --format " + format +
           " >/dev/null";
}

void BM_CommandLineYear(benchmark::State &state)
{
    const std::string command = command_line(state.range(0) ? "csv" : "txt");
    for (auto _ : state)
        run(command);
}

// awk writing every chosen line out, as the command writes every row.
void BM_AwkYearPrinted(benchmark::State &state)
{
    const std::string command =
        awk_program(false, "print; n++; s1 += $10; s2 += $11; s3 += $12; v += $21") + " >/dev/null";
    for (auto _ : state)
        run(command);
}

} // namespace

BENCHMARK(BM_ReportYear)
    ->ArgName("client")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AwkYear)
    ->ArgName("client")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReportYearInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandLineYear)
    ->ArgName("csv")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AwkYearPrinted)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The files were just written: one untimed reading settles the page
    // cache for the report and awk alike.
    Report warm_up;
    generate_report(year().data, year_filter(false), 0, &warm_up);
    warm_up = Report();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
