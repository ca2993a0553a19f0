// The program as a process: its help and what it says without a display.
#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Outcome of one child process. The defaults (crashed, code -1, no output) are what a caller gets
// when the process never finishes, so `!crashed` fails for a hung program.
struct Run
{
    bool crashed = true;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program with the host's display variables removed. With `display` set, it asks Qt for
// the offscreen platform so a GUI can start without a screen; without it, the program has no
// platform to use. It waits up to 60 s.
Run run(const QString &program, const QStringList &arguments, bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three are removed, so a desktop session running the tests cannot give the no-display
    // case a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    // The station's folder is looked for under HOME, so it lands in the test's working directory,
    // where the last check of `without_a_display` looks for "waga".
    env.insert("HOME", QDir::currentPath()); // waga-station's default folder
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    // On a timeout the process is killed and reaped, and the untouched defaults are returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString waga()
{
    // If WAGA_BINARY_DIR is unset, this path is just "/src/waga".
    return qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga";
}

} // namespace

class TestCommandForms : public QObject
{
    Q_OBJECT
private slots:
    void help_data();
    void help();
    void without_a_display_data();
    void without_a_display();
};

void TestCommandForms::help_data()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("with a display") << true;
    QTest::newRow("without a display") << false;
}

// Run with and without a display. `--help` must exit 0, name each command form on stdout and write
// nothing to stderr.
void TestCommandForms::help()
{
    QFETCH(bool, display);
    const Run r = run(waga(), {"--help"}, display);
    QVERIFY(!r.crashed);
    QCOMPARE(r.code, 0);
    const QString out = QString::fromUtf8(r.out);
    for (const char *form : {"waga report", "waga verify", "waga --version"})
        QVERIFY2(out.contains(QLatin1String(form)), form);
    QCOMPARE(r.err, QByteArray());
}

void TestCommandForms::without_a_display_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("waga") << waga();
    QTest::newRow("waga-station") << qEnvironmentVariable("WAGA_SOURCE_DIR") +
                                         "/packaging/waga-station";
}

void TestCommandForms::without_a_display()
{
    QFETCH(QString, program);
    const Run r = run(program, {}, false);
    QVERIFY(!r.crashed);
    QVERIFY(r.code != 0);
    // Exactly one newline, so the refusal is a single line that contains "brak ekranu".
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(QString::fromUtf8("brak ekranu")), r.err);
    // Nothing made for a station that cannot start.
    QVERIFY(!QDir::current().exists("waga"));
}

QTEST_GUILESS_MAIN(TestCommandForms)
#include "tst_command_forms.moc"
