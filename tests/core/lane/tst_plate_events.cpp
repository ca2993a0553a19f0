/*
 * Checks how plate events pushed by cameras are read and delivered. forms runs parse_plate_event
 * over a table of JSON, ISAPI XML and multipart bodies, and expects either the plate (and the
 * picture, where one is sent) or a refusal whose text holds a given word. The end-to-end test
 * starts a LaneStation whose receiver listens on a port the system picks, brings the controller to
 * Identifying through its entry loop, posts events with QNetworkAccessManager, and follows the one
 * good event through identification and weighing into the month file and the stored picture.
 */
#include "core/devices/weighing_pictures.h"
#include "core/lane/lane_station.h"
#include "core/lane/plate_event.h"
#include "core/scale/live_scale.h"
#include "core/store/record_file.h"
#include "support/core/station_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

// Registrations pushed by cameras: the two forms understood, the refusals,
// and an event posted by a real HTTP client to the lane module's receiver
// reaching the lane and the weighing's record.
namespace {

// Picture bytes shared by every case that carries a picture: forms compares the parsed picture
// with them, and the end-to-end test compares the saved picture file with them.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0jpeg-bytes\xFF\xD9", 16);

// Builds a camera alert with the given event type and plate; the table expects only type ANPR to
// be accepted and an empty plate to be refused.
QByteArray isapi_xml(const char *type, const char *plate)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<EventNotificationAlert version=\"2.0\" "
                      "xmlns=\"http://www.isapi.org/ver20/XMLSchema\">\r\n"
                      "<ipAddress>192.168.1.64</ipAddress>\r\n<portNo>80</portNo>\r\n"
                      "<protocol>HTTP</protocol>\r\n<channelID>1</channelID>\r\n"
                      "<dateTime>2026-12-14T02:10:00+01:00</dateTime>\r\n"
                      "<activePostCount>1</activePostCount>\r\n<eventType>") +
           type +
           "</eventType>\r\n<eventState>active</eventState>\r\n"
           "<eventDescription>ANPR</eventDescription>\r\n<ANPR>\r\n<country>PL</country>\r\n"
           "<licensePlate>" +
           plate +
           "</licensePlate>\r\n<confidenceLevel>95</confidenceLevel>\r\n</ANPR>\r\n"
           "</EventNotificationAlert>\r\n";
}

// The boundary wagaB matches the one the tests put in the content type. Example: chopped(9) drops
// "wagaB--\r\n" from the end, so the body stops at "\r\n--" with no closing boundary and the
// parser refuses it.
QByteArray multipart(const QByteArray &xml, const QByteArray &jpeg)
{
    return "--wagaB\r\nContent-Disposition: form-data; name=\"anpr.xml\"; filename=\"anpr.xml\"\r\n"
           "Content-Type: text/xml\r\n\r\n" +
           xml +
           "\r\n--wagaB\r\nContent-Disposition: form-data; name=\"licensePlatePicture.jpg\"; "
           "filename=\"licensePlatePicture.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
           jpeg + "\r\n--wagaB--\r\n";
}

} // namespace

class TstPlateEvents : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void an_event_posted_reaches_the_lane_and_the_record();
};

