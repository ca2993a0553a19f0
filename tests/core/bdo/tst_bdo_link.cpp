// Transfer cards confirmed in the national waste database, against the
// stand-in of tests/bdo over loopback HTTP: the card found for a weighing,
// the confirmation sent with its mass in megagrams, nothing lost while the
// database is down, a token renewed on its own, a refusal set aside.

#include "core/bdo/bdo_cli.h"
#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_weighing.h"
#include "core/bdo/bdo_worker.h"
#include "core/bdo/card_matching.h"
#include "core/settings/settings.h"
#include "core/settings/station_file.h"
#include "core/store/record.h"
#include "core/store/text_file.h"
#include "support/core/bdo_standin.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QDate kDay(2026, 12, 8);
const QString kSender = QStringLiteral("Przedsiębiorstwo Komunalne Sp. z o.o.");

BdoCard card(const QString &id, const QString &sender, const QString &registration,
             const QString &code, int days_off, const QString &nip = {})
{
    BdoCard c;
    c.id = id;
    c.number = id;
    c.sender = sender;
    c.sender_nip = nip;
    c.registration = registration;
    c.waste_code = code;
    c.planned = kDay.addDays(days_off);
    return c;
}

PendingConfirmation confirmation(const QString &card_id, qint64 net_kg, int n = 1)
{
    PendingConfirmation c;
    c.id = QStringLiteral("dw-%1/2026").arg(n);
    c.card_id = card_id;
    c.card_number = QStringLiteral("KPOK/%1/2026").arg(card_id);
    c.net_kg = net_kg;
    c.weighed = QDateTime(kDay, QTime(10, 20, 5));
    c.document = c.id;
    return c;
}

} // namespace

class BdoLinkTest : public QObject
{
    Q_OBJECT

    struct Site
    {
        QTemporaryDir data;
        QTemporaryDir server;
        std::optional<BdoStandIn> standin;
        std::unique_ptr<BdoLink> link;

