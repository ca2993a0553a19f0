// The refusal of a data folder whose share keeps file locks on the station,
// on a share that really is one: a folder of this machine mounted with sshfs
// through an sshd of the test's own on loopback (scripts/sshfs.sh). The
// mount is made in a mount namespace of this process's own, so the machine
// never sees it, and the program reads the kernel's mount table as it always
// does (/proc/self/mountinfo, no table of the test's making).
#include "core/app/startup_checks.h"
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/share_check.h"

#include "support/core/serve_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace {

enum class Folder
{
    OverSshfs,
    Local
};

} // namespace

Q_DECLARE_METATYPE(Folder)

class PeerShareSshfs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { DataLock::clear_refusals(); }
    void startup_check_data();
    void startup_check();
    void serve_start_data();
    void serve_start();

private:
    // The working directory whose dane/ is the folder of a row.
    QString working_directory(Folder folder) const
    {
        return folder == Folder::OverSshfs ? mounted_ : exported_;
    }
    // The check as the window's start runs it, with this station file's override.
    Result startup_refusal(Folder folder, bool allowed) const
    {
        Station station;
        station.working_directory = working_directory(folder);
        station.data = DataFolder::in_working_directory(station.working_directory);
        station.station_file.share_without_locks = allowed;
        return check_data_folder_share(station);
    }
    QString sshfs_script() const
    {
        return qEnvironmentVariable("WAGA_SOURCE_DIR") + "/scripts/sshfs.sh";
    }

    QTemporaryDir dir_;
    QString state_;
    QString exported_; // the sshd's side of the share
    QString mounted_;  // the same folder through sshfs
    bool started_ = false;
};

void PeerShareSshfs::initTestCase()
{
    QVERIFY(dir_.isValid());
    if (!QFileInfo::exists("/dev/fuse"))
        QSKIP("no /dev/fuse: this machine cannot mount a FUSE file system such as sshfs");
    // The mount must be this process's alone, and its children's (sshfs,
    // the server started below), never the machine's.
    if (::unshare(CLONE_NEWNS) != 0)
        QSKIP(qPrintable(QString("no mount namespace of the test's own (unshare: %1); the "
                                 "sshfs mount would be the machine's")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    QVERIFY2(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0,
             std::strerror(errno));

    const QString root = QDir(dir_.path()).canonicalPath();
    state_ = root + "/state";
    exported_ = root + "/udzial";
    mounted_ = root + "/zamontowany";
    for (const QString &folder : {state_, exported_ + "/dane", mounted_})
        QVERIFY(QDir().mkpath(folder));

    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {sshfs_script(), "start", state_, exported_, mounted_});
    QVERIFY(script.waitForFinished(60000));
    const QByteArray said = script.readAll();
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
             said.constData());
    started_ = true;
    QVERIFY2(QFileInfo(mounted_ + "/dane").isDir(), said.constData());
}

void PeerShareSshfs::cleanupTestCase()
{
    if (!started_)
        return;
    QProcess script;
    script.start("bash", {sshfs_script(), "stop", state_});
    script.waitForFinished(30000);
}

void PeerShareSshfs::startup_check_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<bool>("allowed"); // udzial_bez_blokad=1 in the station file
    QTest::addColumn<bool>("refused");
    QTest::newRow("over sshfs") << Folder::OverSshfs << false << true;
    QTest::newRow("over sshfs, allowed by the installer") << Folder::OverSshfs << true << false;
    QTest::newRow("local folder") << Folder::Local << false << false;
}

void PeerShareSshfs::startup_check()
{
    QFETCH(Folder, folder);
    QFETCH(bool, allowed);
    QFETCH(bool, refused);
    const Result checked = startup_refusal(folder, allowed);
    const QString data = DataFolder::in_working_directory(working_directory(folder)).dir;
    DataOperation change(data, "próba");
    if (!refused) {
        QVERIFY2(checked.ok(), qPrintable(checked.error.text()));
        QVERIFY(change.ready());
        // The override leaves the reason for the journal; a local folder has none.
        QCOMPARE(checked.error.key.isEmpty(), folder == Folder::Local);
        return;
    }
    QCOMPARE(checked.status, Result::Failed);
    QCOMPARE(checked.error.key, QString("M_STORE_SHARE_WITHOUT_LOCKS"));
    const QString text = checked.error.text();
    for (const QString &named : {data, mounted_, "127.0.0.1:" + exported_, QString("fuse.sshfs"),
                                 share_check_manual_section()})
        QVERIFY2(text.contains(named), qPrintable(text));
    // Nothing is stored for the rest of the run.
    QVERIFY(!change.ready());
    QCOMPARE(change.error().key, checked.error.key);
}

void PeerShareSshfs::serve_start_data()
{
    startup_check_data();
}

void PeerShareSshfs::serve_start()
{
    QFETCH(Folder, folder);
    QFETCH(bool, allowed);
    QFETCH(bool, refused);
    const QString tokens = dir_.filePath("waga-serve.tokens");
    {
        QFile file(tokens);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(ServeProcess::kToken) + " office\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // The tests' station file (every port "brak"), with the override or without.
    QByteArray station = "[porty]\n";
    for (int com = 1; com <= 16; ++com)
        station += "COM" + QByteArray::number(com) + "=brak\n";
    if (allowed)
        station += "[dane]\nudzial_bez_blokad=1\n";
    const QString station_path = dir_.filePath("stanowisko.ini");
    {
        QFile file(station_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(station);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAGA_STATION_FILE", station_path);

    ServeProcess serve;
    serve.process().setProcessEnvironment(env);
    const bool started = serve.start_with(working_directory(folder), {"--tokens", tokens});
    const QByteArray said = serve.output();
    if (!refused) {
        QVERIFY2(started, said.constData());
        // The override is said on standard error, before the server listens.
        QByteArray warned = said;
        for (int i = 0; allowed && !warned.contains("udzial_bez_blokad=1") && i < 50; ++i) {
            serve.process().waitForReadyRead(100);
            warned += serve.process().readAllStandardError();
        }
        QCOMPARE(warned.contains("udzial_bez_blokad=1"), allowed);
        return;
    }
    QVERIFY2(!started, said.constData());
    QCOMPARE(serve.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(serve.process().exitCode(), 1);
    // Word for word what the window's start shows for this folder.
    const Result window = startup_refusal(folder, false);
    QCOMPARE(window.status, Result::Failed);
    QVERIFY2(QString::fromUtf8(said).contains(window.error.text()), said.constData());
}

QTEST_GUILESS_MAIN(PeerShareSshfs)
#include "peer_share_sshfs.moc"
