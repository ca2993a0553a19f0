/*
 * Checks how StationFile::load turns a per-station INI file into COM device names, two weight-file
 * flags and a steady-frame count, and how it reports rejected lines in a warning list. It also
 * checks how StationFile::default_path picks that file from the environment. Table rows write
 * their content into a temporary folder, load it and compare every outcome. One test loads the
 * example copied out of the project manual, and the path test changes two environment variables
 * and restores them afterwards.
 */
#include "core/settings/station_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The per-station file: which device stands for which COM number, and
// whether the live weight comes from the weight file.
class TestStationFile : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void path_data();
    void path();
    void the_manuals_lane_example();
};

void TestStationFile::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("com1");
    QTest::addColumn<QString>("com16");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("steady"); // readings that must agree

    // With no file, COM n maps to /dev/ttyS(n-1), so COM1 gives /dev/ttyS0 and COM16 gives
    // /dev/ttyS15. The weight is written to the file but not read from it, and three readings must
    // agree.
    QTest::newRow("no file") << QByteArray() << "/dev/ttyS0"
                             << "/dev/ttyS15" << false << true << 0 << 3;
    // Section and key names match in any letter case, and CRLF endings and blanks around "=" are
    // dropped. A line starting with ";" is skipped, and the blank inside the COM16 value stays
    // part of it. Each of the three [waga] keys here changes its default.
    QTest::newRow("overrides and flags")
        << QByteArray("; this station\n[porty]\r\nCOM1 = /dev/ttyUSB0\r\n"
                      "com16=/dev/serial/by-id/usb-x if00\n"
                      "[waga]\nodczyt_wagi_z_pliku=1\nzapis_wagi_do_pliku=0\nRAMKI_ZGODNE=1\n")
        << "/dev/ttyUSB0"
        << "/dev/serial/by-id/usb-x if00" << true << false << 0 << 1;
    // Comments after a value, as the manual writes them; a ";" or "#" with
    // no blank before it is the value's own.
    QTest::newRow("comments after values")
        << QByteArray("[porty]\nCOM1=/dev/ttyUSB0    ; the adapter\nCOM16=/dev/x#1;2\t# here\n"
                      "[waga]\nramki_zgodne=2 ;two\n")
        << "/dev/ttyUSB0"
        << "/dev/x#1;2" << false << true << 0 << 2;
    // "Brak" is taken as no device and gives an empty name. An empty value behaves differently:
    // the last row shows it is rejected and the default is kept.
    QTest::newRow("nothing on COM1 at this station") << QByteArray("[porty]\nCOM1=Brak\n") << ""
                                                     << "/dev/ttyS15" << false << true << 0 << 3;
    // Each of these nine lines is rejected and leaves its default, one warning per line. They are
    // a key before any section, COM17 and COM0 outside the port range, an empty COM1, a flag given
    // as a word, a line with no "=", and frame counts of 0, 51 and a word.
    QTest::newRow("keys of the wrong section or range")
        << QByteArray("COM1=/dev/a\n[porty]\nCOM17=/dev/b\nCOM0=/dev/c\nCOM1=\n"
                      "[waga]\nodczyt_wagi_z_pliku=tak\nno equals sign\nramki_zgodne=0\n"
                      "ramki_zgodne=51\nramki_zgodne=trzy\n")
        << "/dev/ttyS0"
        << "/dev/ttyS15" << false << true << 9 << 3;
}

void TestStationFile::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, com1);
    QFETCH(QString, com16);
    QFETCH(bool, reads);
    QFETCH(bool, writes);
    QFETCH(int, warnings);
    QFETCH(int, steady);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stanowisko.ini"));
    // A null array writes nothing, so the "no file" row loads a path that does not exist. An empty
    // but non-null array would create an empty file instead.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList warned;
    const StationFile station = StationFile::load(path, &warned);
    QCOMPARE(station.device_for(1), com1);
    QCOMPARE(station.device_for(16), com16);
    // No row touches COM2, so this checks that the default rule still holds beside the overrides.
    QCOMPARE(station.device_for(2), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(station.read_weight_from_file, reads);
    QCOMPARE(station.write_weight_file, writes);
    QCOMPARE(warned.size(), warnings);
    QCOMPARE(station.steady_frames, steady);
}

