/*
 * Tests for weighing pictures. A PictureTaker, hooked in after store_weighing, asks each network
 * camera (a SnapshotServer path on loopback) or each local camera function for a JPEG. It writes
 * the result under the name picture_path builds, and the store call does not wait for any of it.
 * PictureStation wires one taker into a probe station's store hooks. Each test stores a form,
 * waits for in_flight() to reach zero, then checks the files, the picture_stored and
 * picture_skipped signals, and any leftover .tmp files. Other cases cover file naming, the
 * station-file settings for cameras and pictures, and where the printed document places the
 * pictures.
 */
#include "core/devices/picture_taker.h"
#include "core/devices/weighing_pictures.h"
#include "core/operations/store_weighing.h"
#include "support/core/document_sheet.h"
#include "support/core/operation_catalogue.h"
#include "support/core/snapshot_server.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The pictures of a weighing: network cameras asked for a JPEG at their
// snapshot address (a small HTTP server on loopback stands in for them),
// written beside the data under their names, never holding up the weighing.
namespace {

// Collects every file ending in .tmp under dir, including hidden ones and those in subfolders. The
// tests expect an empty list, so any scratch file the taker leaves after writing or giving up a
// picture fails them.
QStringList scratch_files(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".tmp")))
            found << path;
    }
    return found;
}

QByteArray content(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array instead of failing here, so the caller's
    // comparison reports the mismatch.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Owns a temporary folder, a probe station inside it, and a taker writing to that station's data
// folder. Member order matters: each later member is built from an earlier one (probe from dir,
// taker from probe's station, the spy from taker).
struct PictureStation
{
    QTemporaryDir dir;
    catalogue::Probe probe{dir.path()};
    PictureTaker taker{probe.station.data};
    // Counts picture_skipped emissions from construction on. The first argument of each emission
    // is read as the camera name in a_hanging_camera_holds_up_nothing.
    QSignalSpy skipped{&taker, &PictureTaker::picture_skipped};
    StoreHooks hooks;

    PictureStation()
    {
        // Pictures are switched on for the fixture. A taker left at its default is checked to be
        // off in a_station_that_stores_no_pictures_writes_none.
        taker.set_storing(true);
        // Created up front, so storing and the picture files below it start from an existing data
        // folder.
        QDir().mkpath(probe.station.data.dir);
        // The taker runs as an after_store hook, so it sees each form with its StoreResult only
        // once store_weighing has stored it. The lambda captures this, so the fixture must outlive
        // every store call.
        hooks.after_store.push_back(
            [this](const WeighingForm &f, const StoreResult &r) { taker.weighing_stored(f, r); });
    }
    // Stores the weighing and says how long storing took.
    qint64 store(const WeighingForm &form)
    {
        // Timing covers only store_weighing, hooks included, so a taker that waited for its
        // cameras would show as a long store.
        QElapsedTimer timer;
        timer.start();
        StoreProgress progress;
        const StoreResult r = store_weighing(probe.station, form, hooks, progress);
        const qint64 took = timer.elapsed();
        // -1 stands for any status other than Stored; the tests reject it with their >= 0 checks.
        return r.status == StoreResult::Stored ? took : -1;
    }
    // Path of the picture a test weighing gets: document dw-5/2026 at 2026-12-12 10:00. The
    // catalogue's new forms are stored with these values, and the hand-made records below use them
    // too.
    QString picture(PictureStage stage, const QString &camera) const
    {
        return picture_path(probe.station.data, make_datetime(2026, 12, 12, 10, 0, 0),
                            QStringLiteral("dw-5/2026"), stage, camera);
    }
};

} // namespace

