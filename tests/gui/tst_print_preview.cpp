// The document preview window and the page on a QPainter, without a spooler.
#include "core/print/document_texts.h"
#include "core/print/recording_page.h"
#include "gui/print/PrintPreviewDialog.h"
#include "gui/print/document_print.h"
#include "gui/print/pdf_file.h"
#include "support/gui/pdf_text.h"
#include "support/gui/print_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <stdexcept>

namespace {

// A pixel counts as dark when its gray value is below 128, the middle of the 0 to 255 range.
bool dark(QRgb c)
{
    return qGray(c) < 128;
}

// Dark pixels within the rectangle (clipped to the image).
int dark_pixels(const QImage &image, QRect r)
{
    // Clipping first keeps pixel() inside the image; bounds are inclusive, and an empty
    // intersection gives 0 because its bottom lies above its top.
    r = r.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += dark(image.pixel(x, y));
    }
    return n;
}

} // namespace

// Each test builds its own fixture, scripted dialogs and preview dialog, so no state carries over
// between tests.
class TestPrintPreview : public QObject
{
    Q_OBJECT
private slots:
    void controls_and_texts();
    void activation_defaults_data();
    void activation_defaults();
    void image_size_and_zoom_limits();
    void toggles_redraw_the_page();
    void preview_matches_the_page();
    void crowded_two_in_one_falls_back_to_one_copy();
    void accept_and_back();
    void enter_prints_one_copy();
    void printer_dialog_proposes_a_file_name();
    void printer_page_holds_the_document();
    void job_ended_when_drawing_fails();
    void saves_a_searchable_pdf();
    void failed_pdf_keeps_the_old_file();
};

void TestPrintPreview::controls_and_texts()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    QCOMPARE(w.windowTitle(), QString::fromUtf8("Drukowanie dokumentu ważenia"));
    // image_size_and_zoom_limits starts from this 692-pixel height.
    QCOMPARE(w.minimumSize(), QSize(907, 692));
    // Each entry is an object name, the button text and the tooltip; an empty string requires that
    // text to be empty.
    const QList<QStringList> controls = {
        {"BBzoom_in", "Powiększenie", ""},
        {"BBzoom_out", "Pomniejszenie", ""},
        {"SBprint_2in1", "", "Dwa dokumenty na jednej stronie"},
        {"SBprint_prices", "Cena", "Pokaż cenę i wartość materiału"},
        {"SBprint_wheels", "Osie", "Pokaż masy poszczególnych osi"},
        {"BBprinter_setup", "", "Wybierz drukarkę"},
        {"BBprint1", "x1", "Zatwierdź i wydrukuj"},
        {"BBprint2", "x2", "Zatwierdź i wydrukuj 2x"},
        {"BBsave_pdf", "Zapisz PDF", "Zapisz dokument do pliku PDF"},
        {"BBok", "Zatwierdź bez druk.", ""},
        {"BBback", " Powrót", ""},
    };
    for (const QStringList &c : controls) {
        auto *b = w.findChild<QAbstractButton *>(c[0]);
        QVERIFY2(b, qPrintable(c[0]));
        QCOMPARE(b->text(), c[1]);
        QCOMPARE(b->toolTip(), c[2]);
    }
    // The two-in-one toggle has no text, only an icon.
    QVERIFY(!w.findChild<QAbstractButton *>("SBprint_2in1")->icon().isNull());
    QVERIFY(w.findChild<QLabel *>("I"));
}

void TestPrintPreview::activation_defaults_data()
{
    // Each row gives one toggle's default setting and the state the operator left it in, then
    // expects a state for the window's next opening.
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("operator_left");
    QTest::addColumn<bool>("on_reopening");
    const char *const toggles[] = {"SBprint_2in1", "SBprint_prices", "SBprint_wheels"};
    for (const char *t : toggles) {
        // Setting 1 presses the toggle at every opening, 2 releases it, and 3 keeps whatever the
        // operator left.
        QTest::addRow("%s: 1 presses", t) << t << 1 << false << true;
        QTest::addRow("%s: 2 releases", t) << t << 2 << true << false;
        QTest::addRow("%s: 3 keeps pressed", t) << t << 3 << true << true;
        QTest::addRow("%s: 3 keeps released", t) << t << 3 << false << false;
    }
}

