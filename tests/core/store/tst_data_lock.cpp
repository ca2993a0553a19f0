#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <optional>
#include <thread>

#include <unistd.h>

// The lock between stations, and the scratch files they leave behind.
class TestDataLock : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void busy_folder_names_its_holder_and_changes_nothing();
    void lock_of_a_killed_station_is_free_at_once();
    void leftovers_of_dead_stations_are_swept();
    void threads_of_one_process_take_turns();

private:
    QString data() const { return dir_->path() + QStringLiteral("/dane"); }
    // Another station, holding the lock until it is killed.
    void start_holder(QProcess *holder);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDataLock::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(data()));
}

void TestDataLock::start_holder(QProcess *holder)
{
    holder->start(QCoreApplication::applicationDirPath() + QStringLiteral("/waga_op_probe"),
                  {dir_->path(), "hold", "60000"});
    QVERIFY(holder->waitForReadyRead(10000));
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
}

void TestDataLock::busy_folder_names_its_holder_and_changes_nothing()
{
    QProcess holder;
    start_holder(&holder);
    {
        DataOperation op(data(), QStringLiteral("zapis"), 300);
        QVERIFY(!op.ready());
        const QString text = op.error().text();
        QVERIFY2(text.contains(file_io::host_name()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("proces %1").arg(holder.processId())),
                 qPrintable(text));
        // A write asked of a refused operation goes nowhere.
        QVERIFY(!op.commit().ok());
    }
    QVERIFY(!QFile::exists(data() + "/plac.txt"));
    holder.kill();
    holder.waitForFinished();
}

void TestDataLock::lock_of_a_killed_station_is_free_at_once()
{
    QProcess holder;
    start_holder(&holder);
    holder.kill(); // SIGKILL: nothing of the holder's own runs any more
    QVERIFY(holder.waitForFinished());
    DataOperation op(data(), QStringLiteral("zapis"), 50);
    QVERIFY2(op.ready(), qPrintable(op.error().text()));
    QVERIFY(append_line(data() + "/plac.txt", "x").ok());
    QVERIFY(op.commit().ok());
    QVERIFY(QFile::exists(data() + "/plac.txt"));
}

void TestDataLock::leftovers_of_dead_stations_are_swept()
{
    // A process id that is surely not running: a child that has ended.
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForFinished());
    const qint64 dead = gone.processId() ? gone.processId() : 999999;
    const QString host = file_io::host_name();
    const struct
    {
        QString name;
        bool old;
        bool swept;
    } files[] = {
        {QStringLiteral(".plac.txt.%1-%2-1.new").arg(host).arg(dead), false, true},
        {QStringLiteral(".plac.txt.%1-%2-2.old").arg(host).arg(dead), false, true},
        {QStringLiteral(".rs.txt.%1-%2-3.tmp").arg(host).arg(::getppid()), false, false},
        {QStringLiteral(".plac.txt.innastacja-%1-4.new").arg(dead), false, false},
        {QStringLiteral(".plac.txt.innastacja-%1-5.new").arg(dead), true, true},
        {QStringLiteral("plac.txt"), true, false},
    };
    for (const auto &f : files) {
        QFile file(data() + "/" + f.name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a later write would set the time again
        if (f.old)
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
    }
    QVERIFY(has_leftovers(data()));
    QCOMPARE(sweep_leftovers(data()), 3);
    for (const auto &f : files)
        QVERIFY2(QFile::exists(data() + "/" + f.name) != f.swept, qPrintable(f.name));
}

// The remote log changes its outbox from a thread of its own: while one
// thread holds the lock, another waits for it as another station would, and
// takes it once it is free.
void TestDataLock::threads_of_one_process_take_turns()
{
    auto other_thread_takes = [this](int wait_ms) {
        bool held = false;
        std::thread t([&] { held = DataLock(data(), "remote log", wait_ms).held(); });
        t.join();
        return held;
    };
    std::optional<DataLock> lock;
    lock.emplace(data(), "test");
    QVERIFY(lock->held());
    QVERIFY(DataLock(data(), "nested").held()); // the holder's own thread nests
    QVERIFY(!other_thread_takes(50));
    QVERIFY(lock->held());
    // Released while another thread waits: that thread gets it then.
    bool held_later = false;
    std::thread waiter([&] { held_later = DataLock(data(), "remote log", 5000).held(); });
    QThread::msleep(100);
    lock.reset();
    waiter.join();
    QVERIFY(held_later);
    QVERIFY(other_thread_takes(50));
}

QTEST_GUILESS_MAIN(TestDataLock)
#include "tst_data_lock.moc"
