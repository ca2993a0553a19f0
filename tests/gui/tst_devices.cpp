/*
 * Drives the card reader's terminal, the camera strip and the weighing pictures view inside a main
 * window that MainWindowFixture starts on a fresh scratch station for each test. `init` writes the
 * station's konfig.ini and vat.txt, plus a stanowisko.ini whose network camera points at the local
 * SnapshotServer. It puts that file's path in WAGA_STATION_FILE before starting the window, and
 * `cleanup` stops the window and puts back the value saved in `initTestCase`. Terminal input goes
 * straight to `card_terminal().receive` as framed bytes. Results are read from the card reader
 * bar's panels, the finished weighings list and files in the station's data folder.
 */
#include "core/devices/card_terminal.h"
#include "core/devices/picture_taker.h"
#include "core/scale/scale.h"
#include "core/store/texts.h"
#include "core/webhooks/webhook_outbox.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/devices/CameraStrip.h"
#include "gui/devices/CardReaderBar.h"
#include "gui/devices/WeighingPicturesView.h"
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/masterdata/VehicleListWindow.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/snapshot_server.h"
#include "support/gui/main_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The card reader's terminal, the camera strip and the pictures as the
// main window and the report show them.
namespace {

// Builds one terminal frame: 0x01, header, 0x02, payload, 0x03. For example, `message("s00A2",
// "C")` gives "\x01s00A2\x02C\x03", the same bytes the first test feeds in two pieces.
QByteArray message(const char *header, const char *payload)
{
    return QByteArray("\x01") + header + '\x02' + payload + '\x03';
}

// Turns the three local cameras on or off, names the third one, and gives the strip a width of
// 250.
Settings cameras_on(bool first, bool second, bool third)
{
    Settings s;
    s.Kamera1_wlaczona = first;
    s.Kamera2_wlaczona = second;
    s.Kamera3_wlaczona = third;
    s.Kamera3_nazwa = QStringLiteral("USB Kamera");
    s.Szerokosc_okna_kamer = 250;
    return s;
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void terminal_code_weighs_with_its_picture();
    void terminal_code_while_a_dialog_is_open();
    void cards_reach_the_vehicles_window();
    void camera_panels_follow_the_strip_height_data();
    void camera_panels_follow_the_strip_height();
    void without_a_camera_the_panels_say_so();
    void report_pictures_of_a_weighing();

private:
    // Text of panel i of the card reader bar, where the terminal's events are reported.
    QString panel2(int i) const { return w_->card_reader_bar().panel(i)->text(); }
    int finished_rows() const
    {
        // Number of rows in LVlast, the list that gains one row per finished weighing.
        return w_->findChild<QTableView *>(QStringLiteral("LVlast"))->model()->rowCount();
    }

    // Serves the network camera's pictures at `url(...)`. It listens once for the whole run, so
    // the address written by each `init` stays valid.
    SnapshotServer cameras_;
    // WAGA_STATION_FILE as it was before the tests, put back after each one.
    QByteArray station_file_before_;
    MainWindowFixture f_;
    MainWindow *w_ = nullptr;
};

void TestDevices::initTestCase()
{
    QVERIFY(cameras_.listen());
    station_file_before_ = qgetenv("WAGA_STATION_FILE");
}

void TestDevices::init()
{
    ScratchStation &st = f_.new_station();
    // Card reader on port 5 and camera 1 switched on. The strip width of 250 is what
    // `without_a_camera_the_panels_say_so` reads back from the main window.
    st.put("konfig.ini", "Masa_w_Mg=0\r\nNumer_portu_czytnika_kart=5\r\n"
                         "Kamera1_wlaczona=1\r\nSzerokosc_okna_kamer=250\r\n");
    st.put("vat.txt", "23\r\n");
    // Nothing on the ports; a network camera in slot 2.
    const QString station_file = st.working_directory() + QStringLiteral("/stanowisko.ini");
    QFile f(station_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The camera in slot 2 is named "brama". That name ends up in the saved picture's file name,
    // and `zapisuj_zdjecia=1` goes with the picture being written.
    f.write("[porty]\nCOM1=brak\nCOM5=brak\n[kamery]\nkamera2_adres=" +
            cameras_.url("/ok.jpg").toUtf8() + "\nkamera2_nazwa=brama\nzapisuj_zdjecia=1\n");
    f.close();
    // Must be set before `f_.start()`, so the window reads this station file and not the host's.
    qputenv("WAGA_STATION_FILE", station_file.toUtf8());

    w_ = f_.start();
    QVERIFY(w_);
}

void TestDevices::cleanup()
{
    f_.stop();
    qputenv("WAGA_STATION_FILE", station_file_before_);
}

void TestDevices::terminal_code_weighs_with_its_picture()
{
    QVERIFY(w_->findChild<QWidget *>(QStringLiteral("StatusBar2"))->isVisible());
    QCOMPARE(panel2(2), QStringLiteral("Ost. zdarzenie:"));
    f_.set_weight(15000);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("15000"));
    // Written before the code arrives, so the weighing is queued in a webhook outbox. Nothing is
    // expected to be delivered.
    f_.station().put("webhooki.ini", "url=http://127.0.0.1:9/\r\n");

    // The frame comes in two pieces, so the terminal has to keep the partial bytes until the
    // closing 0x03.
    w_->card_terminal().receive("\x01s00A");
    // The literal is split so that "C" is not read as part of the \x02 hex escape.
    w_->card_terminal().receive("2\x02"
                                "C\x03");
    QCOMPARE(panel2(8), QString::fromUtf8("Zdarzenie: ważenie pojedyncze (15000 kg)"));
    QCOMPARE(panel2(3), QStringLiteral("08:00:00"));
    QCOMPARE(panel2(7), QStringLiteral("dw-1/2026"));
    QCOMPARE(finished_rows(), 1);
    QCOMPARE(w_->findChild<QTableView *>(QStringLiteral("LVlast"))->currentIndex().row(), 0);
    // The document counter file moves on to 2 and carries the day of the weighing.
    QCOMPARE(f_.station().get("nast_dok.txt"), QByteArray("2\r\n2026-12-12\r\n"));
    // Kept for the site's webhooks like a weighing of the window.
    const QStringList outboxes = WebhookOutbox::outboxes_in(f_.station().data_dir());
    QCOMPARE(outboxes.size(), 1);
    QList<WebhookItem> items;
    QVERIFY(WebhookOutbox::at(outboxes[0]).read(&items).ok());
    QCOMPARE(items.size(), 1);
    QVERIFY2(items[0].body.contains("\"number\":\"dw-1/2026\""), items[0].body.constData());
    // The network camera's picture of it, beside the data.
    QTRY_VERIFY(QFile::exists(f_.station().data_file("zdjecia/202612/dw-1-2026_second_brama.jpg")));

    // A payload other than "C" is refused: panel 8 shows the wrong-code text and no weighing is
    // added.
    w_->card_terminal().receive(message("s00A2", "55"));
    QCOMPARE(panel2(8), CardTerminal::wrong_code_text());
    QCOMPARE(finished_rows(), 1);
}

// `click()` blocks inside the modal document dialog's event loop. The zero-delay shot runs inside
// that loop, sends a valid code and then rejects the dialog. The time panel still updates, but no
// weighing, event text or month file results.
void TestDevices::terminal_code_while_a_dialog_is_open()
{
    f_.set_weight(15000);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *document = qobject_cast<WeighingDocumentDialog *>(QApplication::activeModalWidget());
        QVERIFY(document);
        shown = true;
        w_->card_terminal().receive(message("s00A2", "C"));
        document->reject();
    });
    w_->findChild<QPushButton *>(QStringLiteral("BBweight1"))->click();
    // Proves the shot actually ran while the dialog was modal, rather than the checks passing
    // vacuously.
    QVERIFY(shown);
    QCOMPARE(panel2(3), QStringLiteral("08:00:00"));
    QCOMPARE(panel2(8), QString());
    QCOMPARE(finished_rows(), 0);
    QVERIFY(!QFile::exists(f_.station().data_file("202612.txt")));
}