void TestPrintPreview::activation_defaults()
{
    QFETCH(QString, toggle);
    QFETCH(int, setting);
    QFETCH(bool, operator_left);
    PrintFixture f;
    Settings &s = f.station.settings;
    // All three defaults start at 3, so the other toggles keep their state; the conditional picks
    // which setting member receives the row's value.
    s.Domyslny_wydruk_2na1kartce = s.Domyslny_wydruk_ceny = s.Domyslny_wydruk_osi = 3;
    (toggle == "SBprint_2in1"     ? s.Domyslny_wydruk_2na1kartce
     : toggle == "SBprint_prices" ? s.Domyslny_wydruk_ceny
                                  : s.Domyslny_wydruk_osi) = setting;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    auto *button = w.findChild<QToolButton *>(toggle);
    w.show();
    // The operator sets the toggle as the previous weighing left it.
    if (button->isChecked() != operator_left)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->isChecked(), operator_left);
    // Rejecting and then showing again counts as a new opening, which applies the default.
    w.reject();
    w.show();
    QFETCH(bool, on_reopening);
    QCOMPARE(button->isChecked(), on_reopening);
    w.reject();
}

void TestPrintPreview::image_size_and_zoom_limits()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    w.show();
    // Window height less 98, in the page's proportions 420 : 592.
    QCOMPARE(w.image_size(), QSize((692 - 98) * 420 / 592, 692 - 98));
    QCOMPARE(w.preview().size(), w.image_size());

    auto *in = w.findChild<QAbstractButton *>("BBzoom_in");
    auto *out = w.findChild<QAbstractButton *>("BBzoom_out");
    // Below 500 pixels the preview does not get smaller.
    QTest::mouseClick(out, Qt::LeftButton);
    QCOMPARE(w.image_size().width(), 421);
    QTest::mouseClick(in, Qt::LeftButton);
    // The step here is 1.25: 421 × 1.25 = 526.25 gives 526, and 594 × 1.25 = 742.5 gives 742.
    QCOMPARE(w.image_size(), QSize(526, 742)); // 742.5 rounds to even
    int clicks = 0;
    // Zooms in until the width passes 1500, with a cap on clicks so the loop ends even if the size
    // stops growing; one step from at most 1500 stays within 1875.
    while (w.image_size().width() <= 1500 && ++clicks < 20)
        QTest::mouseClick(in, Qt::LeftButton);
    const QSize largest = w.image_size();
    QVERIFY(largest.width() > 1500 && largest.width() <= 1875);
    QTest::mouseClick(in, Qt::LeftButton);
    // At the largest size, another click changes nothing, and the preview image keeps that size.
    QCOMPARE(w.image_size(), largest);
    QCOMPARE(w.preview().size(), largest);
    // The same counter caps the shrinking; the test expects one step down from at least 500 to
    // stay at or above 400.
    while (w.image_size().width() >= 500 && ++clicks < 40)
        QTest::mouseClick(out, Qt::LeftButton);
    const QSize smallest = w.image_size();
    QVERIFY(smallest.width() < 500 && smallest.width() >= 400);
    QTest::mouseClick(out, Qt::LeftButton);
    QCOMPARE(w.image_size(), smallest);
    QCOMPARE(w.preview().size(), smallest);
    w.reject();
}

void TestPrintPreview::toggles_redraw_the_page()
{
    PrintFixture f;
    // Setting 2 releases all three toggles when the window opens.
    f.station.settings.Domyslny_wydruk_ceny = 2;
    f.station.settings.Domyslny_wydruk_2na1kartce = 2;
    f.station.settings.Domyslny_wydruk_osi = 2;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    w.show();
    const QImage plain = w.preview();
    // More than 1000 dark pixels shows that a document is drawn.
    QVERIFY(dark_pixels(plain, plain.rect()) > 1000);
    QTest::mouseClick(w.findChild<QAbstractButton *>("SBprint_prices"), Qt::LeftButton);
    QVERIFY(w.options().prices);
    // Pressing the prices toggle redraws the preview at once.
    QVERIFY(w.preview() != plain);
    QTest::mouseClick(w.findChild<QAbstractButton *>("SBprint_2in1"), Qt::LeftButton);
    QVERIFY(w.options().two_in_one);
    // Two copies: the lower half of the sheet now has a document too.
    const QImage two = w.preview();
    // The band starts just past the middle of the page, 3600 of 7016 page units down, and spans a
    // third of the height; it must hold over five times the ink it held with one copy.
    const QRect lower(0, two.height() * 3600 / 7016, two.width(), two.height() / 3);
    QVERIFY(dark_pixels(two, lower) > 5 * dark_pixels(plain, lower));
    // Neither toggle raised a message.
    QVERIFY(dialogs.shown().isEmpty());
    w.reject();
}

