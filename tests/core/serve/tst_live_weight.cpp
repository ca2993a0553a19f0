#include "support/core/station_fixture.h"

#include "core/serve/live_weight.h"
#include "core/store/text_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

// The live weight of `waga serve`: the weight file as a station without an
// indicator shows it, and "no data" whenever no writer keeps it changing.
class TestLiveWeight : public QObject
{
    Q_OBJECT

private slots:
    void follows_a_changing_file();
    void counts_in_the_display_unit();
};

namespace {

QString json_of(const LiveWeight::Snapshot &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(LiveWeight::to_json(snapshot)).toJson(QJsonDocument::Compact));
}

void put_line(const StationFixture &f, const QString &line)
{
    QVERIFY(write_transient_lines(f.station.data.rs(), {line}).ok());
}

} // namespace

void TestLiveWeight::follows_a_changing_file()
{
    StationFixture f;
    LiveWeight live(f.station, StationFile{});
    QSignalSpy changes(&live, &LiveWeight::changed);
    const QString none =
        R"({"data":false,"display":"- - - - -","mass":null,"steady":false,"unit":"kg"})";

    // No file yet: no data, and nothing to announce.
    QCOMPARE(json_of(live.current()), none);
    live.tick();
    QCOMPARE(changes.count(), 0);

    // A file left behind by a writer gone: its weight is no reading.
    put_line(f, QStringLiteral("  4000 kg"));
    live.tick();
    QCOMPARE(json_of(live.current()), none);

    // The writer runs: the weight at once, steady after three equal readings
    // (the station file's default), each step announced once.
    put_line(f, QStringLiteral("  1234 kg"));
    live.tick();
    QCOMPARE(
        json_of(live.current()),
        QStringLiteral(R"({"data":true,"display":"1234","mass":1234,"steady":false,"unit":"kg"})"));
    live.tick();
    QCOMPARE(live.current().steady, false);
    live.tick();
    QCOMPARE(live.current().steady, true);
    QCOMPARE(changes.count(), 2);
    put_line(f, QStringLiteral("  1250 kg"));
    live.tick();
    QCOMPARE(live.current().display, QStringLiteral("1250"));
    QCOMPARE(live.current().steady, false);
    QCOMPARE(changes.count(), 3);
    QCOMPARE(changes.last().at(0).value<LiveWeight::Snapshot>().display, QStringLiteral("1250"));

    // The writer stops: once the file is stale the weight goes.
    for (int t = 0; t < WeightFileReader::kStaleTicks; ++t)
        live.tick();
    QCOMPARE(json_of(live.current()), none);

    // It comes back; then the file goes altogether.
    put_line(f, QStringLiteral("   980 kg"));
    live.tick();
    QCOMPARE(live.current().display, QStringLiteral("980"));
    QVERIFY(live.current().data);
    QVERIFY(QFile::remove(f.station.data.rs()));
    for (int t = 0; t < WeightFileReader::kStaleTicks; ++t)
        live.tick();
    QCOMPARE(json_of(live.current()), none);
}

void TestLiveWeight::counts_in_the_display_unit()
{
    StationFixture f;
    f.station.settings.Masa_w_Mg = true;
    f.station.settings.Ilosc_miejsc_dziesietnych = 2;
    f.station.settings.frame_log = true;
    LiveWeight live(f.station, StationFile{});
    put_line(f, QStringLiteral("  0 kg"));
    live.tick();
    put_line(f, QStringLiteral(" 12345 kg"));
    live.tick();
    QCOMPARE(json_of(live.current()),
             QStringLiteral(
                 R"({"data":true,"display":"12.35","mass":12.35,"steady":false,"unit":"Mg"})"));
    // This is no station: it keeps no frame log in the shared folder.
    QVERIFY(!QFile::exists(f.station.data.log()));
}

QTEST_GUILESS_MAIN(TestLiveWeight)
#include "tst_live_weight.moc"
