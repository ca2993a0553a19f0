// The webhooks against a receiver of ours on loopback
// (tests/support/scripts/webhook_receiver.py), sent by the sender as a
// process of its own (waga_webhook_sender) that the tests kill and start
// again. The receiver checks each signature and records each delivery id.

#include "core/webhooks/webhook_config.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/webhooks/webhook_queue.h"
#include "core/webhooks/webhook_state.h"
#include "support/core/serve_process.h"
#include "support/core/station_fixture.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous bounds for a loaded machine: only how long a test waits, never
// what it passes on.
constexpr int kWaitMs = 60000;

class Receiver
{
public:
    explicit Receiver(const QString &secret_path)
    {
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(
            {QStringLiteral(WAGA_TEST_SOURCE_DIR "/tests/support/scripts/webhook_receiver.py"),
             secret_path});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (process_.waitForReadyRead(10000))
            port_ = process_.readLine().trimmed().toInt();
    }
    ~Receiver()
    {
        process_.kill();
        process_.waitForFinished();
    }
    int port() const { return port_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/wazenia").arg(port_); }

    void set(const QByteArray &mode) { call("/control", mode); }
    QJsonObject log() { return QJsonDocument::fromJson(call("/log", {})).object(); }
    // The ids taken, each as often as it came, and whether all were signed right.
    QStringList taken(bool *all_signed = nullptr)
    {
        QStringList ids;
        bool ok = true;
        for (const QJsonValue v : log().value(QStringLiteral("received")).toArray()) {
            ids << v[QStringLiteral("id")].toString();
            ok = ok && v[QStringLiteral("valid")].toBool();
        }
        if (all_signed)
            *all_signed = ok;
        return ids;
    }
    int attempts(const QString &id) { return log()[QStringLiteral("attempts")][id].toInt(); }
    int all_attempts()
    {
        int n = 0;
        for (const QJsonValue v : log()[QStringLiteral("attempts")].toObject())
            n += v.toInt();
        return n;
    }

private:
    QByteArray call(const char *path, const QByteArray &body)
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path))));
        QNetworkReply *reply = body.isNull() ? net_.get(request) : net_.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->readAll();
    }

    QProcess process_;
    QNetworkAccessManager net_;
    int port_ = 0;
};

class Sender
{
public:
    Sender(const QString &data_dir, const QString &secret_path, const QString &give_up_ms = {})
        : args_{data_dir, secret_path, QStringLiteral("400"), QStringLiteral("800")}
    {
        if (!give_up_ms.isEmpty())
            args_ << give_up_ms;
    }
    ~Sender() { kill(); }
    bool start()
    {
        process_.setProgram(QStringLiteral(WAGA_TEST_BINARY_DIR "/tests/waga_webhook_sender"));
        process_.setArguments(args_);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        return process_.waitForReadyRead(10000) && process_.readLine().startsWith("ready");
    }
    // Whether a line of its state so far says `word`.
    bool said(const QByteArray &word)
    {
        said_ += process_.readAllStandardOutput();
        return said_.contains(word);
    }
    // As a power cut or kill -9 would: no chance to finish anything.
    void kill()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QStringList args_;
    QProcess process_;
    QByteArray said_;
};

w_record weighing(int n)
{
    w_record r;
    r.weight_doc = QStringLiteral("%1/12/2026").arg(n);
    r.registry = QStringLiteral("WZ %1").arg(n);
    r.weight_in = 40000 + n;
    r.weight_out = 15000;
    r.weight_net = 25000 + n;
    r.weight_type = w_record::Loading;
    return r;
}

} // namespace

class PeerWebhooks : public QObject
{
    Q_OBJECT

    struct Site
    {
        StationFixture f;
        QTemporaryDir secret_dir;
        QString secret_path = secret_dir.filePath(QStringLiteral("sekret"));
        std::unique_ptr<Receiver> receiver;
        WebhookQueue queue{f.station, QStringLiteral("stanowisko-1")};
        int stored = 0;

