// Stations working at once on one data folder, each a process of its own as
// on the PCs that share the folder, and the check of what they left behind
// (waga_stress). Without the data-folder lock the same run must come out
// broken, or the check would not prove anything.
//
// WAGA_STRESS_STATIONS and WAGA_STRESS_SECONDS make the run with the lock
// longer, e.g. 8 stations for 60 seconds.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

int from_environment(const char *name, int otherwise)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : otherwise;
}

void log_output(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            qInfo("%s", line.constData());
    }
}

} // namespace

class TestSharedFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stations_lose_nothing_with_the_lock();
    void without_the_lock_the_check_finds_damage();

private:
    // Prepares the folder, runs the stations at once and then the check;
    // the check's exit code.
    int run_and_check(int stations, int seconds, bool lock);
    QByteArray run_to_end(const QStringList &args, int timeout_ms, int *exit_code);

    QString program_;
};

void TestSharedFolder::initTestCase()
{
    // The helper programs are built beside the test executables; the
    // build folder is asked too, for a test started from elsewhere.
    const QStringList places = {QCoreApplication::applicationDirPath(),
                                qEnvironmentVariable("WAGA_BINARY_DIR") + "/tests"};
    for (const QString &dir : places) {
        const QFileInfo program(QDir(dir).filePath("waga_stress"));
        if (program.isExecutable()) {
            program_ = program.absoluteFilePath();
            return;
        }
    }
    QFAIL(qPrintable("waga_stress not found in " + places.join(", ") +
                     "; build the target waga_stress"));
}

QByteArray TestSharedFolder::run_to_end(const QStringList &args, int timeout_ms, int *exit_code)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program_, args);
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        *exit_code = -1;
    } else {
        *exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    return p.readAll();
}

int TestSharedFolder::run_and_check(int stations, int seconds, bool lock)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return -2;
    int code = 0;
    log_output(run_to_end({"prepare", dir.path()}, 30000, &code));
    if (code != 0)
        return -2;

    std::vector<std::unique_ptr<QProcess>> running;
    for (int s = 1; s <= stations; ++s) {
        QStringList args = {"run", dir.path(), QString::number(s), QString::number(seconds)};
        if (!lock)
            args << "--no-lock";
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(program_, args);
        running.push_back(std::move(p));
    }
    bool stations_ended = true;
    for (auto &p : running) {
        // A station stops on its own after `seconds`; the rest is slack
        // for a slow machine, not a measure.
        const bool ended = p->waitForFinished((seconds + 120) * 1000);
        if (!ended) {
            p->kill();
            p->waitForFinished();
        }
        log_output(p->readAll());
        if (!ended || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            qWarning("a station ended badly: %s", qPrintable(p->errorString()));
            stations_ended = false;
        }
    }
    if (!stations_ended)
        return -1;

    log_output(run_to_end({"check", dir.path(), QString::number(stations)}, 120000, &code));
    if (code != 0 && code != 1)
        return -1;
    // A failed check leaves the folder for a look at it.
    if (code != 0 && lock) {
        dir.setAutoRemove(false);
        qInfo("data folder kept: %s", qPrintable(dir.path()));
    }
    return code;
}

void TestSharedFolder::stations_lose_nothing_with_the_lock()
{
    const int stations = from_environment("WAGA_STRESS_STATIONS", 4);
    const int seconds = from_environment("WAGA_STRESS_SECONDS", 10);
    qInfo("%d stations for %d s with the lock", stations, seconds);
    QCOMPARE(run_and_check(stations, seconds, true), 0);
}

void TestSharedFolder::without_the_lock_the_check_finds_damage()
{
    qInfo("4 stations for 4 s without the lock");
    QCOMPARE(run_and_check(4, 4, false), 1);
}

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_shared_folder.moc"
