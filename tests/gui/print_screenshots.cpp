// Writes pictures of the document preview for the documentation:
//   print_screenshots <folder>
// run offscreen from the source tree (WAGA_SOURCE_DIR gives the demo logo).
#include "gui/print/PrintPreviewDialog.h"
#include "gui/print/document_print.h"
#include "support/gui/print_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    // Set before the QApplication is built so Qt loads the offscreen platform plugin, which lets
    // the tool run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument names the output folder, and with none the relative "docs" folder is
    // used. The folder is not created here, so if it is missing every save fails and the exit code
    // becomes 1.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    bool ok = true;

    PrintFixture f;
    Settings &s = f.station.settings;
    s.Domyslny_wydruk_2na1kartce = 2;
    s.Domyslny_wydruk_ceny = 1;
    s.Domyslny_wydruk_osi = 2;
    ScriptedDialogs dialogs;
    {
        // The window as the operator sees it.
        PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
        w.resize(1100, 1000);
        w.show();
        // grab renders the shown window into a pixmap. Each save result is and-ed into ok, so a
        // failed picture does not stop the rest from being written.
        ok &= w.grab().save(out.filePath("preview-window.png"));
        // The dialog is closed before it is destroyed at the end of the block.
        w.reject();
    }
    const QSize page(827, 1170);
    // This call and the next differ only in the first flag of the last argument, giving the single
    // and 2-in-1 pictures of the same content.
    ok &= render_document_preview(page, document_content(f.station, f.state), f.state.logo(),
                                  {false, true, false})
              .save(out.filePath("preview-single.png"));
    ok &= render_document_preview(page, document_content(f.station, f.state), f.state.logo(),
                                  {true, true, false})
              .save(out.filePath("preview-2in1.png"));
    // The print state is filled with a sample weighing and six entries, and document_content is
    // called again so the last picture reads the filled state.
    f.state.print.fill(sample_weighing(), sample_entries(6));
    f.state.print.record.weight_type = 1;
    f.state.print.record.weight_dirty = 400;
    ok &= render_document_preview(page, document_content(f.station, f.state), f.state.logo(),
                                  {false, true, false})
              .save(out.filePath("preview-materials.png"));
    // Exits with 1 if any of the four pictures failed to save.
    return ok ? 0 : 1;
}