        Site()
        {
            QFile secret(secret_path);
            if (secret.open(QIODevice::WriteOnly)) {
                secret.write("tajne-haslo-42\n");
                secret.close();
            }
            QFile::setPermissions(secret_path, QFile::ReadOwner | QFile::WriteOwner);
            receiver = std::make_unique<Receiver>(secret_path);
            f.dir.put(WebhookConfig::file_name(),
                      "[webhooki]\r\nurl=" + receiver->url().toLatin1() + "\r\n");
        }
        // Stores `n` weighings and gives their ids.
        QStringList store(int n)
        {
            QStringList ids;
            for (int i = 0; i < n; ++i) {
                if (!queue.weighing_stored(weighing(++stored)).ok())
                    return {};
                QList<WebhookItem> items;
                WebhookOutbox(f.station.data.dir, QStringLiteral("stanowisko-1")).read(&items);
                ids << items.last().id;
            }
            return ids;
        }
    };

private slots:
    void receiver_fails_stalls_and_comes_back()
    {
        Site site;
        QVERIFY(site.receiver->port() > 0);
        site.receiver->set("fail");
        QStringList ids = site.store(5);
        QCOMPARE(ids.size(), 5);
        Sender sender(site.f.station.data.dir, site.secret_path);
        QVERIFY(sender.start());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->attempts(ids[0]) >= 3, kWaitMs);
        // A path the site mistyped is mended, not a reason to give up.
        site.receiver->set("missing");
        const int failed = site.receiver->attempts(ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->attempts(ids[0]) >= failed + 2, kWaitMs);
        site.receiver->set("stall");
        // A stalled attempt ends at the answer time-out and is made again.
        const int before = site.receiver->all_attempts();
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->all_attempts() >= before + 2, kWaitMs);
        ids << site.store(5);
        QVERIFY(site.receiver->taken().isEmpty());
        site.receiver->set("ok");
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().size() >= 10, kWaitMs);
        bool all_signed = false;
        const QStringList taken = site.receiver->taken(&all_signed);
        QVERIFY(all_signed);
        QCOMPARE(QSet<QString>(taken.cbegin(), taken.cend()),
                 QSet<QString>(ids.cbegin(), ids.cend()));
        // Oldest first.
        QCOMPARE(taken.first(), ids.first());
        const QJsonArray received = site.receiver->log()[QStringLiteral("received")].toArray();
        QCOMPARE(received.first()[QStringLiteral("body")].toString().toUtf8(),
                 webhook_body(weighing(1), 0, QStringLiteral("stanowisko-1")));
    }

    // Killed mid-way and started again, the sender loses none and sends
    // nothing again that was confirmed before the kill.
    void restart_loses_none()
    {
        Site site;
        QStringList ids = site.store(30);
        QCOMPARE(ids.size(), 30);
        Sender sender(site.f.station.data.dir, site.secret_path);
        QVERIFY(sender.start());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().size() >= 5, kWaitMs);
        sender.kill();
        ids << site.store(5);
        QVERIFY(sender.start());
        auto all_taken = [&] {
            const QStringList taken = site.receiver->taken();
            return QSet<QString>(taken.cbegin(), taken.cend()) ==
                   QSet<QString>(ids.cbegin(), ids.cend());
        };
        QTRY_VERIFY_WITH_TIMEOUT(all_taken(), kWaitMs);
        bool all_signed = false;
        const QStringList first_round = site.receiver->taken(&all_signed);
        QVERIFY(all_signed);

        // Everything confirmed: a newcomer goes alone, while the sender runs
        // (the outbox written anew without what was taken) and after a new
        // start; a repeat would come before it, each address going oldest
        // first.
        ids << site.store(1);
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().contains(ids.last()), kWaitMs);
        QCOMPARE(site.receiver->taken(), first_round + QStringList{ids.last()});
        sender.kill();
        ids << site.store(1);
        QVERIFY(sender.start());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().contains(ids.last()), kWaitMs);
        QCOMPARE(site.receiver->taken(), first_round + ids.mid(ids.size() - 2));
    }

    // The same through the command a site runs: `waga serve` killed as a
    // power cut would, with a weighing stored while it was down, and
    // started again.
    void serve_restart_loses_none()
    {
        Site site;
        QStringList ids = site.store(20);
        QCOMPARE(ids.size(), 20);
        QTemporaryDir work;
        const QStringList args{"--data", site.f.station.data.dir, "--webhook-secret",
                               site.secret_path};
        auto serve = std::make_unique<ServeProcess>();
        QVERIFY2(serve->start(work.path(), args), serve->output().constData());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().size() >= 3, kWaitMs);
        serve->process().kill();
        serve->process().waitForFinished();
        ids << site.store(2);
        serve = std::make_unique<ServeProcess>();
        QVERIFY2(serve->start(work.path(), args), serve->output().constData());
        auto all_taken = [&] {
            const QStringList taken = site.receiver->taken();
            return QSet<QString>(taken.cbegin(), taken.cend()) ==
                   QSet<QString>(ids.cbegin(), ids.cend());
        };
        QTRY_VERIFY_WITH_TIMEOUT(all_taken(), kWaitMs);
        bool all_signed = false;
        const QStringList taken = site.receiver->taken(&all_signed);
        QVERIFY(all_signed);
        // Each address oldest first; a body confirmed before the kill is not
        // sent again, save the one whose confirmation the kill may have cut.
        QVERIFY2(taken.size() <= ids.size() + 1, qPrintable(taken.join(' ')));
    }

    // Addresses named and no secret: the weighings would go unsigned, so the
    // command refuses to start and says why.
    void serve_refuses_addresses_without_secret()
    {
        Site site;
        QTemporaryDir work;
        ServeProcess serve;
        QVERIFY(!serve.start(work.path(), {"--data", site.f.station.data.dir}));
        QVERIFY2(serve.output().contains("--webhook-secret"), serve.output().constData());
    }

    // Two senders on one folder while three stations weigh: the second
    // stands by, nothing is taken twice, and once the first is killed the
    // second sends everything. A body the killed one had on the wire when it
    // died may come twice (at least once): counted and shown.
    void second_sender_stands_by()
    {
        Site site;
        QVERIFY(site.receiver->port() > 0);
        QList<std::shared_ptr<WebhookQueue>> stations;
        for (const char *host : {"stanowisko-1", "stanowisko-2", "stanowisko-3"})
            stations << std::make_shared<WebhookQueue>(site.f.station, QString::fromLatin1(host));
        int n = 0;
        auto weigh = [&](int rounds) {
            for (int i = 0; i < rounds; ++i) {
                for (const auto &station : std::as_const(stations))
                    QVERIFY(station->weighing_stored(weighing(++n)).ok());
                QTest::qWait(15);
            }
        };
        Sender first(site.f.station.data.dir, site.secret_path);
        QVERIFY(first.start());
        weigh(5);
        QTRY_VERIFY_WITH_TIMEOUT(!site.receiver->taken().isEmpty(), kWaitMs);
        Sender second(site.f.station.data.dir, site.secret_path);
        QVERIFY(second.start());
        QTRY_VERIFY_WITH_TIMEOUT(second.said("standby"), kWaitMs);
        // Killed while the stations weigh, with bodies on the wire.
        weigh(40);
        first.kill();
        QStringList taken = site.receiver->taken();
        const int before_kill = int(taken.size());
        const int twice_before =
            int(taken.size() - QSet<QString>(taken.cbegin(), taken.cend()).size());
        weigh(40);
        auto distinct = [&] {
            const QStringList ids = site.receiver->taken();
            return int(QSet<QString>(ids.cbegin(), ids.cend()).size());
        };
        QTRY_VERIFY_WITH_TIMEOUT(distinct() >= n, kWaitMs);
        taken = site.receiver->taken();
        bool all_signed = false;
        site.receiver->taken(&all_signed);
        QVERIFY(all_signed);
        const int twice_after =
            int(taken.size() - QSet<QString>(taken.cbegin(), taken.cend()).size()) - twice_before;
        qInfo("two senders: %d weighings, %d taken before the kill, twice before the kill %d, "
              "twice after it %d",
              n, before_kill, twice_before, twice_after);
        QCOMPARE(twice_before, 0);
        // At most the one body of each station's lane the killed one had on the wire.
        QVERIFY(twice_after <= int(stations.size()));
    }

    void lasting_refusal_is_set_aside()
    {
        Site site;
        const QStringList ids = site.store(3);
        QCOMPARE(ids.size(), 3);
        site.receiver->set("refuse " + ids[1].toUtf8());
        Sender sender(site.f.station.data.dir, site.secret_path);
        QVERIFY(sender.start());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().contains(ids[2]), kWaitMs);
        QCOMPARE(site.receiver->taken(), (QStringList{ids[0], ids[2]}));
        QCOMPARE(site.receiver->attempts(ids[1]), 1);
        const WebhookOutbox outbox(site.f.station.data.dir, QStringLiteral("stanowisko-1"));
        QFile aside(outbox.set_aside_path());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        const QByteArray kept = aside.readAll();
        QVERIFY(kept.contains("HTTP 422 odmowa: nieznany kontrahent"));
        QVERIFY(kept.contains(ids[1].toUtf8()));

        // Not tried again after a restart either, even when it would be taken now.
        sender.kill();
        site.receiver->set("ok");
        const QStringList later = site.store(1);
        QVERIFY(sender.start());
        QTRY_VERIFY_WITH_TIMEOUT(site.receiver->taken().contains(later[0]), kWaitMs);
        QCOMPARE(site.receiver->attempts(ids[1]), 1);
    }

    // An address that answers only a redirect or 404 past the bound is set
    // aside as a whole, with its reason in the state every panel reads and
    // nothing more sent to it; its weighings wait, and saving webhooki.ini
    // again sends them.
    void wrong_address_set_aside_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("answer");
        QTest::newRow("404") << QByteArray("missing") << "HTTP 404";
        QTest::newRow("redirect") << QByteArray("moved") << "HTTP 301";
    }
    void wrong_address_set_aside()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, answer);
        Site site;
        const QStringList ids = site.store(2);
        QCOMPARE(ids.size(), 2);
        site.receiver->set(mode);
        Sender sender(site.f.station.data.dir, site.secret_path, QStringLiteral("1500"));
        QVERIFY(sender.start());
        const QString dir = site.f.station.data.dir;
        auto state = [&] {
            WebhookStates states;
            webhook_states_read(dir, &states);
            return states.addresses.value(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(state().stopped(), kWaitMs);
        const WebhookAddressState a = state();
        QCOMPARE(a.url, site.receiver->url());
        QVERIFY2(a.stopped_reason.contains("answered " + answer), qPrintable(a.stopped_reason));
        QCOMPARE(a.waiting, 2);
        QCOMPARE(a.delivered, 0);
        QVERIFY(a.failing_since.isValid() && a.failing_since <= a.stopped_at);
        QVERIFY(webhook_states_text({QDateTime(), {a}}).contains("WSTRZYMANY"));
        // Set aside means left alone, not tried on quietly.
        const int tried = site.receiver->all_attempts();
        QTest::qWait(2000);
        QCOMPARE(site.receiver->all_attempts(), tried);

        site.receiver->set("ok");
        const QString ini = dir + WebhookConfig::file_name();
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(1),
                                 QFileDevice::FileModificationTime));
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(site.receiver->taken(), ids, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!state().stopped() && state().delivered == 2, kWaitMs);
    }
};

QTEST_GUILESS_MAIN(PeerWebhooks)
#include "peer_webhooks.moc"
