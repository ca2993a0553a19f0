/*
 * Tests weighing_json, which turns a w_record into the JSON object sent to receivers, and
 * json_time_text, which writes a wall-clock time from the files with the offset of the local zone.
 * initTestCase fixes TZ so the expected +01:00 and +02:00 offsets hold on any machine. fields
 * checks names, rounding, nulls and Polish text; kind checks how the weighing's kind follows from
 * its masses and second time; the time rows cross both summer-time changes.
 */
#include "core/store/texts.h"
#include "core/weighing/weighing_json.h"

#include <QJsonDocument>
#include <QtTest>

class WeighingJsonTest : public QObject
{
    Q_OBJECT

private slots:
    // The site's zone, for the offsets of the times.
    void initTestCase() { qputenv("TZ", "Europe/Warsaw"); }
    void fields();
    void times_carry_their_offset_data();
    void times_carry_their_offset();
    void kind_data();
    void kind();
};

// The object carries every field under its name, masses as the lists round
// them, optional numbers not given as null and Polish letters intact.
void WeighingJsonTest::fields()
{
    w_record r;
    r.weight_doc = QStringLiteral("12/2026");
    r.registry = QStringLiteral("GDA 1234");
    r.client_name = QString::fromUtf8("Żwirownia Łęczna");
    r.material_code = QStringLiteral("7");
    r.material_name = QString::fromUtf8("Piasek płukany");
    r.time_in = make_datetime(2026, 3, 14, 7, 5, 9);
    r.time_out = make_datetime(2026, 3, 14, 7, 40, 0);
    r.weight_in = 14020.04;
    r.weight_out = 38000.06;
    r.weight_net = 23980.02;
    r.price_net = 35.5;
    r.total_price_gross = 1047.2449;
    r.operator_name = QStringLiteral("Anna");

    // The third argument becomes the "station" field; without it the key is absent, as the last
    // check shows.
    const QJsonObject o = weighing_json(r, 1, QStringLiteral("2"));
    QCOMPARE(o.value("number").toString(), QStringLiteral("12/2026"));
    QCOMPARE(o.value("registration").toString(), QStringLiteral("GDA 1234"));
    QCOMPARE(o.value("kind").toString(), QStringLiteral("loading"));
    QCOMPARE(o.value("first_time").toString(), QStringLiteral("2026-03-14T07:05:09+01:00"));
    QCOMPARE(o.value("second_time").toString(), QStringLiteral("2026-03-14T07:40:00+01:00"));
    // Masses are rounded to one decimal: 14020.04 gives 14020.0, 38000.06 gives 38000.1, 23980.02
    // gives 23980.0.
    QCOMPARE(o.value("first_mass").toDouble(), 14020.0);
    QCOMPARE(o.value("second_mass").toDouble(), 38000.1);
    QCOMPARE(o.value("net_mass").toDouble(), 23980.0);
    // Packaging mass and gross price were never set, so they come out as JSON null rather than 0.
    QVERIFY(o.value("packaging_mass").isNull());
    QCOMPARE(o.value("net_price").toDouble(), 35.5);
    QVERIFY(o.value("gross_price").isNull());
    // The gross value keeps two decimals: 1047.2449 gives 1047.24.
    QCOMPARE(o.value("gross_value").toDouble(), 1047.24);
    QCOMPARE(o.value("client").toObject().value("name").toString(),
             QString::fromUtf8("Żwirownia Łęczna"));
    QCOMPARE(o.value("material").toObject().value("code").toString(), QStringLiteral("7"));
    QCOMPARE(o.value("operator").toString(), QStringLiteral("Anna"));
    QCOMPARE(o.value("station").toString(), QStringLiteral("2"));
    // Written and read back, nothing is lost.
    QCOMPARE(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object(), o);
    QVERIFY(!weighing_json(r, 1).contains("station"));
}

// A second_minutes of -1 leaves time_out unset. A first mass below the second is loading, above it
// unloading. A first mass of 0 is single. No second time is open, whatever the masses.
void WeighingJsonTest::kind_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<int>("second_minutes"); // -1: not weighed a second time
    QTest::addColumn<QString>("kind");
    QTest::newRow("loading") << 14000.0 << 38000.0 << 30 << "loading";
    QTest::newRow("unloading") << 38000.0 << 14000.0 << 30 << "unloading";
    QTest::newRow("single") << 0.0 << 20000.0 << 0 << "single";
    QTest::newRow("open") << 14000.0 << 0.0 << -1 << "open";
}

void WeighingJsonTest::kind()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(int, second_minutes);
    QFETCH(QString, kind);
    w_record r;
    r.time_in = make_datetime(2026, 3, 14, 7);
    if (second_minutes >= 0)
        r.time_out = r.time_in.addSecs(60 * second_minutes);
    r.weight_in = first;
    r.weight_out = second;
    const QJsonObject o = weighing_json(r, 0);
    QCOMPARE(o.value("kind").toString(), kind);
    // second_time is null exactly when the record has no time_out.
    QCOMPARE(o.value("second_time").isNull(), second_minutes < 0);
}

// The wall clock of the files with the offset the site's zone had then
// (RFC 3339), across the changes of summer time.
void WeighingJsonTest::times_carry_their_offset_data()
{
    QTest::addColumn<QDateTime>("wall_clock");
    QTest::addColumn<QString>("text");
    QTest::newRow("winter") << make_datetime(2026, 1, 2, 8) << "2026-01-02T08:00:00+01:00";
    QTest::newRow("summer") << make_datetime(2026, 7, 2, 8) << "2026-07-02T08:00:00+02:00";
    // One second before the spring change the offset is still +01:00; at 03:00 it is +02:00. After
    // the autumn change, 04:00 is back at +01:00.
    QTest::newRow("before the spring change")
        << make_datetime(2026, 3, 29, 1, 59, 59) << "2026-03-29T01:59:59+01:00";
    QTest::newRow("after the spring change")
        << make_datetime(2026, 3, 29, 3) << "2026-03-29T03:00:00+02:00";
    QTest::newRow("after the autumn change")
        << make_datetime(2026, 10, 25, 4) << "2026-10-25T04:00:00+01:00";
}

void WeighingJsonTest::times_carry_their_offset()
{
    QFETCH(QDateTime, wall_clock);
    QFETCH(QString, text);
    QCOMPARE(json_time_text(wall_clock), text);
    w_record r;
    r.time_in = r.time_out = wall_clock;
    // The object's second_time is the same text json_time_text gives.
    QCOMPARE(weighing_json(r, 0).value("second_time").toString(), text);
}

QTEST_GUILESS_MAIN(WeighingJsonTest)
#include "tst_weighing_json.moc"
