// The titles the window system shows, read from a virtual X display on which
// the program runs as a station does: the main window names the program and
// its build, every other window the program alone.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the program, waits at most 30 s and returns only its standard output; a given display sets
// DISPLAY for that child alone, and a program that does not start yields an empty string.
QString run(const QString &program, const QStringList &arguments, const QString &display = {})
{
    QProcess p;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
    }
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString waga()
{
    // The program under test, in the build tree named by WAGA_BINARY_DIR.
    return qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga";
}

// The titles (_NET_WM_NAME) of the windows mapped on the display.
QStringList shown_titles(const QString &display)
{
    QStringList titles;
    // Only window lines where the hex id is followed by a quoted name match.
    static const QRegularExpression id("^\\s*(0x[0-9a-f]+) \"");
    for (const QString &line : run("xwininfo", {"-root", "-tree"}, display).split('\n')) {
        const QRegularExpressionMatch m = id.match(line);
        if (!m.hasMatch())
            continue;
        const QString window = m.captured(1);
        // Windows that exist but are not viewable are skipped.
        if (!run("xwininfo", {"-id", window}, display).contains("Map State: IsViewable"))
            continue;
        const QString name = run("xprop", {"-id", window, "_NET_WM_NAME"}, display);
        // Takes the text between the first and last quote of xprop's output; without a quote the
        // window adds no title.
        const qsizetype from = name.indexOf('"');
        if (from >= 0)
            titles << name.mid(from + 1, name.lastIndexOf('"') - from - 1);
    }
    return titles;
}

} // namespace

class PeerWindowTitles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void titles_data();
    void titles();

private:
    // Holds Xvfb's display file and one station folder per data row.
    QTemporaryDir work_;
    QProcess xvfb_;
    QString display_;
    QString version_;
};

void PeerWindowTitles::initTestCase()
{
    for (const char *tool : {"Xvfb", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("%1 is not installed: run scripts/install-deps.sh").arg(tool)));
    // The version is the second space-separated word of `waga --version`.
    version_ = run(waga(), {"--version"}).trimmed().section(' ', 1);
    QVERIFY(!version_.isEmpty());
    // Xvfb picks a free display and writes its number on descriptor 3.
    const QString number = work_.filePath("display");
    // $0 is the display file, so descriptor 3 writes into it; exec makes Xvfb itself the process
    // xvfb_ later terminates.
    xvfb_.start("sh", {"-c",
                       "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 1366x768x24 "
                       "3>\"$0\" 2>/dev/null",
                       number});
    QVERIFY(xvfb_.waitForStarted());
    QFile read(number);
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms for up to 20 s until Xvfb has written its number.
    while (display_.isEmpty() && t.elapsed() < 20000) {
        QTest::qWait(100);
        if (read.open(QIODevice::ReadOnly)) {
            const QByteArray n = read.readAll().trimmed();
            if (!n.isEmpty())
                display_ = ":" + QString::fromLatin1(n);
            read.close();
        }
    }
    QVERIFY2(!display_.isEmpty(), "Xvfb did not start");
}

void PeerWindowTitles::cleanupTestCase()
{
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        xvfb_.waitForFinished(5000);
    }
}

void PeerWindowTitles::titles_data()
{
    QTest::addColumn<bool>("data_folder");
    QTest::addColumn<QStringList>("expected"); // %1 stands for the version
    QTest::newRow("main window and login")
        << true << QStringList{"Waga %1", "Wybierz operatora — Waga"};
    QTest::newRow("a box before the main window") << false << QStringList{"Błąd — Waga"};
}

void PeerWindowTitles::titles()
{
    QFETCH(bool, data_folder);
    QFETCH(QStringList, expected);
    expected.replaceInStrings("%1", version_);

    // Each data row gets its own folder named after its tag.
    const QString station = work_.filePath(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(station + "/home"));
    if (data_folder) {
        const QDir demo(qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data/dane");
        QVERIFY(QDir().mkpath(station + "/dane"));
        for (const QString &name : demo.entryList(QDir::Files))
            QVERIFY(QFile::copy(demo.filePath(name), station + "/dane/" + name));
    }
    QFile ports(station + "/stanowisko.ini");
    QVERIFY(ports.open(QIODevice::WriteOnly));
    // The station file the program is pointed at through WAGA_STATION_FILE, giving every listed
    // port the same value.
    ports.write("[porty]\nCOM1=brak\nCOM2=brak\nCOM3=brak\nCOM4=brak\nCOM5=brak\n");
    ports.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these lets the program use the virtual X display instead of another platform.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", display_);
    // HOME inside the station folder keeps the user's own settings out of the run.
    env.insert("HOME", station + "/home");
    env.insert("WAGA_STATION_FILE", station + "/stanowisko.ini");
    env.insert("WAGA_INSTANCE_MARKER",
               "waga-titles-" + QString::number(QCoreApplication::applicationPid()));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(station);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(waga(), {});
    QVERIFY(program.waitForStarted());

    QStringList titles;
    QElapsedTimer t;
    t.start();
    // Both lists are sorted, so the order of windows is ignored; polling stops on a match, when
    // the program exits, or after 60 s.
    do {
        QTest::qWait(200);
        titles = shown_titles(display_);
        titles.sort();
        expected.sort();
    } while (titles != expected && program.state() == QProcess::Running && t.elapsed() < 60000);
    // The program is killed whether or not the titles matched.
    program.kill();
    program.waitForFinished();
    QCOMPARE(titles, expected);
}

QTEST_GUILESS_MAIN(PeerWindowTitles)
#include "peer_window_titles.moc"