// Each row gives a content type and a body, then either the plate expected back with whether the
// picture comes through, or an empty plate and a word the refusal must hold.
void TstPlateEvents::forms_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("plate"); // empty: refused
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("refusal"); // a word the refusal must hold

    const QByteArray mp = "multipart/form-data; boundary=wagaB";
    // The plate is sent as "kr 12345" and expected as "KR 12345": letters are raised and the space
    // kept; the base64 picture decodes to kJpeg.
    QTest::newRow("json") << QByteArray("application/json")
                          << QByteArray(R"({"plate":"kr 12345","camera":"brama","picture":")" +
                                        kJpeg.toBase64() + "\"}")
                          << "KR 12345" << true << QString();
    // A charset parameter after the media type is still accepted.
    QTest::newRow("json, plate alone")
        << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"plate":"WA1234"})")
        << "WA1234" << false << QString();
    QTest::newRow("json without plate")
        << QByteArray("application/json") << QByteArray(R"({"camera":"brama"})") << QString()
        << false << "plate";
    // A plate given as a JSON number is refused like a missing one.
    QTest::newRow("json, plate a number")
        << QByteArray("application/json") << QByteArray(R"({"plate":12345})") << QString() << false
        << "plate";
    QTest::newRow("json cut short")
        << QByteArray("application/json") << QByteArray(R"({"plate":"KR)") << QString() << false
        << "JSON";
    QTest::newRow("json, picture no jpeg")
        << QByteArray("application/json") << QByteArray(R"({"plate":"KR1","picture":"aGVsbG8="})")
        << QString() << false << "picture";
    // The JSON escape puts a real tab character inside the plate, and the refusal names the
    // character.
    QTest::newRow("json, tab in plate")
        << QByteArray("application/json") << QByteArray("{\"plate\":\"KR\\t1\"}") << QString()
        << false << "znak";
    // An 18-character plate is refused, and the refusal mentions 15.
    QTest::newRow("json, plate too long")
        << QByteArray("application/json") << QByteArray(R"({"plate":"KR1234567890123456"})")
        << QString() << false << "15";
    QTest::newRow("isapi xml") << QByteArray("application/xml") << isapi_xml("ANPR", "GD 7788A")
                               << "GD 7788A" << false << QString();
    QTest::newRow("isapi, other event")
        << QByteArray("application/xml") << isapi_xml("VMD", "GD 7788A") << QString() << false
        << "ANPR";
    // text/xml is accepted as well as application/xml; the ANPR event with an empty plate is what
    // gets refused.
    QTest::newRow("isapi, empty plate")
        << QByteArray("text/xml") << isapi_xml("ANPR", "") << QString() << false << "brak";
    QTest::newRow("isapi multipart with picture")
        << mp << multipart(isapi_xml("ANPR", "PO 55K1"), kJpeg) << "PO 55K1" << true << QString();
    QTest::newRow("multipart without end")
        << mp << multipart(isapi_xml("ANPR", "PO 55K1"), kJpeg).chopped(9) << QString() << false
        << "multipart";
    // A form whose first part is not the event XML is refused with a word about XML.
    QTest::newRow("form without xml")
        << mp << multipart("<other/>", kJpeg) << QString() << false << "XML";
    // An unknown media type is refused, and the refusal names it.
    QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("KR 12345") << QString()
                                << false << "text/plain";
}

// Every row checks all four things; for accepted rows refusal is empty and contains("") always
// holds, so the last check binds only refused rows.
void TstPlateEvents::forms()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(QString, plate);
    QFETCH(bool, picture);
    QFETCH(QString, refusal);
    const PlateParse p = parse_plate_event(type, body);
    QCOMPARE(p.event.plate, plate);
    QCOMPARE(p.event.picture == kJpeg, picture);
    QCOMPARE(p.ok(), refusal.isEmpty());
    QVERIFY2(p.error.contains(refusal), qPrintable(p.error));
}