void TestDevices::cards_reach_the_vehicles_window()
{
    // Tab-separated vehicles: 8 tabs put the card number in the ninth field.
    f_.station().put("pojazdy.txt", "PKA 1\tJAN\t\t\t\t\t\t\tKARTA77\r\n"
                                    "PKA 2\tADAM\t\t\t\t\t\t\tKARTA88\r\n");
    VehicleListWindow &cars = w_->cars();
    // No toggle down: the card is shown in the bar and goes nowhere else.
    cars.show();
    w_->card_terminal().receive(message("s00A1", "KARTA77"));
    QCOMPARE(panel2(5), QStringLiteral("KARTA77"));
    auto *search = cars.findChild<QLineEdit *>(QStringLiteral("Esearch_car"));
    QCOMPARE(search->text(), QString());

    auto *search_card = cars.findChild<QToolButton *>(QStringLiteral("SBsearch_card"));
    // With the search toggle down, the next card fills the search, filters the list to PKA 1, and
    // the toggle releases itself, so one press takes one card.
    search_card->setChecked(true);
    w_->card_terminal().receive(message("s00A1", "KARTA77"));
    QCOMPARE(search->text(), QStringLiteral("KARTA77"));
    QVERIFY(!search_card->isChecked());
    const QAbstractItemModel *listed =
        cars.findChild<QTableView *>(QStringLiteral("LVcar"))->model();
    QCOMPARE(listed->rowCount(), 1);
    QCOMPARE(listed->index(0, 0).data().toString(), QStringLiteral("PKA 1"));

    VehicleEditDialog &editor = cars.editor();
    editor.show();
    auto *read_card = editor.findChild<QToolButton *>(QStringLiteral("SBread_card"));
    read_card->setChecked(true);
    // When the editor's own toggle is down, the editor takes the card and the window's search
    // keeps its earlier text.
    w_->card_terminal().receive(message("s00A1", "K-12"));
    QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("Ecard"))->text(),
             QStringLiteral("K-12"));
    QVERIFY(!read_card->isChecked());
    // The editor took it; the search did not.
    QCOMPARE(search->text(), QStringLiteral("KARTA77"));
    editor.hide();
    cars.hide();
}

