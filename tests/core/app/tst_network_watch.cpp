#include "core/app/network_watch.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

class TestNetworkWatch : public QObject
{
    Q_OBJECT
private slots:
    void refills_only_on_change();
    void missing_folder_is_unreachable();
};

void TestNetworkWatch::refills_only_on_change()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("dane");
    const DataFolder data = DataFolder::in_working_directory(dir.path());
    DataChanges changes;
    QSignalSpy announced(&changes, &DataChanges::changed);
    NetworkWatch watch(data, &changes);
    // A new folder where nothing was weighed yet is reachable.
    NetworkWatch::Tick t = watch.tick();
    QVERIFY(t.reachable);
    QVERIFY(t.changed);
    QVERIFY(!watch.tick().changed);
    // The first look only learns the times of what the lists just read.
    QCOMPARE(announced.count(), 0);
    append_line(data.plac(), "x");
    // Another station's change: the file's time moves.
    const QByteArray path = QFile::encodeName(data.plac());
    utimbuf times{1000000000, 1000000000};
    QCOMPARE(utime(path.constData(), &times), 0);
    QVERIFY(watch.tick().changed);
    QVERIFY(!watch.tick().changed);
    // Once, for the lists another station's weighing changes.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().value<DataKinds>(),
             DataKind::OpenWeighings | DataKind::FinishedWeighings | DataKind::Materials);
}

void TestNetworkWatch::missing_folder_is_unreachable()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("dane");
    const DataFolder data = DataFolder::in_working_directory(dir.path());
    NetworkWatch watch(data);
    QVERIFY(watch.tick().reachable);
    // The share goes away.
    QVERIFY(QDir(data.dir).removeRecursively());
    QVERIFY(!watch.tick().reachable);
    QVERIFY(!watch.reachable());
    QDir(dir.path()).mkpath("dane");
    const NetworkWatch::Tick back = watch.tick();
    QVERIFY(back.reachable);
}

QTEST_GUILESS_MAIN(TestNetworkWatch)
#include "tst_network_watch.moc"