// Each slot builds its own station and taker. Only the snapshot server is shared: it starts once
// in initTestCase and serves the paths the rows name.
class TstWeighingPictures : public QObject
{
    Q_OBJECT

private slots:
    // listen() must succeed before any slot asks cameras_ for a url. A failure in initTestCase
    // makes QtTest skip every other slot.
    void initTestCase() { QVERIFY(cameras_.listen()); }
    void picture_names_data();
    void picture_names();
    void one_network_camera_data();
    void one_network_camera();
    void a_hanging_camera_holds_up_nothing();
    void edits_take_no_pictures();
    void a_station_that_stores_no_pictures_writes_none();
    void network_cameras_of_the_station_file();
    void the_document_prints_the_pictures_data();
    void the_document_prints_the_pictures();

private:
    // Loopback HTTP server whose paths act as cameras; the rows use /ok.jpg, /auth.jpg, /missing,
    // /page, /hang and /snapshot.jpg.
    SnapshotServer cameras_;
};

// Each row gives a document number, a camera name, a stage and the expected file name. Characters
// unfit for a file name become '-', and so does the '/' in the document. For example, dw-5/2026
// with kamera1 at the second stage gives dw-5-2026_second_kamera1.jpg. Spaces are kept, as in
// "wjazd- lewa-".
void TstWeighingPictures::picture_names_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "dw-5/2026"
                           << "kamera1" << false << "dw-5-2026_second_kamera1.jpg";
    QTest::newRow("first weighing") << "12"
                                    << "brama" << true << "12_first_brama.jpg";
    QTest::newRow("unsafe characters")
        << "a\\b:c*d?e\"f<g>h|i"
        << "wjazd, lewa!" << false << "a-b-c-d-e-f-g-h-i_second_wjazd- lewa-.jpg";
    // Only a leading dot is replaced, and the tab and slash become '-' too. So .7<tab>1 gives
    // -7-1, and ../k gives -.-k, one name inside the month folder.
    QTest::newRow("leading dot, control character") << ".7\t1"
                                                    << "../k" << true << "-7-1_first_-.-k.jpg";
}

void TstWeighingPictures::picture_names()
{
    QFETCH(QString, doc);
    QFETCH(QString, camera);
    QFETCH(bool, first);
    QFETCH(QString, name);
    const DataFolder data{QStringLiteral("/d/dane/")};
    // The folder is the data folder's zdjecia subfolder for the month of the given time:
    // 2027-01-03 23:59 goes to zdjecia/202701/.
    QCOMPARE(picture_path(data, make_datetime(2027, 1, 3, 23, 59, 0), doc,
                          first ? PictureStage::First : PictureStage::Second, camera),
             QStringLiteral("/d/dane/zdjecia/202701/") + name);
}

void TstWeighingPictures::one_network_camera_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stored");
    QTest::newRow("picture") << "/ok.jpg"
                             << ""
                             << "" << true;
    QTest::newRow("with password") << "/auth.jpg"
                                   << "admin"
                                   << "tajne" << true;
    QTest::newRow("wrong password") << "/auth.jpg"
                                    << "admin"
                                    << "zle" << false;
    QTest::newRow("not found") << "/missing"
                               << ""
                               << "" << false;
    QTest::newRow("not a picture") << "/page"
                                   << ""
                                   << "" << false;
}

void TstWeighingPictures::one_network_camera()
{
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, stored);

    PictureStation s;
    // One camera, named brama, points at the row's server path, with the row's user and password
    // (empty in the rows without them).
    s.taker.set_network_cameras(
        {{QStringLiteral("brama"), QUrl(cameras_.url(path.toLatin1().constData())), user,
          password}});
    QSignalSpy written(&s.taker, &PictureTaker::picture_stored);
    // A single weighing takes its pictures at the second stage, which is why the Second picture is
    // checked below.
    QVERIFY(s.store(catalogue::new_form(WeighingMode::Single)) >= 0);
    // in_flight() counts pictures not yet written or given up. Waiting for zero (up to 5 s) is
    // what makes the file and signal checks below meaningful.
    QTRY_COMPARE_WITH_TIMEOUT(s.taker.in_flight(), 0, 5000);

    const QString picture = s.picture(PictureStage::Second, QStringLiteral("brama"));
    // Exactly one of the two signals fires for the one camera: picture_stored when the file is
    // written, picture_skipped otherwise.
    QCOMPARE(QFile::exists(picture), stored);
    QCOMPARE(written.size(), stored ? 1 : 0);
    QCOMPARE(s.skipped.size(), stored ? 0 : 1);
    if (stored)
        QCOMPARE(content(picture), kSnapshotJpeg);
    // Wrong or failed answers leave no scratch file behind either.
    QCOMPARE(scratch_files(s.dir.path()), QStringList());
}

