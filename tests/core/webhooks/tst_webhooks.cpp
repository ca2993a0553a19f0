// The webhooks without a receiver: the site's file, the secret's file, the
// signature and the station's outbox.

#include "core/serve/webhook_delivery.h"
#include "core/store/data_lock.h"
#include "core/webhooks/webhook_config.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/webhooks/webhook_queue.h"
#include "support/core/operation_catalogue.h"
#include "support/core/station_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a minimal loading record whose fields all follow from n: n=3 gives document "3/2026",
// registration "WZ 3" and net 3000. Two different n therefore give distinct bodies and ids, while
// the same n rebuilds an equal record, which the tests pass to webhook_body and webhook_id to get
// the expected values.
w_record weighing(int n)
{
    w_record r;
    r.weight_doc = QStringLiteral("%1/2026").arg(n);
    r.registry = QStringLiteral("WZ %1").arg(n);
    r.weight_net = 1000 * n;
    r.weight_type = w_record::Loading;
    return r;
}

} // namespace

// Each slot makes its own StationFixture or temporary folder, so no test sees a config, secret or
// outbox file left by another.
class TstWebhooks : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the bytes of the site's webhook file, the status webhook_config_read must
    // return, the addresses it must keep in order, and what webhooks_wanted must then say about
    // the data folder.
    void config_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("wanted");
        const QStringList two{"http://127.0.0.1:8080/a", "https://k.example/w?x=1"};
        // A ";" comment line, a section header, CRLF line ends and spaces around "=" are all
        // accepted, and the keys url and url2 both name addresses, kept in file order.
        QTest::newRow("two addresses") << QByteArray("; adresy\r\n[webhooki]\r\nurl=http://"
                                                     "127.0.0.1:8080/a\r\nurl2 = "
                                                     "https://k.example/w?x=1\r\n")
                                       << int(WebhookConfigStatus::Loaded) << two << true;
        // The same address under url and url1 is kept once.
        QTest::newRow("one twice")
            << QByteArray("url=http://a.example/\nurl1=http://a.example/\n")
            << int(WebhookConfigStatus::Loaded) << QStringList{"http://a.example/"} << true;
        // A file that loads but names no address counts as not wanted, so nothing is queued.
        QTest::newRow("none named") << QByteArray("[webhooki]\r\n")
                                    << int(WebhookConfigStatus::Loaded) << QStringList{} << false;
        // A site half-way through setting up still keeps its weighings.
        QTest::newRow("not http") << QByteArray("url=ftp://a.example/\r\n")
                                  << int(WebhookConfigStatus::Damaged) << QStringList{} << true;
        QTest::newRow("no host") << QByteArray("url=http:///x\r\n")
                                 << int(WebhookConfigStatus::Damaged) << QStringList{} << true;
        // Only url-style keys are known; another key, or a line with no "=", damages the whole
        // file.
        QTest::newRow("unknown key") << QByteArray("adres=http://a.example/\r\n")
                                     << int(WebhookConfigStatus::Damaged) << QStringList{} << true;
        QTest::newRow("no key=value") << QByteArray("http://a.example/\r\n")
                                      << int(WebhookConfigStatus::Damaged) << QStringList{} << true;
    }
    // Checks status, addresses, error text and webhooks_wanted together, and for a damaged file
    // expects the config to keep no address at all.
    void config()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QStringList, urls);
        QFETCH(bool, wanted);
        StationFixture f;
        // The fixture starts with no webhook file, so before the put nothing is wanted.
        QVERIFY(!webhooks_wanted(f.station.data.dir));
        f.dir.put(WebhookConfig::file_name(), content);
        WebhookConfig config;
        QString error;
        QCOMPARE(
            int(webhook_config_read(f.dir.data_file(WebhookConfig::file_name()), &config, &error)),
            status);
        QCOMPARE(config.urls, urls);
        // The error text is filled exactly when the status is not Loaded.
        QCOMPARE(error.isEmpty(), status == int(WebhookConfigStatus::Loaded));
        QCOMPARE(webhooks_wanted(f.station.data.dir), wanted);
    }

    // The mode column is an octal permission set. The secret is accepted only with no group or
    // other bits, owner read-only included, and trailing whitespace is trimmed: "s3cret \n" gives
    // "s3cret". A file of only a line end gives an empty secret.
    void secret_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("owner only") << QByteArray("s3cret \n") << 0600 << QByteArray("s3cret");
        QTest::newRow("owner reads only") << QByteArray("s3cret") << 0400 << QByteArray("s3cret");
        QTest::newRow("group reads") << QByteArray("s3cret\n") << 0640 << QByteArray();
        QTest::newRow("others read") << QByteArray("s3cret\n") << 0604 << QByteArray();
        QTest::newRow("group writes") << QByteArray("s3cret\n") << 0620 << QByteArray();
        QTest::newRow("empty") << QByteArray("\n") << 0600 << QByteArray();
    }
    // Turns each octal bit the table uses into QFile permissions, because QFile::setPermissions
    // takes flags rather than a mode number.
    void secret()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QByteArray, secret);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sekret"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QFile::Permissions p;
        if (mode & 0400)
            p |= QFile::ReadOwner | QFile::ReadUser;
        if (mode & 0200)
            p |= QFile::WriteOwner | QFile::WriteUser;
        if (mode & 0040)
            p |= QFile::ReadGroup;
        if (mode & 0020)
            p |= QFile::WriteGroup;
        if (mode & 0004)
            p |= QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, p));
        QString error;
        QCOMPARE(webhook_secret_read(path, &error), secret);
        // An empty result is a refusal and must come with an error; an accepted secret leaves the
        // error empty.
        QCOMPARE(error.isEmpty(), !secret.isEmpty());
        // A secret file that does not exist also yields an empty secret.
        QVERIFY(webhook_secret_read(dir.filePath(QStringLiteral("brak")), &error).isEmpty());
    }

    // `waga serve` sends only what a site asked for, and never unsigned.
    void start_of_the_sender_data()
    {
        // Rows give whether a webhook file exists, the secret file's mode, and whether
        // start_webhook_delivery must return a sender and whether it must set an error.
        QTest::addColumn<bool>("configured");
        QTest::addColumn<int>("secret_mode"); // 0: no secret given
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("refused");
        // With no webhooks configured there is no sender, but also no error: an unconfigured site
        // is not a fault.
        QTest::newRow("no webhooks") << false << 0 << false << false;
        QTest::newRow("no secret") << true << 0 << false << true;
        QTest::newRow("secret others read") << true << 0644 << false << true;
        QTest::newRow("secret owner only") << true << 0600 << true << false;
    }
    // Writes a config and, for a non-zero mode, a secret file. It then checks that only the
    // configured site with an owner-only secret gets a sender.
    void start_of_the_sender()
    {
        QFETCH(bool, configured);
        QFETCH(int, secret_mode);
        QFETCH(bool, started);
        QFETCH(bool, refused);
        StationFixture f;
        if (configured)
            f.dir.put(WebhookConfig::file_name(), "url=http://127.0.0.1:9/\r\n");
        QTemporaryDir dir;
        QString secret_path;
        if (secret_mode) {
            secret_path = dir.filePath(QStringLiteral("sekret"));
            QFile file(secret_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("s3cret\n");
            file.close();
            QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
            // Any group or other read bit in the row's mode adds both read flags; 0644 is the row
            // that uses this.
            if (secret_mode & 0044)
                p |= QFile::ReadGroup | QFile::ReadOther;
            QVERIFY(QFile::setPermissions(secret_path, p));
        }
        QString error;
        const auto delivery = start_webhook_delivery(f.station.data.dir, secret_path, &error);
        QCOMPARE(delivery != nullptr, started);
        QCOMPARE(!error.isEmpty(), refused);
    }

    // The result is "sha256=" followed by the lowercase hex HMAC of the body under the key.
    void signature()
    {
        // The HMAC-SHA256 test vector every receiver's library agrees on.
        QCOMPARE(webhook_signature("The quick brown fox jumps over the lazy dog", "key"),
                 QByteArray("sha256="
                            "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"));
    }

    // With no webhook file, and then with a file that names no address, weighing_stored queues
    // nothing (affected 0). No outbox is found in the folder and none is created on disk.
    void nothing_kept_without_configuration()
    {
        StationFixture f;
        WebhookQueue queue(f.station, QStringLiteral("stanowisko-1"));
        QCOMPARE(queue.weighing_stored(weighing(1)).affected, 0);
        f.dir.put(WebhookConfig::file_name(), "[webhooki]\r\n");
        QCOMPARE(queue.weighing_stored(weighing(2)).affected, 0);
        QVERIFY(WebhookOutbox::outboxes_in(f.station.data.dir).isEmpty());
        QVERIFY(!QFile::exists(queue.outbox_path()));
    }

    // Every body comes back as it went in, in order, with its own id; a line
    // a crash cut short is never read as a body.
    void outbox_keeps_bodies_whole()
    {
        StationFixture f;
        f.dir.put(WebhookConfig::file_name(), "url=http://127.0.0.1:9/\r\n");
        // The station name holds a dot and a space. Below, the outbox file name and each id prefix
        // show both turned into underscores: "waga.biuro 2" gives "waga_biuro_2".
        WebhookQueue queue(f.station, QStringLiteral("waga.biuro 2"));
        w_record odd = weighing(2);
        // Tab, quote, CR LF, a percent escape and a character outside the BMP: everything a
        // line-per-body file has to carry without splitting or altering it.
        odd.registry = QString::fromUtf8("ŁÓDŹ\t\"1\"\r\n%41 😀");
        QVERIFY(queue.weighing_stored(weighing(1)).ok());
        QVERIFY(queue.weighing_stored(odd).ok());
        QCOMPARE(WebhookOutbox::outboxes_in(f.station.data.dir), QStringList{queue.outbox_path()});
        QVERIFY(queue.outbox_path().endsWith(QLatin1String("/webhooki_waga_biuro_2.txt")));

        const WebhookOutbox outbox(f.station.data.dir, QStringLiteral("waga.biuro 2"));
        const QByteArray whole = f.dir.get(QStringLiteral("webhooki_waga_biuro_2.txt"));
        // Appends 30 bytes taken from 40 to 10 bytes before the file's end: a piece of the last
        // line with no line end, as an interrupted write would leave. Reading must count it as one
        // unreadable line and not turn it into a third item.
        f.dir.put(QStringLiteral("webhooki_waga_biuro_2.txt"), whole + whole.right(40).left(30));
        QList<WebhookItem> items;
        int unreadable = 0;
        QVERIFY(outbox.read(&items, &unreadable).ok());
        QCOMPARE(unreadable, 1);
        QCOMPARE(items.size(), 2);
        // webhook_body rebuilds the exact bytes that were queued, so each read body can be
        // compared in full.
        QCOMPARE(items[0].body, webhook_body(weighing(1), 0, QStringLiteral("waga.biuro 2")));
        QCOMPARE(items[1].body, webhook_body(odd, 0, QStringLiteral("waga.biuro 2")));
        QVERIFY(items[0].id != items[1].id);
        QVERIFY(items[0].id.startsWith(QLatin1String("waga_biuro_2-")));
    }

    // Another station's long change keeps the body out of the outbox for a
    // while: it waits, and goes in before the next one, never lost.
    void body_held_while_the_folder_is_locked()
    {
        StationFixture f;
        f.dir.put(WebhookConfig::file_name(), "url=http://127.0.0.1:9/\r\n");
        WebhookQueue queue(f.station, QStringLiteral("s1"));
        // Makes the data lock refuse the folder, so the outbox cannot be written while the refusal
        // lasts.
        DataLock::refuse_folder(f.station.data.dir,
                                StoreError::of_file(f.station.data.dir, QStringLiteral("zajęty")));
        // The store reports failure, yet the body is held in the queue instead of being dropped:
        // held() is 1.
        QVERIFY(!queue.weighing_stored(weighing(1)).ok());
        QCOMPARE(queue.held(), 1);
        DataLock::clear_refusals();
        // Once the folder is free, flush writes the held body and reports 1 affected, before the
        // second weighing is stored.
        QCOMPARE(queue.flush().affected, 1);
        QVERIFY(queue.weighing_stored(weighing(2)).ok());
        QCOMPARE(queue.held(), 0);
        QList<WebhookItem> items;
        QVERIFY(WebhookOutbox(f.station.data.dir, QStringLiteral("s1")).read(&items).ok());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].body, webhook_body(weighing(1), 0, QStringLiteral("s1")));
        QCOMPARE(items[1].body, webhook_body(weighing(2), 0, QStringLiteral("s1")));
    }

    // Only what every address took leaves the outbox; the cut line goes to
    // the set-aside file, not away.
    void compaction_keeps_what_waits()
    {
        StationFixture f;
        // The url key repeated with two different addresses gives two receivers; progress is then
        // tracked for each address apart.
        f.dir.put(WebhookConfig::file_name(), "url=http://a.example/\r\nurl=http://b.example/\r\n");
        WebhookQueue queue(f.station, QStringLiteral("s1"));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(queue.weighing_stored(weighing(n)).ok());
        const WebhookOutbox outbox(f.station.data.dir, QStringLiteral("s1"));
        QList<WebhookItem> items;
        QVERIFY(outbox.read(&items).ok());
        // The line is appended after the items were read, so it is none of them and does not parse
        // as an outbox line.
        f.dir.put(QStringLiteral("webhooki_s1.txt"),
                  f.dir.get(QStringLiteral("webhooki_s1.txt")) + "cut\tshort\r\n");
        const QStringList urls{"http://a.example/", "http://b.example/"};
        // Item 0 ends up settled at both addresses: delivered to a, set aside for b. Item 1 still
        // waits for b, and item 2 still waits for a. So compaction can drop item 0 and moves the
        // cut line aside: two lines leave, and affected is 2.
        QVERIFY(outbox.mark_delivered(urls[0], items[0].id).ok());
        QVERIFY(outbox.mark_delivered(urls[0], items[1].id).ok());
        QVERIFY(outbox.set_aside(urls[1], items[0], QStringLiteral("HTTP 422 nie")).ok());
        QVERIFY(outbox.set_aside(urls[1], items[2], QStringLiteral("HTTP 404 brak")).ok());
        QCOMPARE(outbox.compact(urls).affected, 2);

        QList<WebhookItem> left;
        int unreadable = 0;
        QVERIFY(outbox.read(&left, &unreadable).ok());
        // Items 1 and 2 survive unchanged and in order, and the cut line no longer reads as
        // unreadable.
        QCOMPARE(left, (QList<WebhookItem>{items[1], items[2]}));
        QCOMPARE(unreadable, 0);
        QHash<QString, QSet<QString>> done;
        // Progress survives only for the remaining items, and a set-aside item counts as done for
        // its address, as items[2] does for b.
        QVERIFY(outbox.read_progress(&done).ok());
        QCOMPARE(done.value(urls[0]), QSet<QString>{items[1].id});
        QCOMPARE(done.value(urls[1]), QSet<QString>{items[2].id});
        // Still a refusal, which a person may take back to send it again.
        QVERIFY(f.dir.get(QStringLiteral("webhooki_s1.wyslane.txt")).contains("\r\n-\thttp"));
        // The set-aside file keeps the refusal reason, the id of the item that was refused and the
        // cut line, so nothing removed from the outbox is lost.
        const QByteArray aside = f.dir.get(QStringLiteral("webhooki_s1.odlozone.txt"));
        QVERIFY(aside.contains("HTTP 422 nie"));
        QVERIFY(aside.contains(items[0].id.toUtf8()));
        QVERIFY(aside.contains("cut\tshort"));
        // The side files written next to the outbox are not themselves reported as outboxes.
        QCOMPARE(WebhookOutbox::outboxes_in(f.station.data.dir).size(), 1);
    }

    // A finished weighing edited, corrected or deleted through the program's
    // operations: the receivers hear of it with the event's kind, in the
    // change's own operation, under an id of its own that the same change
    // keeps; a change whose line cannot be written is not made.
    void changes_reach_the_webhooks_data()
    {
        // Each row names an operation in the catalogue, the event kind its body must carry and the
        // first mass expected in it. Only the mass correction changes the first mass (14500
        // against 14200).
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("event");
        QTest::addColumn<double>("first_mass"); // in the body
        QTest::newRow("edit") << "edit_finished_sent_on"
                              << "weighing.edited" << 14200.0;
        QTest::newRow("correction") << "edit_finished_mass_sent_on"
                                    << "weighing.corrected" << 14500.0;
        QTest::newRow("deletion") << "delete_finished_sent_on"
                                  << "weighing.deleted" << 14200.0;
    }
    // Runs each operation twice in fresh folders built from the same fixture, then requires equal
    // ids. The id must therefore come from the change itself, not from the run. event.mid(9) drops
    // "weighing." so the id ends in "edited", "corrected" or "deleted", and the document's slash
    // appears as an underscore.
    void changes_reach_the_webhooks()
    {
        QFETCH(QString, operation);
        QFETCH(QString, event);
        QFETCH(double, first_mass);
        QStringList ids;
        for (int run = 0; run < 2; ++run) {
            QTemporaryDir dir;
            const QString data = dir.path() + QStringLiteral("/dane/");
            catalogue::write_fixture(data);
            catalogue::Probe probe(dir.path());
            QVERIFY(catalogue::operations().value(operation)(probe.station));
            QList<WebhookItem> items;
            QVERIFY(WebhookOutbox(data, catalogue::sent_on_host()).read(&items).ok());
            QCOMPARE(items.size(), 1);
            const QJsonObject body = QJsonDocument::fromJson(items[0].body).object();
            QCOMPARE(body.value("event").toString(), event);
            QCOMPARE(body.value("number").toString(), QStringLiteral("dw-3/2026"));
            QCOMPARE(body.value("first_mass").toDouble(), first_mass);
            QVERIFY(body.value("event_time").toString().startsWith("2026-12-12T10:00:00"));
            QVERIFY2(items[0].id.startsWith("probe-20261212060000-20261212063000-dw-3_2026-" +
                                            event.mid(9) + "-"),
                     qPrintable(items[0].id));
            ids << items[0].id;
        }
        QCOMPARE(ids[0], ids[1]);

        // The outbox cannot be written: the change is not made either.
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/dane/");
        catalogue::write_fixture(data);
        QFile month(data + "202612.txt");
        QVERIFY(month.open(QIODevice::ReadOnly));
        const QByteArray before = month.readAll();
        month.close();
        QVERIFY(QDir().mkpath(WebhookOutbox(data, catalogue::sent_on_host()).path()));
        catalogue::Probe probe(dir.path());
        QVERIFY(!catalogue::operations().value(operation)(probe.station));
        QVERIFY(month.open(QIODevice::ReadOnly));
        QCOMPARE(month.readAll(), before);
    }

    // The plain stored weighing says so too, and keeps the id it always had.
    void stored_weighing_names_its_event()
    {
        StationFixture f;
        f.dir.put(WebhookConfig::file_name(), "[webhooki]\r\nurl=http://127.0.0.1:1/w\r\n");
        WebhookQueue queue(f.station, QStringLiteral("stanowisko-1"));
        QVERIFY(queue.weighing_stored(weighing(7)).ok());
        QList<WebhookItem> items;
        QVERIFY(
            WebhookOutbox(f.station.data.dir, QStringLiteral("stanowisko-1")).read(&items).ok());
        QCOMPARE(items.size(), 1);
        // A plain stored weighing's id is webhook_id of station and record, with no event kind in
        // it, unlike the change ids above.
        QCOMPARE(items[0].id, webhook_id(QStringLiteral("stanowisko-1"), weighing(7)));
        QCOMPARE(QJsonDocument::fromJson(items[0].body).object().value("event").toString(),
                 QStringLiteral("weighing.stored"));
    }
};

QTEST_GUILESS_MAIN(TstWebhooks)
#include "tst_webhooks.moc"