void TstPlateEvents::an_event_posted_reaches_the_lane_and_the_record()
{
    StationFixture f;
    f.station.operator_name = QStringLiteral("JAN");
    f.station.settings.Format_dokumentu_wagowego = QStringLiteral("%n%/%m%/%y%");
    f.dir.put(QStringLiteral("nast_dok.txt"), "7\r\n2026-12-12\r\n");
    f.dir.put(QStringLiteral("vat.txt"), "23\r\n");
    // The lane lets in only vehicles the site knows.
    f.dir.put(QStringLiteral("pojazdy.txt"), "PO 55K1\tNOWAK\tFIRMA\t\t7\t\t\t\t\r\n");
    f.dir.put(QStringLiteral("pojazdy_tara.txt"), "PO 55K1\t\t7000\t2026-12-01, 08:00:00\r\n");
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live(f.station, log);
    LaneConfig config;
    // Port 0 lets the system choose, and plate_port() then reports the real port, checked to be
    // non-zero below.
    config.plate_port = 0; // any free port
    config.loop_entry = 0;
    LaneStation lane(f.station, live, config);
    lane.set_store_pictures(true);
    LaneWeight weight{true, 0, true, true};
    lane.controller().weight = [&] { return weight; };
    QString why;
    QVERIFY2(lane.start(&why), qPrintable(why));
    QVERIFY(lane.plate_port() != 0);
    // The lane's I/O stands in: a truck on the entry loop waits to be known.
    lane.controller().link_changed(true, {});
    // The entry loop goes from off to on, after which the controller waits in Identifying for a
    // plate.
    lane.controller().inputs_changed({{0, false}});
    lane.controller().inputs_changed({{0, true}});
    QCOMPARE(lane.controller().state(), LaneState::Identifying);

    QNetworkAccessManager http;
    // Posts one event to /tablice on the lane's receiver and returns the reply text, writing the
    // HTTP status through status.
    auto post = [&](const QByteArray &type, const QByteArray &body, int *status) {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/tablice").arg(lane.plate_port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        QNetworkReply *reply = http.post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // On a timeout the status is left as it was, so the caller's status comparison fails
        // instead of the test hanging.
        if (!done.wait(5000))
            return QString();
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return QString::fromUtf8(reply->readAll());
    };

    // A malformed event changes nothing and says why.
    int status = 0;
    // A JSON body without a plate gets 400, the answer names the missing field, and neither the
    // controller's state nor the last plate changes.
    QString answer = post("application/json", R"({"camera":"brama"})", &status);
    QCOMPARE(status, 400);
    QVERIFY2(answer.contains(QStringLiteral("\"plate\"")), qPrintable(answer));
    QCOMPARE(lane.controller().state(), LaneState::Identifying);
    QVERIFY(lane.last_plate().plate.isEmpty());

    // The time of the good post is only logged; no limit is asserted.
    QElapsedTimer t;
    t.start();
    answer = post("multipart/form-data; boundary=wagaB",
                  multipart(isapi_xml("ANPR", "PO 55K1"), kJpeg), &status);
    const qint64 ms = t.elapsed();
    QCOMPARE(status, 200);
    // By the time the 200 reply arrives, the plate has identified the vehicle and the controller
    // has moved on to Weighing.
    QCOMPARE(lane.controller().state(), LaneState::Weighing);
    QCOMPARE(lane.controller().registration(), QStringLiteral("PO 55K1"));
    qInfo("plate event posted to the lane identified in %lld ms", ms);

    // A malformed event after it leaves the plate read as it was.
    answer = post("application/xml", "<EventNotificationAlert>", &status);
    // A broken XML body gets 400 and leaves the plate read before it in place.
    QCOMPARE(status, 400);
    QCOMPARE(lane.last_plate().plate, QStringLiteral("PO 55K1"));

    // The weighing carries the registration, its picture kept with it.
    QList<w_record> stored;
    connect(&lane, &LaneStation::weighing_stored, this,
            [&stored](const w_record &r) { stored << r; });
    // An empty string back means the weighing was accepted and stored with the identified
    // registration.
    QCOMPARE(lane.controller().take_weighing(lane.controller().identity(), 18000), QString());
    QCOMPARE(stored.size(), 1);
    const w_record record = stored.at(0);
    QCOMPARE(record.registry, QStringLiteral("PO 55K1"));
    // The month file is found by the name month_file_path gives for the clock's current time and
    // read from the fixture's folder.
    const QByteArray month =
        f.dir.get(QFileInfo(month_file_path(f.station.data, f.clock.now())).fileName());
    QVERIFY(month.contains("PO 55K1"));
    // The picture exists because set_store_pictures(true) was called; its path is derived from the
    // record's time_out and document, the second stage and the name tablica.
    QFile picture(picture_path(f.station.data, record.time_out, record.weight_doc,
                               PictureStage::Second, QStringLiteral("tablica")));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), kJpeg);
}

QTEST_GUILESS_MAIN(TstPlateEvents)
#include "tst_plate_events.moc"