// One initial weighing is pictured by three network cameras (one that never answers, one good, one
// not found) and two local ones (one giving a JPEG, one giving an empty array).
void TstWeighingPictures::a_hanging_camera_holds_up_nothing()
{
    PictureStation s;
    s.taker.set_network_cameras(
        {{QStringLiteral("zawieszona"), QUrl(cameras_.url("/hang")), {}, {}},
         {QStringLiteral("brama"), QUrl(cameras_.url("/ok.jpg")), {}, {}},
         {QStringLiteral("brak"), QUrl(cameras_.url("/missing")), {}, {}}});
    // Local cameras are functions returning JPEG bytes; the one returning an empty array is
    // reported as skipped below, with no file.
    s.taker.set_local_cameras({{QStringLiteral("lokalna"), [] { return kSnapshotJpeg; }},
                               {QStringLiteral("ciemna"), [] { return QByteArray(); }}});

    QElapsedTimer since_stored;
    since_stored.start();
    const qint64 took = s.store(catalogue::new_form(WeighingMode::Initial));
    QVERIFY(took >= 0);
    // Storing must take under a quarter of kTimeoutMs even with a camera hanging. The taker's
    // requests therefore run after the store returns, not inside it.
    QVERIFY2(took < PictureTaker::kTimeoutMs / 4, qPrintable(QString::number(took)));

    // The cameras that answer are in before the one that hangs is given up.
    const QString gate = s.picture(PictureStage::First, QStringLiteral("brama"));
    const QString local = s.picture(PictureStage::First, QStringLiteral("lokalna"));
    // QTRY_VERIFY spins the event loop, which is what lets the taker's requests and local pictures
    // complete.
    QTRY_VERIFY(QFile::exists(gate) && QFile::exists(local));
    QVERIFY(since_stored.elapsed() < PictureTaker::kTimeoutMs);
    QCOMPARE(content(gate), kSnapshotJpeg);
    QCOMPARE(content(local), kSnapshotJpeg);

    // The hanging camera keeps in_flight above zero until the taker gives it up at its own limit.
    // The wait allows kTimeoutMs plus 2 s for that.
    QTRY_COMPARE_WITH_TIMEOUT(s.taker.in_flight(), 0, PictureTaker::kTimeoutMs + 2000);
    // Given up at the limit, not before (a timer may be a few ms early).
    QVERIFY2(since_stored.elapsed() >= PictureTaker::kTimeoutMs - 10,
             qPrintable(QString::number(since_stored.elapsed())));
    // Skip signals arrive in no fixed order, so the names are sorted before comparing: the
    // not-found one, the empty local one and the hanging one.
    QStringList skipped;
    for (const QList<QVariant> &skip : s.skipped)
        skipped << skip.at(0).toString();
    skipped.sort();
    QCOMPARE(skipped, (QStringList{"brak", "ciemna", "zawieszona"}));
    QVERIFY(!QFile::exists(s.picture(PictureStage::First, QStringLiteral("zawieszona"))));
    // The month folder holds only the two written pictures; there is no file under the hanging
    // camera's name.
    QCOMPARE(QDir(QFileInfo(gate).path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(scratch_files(s.dir.path()), QStringList());

    // Found again for the stored weighing, as the report window asks.
    w_record open;
    // weighing_picture_files finds the pictures from the record's document and time_in alone, and
    // the list is compared in this order.
    open.weight_doc = QStringLiteral("dw-5/2026");
    open.time_in = make_datetime(2026, 12, 12, 10, 0, 0);
    QCOMPARE(weighing_picture_files(s.probe.station.data, open), (QStringList{gate, local}));
}

// With EditFinished mode no picture is taken. The same form and result in Single mode take one, so
// exactly one second-stage file is found afterwards.
void TstWeighingPictures::edits_take_no_pictures()
{
    PictureStation s;
    s.taker.set_local_cameras({{QStringLiteral("lokalna"), [] { return kSnapshotJpeg; }}});
    WeighingForm edit = catalogue::new_form(WeighingMode::Single);
    StoreResult result;
    result.record.weight_doc = QStringLiteral("dw-5/2026");
    result.record.time_in = result.record.time_out = make_datetime(2026, 12, 12, 10, 0, 0);
    edit.request.mode = WeighingMode::EditFinished;
    // weighing_stored is called directly, without storing anything, so only the form's mode
    // decides.
    s.taker.weighing_stored(edit, result);
    edit.request.mode = WeighingMode::Single;
    s.taker.weighing_stored(edit, result);
    QTRY_COMPARE(s.taker.in_flight(), 0);
    QCOMPARE(weighing_picture_files(s.probe.station.data, result.record),
             QStringList{s.picture(PictureStage::Second, QStringLiteral("lokalna"))});
}

// First half: a station file with cameras but without zapisuj_zdjecia=1 loads with store_pictures
// off, and appending that line turns it on. Second half: a taker never given set_storing(true)
// writes nothing, even for a direct take().
void TstWeighingPictures::a_station_that_stores_no_pictures_writes_none()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stanowisko.ini"));
    // Cameras set up, the setting left out: the station stores no pictures.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[kamery]\nkamera1_adres=http://10.0.0.5/snapshot.jpg\n");
    f.close();
    QVERIFY(!StationFile::load(path).store_pictures);
    QVERIFY(f.open(QIODevice::Append));
    f.write("zapisuj_zdjecia=1\n");
    f.close();
    QVERIFY(StationFile::load(path).store_pictures);

    PictureStation s;
    // A second taker on the same data folder, left at its default, which storing() reports as off.
    PictureTaker off{s.probe.station.data};
    QVERIFY(!off.storing());
    off.set_local_cameras({{QStringLiteral("lokalna"), [] { return kSnapshotJpeg; }}});
    off.set_network_cameras(
        {{QStringLiteral("brama"), QUrl(cameras_.url("/snapshot.jpg")), {}, {}}});
    WeighingForm form = catalogue::new_form(WeighingMode::Single);
    StoreResult result;
    result.record.weight_doc = QStringLiteral("dw-5/2026");
    result.record.time_in = result.record.time_out = make_datetime(2026, 12, 12, 10, 0, 0);
    off.weighing_stored(form, result);
    // A direct take() for one stage is refused as well: nothing goes in flight and no zdjecia
    // folder is created.
    off.take(result.record, PictureStage::First);
    QCOMPARE(off.in_flight(), 0);
    QVERIFY(!QFileInfo::exists(s.probe.station.data.dir + QStringLiteral("zdjecia")));
    QVERIFY(weighing_picture_files(s.probe.station.data, result.record).isEmpty());
}

// Cameras are read from the [kamery] section as kameraN_field keys. KAMERA3_ADRES matches
// regardless of case, and a value keeps all of ;#=. Slot 4 and the port field are reported as
// warnings. A slot with a name but no address gives no camera.
void TstWeighingPictures::network_cameras_of_the_station_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stanowisko.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[kamery]\n"
            "kamera1_adres=http://10.0.0.5/snapshot.jpg\n"
            "kamera1_uzytkownik=admin\n"
            "kamera1_haslo=tajne;#=\n"
            "KAMERA3_ADRES=http://10.0.0.7/snap.jpg\n"
            "kamera3_nazwa=wjazd\n"
            "kamera2_nazwa=bez adresu\n"
            "kamera4_adres=http://10.0.0.8/x.jpg\n"
            "kamera1_port=80\n"
            "zdjecia_na_dokumencie=1\n");
    f.close();
    QStringList warnings;
    const StationFile station = StationFile::load(path, &warnings);
    QCOMPARE(warnings.size(), 2); // no slot 4, no such field
    // A warning ends in :line: followed by the raw text of that line, here the file's eighth line.
    QVERIFY(warnings[0].endsWith(QStringLiteral(":8: kamera4_adres=http://10.0.0.8/x.jpg")));
    QVERIFY(station.pictures_on_document);

    // Cameras come out in slot order. One without kameraN_nazwa is named by its slot key
    // (kamera1); one with it takes that name (wjazd).
    const QList<PictureTaker::NetworkCamera> cameras = PictureTaker::network_cameras_of(station);
    QCOMPARE(cameras.size(), 2); // a name without an address is no camera
    QCOMPARE(cameras[0].name, QStringLiteral("kamera1"));
    QCOMPARE(cameras[0].url, QUrl(QStringLiteral("http://10.0.0.5/snapshot.jpg")));
    QCOMPARE(cameras[0].user, QStringLiteral("admin"));
    QCOMPARE(cameras[0].password, QStringLiteral("tajne;#="));
    QCOMPARE(cameras[1].name, QStringLiteral("wjazd"));
    QCOMPARE(cameras[1].url, QUrl(QStringLiteral("http://10.0.0.7/snap.jpg")));
    QVERIFY(cameras[1].user.isEmpty());
    // A default StationFile has pictures on the document switched off.
    QVERIFY(!StationFile{}.pictures_on_document);
}

