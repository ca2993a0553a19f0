// The report list of 100,000 weighings saved as a workbook: as .xlsx by
// libxlsxwriter alone, and as .xls through LibreOffice (the suite started
// beforehand, as a second save in a run finds it). Also the largest
// template report: 5,000 weighings on 62 day sheets.
#include "core/report/report_workbook.h"
#include "core/report/template_report.h"
#include "core/settings/messages.h"
#include "core/store/text_file.h"
#include "core/workbooks/office_suite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/core/generated_weighing.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <vector>

namespace {

constexpr int kRows = 100000;

struct Month
{
    QTemporaryDir dir;
    Report report;

    Month()
    {
        // The data folder is taken from the working directory below, and the monthly file is
        // written into its "dane" subfolder, so that subfolder is created first.
        QDir(dir.path()).mkpath(QStringLiteral("dane"));
        const DataFolder data = DataFolder::in_working_directory(dir.path());
        QStringList lines;
        // Every record is dated March 2026; the lines are all formatted first and then written to
        // the file in one call.
        for (int i = 0; i < kRows; ++i)
            lines.append(format_record(generated_weighing(i, 2026, 3, i + 1), 0));
        // The file name is the year followed by the two-digit month of the records it holds.
        write_lines(data.file(QStringLiteral("202603.txt")), lines);
        // The filter spans 1 to 31 March, the month that the file was filled with.
        ReportFilter filter;
        filter.from = QDate(2026, 3, 1);
        filter.to = QDate(2026, 3, 31);
        generate_report(data, filter, 0, &report);
    }
};

// A function-local static, so the month is built once, on the first call, and reused by every
// benchmark; main calls it early so that building 100,000 records never falls inside a timed loop.
const Month &month()
{
    static const Month m;
    return m;
}

// Each iteration overwrites the same report file, whose extension follows the format. to_xls is
// passed through unchanged and is empty for xlsx. The first failed save skips the benchmark with
// the error's text and ends it at once.
void save_list(benchmark::State &state, WorkbookFormat format, const WorkbookConverter &to_xls)
{
    const Month &m = month();
    const ReportWords words{MessageTable()};
    const QString path = m.dir.filePath(QStringLiteral("raport") + workbook_extension(format));
    for (auto _ : state) {
        const Result saved = save_report_workbook(path, format, m.report, words, to_xls);
        if (!saved.ok()) {
            state.SkipWithError(qPrintable(saved.error.text()));
            return;
        }
    }
    // Both counters come from the last file written; the size is in MiB, so 3,145,728 bytes gives
    // 3.0.
    state.counters["rows"] = double(m.report.list_rows());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}

void BM_ListToXlsx(benchmark::State &state)
{
    save_list(state, WorkbookFormat::Xlsx, {});
}

// The library's own share: the same cells, made beforehand, written with no
// report, Qt or file replacement around them.
void BM_LibraryAlone(benchmark::State &state)
{
    const Month &m = month();
    const ReportWords words{MessageTable()};
    // One prepared cell: is_number chooses a number write, otherwise the text is written as a
    // string, and an empty text writes nothing.
    struct Cell
    {
        std::string text;
        double number = 0;
        bool is_number = false;
    };
    std::vector<std::vector<Cell>> rows;
    for (int r = 0; r < m.report.list_rows(); ++r) {
        std::vector<Cell> row;
        for (int c = 0; c < kReportColumns; ++c) {
            const QString text = report_cell(m.report, words, r, ReportColumn(c));
            bool number = false;
            // Only numeric columns are parsed; a numeric column whose text does not parse leaves
            // number false and is written as text.
            const double value =
                report_numeric_column(ReportColumn(c)) ? text.toDouble(&number) : 0;
            row.push_back({text.toStdString(), value, number});
        }
        rows.push_back(std::move(row));
    }
    // The path is kept in the local 8-bit encoding for the C library and decoded back later to
    // read the file's size.
    const std::string path = QFile::encodeName(m.dir.filePath("alone.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook_options options = {};
        // In constant-memory mode the library flushes each row as it goes, so rows must be written
        // in ascending order, which the loops below keep.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *format = workbook_add_format(book);
        format_set_num_format(format, "0");
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const Cell &cell = rows[r][c];
                // Data row r lands on sheet row r + 1, so sheet row 0 is left empty.
                if (cell.is_number)
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number,
                                           format);
                else if (!cell.text.empty())
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.text.c_str(),
                                           nullptr);
            }
        }
        // Closing writes the file and frees the workbook with its sheet and format, so each
        // iteration starts again from workbook_new_opt.
        workbook_close(book);
    }
    // The same counters as the export's: a CSV report of both in one run
    // asks every row for them.
    state.counters["rows"] = double(rows.size());
    state.counters["file_MB"] =
        double(QFileInfo(QFile::decodeName(path.c_str())).size()) / (1024 * 1024);
}