        bool open(const QJsonArray &cards, double token_life_s = 3600)
        {
            standin.emplace(server.path(), cards, token_life_s);
            if (!standin->start())
                return false;
            BdoSite site{standin->root(), BdoStandIn::client_id(), QStringLiteral("eup-1"),
                         BdoStandIn::client_secret()};
            link = std::make_unique<BdoLink>(site, data.path(), QStringLiteral("waga1"));
            QString why;
            if (!link->start(&why))
                qWarning() << why;
            return why.isEmpty();
        }
    };

private slots:
    // The site's ids from the shared folder, the secret from the station's
    // own file only.
    void site_settings()
    {
        QTemporaryDir data;
        BdoSite site;
        QCOMPARE(load_bdo_site(data.path(), {}, &site).status, Result::Missing);
        QVERIFY(!site.configured());

        QVERIFY(write_lines(bdo_site_path(data.path()), {"# BDO", "adres=https://example.test/api",
                                                         "id_klienta=abc", "id_miejsca=eup-7"})
                    .ok());
        QFile ini(data.filePath("stanowisko.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[bdo]\nklucz_klienta=tajne\n");
        ini.close();
        QStringList warnings;
        const StationFile station = StationFile::load(ini.fileName(), &warnings);
        QCOMPARE(warnings, QStringList());
        QVERIFY(load_bdo_site(data.path(), station.bdo_client_secret, &site).ok());
        QVERIFY(site.configured());
        QCOMPARE(site.address, QUrl("https://example.test/api"));
        QCOMPARE(site.client_id, QStringLiteral("abc"));
        QCOMPARE(site.place_id, QStringLiteral("eup-7"));
        QCOMPARE(site.client_secret, QStringLiteral("tajne"));

        QVERIFY(write_lines(bdo_site_path(data.path()),
                            {"adres=https://example.test/api", "klucz_klienta=tajne"})
                    .ok());
        const Result r = load_bdo_site(data.path(), {}, &site);
        QCOMPARE(r.status, Result::Failed);
        QCOMPARE(r.error.line, 2);
    }

    // The mass goes in megagrams whatever unit the station weighs in.
    void confirmation_of_a_weighing_data()
    {
        QTest::addColumn<bool>("megagrams");
        QTest::addColumn<double>("net");
        QTest::addColumn<qint64>("kg");
        QTest::newRow("kilograms") << false << 26040.0 << qint64(26040);
        QTest::newRow("megagrams") << true << 26.04 << qint64(26040);
        QTest::newRow("megagrams past the kilogram") << true << 7.0005 << qint64(7001);
        QTest::newRow("loading's negative net") << false << -1500.0 << qint64(1500);
    }
    void confirmation_of_a_weighing()
    {
        QFETCH(bool, megagrams);
        QFETCH(double, net);
        QFETCH(qint64, kg);
        Settings settings;
        settings.Masa_w_Mg = megagrams;
        w_record r;
        r.weight_doc = "dw-7/2026";
        r.time_in = QDateTime(kDay, QTime(9, 0));
        r.time_out = QDateTime(kDay, QTime(9, 40, 2));
        r.weight_net = net;
        const PendingConfirmation c = confirmation_for(r, settings, card("k9", kSender, "", "", 0));
        QCOMPARE(c.net_kg, kg);
        QCOMPARE(c.mass_mg(), double(kg) / 1000.0);
        QCOMPARE(c.card_id, QStringLiteral("k9"));
        QCOMPARE(c.remarks(), QString::fromUtf8("Ważenie dw-7/2026, 2026-12-08 09:40:02"));
    }

    void matching_data()
    {
        QTest::addColumn<QList<BdoCard>>("cards");
        QTest::addColumn<QStringList>("expected");
        const QString reg = QStringLiteral("GD 12345");
        const QString code = QStringLiteral("20 03 01");
        QTest::newRow("one card") << QList{card("a", kSender, reg, code, 0),
                                           card("b", kSender, "GD 999", code, 0)}
                                  << QStringList{"a"};
        QTest::newRow("spacing and case aside")
            << QList{card("a", "przedsiębiorstwo  komunalne sp z o o", "gd12345", "200301", 0)}
            << QStringList{"a"};
        QTest::newRow("another code")
            << QList{card("a", kSender, reg, "20 03 07", 0)} << QStringList{};
        QTest::newRow("hazardous is another code")
            << QList{card("a", kSender, reg, "20 03 01*", 0)} << QStringList{};
        QTest::newRow("several, the day's own first")
            << QList{card("a", kSender, reg, code, -1), card("b", kSender, reg, code, 0)}
            << QStringList{"b", "a"};
        QTest::newRow("planned days away")
            << QList{card("a", kSender, reg, code, 3)} << QStringList{};
        QTest::newRow("another sender")
            << QList{card("a", "Inna firma", reg, code, 0)} << QStringList{};
        QTest::newRow("NIP decides over the name")
            << QList{card("a", kSender, reg, code, 0, "111-222-33-44"),
                     card("b", "PK", reg, code, 0, "5840001122")}
            << QStringList{"b"};
    }
    void matching()
    {
        QFETCH(QList<BdoCard>, cards);
        QFETCH(QStringList, expected);
        const CardQuery query{kSender, QStringLiteral("584 000 11 22"), QStringLiteral("GD12345"),
                              QStringLiteral("20 03 01"), kDay};
        QStringList found;
        for (const BdoCard &c : matching_cards(cards, query))
            found << c.id;
        QCOMPARE(found, expected);
    }

    // The weighing's card found in the database and confirmed with the net
    // mass in megagrams and the document and time in the remarks.
    void matched_card_confirmed()
    {
        Site site;
        QVERIFY(site.open({standin_card("k1", kSender, "GD 12345", "20 03 01", kDay),
                           standin_card("k2", kSender, "GD 12345", "20 03 07", kDay),
                           standin_card("k3", kSender, "GD 777", "20 03 01", kDay)}));
        std::optional<QList<BdoCard>> found;
        QString error;
        QObject context;
        site.link->find_cards(&context, [&](const QList<BdoCard> &cards, const QString &e) {
            found = matching_cards(cards, {kSender, {}, "gd12345", "200301", kDay});
            error = e;
        });
        QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 30000);
        QCOMPARE(error, QString());
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().id, QStringLiteral("k1"));
        QCOMPARE(found->first().number, QStringLiteral("KPOK/k1/2026"));

