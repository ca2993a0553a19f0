#include "support/core/scale_fixture.h"

#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "core/store/text_file.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// rs.txt: one station publishes indicator 1's frames, others show them and
// fall back to no connection when the file stops changing.
namespace {

// A station without ports that shares `data` with others.
struct SharedStation
{
    FixedClock clock{make_datetime(2026, 12, 8, 10, 20, 5)};
    Station station;
    std::unique_ptr<Scale> scale;

    SharedStation(const DataFolder &data, bool reads_file)
    {
        station.data = data;
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
        station.settings.Numer_portu = Settings::kNoPort;
        scale = std::make_unique<Scale>(station, captured_weighings_store(station));
        StationFile file;
        file.read_weight_from_file = reads_file;
        scale->open_ports(file);
    }

    void frame(int kg)
    {
        // Closed by its STX, so each call completes one frame.
        const QByteArray bytes = QStringLiteral("%1 kg\r\n\x02").arg(kg, 6).toLatin1();
        scale->live().frame_assembler_feed(bytes.constData(), bytes.size(), Indicator::One);
    }
    QString first_line() const
    {
        QStringList lines;
        read_lines(station.data.rs(), &lines);
        return lines.value(0);
    }
};

} // namespace

class TestWeightFile : public QObject
{
    Q_OBJECT

private slots:
    void line_of_a_frame_data();
    void line_of_a_frame();
    void writer_keeps_to_its_interval();
    void reader_shows_the_writer_and_notices_its_silence();
    void reader_status_follows_the_file();
    void simulation_published_as_an_indicator();

private:
    QTemporaryDir dir_;
};

void TestWeightFile::line_of_a_frame_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("line");
    QTest::newRow("trailing CR LF") << "  1234 kg\r\n"
                                    << "  1234 kg";
    QTest::newRow("inner line ends keep places") << "\r12\n34 kg"
                                                 << " 12 34 kg";
    QTest::newRow("line ends only") << "\r\n"
                                    << "";
}

void TestWeightFile::line_of_a_frame()
{
    QFETCH(QString, frame);
    QFETCH(QString, line);
    QCOMPARE(weight_file_line(frame), line);
}

void TestWeightFile::writer_keeps_to_its_interval()
{
    QTemporaryDir dir;
    SharedStation writer(DataFolder{dir.path() + QLatin1Char('/')}, false);
    QStringList written;
    for (int t = 1; t <= 100; ++t) {
        writer.frame(1000 + t);
        writer.scale->tick_com_port();
        const QString line = writer.first_line();
        if (written.isEmpty() || written.constLast().section(u'@', 1) != line)
            written << QStringLiteral("%1@%2").arg(t).arg(line);
    }
    QCOMPARE(written, QStringList({"1@  1001 kg", "29@  1029 kg", "57@  1057 kg", "85@  1085 kg"}));

    // The last frame still goes out; after it, no new frame, no write: a
    // silent indicator leaves the file as it was.
    for (int t = 1; t <= WeightFileWriter::kDefaultIntervalTicks; ++t)
        writer.scale->tick_com_port();
    QCOMPARE(writer.first_line(), QStringLiteral("  1100 kg"));
    QVERIFY(QFile::remove(writer.station.data.rs()));
    for (int t = 1; t <= 100; ++t)
        writer.scale->tick_com_port();
    QVERIFY(!QFile::exists(writer.station.data.rs()));
}

void TestWeightFile::reader_shows_the_writer_and_notices_its_silence()
{
    QTemporaryDir dir;
    const DataFolder shared{dir.path() + QLatin1Char('/')};
    SharedStation writer(shared, false);
    SharedStation reader(shared, true);
    QVERIFY(reader.scale->reads_weight_file());
    reader.scale->activate();

    // 200 ms reader ticks against 9 ms writer ticks; the load grows all along.
    int kg = 0;
    auto run = [&](int reader_ticks, bool writer_alive) {
        for (int r = 0; r < reader_ticks; ++r) {
            for (int t = 0; t < 22; ++t) {
                if (writer_alive)
                    writer.frame(kg += 10);
                writer.scale->tick_com_port();
            }
            reader.scale->tick_weight_file();
        }
    };
    run(1, true);
    // The file was there before the reader had seen it change.
    QCOMPARE(reader.scale->live().display_text(), QStringLiteral("- - - - -"));
    run(3, true);
    const QString published = writer.first_line().trimmed();
    QCOMPARE(reader.scale->live().display_text() + " kg", published);
    QCOMPARE(reader.scale->indicator_status(Indicator::One), QStringLiteral("<serwer>"));

    // The writer stops; its last frame goes out at the end of its interval.
    for (int t = 0; t < WeightFileWriter::kDefaultIntervalTicks; ++t)
        writer.scale->tick_com_port();
    const QString last = writer.first_line().trimmed();
    QVERIFY(last != published);
    // That weight stays for 3 s after the reader saw it, then goes.
    run(WeightFileReader::kStaleTicks, false);
    QCOMPARE(reader.scale->live().display_text() + " kg", last);
    run(1, false);
    QCOMPARE(reader.scale->live().display_text(), QStringLiteral("- - - - -"));

    run(2, true);
    QCOMPARE(reader.scale->live().display_text() + " kg", writer.first_line().trimmed());
}

void TestWeightFile::reader_status_follows_the_file()
{
    QTemporaryDir dir;
    SharedStation reader(DataFolder{dir.path() + QLatin1Char('/')}, true);
    QSignalSpy status(reader.scale.get(), &Scale::indicator_status_changed);
    const QString rs = reader.station.data.rs();

    for (int r = 0; r < 3; ++r)
        reader.scale->tick_weight_file();
    QCOMPARE(reader.scale->indicator_status(Indicator::One), QStringLiteral("błąd odczytu pliku"));

    QVERIFY(write_lines(rs, {}).ok());
    reader.scale->tick_weight_file();
    QCOMPARE(reader.scale->indicator_status(Indicator::One), QStringLiteral("<serwer>"));
    QVERIFY(write_lines(rs, {QStringLiteral("  1234 kg"), QStringLiteral("  9999 kg")}).ok());
    reader.scale->tick_weight_file();
    QCOMPARE(reader.scale->live().display_text(), QStringLiteral("1234"));
    reader.scale->tick_weight_file();

    // One signal per change of the text, not one per tick.
    QCOMPARE(status.size(), 2);
}

// A station without an indicator (the demo's) publishes its simulated
// weight as an indicator would, fresh all the time, so another station
// (and the page of `waga serve`) shows it live.
void TestWeightFile::simulation_published_as_an_indicator()
{
    QTemporaryDir dir;
    const DataFolder shared{dir.path() + QLatin1Char('/')};
    SharedStation writer(shared, false);
    SharedStation reader(shared, true);
    writer.scale->activate();
    reader.scale->activate();
    writer.scale->live().simulate_step(100);
    writer.scale->live().simulate_step(100);
    // Long past the reader's patience with a file that does not change.
    for (int r = 0; r < 3 * WeightFileReader::kStaleTicks; ++r) {
        for (int t = 0; t < 22; ++t)
            writer.scale->tick_com_port();
        reader.scale->tick_weight_file();
        QTest::qWait(2); // the file's time, which the reader watches, moves on
    }
    QCOMPARE(reader.scale->live().display_text(), QStringLiteral("200"));
    QCOMPARE(reader.scale->indicator_status(Indicator::One), QStringLiteral("<serwer>"));
}

QTEST_GUILESS_MAIN(TestWeightFile)
#include "tst_weight_file.moc"