void TestDevices::camera_panels_follow_the_strip_height_data()
{
    // The last row shows the top bar is 41 high. The remainder is split in three with the leftover
    // going to the third panel, for example 615 − 41 = 574 = 191 + 191 + 192, and 617 − 41 = 576 =
    // 3 × 192.
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("panels");
    QTest::newRow("615") << 615 << QList<int>{191, 191, 192};
    QTest::newRow("616") << 616 << QList<int>{191, 191, 193};
    QTest::newRow("617") << 617 << QList<int>{192, 192, 192};
    QTest::newRow("only the top bar") << 41 << QList<int>{0, 0, 0};
}

void TestDevices::camera_panels_follow_the_strip_height()
{
    QFETCH(int, height);
    QFETCH(QList<int>, panels);
    // A strip with no main window. The panels are stacked under the top bar at the full width of
    // 300, each starting where the one above ends.
    CameraStrip strip({});
    strip.resize(300, height);
    strip.show();
    QCOMPARE(strip.findChild<QWidget *>(QStringLiteral("Pa_camera_top"))->height(),
             CameraStrip::kTopBarHeight);
    int y = CameraStrip::kTopBarHeight;
    for (int i = 0; i < 3; ++i) {
        const QWidget *panel = strip.findChild<QWidget *>(QStringLiteral("Pa_camera%1").arg(i + 1));
        QCOMPARE(panel->geometry(), QRect(0, y, 300, panels[i]));
        y += panels[i];
    }
}