void BM_ListToXls(benchmark::State &state)
{
    OfficeSuite suite;
    if (const Result started = suite.start(); !started.ok()) {
        // The skip message carries both the error's text and its detail.
        state.SkipWithError(qPrintable(started.error.text() + " " + started.error.detail));
        return;
    }
    // The lambda holds the suite by reference; this is sound because the suite outlives save_list.
    save_list(state, WorkbookFormat::Xls, [&suite](const QString &source, const QString &target) {
        return suite.convert(source, target);
    });
}

void BM_DetailedTemplateReport(benchmark::State &state)
{
    // 5,000 weighings of 100 combinations over 62 days.
    QList<TemplateWeighing> weighings;
    for (int i = 0; i < kTemplateReportMaxWeighings; ++i) {
        TemplateWeighing w;
        // The times are spread evenly over 62 days from 06:00 on 1 March. qint64 is needed because
        // 4,999 × 62 × 86,400 exceeds the int range. For example, i = 2,500 gives 2,678,400 s,
        // which is 1 April at 06:00.
        w.time_out = make_datetime(2026, 3, 1, 6, 0)
                         .addSecs(qint64(i) * 62 * 86400 / kTemplateReportMaxWeighings);
        w.weight_net = 10000 + i % 977;
        // Because i % 50 already fixes i % 10, the combinations come only from i % 50 and i % 4,
        // and since lcm(50, 4) = 100 that makes the 100 combinations.
        w.client_shortname = QStringLiteral("PUT %1").arg(i % 10);
        w.registry = QStringLiteral("KR %1").arg(i % 50);
        w.material_code = QString::number(i % 4);
        weighings << w;
    }
    ReportTemplate t;
    t.header1 = QStringLiteral("Kopalnia");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("szcz.xlsx"));
    // Counted once, outside the timed loop, and used only for the counter.
    const int sheets = int(detailed_sheets(t, weighings).size());
    for (auto _ : state) {
        const Result saved =
            save_template_report(path, WorkbookFormat::Xlsx, TemplateReportKind::Detailed, t,
                                 QDate(2026, 3, 1), QDate(2026, 5, 1), weighings, {});
        if (!saved.ok()) {
            state.SkipWithError(qPrintable(saved.error.text()));
            return;
        }
    }
    state.counters["sheets"] = sheets;
}

} // namespace

// Wall time is measured, so work that the office suite does in its own process during the xls save
// is counted too.
BENCHMARK(BM_ListToXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two iterations only, since every one of them goes through the office suite.
BENCHMARK(BM_ListToXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DetailedTemplateReport)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The office helper and its profile of the build folder, as the tests
    // use them, unless the environment names others.
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    // Each variable is set only when it is empty, so a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("WAGA_OFFICE_HELPER"))
        qputenv("WAGA_OFFICE_HELPER",
                QFile::encodeName(build + QStringLiteral("/src/waga-office")));
    if (qEnvironmentVariableIsEmpty("WAGA_OFFICE_PROFILE"))
        qputenv("WAGA_OFFICE_PROFILE",
                QFile::encodeName(build + QStringLiteral("/office-profile")));
    // Builds the shared month before any benchmark is timed.
    month();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
