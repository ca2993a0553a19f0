#include "support/core/operation_catalogue.h"

#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// Every change of the data folder, killed or failed at each of its file
// calls in turn: the folder must end up byte for byte as it was before the
// change or as it is after it, and a change reported as failed must have
// changed nothing.

namespace {

using Snapshot = QMap<QString, QByteArray>;

// Every file of the data folder and its folders but the lock file, whose
// holder text changes.
Snapshot snapshot(const QString &data_dir)
{
    Snapshot s;
    // The weighing journal lives in a folder of its own.
    QDirIterator it(data_dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == DataLock::file_name())
            continue;
        QFile f(it.filePath());
        s.insert(QDir(data_dir).relativeFilePath(it.filePath()),
                 f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>");
    }
    return s;
}

QString differences(const Snapshot &a, const Snapshot &b)
{
    QStringList out;
    for (const QString &name : a.keys() + b.keys()) {
        if (a.value(name, "<none>") != b.value(name, "<none>") && !out.contains(name))
            out << name;
    }
    return out.join(QStringLiteral(", "));
}

struct Folder
{
    QTemporaryDir dir;
    QString data() const { return dir.path() + QStringLiteral("/dane/"); }
    Folder() { catalogue::write_fixture(data()); }
};

// The next start-up of a station on the folder.
void start_up(const QString &working_directory)
{
    catalogue::Probe next(working_directory);
    QVERIFY(tidy_data_folder(next.station).ok());
}

// A document number printed before storing is taken in an operation of its
// own, so that the paper and the record carry the same number; a change
// that then fails leaves that number used up, never used twice. Such a
// change is judged without the counter, which must be as before or after.
Snapshot judged(Snapshot s, const QString &operation, const Snapshot &before, const Snapshot &after)
{
    if (operation != QLatin1String("single"))
        return s;
    const QByteArray counter = s.take(QStringLiteral("nast_dok.txt"));
    if (counter != before.value("nast_dok.txt") && counter != after.value("nast_dok.txt"))
        s.insert(QStringLiteral("nast_dok.txt"), counter); // neither: a difference stays
    return s;
}

bool same(const Snapshot &now, const Snapshot &expected, const QString &operation,
          const Snapshot &before, const Snapshot &after)
{
    return judged(now, operation, before, after) == judged(expected, operation, before, after);
}

Snapshot state_after(const QString &operation)
{
    Folder f;
    catalogue::Probe probe(f.dir.path());
    if (!catalogue::operations().value(operation)(probe.station))
        return {};
    return snapshot(f.data());
}

} // namespace

class TestCrashConsistency : public QObject
{
    Q_OBJECT
private slots:
    void every_operation_changes_the_folder_data() { operation_rows(); }
    void every_operation_changes_the_folder();
    void killed_at_every_call_data() { operation_rows(); }
    void killed_at_every_call();
    void failing_at_every_call_data();
    void failing_at_every_call();
    void unfinished_journal_of_a_dead_station_is_undone();
    void full_disk_data();
    void full_disk();

private:
    static void operation_rows();
};

void TestCrashConsistency::operation_rows()
{
    QTest::addColumn<QString>("operation");
    for (const QString &name : catalogue::operations().keys())
        QTest::newRow(qPrintable(name)) << name;
}

// Without this a test below could pass on an operation that does nothing.
void TestCrashConsistency::every_operation_changes_the_folder()
{
    QFETCH(QString, operation);
    Folder f;
    const Snapshot before = snapshot(f.data());
    const Snapshot after = state_after(operation);
    QVERIFY2(!after.isEmpty(), "the operation failed on the fixture");
    QVERIFY(after != before);
    QVERIFY2(!has_leftovers(f.data()), "scratch files left behind");
}

void TestCrashConsistency::killed_at_every_call()
{
    QFETCH(QString, operation);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/waga_op_probe");
    QVERIFY2(QFile::exists(probe), qPrintable(probe));
    const Snapshot before = [] {
        Folder f;
        return snapshot(f.data());
    }();
    const Snapshot after = state_after(operation);
    int killed = 0, seen_before = 0, seen_after = 0;
    for (int call = 1; call < 400; ++call) {
        Folder f;
        QProcess p;
        p.start(probe, {f.dir.path(), operation, QString::number(call)});
        QVERIFY(p.waitForFinished(30000));
        if (p.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(p.exitCode(), 0);
            break; // the operation needs fewer calls: every one was tried
        }
        ++killed;
        start_up(f.dir.path());
        const Snapshot now = snapshot(f.data());
        if (now == after)
            ++seen_after;
        else if (same(now, before, operation, before, after))
            ++seen_before;
        else
            QFAIL(qPrintable(QStringLiteral("killed at call %1: neither before nor after (%2)")
                                 .arg(call)
                                 .arg(differences(now, after))));
    }
    QVERIFY(killed > 3);
    qInfo("%s: killed at %d calls, %d left as before, %d as after", qPrintable(operation), killed,
          seen_before, seen_after);
}

void TestCrashConsistency::failing_at_every_call_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("persistent");
    using P = file_io::FaultPlan;
    const struct
    {
        const char *name;
        P::Kind kind;
        P::Call call;
        int err;
        bool persistent;
    } faults[] = {
        {"disk full once", P::Fail, P::WriteCall, ENOSPC, false},
        {"disk full", P::Fail, P::WriteCall, ENOSPC, true},
        {"short write", P::ShortWrite, P::WriteCall, ENOSPC, true},
        {"fsync fails", P::Fail, P::FsyncCall, EIO, true},
        {"I/O error once", P::Fail, P::AnyCall, EIO, false},
        {"I/O error from then on", P::Fail, P::AnyCall, EIO, true},
    };
    for (const QString &name : catalogue::operations().keys()) {
        for (const auto &f : faults)
            QTest::addRow("%s, %s", qPrintable(name), f.name)
                << name << int(f.kind) << int(f.call) << f.err << f.persistent;
    }
}