void TestDevices::without_a_camera_the_panels_say_so()
{
    // The main window's strip: shown with its configured width.
    QWidget *left = w_->findChild<QWidget *>(QStringLiteral("Pa_left"));
    QVERIFY(left->isVisible());
    QCOMPARE(left->width(), 250);

    StationFile station_file;
    // `network_cameras[1]` is slot 2. With no name given, its panel message calls it "kamera2".
    station_file.network_cameras[1].address = QStringLiteral("http://10.0.0.9/snapshot.jpg");
    CameraStrip strip({});
    strip.apply_settings(cameras_on(true, false, true), station_file);
    QVERIFY(strip.in_use());
    QCOMPARE(strip.panel_message(1), CameraStrip::not_started_text());
    QCOMPARE(strip.panel_message(2),
             QString::fromUtf8("Kamera sieciowa „kamera2”: zdjęcie przy każdym ważeniu."));
    auto *start = strip.findChild<QPushButton *>(QStringLiteral("Button3"));
    // Pressed twice, so a second start with no device still gives the same messages, leaves camera
    // 1 stopped and keeps its message label visible.
    for (int press = 0; press < 2; ++press) {
        start->click();
        QCOMPARE(strip.panel_message(1), CameraStrip::no_device_text());
        QCOMPARE(strip.panel_message(3), CameraStrip::no_device_text());
        QVERIFY(!strip.running(1));
        auto *words = strip.findChild<QLabel *>(QStringLiteral("Lcamera1_message"));
        QVERIFY(words->isVisibleTo(&strip));
    }
    // No picture to give: a weighing skips these cameras.
    const QList<PictureTaker::LocalCamera> local = strip.local_cameras();
    // One entry for each local camera switched on (1 and 3). Grabbing with no device gives empty
    // data.
    QCOMPARE(local.size(), 2);
    QVERIFY(local[0].grab().isEmpty());

    // With every camera off and no network address, the strip reports it is not in use.
    strip.apply_settings(cameras_on(false, false, false), StationFile{});
    QVERIFY(!strip.in_use());
}

void TestDevices::report_pictures_of_a_weighing()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString folder = f_.station().data_file("zdjecia/202612/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(image.save(folder + "dw-3-2026_first_brama.jpg", "JPG"));
    QVERIFY(image.save(folder + "dw-3-2026_second_brama.jpg", "JPG"));
    // "dw-30-2026" starts with "dw-3", so this file checks that a document's pictures are not
    // matched by prefix alone.
    QVERIFY(image.save(folder + "dw-30-2026_second_brama.jpg", "JPG")); // another document

    WeighingPicturesView view(DataFolder{f_.station().data_dir()});
    w_record r;
    r.weight_doc = QStringLiteral("dw-3/2026");
    r.time_in = make_datetime(2026, 12, 12, 7, 0, 0);
    r.time_out = make_datetime(2026, 12, 12, 7, 30, 0);
    view.show_weighing(r);
    // Both pictures of dw-3/2026 are listed in the order first, second.
    QCOMPARE(view.files(), (QStringList{folder + "dw-3-2026_first_brama.jpg",
                                        folder + "dw-3-2026_second_brama.jpg"}));
    int pictures = 0;
    for (const QLabel *label : view.findChildren<QLabel *>())
        pictures += label->pixmap().isNull() ? 0 : 1;
    QCOMPARE(pictures, 2);

    r.weight_doc = QStringLiteral("dw-4/2026");
    view.show_weighing(r);
    // A document with no files empties the list and puts the no-pictures text in Lpictures.
    QVERIFY(view.files().isEmpty());
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("Lpictures"))->text(),
             WeighingPicturesView::no_pictures_text());
}

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
