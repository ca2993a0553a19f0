/*
 * Tests the check that refuses changes to a data folder whose mount keeps file locks on the local
 * station. parse_mountinfo reads text in the kernel's mountinfo format into MountEntry values.
 * mount_of picks the innermost mount holding a path. option_without_shared_locks names the option
 * or file system type that keeps locks local, or returns an empty string when locks reach the
 * server. check_data_share puts these steps together on a table read from a given file. The test
 * expects a refusal to also stop a DataOperation opened later, and it ties the refusal message to
 * a heading in the manual.
 */
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/share_check.h"
#include "core/store/store_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

// The data folder's lock keeps other stations out only where the file
// system passes locks to the server. Lines as the kernel writes them.

class TestShareCheck : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so a refusal left by one test does not stop the DataOperation
    // of the next.
    void cleanup() { DataLock::clear_refusals(); }
    void option_that_keeps_locks_local_data();
    void option_that_keeps_locks_local();
    void folder_is_on_its_innermost_mount();
    void mount_table_of_this_process();
    void share_without_locks_refuses_every_change_data();
    void share_without_locks_refuses_every_change();
    void refusal_sends_to_a_section_the_manual_has();
};

// The expected name is a mount option (nolock, local_lock=posix, nobrl), a file system type
// (fuse.sshfs, 9p, vboxsf) or "davfs". The default NFSv4 line with local_lock=none and the default
// SMB3 line both expect none.
void TestShareCheck::option_that_keeps_locks_local_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("mount_point");
    QTest::addColumn<QString>("option"); // empty: locks reach the server
    QTest::newRow("local ext4") << QByteArray("28 1 259:2 / / rw,relatime shared:1 - ext4 "
                                              "/dev/nvme0n1p2 rw,errors=remount-ro")
                                << "/"
                                << "";
    QTest::newRow("NFSv4.2 as mounted by default")
        << QByteArray("101 28 0:52 / /srv/waga rw,relatime shared:55 - nfs4 serwer:/eksport/waga "
                      "rw,vers=4.2,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,timeo="
                      "600,retrans=2,sec=sys,clientaddr=192.168.1.10,local_lock=none,addr=192."
                      "168.1.2")
        << "/srv/waga"
        << "";
    QTest::newRow("NFSv3 nolock")
        << QByteArray("102 28 0:53 / /mnt/dane rw,relatime shared:56 - nfs serwer:/eksport "
                      "rw,vers=3,rsize=1048576,wsize=1048576,namlen=255,hard,nolock,proto=tcp,"
                      "timeo=600,retrans=2,sec=sys,mountaddr=192.168.1.2,mountvers=3,mountport="
                      "20048,mountproto=udp,local_lock=all,addr=192.168.1.2")
        << "/mnt/dane"
        << "nolock";
    QTest::newRow("NFSv4 local POSIX locks")
        << QByteArray("103 28 0:54 / /srv/waga rw,relatime shared:57 - nfs4 serwer:/waga "
                      "rw,vers=4.1,hard,proto=tcp,sec=sys,clientaddr=192.168.1.10,local_lock="
                      "posix,addr=192.168.1.2")
        << "/srv/waga"
        << "local_lock=posix";
    QTest::newRow("NFSv4 local_lock=all")
        << QByteArray("103 28 0:54 / /srv/waga rw,relatime - nfs4 serwer:/waga "
                      "rw,vers=4.0,local_lock=all,addr=192.168.1.2")
        << "/srv/waga"
        << "local_lock=all";
    // Only flock() locks stay local; the folder's fcntl lock reaches the server.
    QTest::newRow("NFSv4 local flock only")
        << QByteArray("103 28 0:54 / /srv/waga rw,relatime - nfs4 serwer:/waga "
                      "rw,vers=4.2,local_lock=flock,addr=192.168.1.2")
        << "/srv/waga"
        << "";
    QTest::newRow("SMB3 default")
        << QByteArray("104 28 0:55 / /srv/waga rw,relatime shared:58 - cifs //serwer/waga "
                      "rw,vers=3.1.1,cache=strict,username=waga,uid=1000,noforceuid,gid=1000,"
                      "noforcegid,addr=192.168.1.2,file_mode=0755,dir_mode=0755,soft,nounix,"
                      "serverino,mapposix,rsize=4194304,wsize=4194304,bsize=1048576,"
                      "echo_interval=60,actimeo=1,closetimeo=1")
        << "/srv/waga"
        << "";
    // mountinfo writes a space as the octal escape \040, and the parser must turn it back into a
    // space in the mount point.
    QTest::newRow("CIFS nobrl, a space in the names")
        << QByteArray("105 28 0:56 / /mnt/dane\\040wagi rw,relatime shared:59 - cifs "
                      "//serwer/dane\\040wagi rw,vers=3.0,cache=strict,username=waga,"
                      "nounix,serverino,mapposix,nobrl,rsize=4194304,wsize=4194304")
        << "/mnt/dane wagi"
        << "nobrl";
    QTest::newRow("sshfs")
        << QByteArray("106 28 0:57 / /home/ola/waga rw,nosuid,nodev,relatime shared:60 - "
                      "fuse.sshfs ola@serwer:/srv/waga rw,user_id=1000,group_id=1000")
        << "/home/ola/waga"
        << "fuse.sshfs";
    QTest::newRow("a network place opened by the file manager")
        << QByteArray("48 30 0:45 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:41 - "
                      "fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000,group_id=1000")
        << "/run/user/1000/gvfs"
        << "fuse.gvfsd-fuse";
    QTest::newRow("rclone") << QByteArray(
                                   "107 28 0:58 / /mnt/chmura rw,nosuid,nodev,relatime shared:61 - "
                                   "fuse.rclone dysk: rw,user_id=1000,group_id=1000")
                            << "/mnt/chmura"
                            << "fuse.rclone";
    // davfs2 mounts the kernel's plain FUSE with the server's address.
    QTest::newRow("WebDAV through davfs2")
        << QByteArray("108 28 0:59 / /mnt/dav rw,nosuid,nodev,relatime shared:62 - fuse "
                      "https://serwer.example/remote.php/dav/files/waga rw,user_id=0,"
                      "group_id=0,allow_other,max_read=16384")
        << "/mnt/dav"
        << "davfs";
    QTest::newRow("a virtual machine's 9p share")
        << QByteArray("109 28 0:60 / /srv/waga rw,relatime shared:63 - 9p waga "
                      "rw,sync,dirsync,access=client,trans=virtio")
        << "/srv/waga"
        << "9p";
    QTest::newRow("a VirtualBox shared folder")
        << QByteArray("110 28 0:61 / /media/sf_waga rw,nodev,relatime shared:64 - vboxsf waga "
                      "rw,uid=1000,gid=999,iocharset=utf8")
        << "/media/sf_waga"
        << "vboxsf";
    // A FUSE file system with locks of its own passes.
    QTest::newRow("glusterfs")
        << QByteArray("111 28 0:62 / /srv/waga rw,relatime shared:65 - fuse.glusterfs "
                      "serwer:/waga rw,user_id=0,group_id=0,default_permissions,allow_other,"
                      "max_read=131072")
        << "/srv/waga"
        << "";
}

