// Drawing the weighing document: one preview page (the goal is under 50 ms,
// it is redrawn on every toggle and zoom) and one printer page at the
// printer's resolution, written as PDF.
#include "gui/print/document_print.h"
#include "support/core/sample_weighing.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// content() hands out pointers into this object, so a Document must outlive every DocumentContent
// built from it; the benchmarks therefore keep it outside the timed loop.
struct Document
{
    PrintRecord print;
    OwnerData owner{"Kamieniołom Przykładowy Sp. z o.o.", "ul. Przemysłowa 12", "62-800 Kalisz",
                    "Kalisz", "123456785"};
    Settings settings;
    MessageTable messages;
    QImage logo;

    explicit Document(int entries)
    {
        // Only the logo's size goes into the content; the image itself is passed to the drawing
        // calls separately.
        logo = QImage(300, 56, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        const w_record r = sample_weighing();
        QList<w_record> portions;
        // Each entry is a copy of the sample with its exit time moved on 60 s per entry, so 20
        // entries span offsets of 0 to 1140 s; with 0 entries the list is empty.
        for (int i = 0; i < entries; ++i) {
            w_record e = r;
            e.time_out = r.time_out.addSecs(60 * i);
            portions << e;
        }
        print.fill(r, portions);
    }

    DocumentContent content() const
    {
        DocumentContent c;
        c.print = &print;
        c.owner = &owner;
        c.settings = &settings;
        c.messages = &messages;
        c.logo_size = logo.size();
        // A fixed print time makes every drawn page identical from run to run.
        c.printed_at = make_datetime(2026, 12, 12, 10, 0, 5);
        return c;
    }
};

// state.range(0): material entries; state.range(1): two copies on the sheet.
void BM_preview_page(benchmark::State &state)
{
    const Document doc(int(state.range(0)));
    const DocumentOptions options{state.range(1) != 0, true, true};
    for (auto _ : state) {
        // The size the preview opens with in its smallest window.
        const QImage image =
            render_document_preview(QSize(421, 594), doc.content(), doc.logo, options);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Three cases: no entries with one copy, no entries with two copies, and 20 entries with one copy.
BENCHMARK(BM_preview_page)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);

void BM_preview_page_zoomed(benchmark::State &state)
{
    const Document doc(0);
    for (auto _ : state) {
        // The same page proportions as the small preview, 421 by 594, at about 3.8 times each
        // side.
        const QImage image =
            render_document_preview(QSize(1606, 2265), doc.content(), doc.logo, {true, true, true});
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_preview_page_zoomed)->Unit(benchmark::kMillisecond);

void BM_printer_page(benchmark::State &state)
{
    const Document doc(int(state.range(0)));
    QTemporaryDir dir;
    // Every iteration writes the same PDF file in the temporary directory. A failed page skips the
    // benchmark but the loop keeps running, and the error text is not used.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    for (auto _ : state) {
        QString error;
        if (!print_document(printer, "bench", doc.content(), doc.logo, {false, true, true}, &error))
            state.SkipWithError("the printer page could not be drawn");
    }
}
BENCHMARK(BM_printer_page)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is constructed so that drawing works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
