#include "core/devices/camera_module.h"
#include "core/devices/picture_taker.h"
#include "core/operations/store_weighing.h"
#include "support/core/operation_catalogue.h"
#include "support/core/snapshot_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The cameras' code is a module loaded at its first use. An installation
// without it (or with a broken one) still weighs: each picture is skipped
// with words that name the module, and the weighing stays stored.
class TstCameraModule : public QObject
{
    Q_OBJECT

private slots:
    void a_missing_module_skips_the_pictures_and_says_why();
};

void TstCameraModule::a_missing_module_skips_the_pictures_and_says_why()
{
    // Before the first use: the module is looked for once a run. The test
    // program stands apart from the build's module folder, so no other
    // place has it.
    QTemporaryDir empty;
    qputenv("WAGA_MODULE_DIR", empty.path().toUtf8());

    SnapshotServer cameras;
    QVERIFY(cameras.listen());
    QTemporaryDir dir;
    catalogue::Probe probe{dir.path()};
    QDir().mkpath(probe.station.data.dir);
    PictureTaker taker{probe.station.data};
    taker.set_storing(true);
    taker.set_network_cameras({{QStringLiteral("brama"), QUrl(cameras.url("/ok.jpg")), {}, {}}});
    QSignalSpy skipped(&taker, &PictureTaker::picture_skipped);
    StoreHooks hooks;
    hooks.after_store.push_back(
        [&taker](const WeighingForm &f, const StoreResult &r) { taker.weighing_stored(f, r); });
    StoreProgress progress;
    const StoreResult stored =
        store_weighing(probe.station, catalogue::new_form(WeighingMode::Single), hooks, progress);
    QCOMPARE(stored.status, StoreResult::Stored);
    QTRY_COMPARE(taker.in_flight(), 0);
    QCOMPARE(skipped.size(), 1);
    const QString why = skipped[0][1].toString();
    QVERIFY2(why.contains(QStringLiteral("libwaga_cameras.so")), qPrintable(why));
    QVERIFY(why.contains(empty.path()));
    QVERIFY(!camera_module());
}

QTEST_GUILESS_MAIN(TstCameraModule)
#include "tst_camera_module.moc"