void TestStationFile::the_manuals_lane_example()
{
    // The example an installer copies, comments and all, from the manual.
    QFile manual(QStringLiteral(WAGA_TEST_SOURCE_DIR "/docs/manual.md"));
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("\n    [modbus]\n"));
    QVERIFY(at >= 0);
    QStringList example;
    // Starting one past the found newline makes the first line "    [modbus]". Collecting stops at
    // the first line without the four-space indent, so a truly empty line inside the manual's
    // block would end the example early.
    for (const QString &line : text.mid(at + 1).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("    ")))
            break;
        example << line.mid(4);
    }
    // This stops a loop that ended after a line or two from passing: a near-empty file would still
    // load with no warnings.
    QVERIFY(example.size() > 10);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stanowisko.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(example.join(QLatin1Char('\n')).toUtf8());
    file.close();
    QStringList warned;
    const StationFile station = StationFile::load(path, &warned);
    // Any warning fails the test and prints every warning text, so an edit to the manual's example
    // that the loader rejects shows up here.
    QVERIFY2(warned.isEmpty(), qPrintable(warned.join(QLatin1Char('\n'))));
    QCOMPARE(station.lane.host, QStringLiteral("192.168.1.50"));
    QCOMPARE(station.lane.port, 502);
    QCOMPARE(station.lane.unit, 1);
    QCOMPARE(station.lane.entry_green, 1);
    QCOMPARE(station.lane.exit_barrier, 5);
    QCOMPARE(station.lane.sensor_back, 1);
    QCOMPARE(station.lane.loop_exit, 3);
    QCOMPARE(station.lane.empty_kg, 100.0);
    QCOMPARE(station.lane.weighing_limit_ms, 30000);
    QCOMPARE(station.lane.max_load_kg, 26000.0);
    QVERIFY(!station.lane.two_passes);
}

void TestStationFile::path_data()
{
    QTest::addColumn<QString>("explicit_file");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected"); // ~ for the home folder
    QTest::newRow("explicit file wins") << "/etc/waga/a.ini"
                                        << "/x"
                                        << "/etc/waga/a.ini";
    // An absolute XDG_CONFIG_HOME gets "/waga/stanowisko.ini" appended. The next row shows that a
    // relative one is ignored, as if unset.
    QTest::newRow("XDG config home") << ""
                                     << "/x/cfg"
                                     << "/x/cfg/waga/stanowisko.ini";
    QTest::newRow("relative XDG ignored") << ""
                                          << "cfg"
                                          << "~/.config/waga/stanowisko.ini";
    QTest::newRow("default") << ""
                             << ""
                             << "~/.config/waga/stanowisko.ini";
}

void TestStationFile::path()
{
    QFETCH(QString, explicit_file);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    const QByteArray saved_file = qgetenv("WAGA_STATION_FILE");
    const QByteArray saved_xdg = qgetenv("XDG_CONFIG_HOME");
    // The guard restores both variables when the function returns, including the early return of a
    // failing QCOMPARE, so later rows start from the same environment.
    auto restore = qScopeGuard([&] {
        qputenv("WAGA_STATION_FILE", saved_file);
        qputenv("XDG_CONFIG_HOME", saved_xdg);
    });
    // Rows express "unset" with an empty string, so default_path has to treat an empty variable as
    // absent.
    qputenv("WAGA_STATION_FILE", explicit_file.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
    expected.replace(QLatin1Char('~'), QDir::homePath());
    QCOMPARE(StationFile::default_path(), expected);
}

QTEST_GUILESS_MAIN(TestStationFile)
#include "tst_station_file.moc"