void TestPrintPreview::preview_matches_the_page()
{
    PrintFixture f;
    // The same content and options go to the recording page and to the preview image, so the image
    // can be checked against the recorded layout.
    const DocumentContent content = document_content(f.station, f.state);
    // One copy, prices shown and no axles, in the field order {two_in_one, prices, axles} that the
    // options() checks in this file use.
    const DocumentOptions options{false, true, false};
    RecordingPage page;
    draw_document(page, content, options);
    const QImage image =
        render_document_preview(QSize(1240, 1754), content, f.state.logo(), options);
    // page_scale converts page units to pixels for this image width; px rounds to the nearest
    // pixel.
    const double s = page_scale(image.width());
    const auto px = [s](int units) { return int(std::lrint(units * s)); };

    int texts = 0;
    for (const RecordingPage::Item &i : page.items()) {
        const int x = px(i.x), y = px(i.y);
        switch (i.kind) {
        case RecordingPage::Kind::Frame:
            // A frame's left and right edges must be dark 5 pixels below its top.
            QVERIFY2(dark(image.pixel(x, y + 5)) && dark(image.pixel(px(i.x2) - 1, y + 5)),
                     "frame edges where the layout put them");
            break;
        case RecordingPage::Kind::Band:
            // A band's fill, sampled 2 pixels inside its lower right corner, must be gray 227.
            QCOMPARE(QColor(image.pixel(px(i.x2) - 2, px(i.y2) - 2)), QColor(227, 227, 227));
            break;
        case RecordingPage::Kind::Text: {
            // Text height in page units is the font's points × 600 / 72, then scaled to pixels;
            // the 14-pixel-wide box starts at, ends at or is centred on the anchor.
            const int h = int(i.font.points * 600 / 72 * s);
            const QRect box = i.anchor == TextAnchor::Left    ? QRect(x, y, 14, h)
                              : i.anchor == TextAnchor::Right ? QRect(x - 14, y, 14, h)
                                                              : QRect(x - 7, y, 14, h);
            QVERIFY2(dark_pixels(image, box) > 0, qPrintable("no ink at " + i.text));
            ++texts;
            break;
        }
        default:
            break;
        }
    }
    // Requiring more than 40 texts keeps the check from passing on a nearly empty layout.
    QVERIFY(texts > 40);
    // Nothing to the right of the masses frame, nothing below the footer.
    QCOMPARE(dark_pixels(image, QRect(px(2100), px(1700), px(2300), px(400))), 0);
    QCOMPARE(dark_pixels(image, QRect(0, px(6530), image.width(), image.height())), 0);
}

void TestPrintPreview::crowded_two_in_one_falls_back_to_one_copy()
{
    PrintFixture f;
    // Transport, box, a dirty weight and two sets of three axles make the single document long
    // enough that two copies with axles do not fit.
    w_record &r = f.state.print.record;
    r.transport_name = "Trans-Pol";
    r.box_name = "paleta";
    r.weight_dirty = 300;
    f.state.print.axles = AxleData::of({10000, {6000, 6000, 6000}}, {10000, {6000, 6000, 6000}});
    Settings &s = f.station.settings;
    s.Domyslny_wydruk_2na1kartce = 2;
    s.Domyslny_wydruk_ceny = 1;
    s.Domyslny_wydruk_osi = 1;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    w.show();
    const QImage single = w.preview();
    // Asking for two copies with axles on shows the message once and leaves the window at one
    // copy.
    QTest::mouseClick(w.findChild<QAbstractButton *>("SBprint_2in1"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(),
             QStringList{QString::fromUtf8("Wydruk podwójny nie zmieści się na jednej kartce.\r"
                                           "Aby wykonać wydruk podwójny na jednej kartce wyłącz "
                                           "drukowanie osi.")});
    // Two-in-one stays off while prices and axles stay on, and the image is the same as before.
    QCOMPARE(w.options(), (DocumentOptions{false, true, true}));
    QCOMPARE(w.preview(), single);
    // Without the axle table the two copies fit.
    QTest::mouseClick(w.findChild<QAbstractButton *>("SBprint_wheels"), Qt::LeftButton);
    // With axles off, the same press takes effect, and no second message appears.
    QTest::mouseClick(w.findChild<QAbstractButton *>("SBprint_2in1"), Qt::LeftButton);
    QCOMPARE(w.options(), (DocumentOptions{true, true, false}));
    QCOMPARE(dialogs.texts().size(), 1);
    w.reject();
}

void TestPrintPreview::accept_and_back()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    // A zero timer makes the click run inside the event loop that run starts; it records whether
    // the button is visible and rejects when it is not, so run always returns.
    const auto click_later = [&](const char *name, bool *visible) {
        QTimer::singleShot(0, &w, [&w, name, visible] {
            auto *b = w.findChild<QAbstractButton *>(name);
            *visible = b->isVisible();
            if (*visible)
                QTest::mouseClick(b, Qt::LeftButton);
            else
                w.reject();
        });
    };
    bool visible = false;
    click_later("BBok", &visible);
    // run(true) offers accepting without printing; BBok accepts, and run returns true.
    QVERIFY(w.run(true));
    QVERIFY(visible);
    click_later("BBok", &visible);
    QVERIFY(!w.run(false)); // the report's reprint has no accept-without-printing
    QVERIFY(!visible);
    // Back returns false even when accepting is offered.
    click_later("BBback", &visible);
    QVERIFY(!w.run(true));
}

