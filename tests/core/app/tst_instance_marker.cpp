/*
 * Checks InstanceMarker by name. While one marker holds a name, another cannot acquire it; a
 * different name is free; release frees the name. It also starts the real program under a fresh
 * marker name and kills it with SIGKILL. The name must then be free at once, with no cleanup by
 * the program.
 */
#include "core/app/instance_marker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>

class TestInstanceMarker : public QObject
{
    Q_OBJECT
private slots:
    void one_holder_at_a_time();
    void killed_program_does_not_block_the_next_start();
};

void TestInstanceMarker::one_holder_at_a_time()
{
    // A fresh name per run, so other tests or leftover markers cannot hold it.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    InstanceMarker first;
    InstanceMarker second;
    QVERIFY(first.acquire(name));
    QVERIFY(!second.acquire(name));
    QVERIFY(InstanceMarker().acquire(name + "-other"));
    first.release();
    QVERIFY(second.acquire(name));
}

// The real program holds the marker from its start; killed with SIGKILL it
// cannot clean up, yet the name must be free again at once.
void TestInstanceMarker::killed_program_does_not_block_the_next_start()
{
    const QString program = qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath("dane"));
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QProcess waga;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAGA_INSTANCE_MARKER", name);
    // The offscreen platform lets the window program start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    waga.setProcessEnvironment(env);
    waga.setWorkingDirectory(work.path());
    waga.start(program, {});
    QVERIFY(waga.waitForStarted());

    // Made before the kill so that acquire runs at once after waitForFinished, with no other setup
    // in between.
    InstanceMarker probe;
    // Polls until the started program holds the name, so the kill below hits a holder, not a
    // process still starting.
    QTRY_VERIFY_WITH_TIMEOUT(!InstanceMarker().acquire(name), 10000);
    ::kill(pid_t(waga.processId()), SIGKILL);
    QVERIFY(waga.waitForFinished());
    QVERIFY(probe.acquire(name));
}

QTEST_GUILESS_MAIN(TestInstanceMarker)
#include "tst_instance_marker.moc"