void TestShareCheck::option_that_keeps_locks_local()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, mount_point);
    QFETCH(QString, option);
    // A newline is appended because table lines end in one, and one line must give exactly one
    // entry.
    const QList<MountEntry> mounts = parse_mountinfo(line + '\n');
    QCOMPARE(mounts.size(), 1);
    QCOMPARE(mounts[0].mount_point, mount_point);
    QCOMPARE(option_without_shared_locks(mounts[0]), option);
}

// /srv/waga is a cifs mount inside the nfs4 /srv mount. /srv/wagabis begins with the same
// characters as /srv/waga but is a separate mount. The last line is not in mountinfo form and must
// be dropped, which leaves 4 entries.
void TestShareCheck::folder_is_on_its_innermost_mount()
{
    const QByteArray table = "28 1 259:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
                             "101 28 0:52 / /srv rw,relatime - nfs4 a:/ rw,local_lock=none\n"
                             "102 101 0:53 / /srv/waga rw,relatime - cifs //b/waga rw,nobrl\n"
                             "103 28 0:54 / /srv/wagabis rw,relatime - ext4 /dev/sdb1 rw\n"
                             "not a mountinfo line\n";
    const QList<MountEntry> mounts = parse_mountinfo(table);
    QCOMPARE(mounts.size(), 4);
    QCOMPARE(mount_of(mounts, "/srv/waga/dane")->fs_type, QString("cifs"));
    QCOMPARE(mount_of(mounts, "/srv/waga")->fs_type, QString("cifs"));
    // Matching by whole path components keeps /srv/wagabis/dane off the /srv/waga mount.
    QCOMPARE(mount_of(mounts, "/srv/wagabis/dane")->source, QString("/dev/sdb1"));
    // A folder under /srv with no deeper mount falls back to /srv, and /home falls back to the
    // root.
    QCOMPARE(mount_of(mounts, "/srv/inne")->fs_type, QString("nfs4"));
    QCOMPARE(mount_of(mounts, "/home")->fs_type, QString("ext4"));
}