// The operator who looked the document over prints it with Enter.
void TestPrintPreview::enter_prints_one_copy()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    QTemporaryDir dir;
    const QString printed = dir.filePath("dokument.pdf");
    // Printing goes to this PDF file instead of a printer.
    w.set_print_file(printed);
    QTimer::singleShot(0, &w, [&w] {
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A null widget sends the key to the active window, where Enter prints and accepts.
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
        // If the window is still open, Enter did nothing; rejecting then makes run return false
        // and the test fail instead of waiting.
        if (w.isVisible())
            w.reject();
    });
    QVERIFY(w.run(true));
    QVERIFY(QFileInfo(printed).size() > 0);
    // Printing raised no error.
    QCOMPARE(dialogs.errors(), QStringList());
}

// Printing into a file, the dialog proposes the job's name as the file's:
// the document number's "/" must not make it a folder.
void TestPrintPreview::printer_dialog_proposes_a_file_name()
{
    PrintFixture f;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    // The sample document number contains "/", which this test needs.
    QVERIFY(f.state.print.record.weight_doc.contains('/'));
    QString proposed;
    // Replaces the printer dialog: the callback receives the prepared QPrinter, records its
    // document name and returns false.
    w.set_printer_setup([&](QPrinter &p, QWidget *) {
        proposed = p.docName();
        return false;
    });
    w.show();
    QTest::mouseClick(w.findChild<QAbstractButton *>("BBprinter_setup"), Qt::LeftButton);
    QVERIFY2(!proposed.isEmpty() && !proposed.contains('/'), qPrintable(proposed));
    // The proposed name holds the document number with each "/" turned into "_".
    QVERIFY2(proposed.contains(QString(f.state.print.record.weight_doc).replace('/', '_')),
             qPrintable(proposed));
    w.reject();
}