// At most four pictures fit in their row, and extras are dropped. With two copies on one sheet
// there is no room, so none are drawn.
void TstWeighingPictures::the_document_prints_the_pictures_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("two_in_one");
    QTest::addColumn<int>("printed");
    QTest::newRow("none") << 0 << false << 0;
    QTest::newRow("one") << 1 << false << 1;
    QTest::newRow("both weighings of two cameras") << 4 << false << 4;
    QTest::newRow("more than a row holds") << 6 << false << 4;
    QTest::newRow("two copies on a sheet: no room") << 2 << true << 0;
}

void TstWeighingPictures::the_document_prints_the_pictures()
{
    QFETCH(int, files);
    QFETCH(bool, two_in_one);
    QFETCH(int, printed);
    Sheet sheet;
    for (int i = 0; i < files; ++i)
        sheet.print.pictures << QStringLiteral("/d/zdjecia/202612/%1.jpg").arg(i);
    DocumentOptions options;
    options.two_in_one = two_in_one;
    // draw lays the sheet out on a recording page, whose items are looked up below by kind and by
    // text.
    sheet.draw(options);

    const QList<RecordingPage::Item> pictures = sheet.page.of_kind(RecordingPage::Kind::Picture);
    QCOMPARE(pictures.size(), printed);
    const RecordingPage::Item *names = sheet.page.find_text(QStringLiteral("ADMINISTRATOR"));
    QVERIFY(names);
    const QList<RecordingPage::Item> lines = sheet.page.of_kind(RecordingPage::Kind::Line);
    const int footer = lines.last().y; // the footer's lower rule
    int right = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        const RecordingPage::Item &p = pictures[i];
        QCOMPARE(p.text, sheet.print.pictures[i]);
        // Each picture lies below the ADMINISTRATOR text and ends more than 215 units above the
        // footer's lower rule. Horizontally it stays within 310..4510, each one starting right of
        // the previous one's end.
        QVERIFY(p.y > names->y && p.y2 < footer - 215);
        QVERIFY(p.x >= 310 && p.x2 <= 4510 && p.x > right);
        QVERIFY(p.y2 - p.y <= (p.x2 - p.x) * 3 / 4); // 4:3 or lower, never taller
        right = p.x2;
    }
    // The rest of the page does not move for them.
    Sheet plain;
    // A sheet without pictures, drawn with the same options, must give the same list of texts.
    plain.draw(options);
    QCOMPARE(sheet.page.texts(), plain.page.texts());
}

QTEST_GUILESS_MAIN(TstWeighingPictures)
#include "tst_weighing_pictures.moc"