void TestCrashConsistency::failing_at_every_call()
{
    QFETCH(QString, operation);
    QFETCH(int, kind);
    QFETCH(int, call);
    QFETCH(int, err);
    QFETCH(bool, persistent);
    const Snapshot after = state_after(operation);
    int failed = 0, lived_with = 0;
    for (int n = 1; n < 400; ++n) {
        Folder f;
        const Snapshot before = snapshot(f.data());
        catalogue::Probe probe(f.dir.path());
        file_io::FaultPlan plan;
        plan.kind = file_io::FaultPlan::Kind(kind);
        plan.only = file_io::FaultPlan::Call(call);
        plan.at_call = n;
        plan.err = err;
        plan.persistent = persistent;
        file_io::set_fault_plan(plan);
        const bool done = catalogue::operations().value(operation)(probe.station);
        const bool reached = file_io::calls_counted() >= n;
        file_io::clear_fault_plan();
        if (!reached) {
            QVERIFY(done);
            break; // every call of the operation has failed once
        }
        // A dead disk cannot even be put back: the next start-up does it.
        if (persistent && call == file_io::FaultPlan::AnyCall)
            start_up(f.dir.path());
        const Snapshot now = snapshot(f.data());
        if (done) {
            // A failure the operation could live with (a leftover scratch
            // file at worst, which the next start-up removes).
            start_up(f.dir.path());
            ++lived_with;
            QVERIFY2(snapshot(f.data()) == after,
                     qPrintable(QStringLiteral("call %1 reported success: %2")
                                    .arg(n)
                                    .arg(differences(snapshot(f.data()), after))));
            continue;
        }
        ++failed;
        QVERIFY2(same(now, before, operation, before, after),
                 qPrintable(QStringLiteral("call %1 failed but changed %2")
                                .arg(n)
                                .arg(differences(now, before))));
        start_up(f.dir.path());
        QVERIFY(same(snapshot(f.data()), before, operation, before, after));
    }
    QVERIFY(failed + lived_with > 0);
    qInfo("%s: %d calls failed, %d reported as failed with nothing changed, %d lived with",
          qPrintable(operation), failed + lived_with, failed, lived_with);
}

void TestCrashConsistency::unfinished_journal_of_a_dead_station_is_undone()
{
    // A journal that a station on another host left: its scratch files are
    // not this host's to judge, but the journal itself is undone.
    Folder f;
    const Snapshot before = snapshot(f.data());
    QFile plac(f.data() + "plac.txt");
    QVERIFY(plac.open(QIODevice::Append));
    plac.write("torn half of a li");
    plac.close();
    QFile journal(f.data() + DataOperation::journal_name());
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("WAGA-DZIENNIK 1\noperacja\tzapis\nstacja\tinna\t1\t-\ndopisz\tplac.txt\t" +
                  QByteArray::number(before.value("plac.txt").size()) + "\t" +
                  QByteArray("x\r\n").toBase64() + "\nkoniec\t1\n");
    journal.close();
    start_up(f.dir.path());
    QCOMPARE(snapshot(f.data()), before);
}

void TestCrashConsistency::full_disk_data()
{
    operation_rows();
}

// A real full disk: a small tmpfs as the data folder's file system, filled
// up to a few pages. Every change either completes or leaves every file as
// it was; none is left empty or cut while success is reported.
void TestCrashConsistency::full_disk()
{
    QFETCH(QString, operation);
    QTemporaryDir mount_point;
    if (QProcess::execute("mount",
                          {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mount_point.path()}) != 0)
        QSKIP("this machine does not let the test mount a tmpfs");
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mount_point.path()}); });
    const QString work = mount_point.path() + "/stacja";
    const Snapshot after = state_after(operation);
    int failed = 0, completed = 0;
    for (int pages_free = 0; pages_free <= 8; ++pages_free) {
        QDir(work).removeRecursively();
        QFile::remove(mount_point.path() + "/wypelnienie");
        catalogue::write_fixture(work + "/dane");
        const Snapshot before = snapshot(work + "/dane");
        // Everything but `pages_free` pages of the file system is taken.
        {
            QFile filler(mount_point.path() + "/wypelnienie");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray page(4096, 'x');
            while (filler.write(page) == page.size() && filler.flush()) {
            }
            filler.close();
            QVERIFY(filler.resize(std::max<qint64>(0, filler.size() - pages_free * 4096)));
        }
        catalogue::Probe probe(work);
        const bool done = catalogue::operations().value(operation)(probe.station);
        QFile::remove(mount_point.path() + "/wypelnienie");
        start_up(work);
        const Snapshot now = snapshot(work + "/dane");
        if (done) {
            ++completed;
            QVERIFY2(now == after, qPrintable(differences(now, after)));
        } else {
            ++failed;
            QVERIFY2(same(now, before, operation, before, after),
                     qPrintable(QStringLiteral("%1 pages free: %2")
                                    .arg(pages_free)
                                    .arg(differences(now, before))));
        }
    }
    QVERIFY(failed > 0);
    QVERIFY(completed > 0);
}

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"