void TestPrintPreview::printer_page_holds_the_document()
{
    PrintFixture f;
    // Three sample entries fill the document's table.
    f.state.print.fill(f.state.print.record, sample_entries(3));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    QString error;
    // On failure it returns false and fills error, which the failure message shows.
    QVERIFY2(print_document(printer, "t", document_content(f.station, f.state), f.state.logo(),
                            {false, true, false}, &error),
             qPrintable(error));
    // Text extracted from the PDF shows that the page holds real, searchable text.
    const QString text = pdf_text(dir.filePath("page.pdf"));
    for (const char *expected :
         {"Protokół wagowy nr dw-7/2026", "Czas ważenia", "Razem:", "Żwir 2-8", "853.47 zł",
          "Podpis kierowcy pojazdu:", "Kamieniołom Przykładowy Sp. z o.o."})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestPrintPreview::job_ended_when_drawing_fails()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("broken.pdf"));
    QString error;
    // The drawing callback writes once and then throws.
    const bool ok = run_print_job(
        printer, "t",
        [](QPainter &painter, double) {
            painter.drawText(100, 100, "zaczęty");
            throw std::runtime_error("brak pamięci");
        },
        &error);
    // The exception becomes a false result, with its message in error.
    QVERIFY(!ok);
    QVERIFY(error.contains(QString::fromUtf8("brak pamięci")));
    // The printer is back to idle and the file ends with the PDF trailer, so the job was ended
    // despite the throw.
    QCOMPARE(printer.printerState(), QPrinter::Idle);
    QFile pdf(dir.filePath("broken.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY2(pdf.readAll().trimmed().endsWith("%%EOF"), "the job was ended");
}

void TestPrintPreview::saves_a_searchable_pdf()
{
    PrintFixture f;
    // A copy of the record with accented names, to check that they survive into the PDF's text.
    w_record record = f.state.print.record;
    record.client_name = QString::fromUtf8("Żwirownia Łącka");
    record.material_name = QString::fromUtf8("żwir");
    f.state.print.fill(record);
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("ważenie.pdf"));
    // Named without ".pdf", the file gets it.
    dialogs.answer_file(dir.filePath(QString::fromUtf8("ważenie")));
    bool open_after_saving = false;
    // Runs inside run's event loop: it saves, records whether the window is still open, then
    // presses back.
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBsave_pdf"), Qt::LeftButton);
        open_after_saving = w.isVisible();
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBback"), Qt::LeftButton);
    });
    // Back ends run with false.
    QVERIFY(!w.run(true));
    // Saving decides nothing about the weighing: the window waited for " Powrót".
    QVERIFY(open_after_saving);
    // Two dialogs were shown: the file chooser and the message naming the saved file.
    QCOMPARE(dialogs.shown().size(), 2);
    const ScriptedDialogs::Shown chooser = dialogs.shown().first();
    QCOMPARE(chooser.caption, QString::fromUtf8("Zapisz dokument do pliku PDF"));
    // The number's "/" cannot be in a file name.
    QCOMPARE(chooser.path, f.station.reports_dir() + "Dok_wazenia_nr_dw-7_2026.pdf");
    // The chooser itself asks before overwriting, and the reports folder exists afterwards.
    QVERIFY(chooser.chooser_asks_overwrite);
    QVERIFY(QFileInfo(f.station.reports_dir()).isDir());
    QCOMPARE(dialogs.texts().last(), QString::fromUtf8("Dokument zapisano do pliku: ") + path);

    const QString text = pdf_text(path);
    for (const char *expected : {"Protokół wagowy nr dw-7/2026", "Żwirownia Łącka", "żwir",
                                 "Kamieniołom Przykładowy Sp. z o.o."})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Only the PDF is left in the folder, hidden files included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromUtf8("ważenie.pdf")});

    // Saved again with the prices: the file is replaced.
    w.findChild<QAbstractButton *>("SBprint_prices")->setChecked(true);
    dialogs.answer_file(path);
    w.findChild<QAbstractButton *>("BBsave_pdf")->click();
    QVERIFY(pdf_text(path).contains(QString::fromUtf8("Wartość")));

    // A folder that is not there: said so, and nothing is left behind.
    dialogs.clear();
    // The error begins with the chosen path, and the missing folder is not created.
    dialogs.answer_file(dir.filePath("brak/dokument.pdf"));
    w.findChild<QAbstractButton *>("BBsave_pdf")->click();
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(
        dialogs.errors().first().startsWith(QString::fromUtf8("Nie można zapisać pliku PDF: ") +
                                            dir.filePath("brak/dokument.pdf")),
        qPrintable(dialogs.errors().first()));
    QVERIFY(!QFileInfo::exists(dir.filePath("brak")));

    // The chooser cancelled: nothing more.
    dialogs.clear();
    // With no file answer queued, only the chooser is shown.
    w.findChild<QAbstractButton *>("BBsave_pdf")->click();
    QCOMPARE(dialogs.shown().size(), 1);
}

void TestPrintPreview::failed_pdf_keeps_the_old_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dokument.pdf");
    // An existing file with known content, which a failed save must leave intact.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the document of yesterday");
    old.close();
    QString error;
    // save_pdf takes the path, orientation and job name and hands a prepared printer to the
    // callback, which reports failure through its second argument.
    const bool saved = save_pdf(
        path, QPageLayout::Portrait, "t",
        [](QPrinter &printer, QString *failure) {
            return run_print_job(
                printer, "t",
                [](QPainter &painter, double) {
                    painter.drawText(100, 100, "zaczęty");
                    throw std::runtime_error("brak pamięci");
                },
                failure);
        },
        &error);
    QVERIFY(!saved);
    // The error starts with the path message and carries the exception's text.
    QVERIFY2(error.startsWith(QString::fromUtf8("Nie można zapisać pliku PDF: ") + path) &&
                 error.contains(QString::fromUtf8("brak pamięci")),
             qPrintable(error));
    // The old content is intact, and it is still the only file in the folder.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the document of yesterday"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dokument.pdf"});
}

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
