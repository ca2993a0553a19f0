#include "support/core/operation_catalogue.h"

#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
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

// Every file of the data folder and its folders but the lock files (the
// folder's and the senders'), whose holder text changes.
Snapshot snapshot(const QString &data_dir)
{
    Snapshot s;
    // The weighing journal lives in a folder of its own.
    QDirIterator it(data_dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == DataLock::file_name() || it.fileName().endsWith(".lck"))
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
    // A remote-log row's id names the process and its run (its key at the
    // server): the rows are judged by their values.
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("zdalny_log_")))
            continue;
        QList<QByteArray> lines = it.value().split('\n');
        for (QByteArray &line : lines) {
            QList<QByteArray> f = line.split('\t');
            if (f.size() > 2)
                line = f.mid(1, f.size() - 2).join('\t');
        }
        it.value() = lines.join('\n');
    }
    if (!operation.startsWith(QLatin1String("single")))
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
    void failing_read_of_each_file_data() { operation_rows(); }
    void failing_read_of_each_file();
    void done_change_outlives_its_journal_data() { operation_rows(); }
    void done_change_outlives_its_journal();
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
        if (same(now, after, operation, before, after))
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
        {"read fails once", P::Fail, P::ReadCall, EIO, false},
        {"reads fail", P::Fail, P::ReadCall, EIO, true},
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
        // Stored, with its stock or vehicle reported as not done: the next
        // OK finishes that, and then the folder is as after the change.
        if (!done && catalogue::finished_by_next_ok()) {
            ++lived_with;
            start_up(f.dir.path());
            QVERIFY2(same(snapshot(f.data()), after, operation, before, after),
                     qPrintable(QStringLiteral("call %1 stored partly, the next OK left %2")
                                    .arg(n)
                                    .arg(differences(snapshot(f.data()), after))));
            continue;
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
            QVERIFY2(same(snapshot(f.data()), after, operation, before, after),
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

// A read that fails is never taken for an empty, missing or default file:
// failing the n-th read of each file in turn, every change either completes
// as it should or reports its failure having changed nothing.
void TestCrashConsistency::failing_read_of_each_file()
{
    QFETCH(QString, operation);
    const Snapshot before = [] {
        Folder f;
        return snapshot(f.data());
    }();
    const Snapshot after = state_after(operation);
    QStringList files = before.keys() + after.keys() + QStringList{DataOperation::journal_name()};
    files.removeDuplicates();
    int trials = 0, failed = 0, completed = 0, partly = 0;
    QStringList wrong;
    for (const QString &file : std::as_const(files)) {
        for (int n = 1; n < 50; ++n) {
            Folder f;
            catalogue::Probe probe(f.dir.path());
            file_io::FaultPlan plan;
            plan.kind = file_io::FaultPlan::Fail;
            plan.only = file_io::FaultPlan::ReadCall;
            plan.file = QFileInfo(file).fileName();
            plan.at_call = n;
            file_io::set_fault_plan(plan);
            const bool done = catalogue::operations().value(operation)(probe.station);
            const bool reached = file_io::calls_counted() >= n;
            file_io::clear_fault_plan();
            if (!reached)
                break;
            ++trials;
            const Snapshot now = snapshot(f.data());
            if (!done && catalogue::finished_by_next_ok()) {
                ++partly;
                start_up(f.dir.path());
                if (!same(snapshot(f.data()), after, operation, after, after))
                    wrong << QStringLiteral("read %1 of %2 failed, stored partly, next OK: %3")
                                 .arg(n)
                                 .arg(file, differences(snapshot(f.data()), after));
                continue;
            }
            if (done) {
                ++completed;
                start_up(f.dir.path());
                if (!same(snapshot(f.data()), after, operation, after, after))
                    wrong << QStringLiteral("read %1 of %2 failed, success reported: %3")
                                 .arg(n)
                                 .arg(file, differences(snapshot(f.data()), after));
            } else {
                ++failed;
                if (!same(now, before, operation, before, after))
                    wrong << QStringLiteral("read %1 of %2 failed, reported, but changed %3")
                                 .arg(n)
                                 .arg(file, differences(now, before));
            }
        }
    }
    qInfo("%s: %d failing reads, %d reported as failed, %d completed, %d stored partly and "
          "finished by the next OK, %lld wrong",
          qPrintable(operation), trials, failed, completed, partly, qsizetype(wrong.size()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY(trials > 0);
}

// A change reported as done stays done, even when the folder could not be
// synced after its journal was removed and the journal comes back after a
// power cut: the next station must not undo it.
void TestCrashConsistency::done_change_outlives_its_journal()
{
    QFETCH(QString, operation);
    const Snapshot after = state_after(operation);
    const QString journal_name = DataOperation::journal_name();
    // Where the journal's removal falls among the operation's file calls.
    int removal = 0;
    {
        Folder f;
        catalogue::Probe probe(f.dir.path());
        file_io::FaultPlan watch;
        watch.before_call = [&](file_io::FaultPlan::Call call, const QString &path) {
            if (call == file_io::FaultPlan::UnlinkCall && path.endsWith(journal_name))
                removal = file_io::calls_counted();
        };
        file_io::set_fault_plan(watch);
        QVERIFY(catalogue::operations().value(operation)(probe.station));
        file_io::clear_fault_plan();
    }
    QVERIFY(removal > 0);

    Folder f;
    catalogue::Probe probe(f.dir.path());
    QByteArray journal;
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.at_call = removal + 2; // the folder's open, then its sync
    plan.before_call = [&](file_io::FaultPlan::Call call, const QString &path) {
        if (call == file_io::FaultPlan::UnlinkCall && path.endsWith(journal_name)) {
            QFile j(path);
            QVERIFY(j.open(QIODevice::ReadOnly));
            journal = j.readAll();
        }
        if (file_io::calls_counted() == removal + 2)
            QCOMPARE(call, file_io::FaultPlan::FsyncCall);
    };
    file_io::set_fault_plan(plan);
    const bool done = catalogue::operations().value(operation)(probe.station);
    file_io::clear_fault_plan();
    QVERIFY(!journal.isEmpty());
    if (!done)
        return; // reported as failed: nothing to keep
    // The removal that the failed sync did not make lasting is lost.
    QFile back(f.data() + journal_name);
    QVERIFY(back.open(QIODevice::WriteOnly));
    back.write(journal);
    back.close();
    start_up(f.dir.path());
    const Snapshot now = snapshot(f.data());
    QVERIFY2(same(now, after, operation, after, after), qPrintable(differences(now, after)));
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
    // A weighing sent on makes three outboxes of its own: a page each and more.
    for (int pages_free = 0; pages_free <= 16; ++pages_free) {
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
            QVERIFY2(same(now, after, operation, before, after),
                     qPrintable(differences(now, after)));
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