// The kernel's own table, read as the check reads it, names the file system
// that Qt's own reading of it names for the same folder.
void TestShareCheck::mount_table_of_this_process()
{
    QTemporaryDir dir;
    // canonicalPath resolves links, so the path is spelled as the kernel table spells mount
    // points.
    const QString path = QDir(dir.path()).canonicalPath();
    // With the plan limited to read calls, the test expects read_file to take the whole table in
    // one call. The plan is cleared right after, so later reads run without it.
    file_io::FaultPlan reads;
    reads.only = file_io::FaultPlan::ReadCall;
    file_io::set_fault_plan(reads);
    QByteArray table;
    QVERIFY(file_io::read_file("/proc/self/mountinfo", &table));
    QCOMPARE(file_io::calls_counted(), 1);
    file_io::clear_fault_plan();
    const std::optional<MountEntry> mount = mount_of(parse_mountinfo(table), path);
    QVERIFY2(mount.has_value(), table.constData());
    // QStorageInfo returns the type as bytes, so the parsed type is compared as UTF-8.
    QCOMPARE(mount->fs_type.toUtf8(), QStorageInfo(path).fileSystemType());
}

void TestShareCheck::share_without_locks_refuses_every_change_data()
{
    QTest::addColumn<bool>("allowed"); // the station file's override
    QTest::newRow("refused") << false;
    QTest::newRow("allowed by the installer") << true;
}

void TestShareCheck::share_without_locks_refuses_every_change()
{
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    // The data folder is a subfolder, so mount_of must place it on the temporary folder's mount.
    // The written table declares that mount as NFSv3 with nolock.
    const QString data = dir.path() + "/dane";
    QVERIFY(QDir().mkpath(data));
    const QString mount = QDir(dir.path()).canonicalPath();
    QFile table(dir.path() + "/mountinfo");
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write("28 1 259:2 / / rw,relatime - ext4 /dev/sda2 rw\n");
    table.write("102 28 0:53 / " + mount.toUtf8() +
                " rw,relatime - nfs serwer:/eksport rw,vers=3,hard,nolock,local_lock=all\n");
    table.close();

    // The check reads the written table instead of the process's own, and the DataOperation is
    // opened only after the check.
    const Result checked = check_data_share(data, allowed, table.fileName());
    DataOperation op(data, "próba");
    if (allowed) {
        QVERIFY(checked.ok());
        QVERIFY(op.ready());
        return;
    }
    QCOMPARE(checked.status, Result::Failed);
    QCOMPARE(checked.error.key, QString("M_STORE_SHARE_WITHOUT_LOCKS"));
    const QString text = checked.error.text();
    // The message must name the mount point, the source, the option and the manual section, so the
    // installer can find the mount and the section to read.
    for (const QString &named :
         {mount, QString("serwer:/eksport"), QString("nolock"), share_check_manual_section()})
        QVERIFY2(text.contains(named), qPrintable(text));
    QVERIFY(!op.ready());
    // A refused operation reports the same message key as the check.
    QCOMPARE(op.error().key, checked.error.key);
}

// The refusal sends the installer to a file and a section of it: the file
// is the installed copy of the source tree's docs/<name> (the test
// doc_pointers holds the package to that), and the section must be there.
void TestShareCheck::refusal_sends_to_a_section_the_manual_has()
{
    // The message is built directly from its key with five arguments, so this test does not depend
    // on any mount of the machine running it.
    const QString text = store_message(
        "M_STORE_SHARE_WITHOUT_LOCKS",
        {"/srv/waga/dane", "/srv/waga", "serwer:/eksport", "nolock", share_check_manual_section()});
    // Takes the file name after "w pliku" and the section title between the „ and ” quotes.
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("w pliku (\\S+) rozdział „([^”]+)”")).match(text);
    QVERIFY2(named.hasMatch(), qPrintable(text));
    // Only the last part of the named path is kept and looked up in the source tree's docs folder.
    const QString file =
        QStringLiteral(WAGA_TEST_SOURCE_DIR "/docs/") + QFileInfo(named.captured(1)).fileName();
    QFile manual(file);
    QVERIFY2(manual.open(QIODevice::ReadOnly),
             qPrintable(file + " (named: " + named.captured(1) + ")"));
    // The title is escaped so its characters match literally, and it must fill a whole Markdown
    // heading line of any level.
    const QString heading = QRegularExpression::escape(named.captured(2));
    QVERIFY2(QString::fromUtf8(manual.readAll())
                 .contains(QRegularExpression("^#+ " + heading + "$",
                                              QRegularExpression::MultilineOption)),
             qPrintable(file + " has no section " + named.captured(2)));
}

QTEST_GUILESS_MAIN(TestShareCheck)
#include "tst_share_check.moc"