        QElapsedTimer since_weighing;
        since_weighing.start();
        QVERIFY(site.link->confirm(confirmation("k1", 26040)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 1, 30000);
        qInfo("confirmed %lld ms after the weighing", since_weighing.elapsed());
        const QJsonObject sent = site.standin->log("confirm").first();
        QCOMPARE(sent.value("kpokId").toString(), QStringLiteral("k1"));
        QCOMPARE(sent.value("mass").toDouble(), 26.04);
        QCOMPARE(sent.value("remarks").toString(),
                 QString::fromUtf8("Ważenie dw-1/2026, 2026-12-08 10:20:05"));
        QTRY_COMPARE(site.link->outbox().counts().sent, 1);
        QCOMPARE(site.link->outbox().counts().waiting, 0);

        QList<BdoOutcome> outcomes;
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().document, QStringLiteral("dw-1/2026"));
        QCOMPARE(outcomes.first().card_number, QStringLiteral("KPOK/k1/2026"));
        QVERIFY(outcomes.first().sent);
    }

    // Weighings stored while the database is down all wait in the outbox and
    // go, each once, when it is back.
    void outage_loses_nothing()
    {
        constexpr int kWeighings = 50;
        QJsonArray cards;
        for (int i = 0; i < kWeighings; ++i)
            cards << standin_card(QStringLiteral("k%1").arg(i), kSender, "GD 12345", "20 03 01",
                                  kDay);
        Site site;
        QVERIFY(site.open(cards));
        site.standin->stop();
        for (int i = 0; i < kWeighings; ++i)
            QVERIFY(
                site.link->confirm(confirmation(QStringLiteral("k%1").arg(i), 1000 + i, i)).ok());
        QSignalSpy counts(site.link.get(), &BdoLink::counts_changed);
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), 30000);
        QVERIFY(!counts.last().at(1).toString().isEmpty()); // it said the database is down
        QCOMPARE(site.link->outbox().counts().waiting, kWeighings);

        QVERIFY(site.standin->start());
        QElapsedTimer since_return;
        since_return.start();
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), kWeighings, 120000);
        qInfo("%d confirmations sent %lld ms after the database came back", kWeighings,
              since_return.elapsed());
        QTRY_COMPARE(site.link->outbox().counts().waiting, 0);
        QSet<QString> once;
        QStringList order;
        for (const QJsonObject &o : site.standin->log("confirm")) {
            QVERIFY(!once.contains(o.value("kpokId").toString()));
            once << o.value("kpokId").toString();
            order << o.value("kpokId").toString();
        }
        QCOMPARE(order.first(), QStringLiteral("k0"));
        QCOMPARE(order.last(), QStringLiteral("k%1").arg(kWeighings - 1));
        QCOMPARE(site.link->outbox().counts().set_aside, 0);
    }

    // A token that expired between two weighings is replaced without anyone
    // being asked.
    void expired_token_renewed()
    {
        Site site;
        QVERIFY(site.open({standin_card("k1", kSender, "GD 1", "20 03 01", kDay),
                           standin_card("k2", kSender, "GD 1", "20 03 01", kDay)},
                          1.0));
        QVERIFY(site.link->confirm(confirmation("k1", 5000, 1)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 1, 30000);
        QTest::qWait(1500);
        QVERIFY(site.link->confirm(confirmation("k2", 6000, 2)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 2, 30000);
        QCOMPARE(site.standin->log("token").size(), 2);
        QCOMPARE(site.link->outbox().counts().set_aside, 0);
    }

    // A confirmation the database refuses is set aside with its words and
    // shown, and holds up none after it; `resend` queues it again once.
    void refusal_set_aside_data()
    {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<qint64>("net_kg");
        QTest::addColumn<QString>("words");
        QTest::newRow("already confirmed")
            << standin_card("k1", kSender, "GD 1", "20 03 01", kDay, "RECEIVE_CONFIRMED")
            << qint64(5000) << QStringLiteral("Karta nie ma statusu Potwierdzenie wygenerowane");
        QTest::newRow("mass out of range")
            << standin_card("k1", kSender, "GD 1", "20 03 01", kDay) << qint64(0)
            << QString::fromUtf8("Masa odpadów poza zakresem");
    }
    void refusal_set_aside()
    {
        QFETCH(QJsonObject, card);
        QFETCH(qint64, net_kg);
        QFETCH(QString, words);
        Site site;
        QVERIFY(site.open({card, standin_card("k2", kSender, "GD 1", "20 03 01", kDay)}));
        QSignalSpy aside(site.link.get(), &BdoLink::set_aside);
        QVERIFY(site.link->confirm(confirmation("k1", net_kg, 1)).ok());
        QVERIFY(site.link->confirm(confirmation("k2", 7000, 2)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 1, 30000);
        QTRY_COMPARE(aside.size(), 1);
        QCOMPARE(aside.first().at(1).toString(), words);
        QTRY_COMPARE(site.link->outbox().counts().waiting, 0);
        QCOMPARE(site.link->outbox().counts().set_aside, 1);
        QStringList kept;
        QVERIFY(read_lines(site.link->outbox().set_aside_path(), &kept).ok());
        QVERIFY(kept.join('\n').contains(words));
        QList<BdoOutcome> outcomes;
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.first().words, words);
        QVERIFY(!outcomes.first().sent);

        // Not tried again on its own...
        QTest::qWait(BdoWorker::kRetryMs + 1000);
        QCOMPARE(aside.size(), 1);
        // ...but once more when asked to.
        int moved = 0;
        QVERIFY(site.link->outbox().resend(&moved).ok());
        QCOMPARE(moved, 1);
        QCOMPARE(site.link->outbox().counts().waiting, 1);
        QCOMPARE(site.link->outbox().counts().set_aside, 0);
    }

    // `waga bdo status` says what was set aside and why; `waga bdo resend`,
    // once the card was mended in the database, sends it.
    void command_line()
    {
        Site site;
        QVERIFY(site.open({standin_card("k1", kSender, "GD 1", "20 03 01", kDay, "APPROVED")}));
        QVERIFY(site.link->confirm(confirmation("k1", 5000)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().set_aside, 1, 30000);
        site.link.reset();

        auto run = [&](const QStringList &arguments, QString *out) {
            QBuffer o, e;
            o.open(QIODevice::WriteOnly);
            e.open(QIODevice::WriteOnly);
            const int code = run_bdo_command(arguments, QDir::tempPath(), "waga1", o, e);
            *out = QString::fromUtf8(o.data() + e.data());
            return code;
        };
        QString out;
        QCOMPARE(run({"status", "--data", site.data.path()}, &out), kBdoDone);
        QVERIFY2(out.contains(QString::fromUtf8("odłożone: 1")), qPrintable(out));
        QVERIFY2(out.contains("Karta nie ma statusu"), qPrintable(out));

        // Mended in the database: the card now awaits the confirmation.
        site.standin->stop();
        BdoStandIn mended(site.server.path(),
                          {standin_card("k1", kSender, "GD 1", "20 03 01", kDay)});
        QVERIFY(mended.start());
        QVERIFY(write_lines(bdo_site_path(site.data.path()),
                            {"adres=" + mended.root().toString(), "id_klienta=waga-test",
                             "id_miejsca=eup-1"})
                    .ok());
        QTemporaryDir config;
        QFile ini(config.filePath("stanowisko.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[bdo]\nklucz_klienta=sekret-testowy\n");
        ini.close();
        qputenv("WAGA_STATION_FILE", ini.fileName().toUtf8());
        const int code = run({"resend", "--data", site.data.path()}, &out);
        qunsetenv("WAGA_STATION_FILE");
        QVERIFY2(code == kBdoDone, qPrintable(out));
        QCOMPARE(mended.log("confirm").size(), 1);
        QCOMPARE(run({"status", "--data", site.data.path()}, &out), kBdoDone);
        QVERIFY2(out.contains(QString::fromUtf8("wysłane: 1")) &&
                     out.contains(QString::fromUtf8("odłożone: 0")),
                 qPrintable(out));
        QCOMPARE(run({"send"}, &out), kBdoBadUsage);
        QVERIFY2(out.startsWith(QString::fromUtf8("Użycie: waga bdo status|resend")),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(BdoLinkTest)
#include "tst_bdo_link.moc"
