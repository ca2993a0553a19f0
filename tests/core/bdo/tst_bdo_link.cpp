// Transfer cards confirmed in the national waste database, against the
// stand-in of tests/bdo over loopback HTTP: the card found for a weighing,
// the confirmation sent with its mass in megagrams, nothing lost while the
// database is down, a token renewed on its own, a refusal set aside.

#include "core/bdo/bdo_cli.h"
#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_weighing.h"
#include "core/bdo/bdo_worker.h"
#include "core/bdo/card_matching.h"
#include "core/report/report.h"
#include "core/settings/settings.h"
#include "core/settings/station_file.h"
#include "core/store/data_lock.h"
#include "core/store/file_io.h"
#include "core/store/record.h"
#include "core/store/text_file.h"
#include "support/core/bdo_standin.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// Every weighing and card in these tests falls on this day. Card planned dates are offsets from
// it, and matching compares them against it.
const QDate kDay(2026, 12, 8);
// Cards built with this sender match the query in matching(). Other spellings of it test how names
// are normalised.
const QString kSender = QStringLiteral("Przedsiębiorstwo Komunalne Sp. z o.o.");

// Builds a card whose id doubles as its number. Its planned date is kDay moved by days_off: -1
// gives 2026-12-07 and 3 gives 2026-12-11, which the "planned days away" row expects to be left
// out.
BdoCard card(const QString &id, const QString &sender, const QString &registration,
             const QString &code, int days_off)
{
    BdoCard c;
    c.id = id;
    // Id and number are the same string, so whichever one a message quotes reads the same.
    c.number = id;
    c.sender = sender;
    c.registration = registration;
    c.waste_code = code;
    // A negative days_off puts the plan before the weighing day, a positive one after it.
    c.planned = kDay.addDays(days_off);
    return c;
}

// The n-th weighing of waste received.
WasteReceipt receipt(int n)
{
    // With Masa_w_Mg false the weights below are read as kilograms.
    Settings settings;
    settings.Masa_w_Mg = false;
    w_record r;
    // The document number carries n, so receipt(n) pairs with card kn in the tests and with the
    // text unknown_words builds.
    r.weight_doc = QStringLiteral("dw-%1/2026").arg(n);
    r.time_in = QDateTime(kDay, QTime(9, 0));
    r.time_out = QDateTime(kDay, QTime(9, 30));
    // 30000 in and 12000 out gives 18000 kg net of incoming waste. weighing_without_a_card shows
    // such a receipt draws no refusal.
    r.weight_in = 30000;
    r.weight_out = 12000;
    r.weight_net = 18000;
    r.material_code = "20 03 01";
    return waste_receipt(r, settings);
}

// Builds the exact words a weighing gets while its card's outcome is unknown. %1 takes the card,
// %2 the weighing's number, so ("k1", 1) names card k1 and document dw-1/2026.
QString unknown_words(const QString &card, int n)
{
    return QString::fromUtf8("Potwierdzenie karty %1 ważenia dw-%2/2026 wysłano do BDO, ale "
                             "odpowiedź nie doszła; stan karty jest sprawdzany w BDO, do tego "
                             "czasu nie można wybrać innej karty")
        .arg(card)
        .arg(n);
}

// Builds a queued confirmation directly, without going through waste_receipt. The id and document
// are both dw-n/2026. The number's prefix follows the kind, so ("a", 1000, 1, Kpo) gets
// "KPO/a/2026".
PendingConfirmation confirmation(const QString &card_id, qint64 net_kg, int n = 1,
                                 BdoCard::Kind kind = BdoCard::Kpok)
{
    PendingConfirmation c;
    c.id = QStringLiteral("dw-%1/2026").arg(n);
    c.card_kind = kind;
    c.card_id = card_id;
    c.card_number =
        QStringLiteral("%1/%2/2026").arg(kind == BdoCard::Kpo ? "KPO" : "KPOK", card_id);
    c.net_kg = net_kg;
    c.weighed = QDateTime(kDay, QTime(10, 20, 5));
    c.document = c.id;
    return c;
}

} // namespace

// Each slot builds its own temporary data folder and, where needed, a local HTTP server from
// BdoStandIn, so no state carries from one test to the next.
class BdoLinkTest : public QObject
{
    Q_OBJECT

    struct Site
    {
        // The shared data folder, where the link keeps its outbox and the recorded outcomes that
        // other stations and the command line read.
        QTemporaryDir data;
        // The server's own folder. command_line starts a second server in it after stopping the
        // first.
        QTemporaryDir server;
        // Held in an optional so each open() can construct it with that test's cards and token
        // life.
        std::optional<BdoStandIn> standin;
        // Held by pointer so relink() and the tests can destroy the link and build a new one on
        // the same folder.
        std::unique_ptr<BdoLink> link;
        // Read only inside open(), so a test must fill it before calling open().
        QStringList options; // the stand-in's switches
        // Copied into each BdoSite when site() is called, so it must be set before open() to reach
        // the link.
        int timeout_ms = 10000;

        // Returns false if the server fails to start or the new link reports a reason at start.
        // The token life is in seconds; expired_token_renewed passes 1.0.
        bool open(const QJsonArray &cards, double token_life_s = 3600)
        {
            standin.emplace(server.path(), cards, token_life_s);
            standin->set_options(options);
            if (!standin->start())
                return false;
            return relink();
        }
        // The site always uses place "eup-1" and the server's own client id and secret. The
        // timeout is read at call time.
        BdoSite site() const
        {
            BdoSite site{standin->root(), BdoStandIn::client_id(), QStringLiteral("eup-1"),
                         BdoStandIn::client_secret()};
            site.timeout_ms = timeout_ms;
            return site;
        }
        // The station's link started anew, as the program's next start makes it.
        bool relink()
        {
            // The old link is destroyed before a new one is made for the same folder and station
            // name, so the two never exist together.
            link.reset();
            link = std::make_unique<BdoLink>(site(), data.path(), QStringLiteral("waga1"));
            QString why;
            // Success is judged by whether start() wrote a reason. The reason is also logged as a
            // warning so a failing open shows why.
            if (!link->start(&why))
                qWarning() << why;
            return why.isEmpty();
        }
        // How many receive confirmations of each card came to the database.
        QHash<QString, int> puts() const
        {
            // Counts every receive confirmation the server was asked for, including those whose
            // answer was lost or refused. The "confirm" log, by contrast, holds only what the
            // server took, which is why k3 shows two puts but never appears there.
            QHash<QString, int> n;
            for (const QJsonObject &o : standin->log("put"))
                ++n[o.value("id").toString()];
            return n;
        }
    };

private slots:
    // The site's ids from the shared folder, the secret from the station's
    // own file only.
    void site_settings()
    {
        QTemporaryDir data;
        BdoSite site;
        // With no site file at all the status is Missing and the site stays unconfigured.
        QCOMPARE(load_bdo_site(data.path(), {}, &site).status, Result::Missing);
        QVERIFY(!site.configured());

        // The shared file gets the address, client id and place id but no secret.
        QVERIFY(write_lines(bdo_site_path(data.path()), {"# BDO", "adres=https://example.test/api",
                                                         "id_klienta=abc", "id_miejsca=eup-7"})
                    .ok());
        // Without the station's secret no token is given: said, not tried.
        QVERIFY(load_bdo_site(data.path(), {}, &site).ok());
        // The file loads fine, yet the site still counts as unconfigured because the secret is
        // empty.
        QVERIFY(!site.configured());
        // missing() names the absent items in the two file names it is given. With the place id
        // also cleared, both appear, place first, joined by "; ".
        QCOMPARE(site.missing("bdo.txt", "st.ini"),
                 QString("brak klucza klienta ([bdo] klucz_klienta) w st.ini"));
        site.place_id.clear();
        QCOMPARE(site.missing("bdo.txt", "st.ini"),
                 QString("brak id_miejsca w bdo.txt; brak klucza klienta ([bdo] klucz_klienta) w "
                         "st.ini"));
        // The station file carries the secret in its [bdo] section. StationFile::load must read it
        // without any warning.
        QFile ini(data.filePath("stanowisko.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[bdo]\nklucz_klienta=tajne\n");
        ini.close();
        QStringList warnings;
        const StationFile station = StationFile::load(ini.fileName(), &warnings);
        QCOMPARE(warnings, QStringList());
        // The secret arrives as a separate argument, never from the shared folder's file.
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
        // Expected kilograms per row: 26040 kg stays 26040; 26.04 Mg becomes 26040; 7.0005 Mg is
        // 7000.5 kg and is expected as 7001; a loading's -1500 net is expected as 1500.
        QTest::newRow("kilograms") << false << 26040.0 << qint64(26040);
        QTest::newRow("megagrams") << true << 26.04 << qint64(26040);
        QTest::newRow("megagrams past the kilogram") << true << 7.0005 << qint64(7001);
        QTest::newRow("loading's negative net") << false << -1500.0 << qint64(1500);
    }
    // Only the net mass and the unit are set on the record. The remarks take the document and the
    // exit time, so 09:40:02 shows up in them.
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
        const PendingConfirmation c =
            confirmation_for(waste_receipt(r, settings), card("k9", kSender, "", "", 0));
        QCOMPARE(c.net_kg, kg);
        // The mass sent is the kilograms divided by 1000, so 26040 kg goes as 26.04.
        QCOMPARE(c.mass_mg(), double(kg) / 1000.0);
        QCOMPARE(c.card_id, QStringLiteral("k9"));
        QCOMPARE(c.remarks(), QString::fromUtf8("Ważenie dw-7/2026, 2026-12-08 09:40:02"));
    }

    // A card belongs only to a weighing whose receipt the database can take:
    // the rule's words, and no confirmation queued for such a weighing.
    void weighing_without_a_card_data()
    {
        QTest::addColumn<double>("weight_in");
        QTest::addColumn<double>("weight_out");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the weighing may take a card. A trailing * on a waste code does
        // not stop that.
        QTest::newRow("waste received") << 30000.0 << 12000.0 << "20 03 01"
                                        << "";
        QTest::newRow("hazardous waste received") << 30000.0 << 12000.0 << "17 06 01*"
                                                  << "";
        // Weight in below weight out means goods left the site, so the rule refuses a card.
        QTest::newRow("goods issued")
            << 12000.0 << 30000.0 << "20 03 01"
            << QString::fromUtf8("To ważenie wydało towar z placu: w BDO potwierdza się kartą "
                                 "przekazania tylko przyjęcie odpadów");
        // A material name that is not a waste code is refused with the same words as having no
        // material at all.
        QTest::newRow("no waste code")
            << 30000.0 << 12000.0 << "PIASEK"
            << QString::fromUtf8("Materiał tego ważenia nie ma kodu odpadu: nie można do niego "
                                 "wybrać karty przekazania w BDO");
        QTest::newRow("no material") << 30000.0 << 12000.0 << ""
                                     << QString::fromUtf8("Materiał tego ważenia nie ma kodu "
                                                          "odpadu: nie można do niego wybrać "
                                                          "karty przekazania w BDO");
        // Equal weights in and out give a net mass of zero.
        QTest::newRow("no net mass")
            << 12000.0 << 12000.0 << "20 03 01"
            << QString::fromUtf8("Masa netto tego ważenia jest zerowa: BDO nie przyjmie nią "
                                 "potwierdzenia karty przekazania");
        // 12000.4 less 12000 leaves 0.4 kg, under half a kilogram, so it counts as zero and gets
        // the same words as the row above.
        QTest::newRow("under half a kilogram")
            << 12000.4 << 12000.0 << "20 03 01"
            << QString::fromUtf8("Masa netto tego ważenia jest zerowa: BDO nie przyjmie nią "
                                 "potwierdzenia karty przekazania");
    }
    // The rule must give the same words whether the receipt comes from the record or from its
    // report row. The link's confirm() must then agree with it.
    void weighing_without_a_card()
    {
        QFETCH(double, weight_in);
        QFETCH(double, weight_out);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        Settings settings;
        settings.Masa_w_Mg = false;
        w_record r;
        r.weight_doc = "dw-5/2026";
        r.time_in = QDateTime(kDay, QTime(9, 0));
        r.time_out = QDateTime(kDay, QTime(9, 30));
        r.weight_in = weight_in;
        r.weight_out = weight_out;
        r.weight_net = weight_in - weight_out;
        r.material_code = code;
        QCOMPARE(card_refusal(waste_receipt(r, settings)), refusal);
        QCOMPARE(card_refusal(waste_receipt(ReportRow::of(r, 202612), settings)), refusal);

        // Queued or not: the link's own check, whatever the window showed.
        QTemporaryDir data;
        // This link is never started. confirm() only checks the weighing and writes the outbox, so
        // no server is needed.
        BdoLink link({QUrl("http://127.0.0.1:9/api"), "id", "eup", "secret"}, data.path(),
                     QStringLiteral("waga1"));
        const Result queued =
            link.confirm(waste_receipt(r, settings), card("k1", kSender, "", code, 0));
        QCOMPARE(queued.ok(), refusal.isEmpty());
        QCOMPARE(queued.error.message, refusal);
        // A refused weighing leaves nothing waiting. An accepted one leaves exactly one
        // confirmation queued.
        QCOMPARE(link.outbox().counts().waiting, refusal.isEmpty() ? 1 : 0);
    }

    void matching_data()
    {
        QTest::addColumn<QList<BdoCard>>("cards");
        QTest::addColumn<QStringList>("expected");
        const QString reg = QStringLiteral("GD 12345");
        const QString code = QStringLiteral("20 03 01");
        // Card b differs only in its registration, and that alone leaves it out.
        QTest::newRow("one card") << QList{card("a", kSender, reg, code, 0),
                                           card("b", kSender, "GD 999", code, 0)}
                                  << QStringList{"a"};
        // Lower case, doubled spaces, missing punctuation, a registration without its space and a
        // code without spaces all still match.
        QTest::newRow("spacing and case aside")
            << QList{card("a", "przedsiębiorstwo  komunalne sp z o o", "gd12345", "200301", 0)}
            << QStringList{"a"};
        QTest::newRow("another code")
            << QList{card("a", kSender, reg, "20 03 07", 0)} << QStringList{};
        // The trailing * makes a different code, so the card does not match.
        QTest::newRow("hazardous is another code")
            << QList{card("a", kSender, reg, "20 03 01*", 0)} << QStringList{};
        // Both cards match. The one planned for the weighing's own day (offset 0) comes before the
        // one from the day before.
        QTest::newRow("several, the day's own first")
            << QList{card("a", kSender, reg, code, -1), card("b", kSender, reg, code, 0)}
            << QStringList{"b", "a"};
        // Three days ahead is too far, while the row above shows one day before is still accepted.
        QTest::newRow("planned days away")
            << QList{card("a", kSender, reg, code, 3)} << QStringList{};
        QTest::newRow("another sender")
            << QList{card("a", "Inna firma", reg, code, 0)} << QStringList{};
    }
    void matching()
    {
        QFETCH(QList<BdoCard>, cards);
        QFETCH(QStringList, expected);
        // The query's registration has no space, yet it matches cards written "GD 12345".
        const CardQuery query{kSender, QStringLiteral("GD12345"), QStringLiteral("20 03 01"), kDay};
        QStringList found;
        for (const BdoCard &c : matching_cards(cards, query))
            found << c.id;
        QCOMPARE(found, expected);
    }

    // The weighing's card found in the database among the cards of both
    // kinds awaiting receipt, and confirmed through its own kind's receive
    // confirmation with the net mass in megagrams and the document and time
    // in the remarks.
    void matched_card_confirmed_data()
    {
        QTest::addColumn<bool>("kpo");
        QTest::newRow("KPOK, municipal waste") << false;
        QTest::newRow("KPO, waste in general") << true;
    }
    void matched_card_confirmed()
    {
        QFETCH(bool, kpo);
        // Turns a card into its KPO form when the row asks for KPO. Otherwise the card is kept as
        // the server's default KPOK.
        auto kind = [&](const QJsonObject &card) { return kpo ? as_kpo(card) : card; };
        const QString number = kpo ? QStringLiteral("KPO/k1/2026") : QStringLiteral("KPOK/k1/2026");
        // The other kind's card of another code: both searches are read.
        const QJsonObject other = standin_card("k4", kSender, "GD 12345", "17 01 01", kDay);
        Site site;
        // Only k1 matches: k2 has another code and k3 another registration.
        QVERIFY(site.open({kind(standin_card("k1", kSender, "GD 12345", "20 03 01", kDay)),
                           kind(standin_card("k2", kSender, "GD 12345", "20 03 07", kDay)),
                           kind(standin_card("k3", kSender, "GD 777", "20 03 01", kDay)),
                           kpo ? other : as_kpo(other)}));
        std::optional<QList<BdoCard>> found;
        std::optional<QList<BdoCard>> all;
        QString error;
        QObject context;
        // The search runs asynchronously and calls back while context lives. QTRY spins the event
        // loop until the callback has set found.
        site.link->find_cards(&context, [&](const QList<BdoCard> &cards, const QString &e) {
            all = cards;
            // The query is spelt differently on purpose, so the normalisation is exercised on
            // cards the server returned.
            found = matching_cards(cards, {kSender, "gd12345", "200301", kDay});
            error = e;
        });
        QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 30000);
        QCOMPARE(error, QString());
        QCOMPARE(all->size(), 4);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().id, QStringLiteral("k1"));
        QCOMPARE(found->first().kind, kpo ? BdoCard::Kpo : BdoCard::Kpok);
        QCOMPARE(found->first().number, number);
        QCOMPARE(found->first().sender, kSender);
        QCOMPARE(found->first().registration, QStringLiteral("GD 12345"));
        QCOMPARE(found->first().waste_code, QStringLiteral("20 03 01"));
        QCOMPARE(found->first().planned, kDay);

        Settings settings;
        settings.Masa_w_Mg = false;
        w_record r;
        r.weight_doc = "dw-1/2026";
        r.time_in = QDateTime(kDay, QTime(9, 0));
        r.time_out = QDateTime(kDay, QTime(10, 20, 5));
        r.weight_net = 26040;
        // Timing is only logged here. Nothing asserts on it.
        QElapsedTimer since_weighing;
        since_weighing.start();
        r.weight_in = 38000;
        r.weight_out = 11960;
        r.material_code = "20 03 01";
        // confirm() succeeds as soon as the confirmation is queued. Sending happens later, hence
        // the wait on the server's log.
        QVERIFY(site.link->confirm(waste_receipt(r, settings), found->first()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 1, 30000);
        qInfo("confirmed %lld ms after the weighing", since_weighing.elapsed());
        const QJsonObject sent = site.standin->log("confirm").first();
        QCOMPARE(sent.value("card").toString(),
                 kpo ? QStringLiteral("KPO") : QStringLiteral("KPOK"));
        QCOMPARE(sent.value("id").toString(), QStringLiteral("k1"));
        // 26040 kg arrives at the server as 26.04 Mg.
        QCOMPARE(sent.value("mass").toDouble(), 26.04);
        QCOMPARE(sent.value("remarks").toString(),
                 QString::fromUtf8("Ważenie dw-1/2026, 2026-12-08 10:20:05"));
        // The outbox counts can update after the server logs the confirmation, so this waits as
        // well.
        QTRY_COMPARE(site.link->outbox().counts().sent, 1);
        QCOMPARE(site.link->outbox().counts().waiting, 0);

        QList<BdoOutcome> outcomes;
        // The outcomes file in the data folder records the document, the card's number and whether
        // it was sent.
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().document, QStringLiteral("dw-1/2026"));
        QCOMPARE(outcomes.first().card_number, number);
        QVERIFY(outcomes.first().sent);
    }

    // The card's kind waits with the confirmation in the outbox; a row of
    // the builds before KPO cards (five values) is a KPOK.
    void kind_kept_in_the_outbox()
    {
        QTemporaryDir data;
        // The outbox is used directly here, without a link, so nothing is sent.
        BdoOutbox box(data.path(), QStringLiteral("waga1"));
        QVERIFY(box.add(confirmation("a", 1000, 1, BdoCard::Kpo)).ok());
        QVERIFY(box.add(confirmation("b", 2000, 2, BdoCard::Kpok)).ok());
        QStringList lines;
        QVERIFY(read_lines(box.path(), &lines).ok());
        // The earlier form of a row: the same line without its kind.
        OutboxRow earlier{QStringLiteral("dw-3/2026"),
                          {"c", "KPOK/c/2026", "3000", "2026-12-08T10:20:05", "dw-3/2026"}};
        // The old-form row is appended after the two new rows and the file is rewritten, so one
        // read covers both forms.
        lines << outbox_line(earlier);
        QVERIFY(write_lines(box.path(), lines).ok());
        QList<PendingConfirmation> rows;
        QVERIFY(box.waiting(&rows).ok());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], confirmation("a", 1000, 1, BdoCard::Kpo));
        QCOMPARE(rows[1], confirmation("b", 2000, 2, BdoCard::Kpok));
        // The five-value row reads back as a KPOK, with every other field equal to what the
        // builder makes.
        QCOMPARE(rows[2], confirmation("c", 3000, 3, BdoCard::Kpok));
    }

    // Weighings stored while the database is down all wait in the outbox and
    // go, each once, when it is back.
    void outage_loses_nothing()
    {
        // Cards k0 to k49, one for each weighing.
        constexpr int kWeighings = 50;
        QJsonArray cards;
        for (int i = 0; i < kWeighings; ++i)
            cards << standin_card(QStringLiteral("k%1").arg(i), kSender, "GD 12345", "20 03 01",
                                  kDay);
        Site site;
        QVERIFY(site.open(cards));
        // The server is stopped after the link started, so every send the link tries fails.
        site.standin->stop();
        for (int i = 0; i < kWeighings; ++i)
            QVERIFY(
                site.link->confirm(confirmation(QStringLiteral("k%1").arg(i), 1000 + i, i)).ok());
        QSignalSpy counts(site.link.get(), &BdoLink::counts_changed);
        // It says the database is down (a count of the queue may come first).
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty() && !counts.last().at(1).toString().isEmpty(),
                                 30000);
        QCOMPARE(site.link->outbox().counts().waiting, kWeighings);

        QVERIFY(site.standin->start());
        QElapsedTimer since_return;
        since_return.start();
        // Allows up to 120 s for all fifty to reach the server once it is back.
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), kWeighings, 120000);
        qInfo("%d confirmations sent %lld ms after the database came back", kWeighings,
              since_return.elapsed());
        QTRY_COMPARE(site.link->outbox().counts().waiting, 0);
        QSet<QString> once;
        QStringList order;
        for (const QJsonObject &o : site.standin->log("confirm")) {
            // Any id logged twice fails the test here.
            QVERIFY(!once.contains(o.value("id").toString()));
            once << o.value("id").toString();
            order << o.value("id").toString();
        }
        // The first and last confirmations taken keep the order in which they were queued.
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
        // By the second confirmation the first token has expired.
        QTest::qWait(1500);
        QVERIFY(site.link->confirm(confirmation("k2", 6000, 2)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 2, 30000);
        // Two tokens in total: the first one and a single renewal.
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
        // The card is already confirmed at the server, so the server refuses the confirmation with
        // these words.
        QTest::newRow("already confirmed")
            << standin_card("k1", kSender, "GD 1", "20 03 01", kDay, "RECEIVE_CONFIRMED")
            << qint64(5000) << QStringLiteral("Karta nie ma statusu Potwierdzenie wygenerowane");
        // 1200000 kg is 1200 Mg, which the server refuses as out of range.
        QTest::newRow("mass out of range")
            << standin_card("k1", kSender, "GD 1", "20 03 01", kDay) << qint64(1200000)
            << QString::fromUtf8("Masa odpadów poza zakresem");
    }
    // k1 is refused, and k2, queued behind it, must still be taken.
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
        // The "confirm" log holds only what the server took, so its single entry is k2.
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 1, 30000);
        QTRY_COMPARE(aside.size(), 1);
        // The second argument of set_aside is the server's words.
        QCOMPARE(aside.first().at(1).toString(), words);
        QTRY_COMPARE(site.link->outbox().counts().waiting, 0);
        QCOMPARE(site.link->outbox().counts().set_aside, 1);
        QStringList kept;
        // The set-aside file keeps the refusal's words next to the row.
        QVERIFY(read_lines(site.link->outbox().set_aside_path(), &kept).ok());
        QVERIFY(kept.join('\n').contains(words));
        QList<BdoOutcome> outcomes;
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        // Two outcomes are recorded, k1's refusal first and then k2's sending.
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.first().words, words);
        QVERIFY(!outcomes.first().sent);

        // Not tried again on its own...
        QTest::qWait(BdoWorker::kRetryMs + 1000);
        QCOMPARE(aside.size(), 1);
        // ...but once more when asked to.
        int moved = 0;
        // resend() moves the set-aside row back into waiting and reports how many it moved.
        QVERIFY(site.link->outbox().resend(&moved).ok());
        QCOMPARE(moved, 1);
        QCOMPARE(site.link->outbox().counts().waiting, 1);
        QCOMPARE(site.link->outbox().counts().set_aside, 0);
    }

    // One weighing's mass goes on one card: while its confirmation waits and
    // once it was taken, another card is refused with words; after a
    // refusal another card may mend it.
    void one_card_a_weighing()
    {
        Site site;
        QVERIFY(site.open({standin_card("k1", kSender, "GD 1", "20 03 01", kDay),
                           standin_card("k2", kSender, "GD 1", "20 03 01", kDay),
                           standin_card("k3", kSender, "GD 1", "20 03 01", kDay, "APPROVED"),
                           standin_card("k4", kSender, "GD 1", "20 03 01", kDay)}));
        Settings settings;
        settings.Masa_w_Mg = false;
        w_record r;
        r.weight_doc = "dw-1/2026";
        r.time_in = QDateTime(kDay, QTime(9, 0));
        r.time_out = QDateTime(kDay, QTime(9, 30));
        r.weight_in = 30000;
        r.weight_out = 12000;
        r.weight_net = 18000;
        r.material_code = "20 03 01";
        const WasteReceipt weighing = waste_receipt(r, settings);

        // With the server stopped, k1's confirmation stays waiting in the outbox.
        site.standin->stop();
        QVERIFY(site.link->confirm(weighing, card("k1", kSender, "GD 1", "20 03 01", 0)).ok());
        // While k1 waits, a second card for the same weighing is refused.
        Result again = site.link->confirm(weighing, card("k2", kSender, "GD 1", "20 03 01", 0));
        QVERIFY(!again.ok());
        QCOMPARE(again.error.message,
                 QString::fromUtf8("Potwierdzenie karty k1 ważenia dw-1/2026 czeka na wysłanie do "
                                   "BDO"));
        QVERIFY(site.standin->start());
        // After the server returns, k1 goes out, and the weighing's refusal changes to the words
        // for an already confirmed card.
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().sent, 1, 30000);
        again = site.link->confirm(weighing, card("k2", kSender, "GD 1", "20 03 01", 0));
        QCOMPARE(again.error.message,
                 QString::fromUtf8("Karta k1 ważenia dw-1/2026 jest już potwierdzona w BDO; "
                                   "potwierdzenie cofa się tylko w BDO"));
        // Also from another station of the folder.
        BdoLink other(
            {site.standin->root(), BdoStandIn::client_id(), "eup-1", BdoStandIn::client_secret()},
            site.data.path(), QStringLiteral("waga2"));
        QCOMPARE(other.no_card_now(weighing), again.error.message);

        // A second weighing, dw-2, gets card k3, which the server refuses.
        r.weight_doc = "dw-2/2026";
        const WasteReceipt refused = waste_receipt(r, settings);
        QVERIFY(site.link->confirm(refused, card("k3", kSender, "GD 1", "20 03 01", 0)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().set_aside, 1, 30000);
        // Once the refusal is recorded the weighing may take another card, so k4 is accepted.
        QCOMPARE(site.link->no_card_now(refused), QString());
        QVERIFY(site.link->confirm(refused, card("k4", kSender, "GD 1", "20 03 01", 0)).ok());
        // The stand-in logs what it took: k1 and k4.
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("confirm").size(), 2, 30000);
        QCOMPARE(site.standin->log("confirm").last().value("id").toString(), QString("k4"));
    }

    // A bad day of the database: the answer to one confirmation lost, to
    // another late, a third card not the site's to confirm. Each card the
    // database took came to it once and is recorded sent, never refused; the
    // one it refused is set aside with its words and holds up none behind
    // it. While a card's outcome is unknown, across a restart and from
    // another station too, its weighing takes no other card.
    void unknown_outcome_asked_about()
    {
        Site site;
        // At 1.5 s the timeout is shorter than k2's four-second late answer, so both k1 and k2 end
        // without a known outcome.
        site.timeout_ms = 1500;
        // The server loses k1's answer, delays k2's by four seconds and refuses k3 as not the
        // site's card.
        site.options = QStringList{"--lose-answer",  "k1", "--late-answer", "k2",
                                   "--late-seconds", "4",  "--forbid",      "k3"};
        QJsonArray cards;
        for (int i = 1; i <= 6; ++i)
            cards << standin_card(QStringLiteral("k%1").arg(i), kSender, "GD 1", "20 03 01", kDay);
        QVERIFY(site.open(cards));
        // All five wait when the station starts.
        site.link.reset();
        BdoLink queue(site.site(), site.data.path(), QStringLiteral("waga1"));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(queue
                        .confirm(receipt(i),
                                 card(QStringLiteral("k%1").arg(i), kSender, "GD 1", "20 03 01", 0))
                        .ok());
        // The new link starts, and sending begins with k1.
        QVERIFY(site.relink());
        QSignalSpy rounds(site.link.get(), &BdoLink::counts_changed);
        // k1 was taken, its answer lost: the round ends without it.
        QTRY_VERIFY_WITH_TIMEOUT(!rounds.isEmpty() && !rounds.last().at(1).toString().isEmpty(),
                                 30000);
        // Not sent again by the network library on its own either.
        QCOMPARE(site.puts(), (QHash<QString, int>{{"k1", 1}}));
        // k1's outcome is unknown, and k2 to k5 have not been tried yet.
        QCOMPARE(site.link->outbox().counts().unknown, 1);
        const BdoCard other = card("k6", kSender, "GD 1", "20 03 01", 0);
        // Weighing 1 now refuses any other card, here k6, with the unknown-outcome words.
        QCOMPARE(site.link->confirm(receipt(1), other).error.message, unknown_words("k1", 1));

        // With the link gone, a link named for another station still sees weighing 1 as unknown,
        // because the state is kept in the shared folder.
        site.link.reset();
        QCOMPARE(
            BdoLink(site.site(), site.data.path(), QStringLiteral("waga2")).no_card_now(receipt(1)),
            unknown_words("k1", 1));
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        // The status counts k1 among the five waiting and also as the one unknown. It also prints
        // a line for k1's weighing.
        QCOMPARE(run_bdo_command({"status", "--data", site.data.path()}, QDir::tempPath(), "waga1",
                                 out, err),
                 kBdoDone);
        const QString status = QString::fromUtf8(out.data());
        QVERIFY2(status.startsWith(QString::fromUtf8("czekające: 5\nniepewne: 1\nwysłane: 0\n")) &&
                     status.contains(QString::fromUtf8("niepewne: karta k1, ważenie dw-1/2026: "
                                                       "wysłane ")),
                 qPrintable(status));

        // A restarted link settles k1's unknown outcome and then sends the rest.
        QVERIFY(site.relink());
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().waiting, 0, 60000);
        const QHash<QString, int> puts = site.puts();
        // k1 and k2 each reached the server once. Their outcomes were found without sending them
        // again.
        QCOMPARE(puts.value("k1"), 1);
        QCOMPARE(puts.value("k2"), 1);
        // Refused with a token just taken: one renewal, not more.
        QCOMPARE(puts.value("k3"), 2);
        QCOMPARE(puts.value("k4"), 1);
        QCOMPARE(puts.value("k5"), 1);
        QStringList taken;
        for (const QJsonObject &o : site.standin->log("confirm"))
            taken << o.value("id").toString();
        // The server took k1, k2, k4 and k5, in queue order. k3 is absent because it was refused.
        QCOMPARE(taken, QStringList({"k1", "k2", "k4", "k5"}));

        QList<BdoOutcome> outcomes;
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        QStringList recorded;
        for (const BdoOutcome &o : std::as_const(outcomes))
            recorded << QStringLiteral("%1 %2 %3")
                            .arg(o.card_id, o.sent ? "sent" : "refused",
                                 o.sent ? QString() : o.words);
        // The outcomes follow queue order. The refused card carries the server's words, and the
        // sent ones carry none.
        QCOMPARE(recorded, QStringList({"k1 sent ", "k2 sent ",
                                        QString::fromUtf8("k3 refused Brak uprawnień do karty k3"),
                                        "k4 sent ", "k5 sent "}));
        const BdoCounts counts = site.link->outbox().counts();
        QCOMPARE(counts.unknown, 0);
        QCOMPARE(counts.sent, 4);
        QCOMPARE(counts.set_aside, 1);
        // Weighing 1 is now blocked because its card is confirmed.
        QVERIFY(site.link->no_card_now(receipt(1)).contains(QString::fromUtf8("już potwierdzona")));
    }

    // The database's answer came, but the outcome could not be written: the
    // data folder's lock is busy. It is written once the lock is free, and
    // the card is not sent again meanwhile.
    void outcome_kept_while_the_folder_is_busy()
    {
        Site site;
        // Late enough that the test holds the lock before the answer comes,
        // however slowly a loaded machine wakes it; within the link's 10 s.
        site.options = QStringList{"--late-answer", "k1", "--late-seconds", "5"};
        QVERIFY(site.open({standin_card("k1", kSender, "GD 1", "20 03 01", kDay)}));
        QSignalSpy rounds(site.link.get(), &BdoLink::counts_changed);
        QVERIFY(site.link->confirm(receipt(1), card("k1", kSender, "GD 1", "20 03 01", 0)).ok());
        // This waits until the server has received k1's confirmation. The lock is taken after
        // that, well before the five-second answer comes.
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("put").size(), 1, 30000);
        {
            // The lock is held until the end of this block. While held, the link cannot write the
            // outcome it receives.
            DataLock busy(site.data.path(), QStringLiteral("test"));
            QVERIFY(busy.held());
            // The round ends with error words, because the outcome could not be written.
            QTRY_VERIFY_WITH_TIMEOUT(!rounds.isEmpty() && !rounds.last().at(1).toString().isEmpty(),
                                     30000);
            // Until the outcome is written, the weighing stays blocked with the unknown-outcome
            // words.
            QCOMPARE(site.link->no_card_now(receipt(1)), unknown_words("k1", 1));
            QCOMPARE(site.link->outbox().counts().sent, 0);
        }
        // Once the lock is released the outcome is written, and k1 was still sent only once.
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().sent, 1, 30000);
        QCOMPARE(site.link->outbox().counts().waiting, 0);
        QCOMPARE(site.link->outbox().counts().set_aside, 0);
        QCOMPARE(site.puts().value("k1"), 1);
    }

    // `waga bdo resend` run while the station's program sends the same
    // outbox: it sends nothing itself and says who does; each card goes to
    // the database once. (Two senders would both send the confirmation whose
    // answer is still awaited.)
    void one_sender_per_outbox()
    {
        Site site;
        // k1's answer comes four seconds late, within the default 10 s timeout, so the station's
        // round stays under way while the command runs.
        site.options = QStringList{"--late-answer", "k1", "--late-seconds", "4"};
        QJsonArray cards;
        for (const char *id : {"k1", "k2", "k3"})
            cards << standin_card(id, kSender, "GD 1", "20 03 01", kDay);
        QVERIFY(site.open(cards));
        // The Site's link is removed, so the station link below is the folder's only sender.
        site.link.reset();
        // The command reads the site from the shared file and the secret from the station file
        // named by WAGA_STATION_FILE.
        QVERIFY(write_lines(bdo_site_path(site.data.path()),
                            {"adres=" + site.standin->root().toString(),
                             "id_klienta=" + BdoStandIn::client_id(), "id_miejsca=eup-1"})
                    .ok());
        QTemporaryDir config;
        QFile ini(config.filePath("stanowisko.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[bdo]\nklucz_klienta=" + BdoStandIn::client_secret().toUtf8() + "\n");
        ini.close();

        // The station's program, on this host, as `waga bdo` finds it.
        BdoLink station(site.site(), site.data.path(), file_io::host_name());
        QVERIFY(station.start());
        for (int i = 1; i <= 3; ++i)
            QVERIFY(station
                        .confirm(receipt(i),
                                 card(QStringLiteral("k%1").arg(i), kSender, "GD 1", "20 03 01", 0))
                        .ok());
        // Once k1's confirmation has reached the server, the station's round is under way.
        QTRY_COMPARE_WITH_TIMEOUT(site.standin->log("put").size(), 1, 30000);
        QSignalSpy rounds(&station, &BdoLink::counts_changed);

        QProcess command;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WAGA_STATION_FILE", ini.fileName());
        command.setProcessEnvironment(env);
        command.setProcessChannelMode(QProcess::MergedChannels);
        // Runs the built program from WAGA_BINARY_DIR, with its output and errors merged into one
        // stream.
        command.start(qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga",
                      {"bdo", "resend", "--data", site.data.path()});
        QVERIFY(command.waitForFinished(60000));
        const QString said = QString::fromUtf8(command.readAll());
        // The command reports that another process sends and does not send anything itself.
        QVERIFY2(said.contains(QString::fromUtf8("wysyła inny proces")), qPrintable(said));

        // The station's round, under way with k1's answer late, ends.
        QTRY_VERIFY_WITH_TIMEOUT(!rounds.isEmpty() && station.outbox().counts().waiting == 0,
                                 60000);
        // Each card reached the server exactly once, so the command added no second send.
        QCOMPARE(site.puts(), (QHash<QString, int>{{"k1", 1}, {"k2", 1}, {"k3", 1}}));
        QList<BdoOutcome> outcomes;
        QVERIFY(read_bdo_outcomes(site.data.path(), &outcomes).ok());
        QStringList recorded;
        for (const BdoOutcome &o : std::as_const(outcomes))
            recorded << o.card_id + (o.sent ? " sent" : " refused");
        QCOMPARE(recorded, QStringList({"k1 sent", "k2 sent", "k3 sent"}));
    }

    // `waga bdo status` says what was set aside and why; `waga bdo resend`,
    // once the card was mended in the database, sends it.
    void command_line()
    {
        Site site;
        // The card's state makes the server refuse the confirmation, so it is set aside.
        QVERIFY(site.open({standin_card("k1", kSender, "GD 1", "20 03 01", kDay, "APPROVED")}));
        QVERIFY(site.link->confirm(confirmation("k1", 5000)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(site.link->outbox().counts().set_aside, 1, 30000);
        // The link is removed so that only the command touches the outbox from here on.
        site.link.reset();

        // Runs the command in-process and returns its standard output followed by its errors.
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
        // The status shows one row set aside along with the server's words for it.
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
        // A station without its secret says so and moves nothing back.
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        // The command finds the station file through this variable, which is cleared again after
        // the last resend.
        qputenv("WAGA_STATION_FILE", ini.fileName().toUtf8());
        // Without a secret, resend fails and names the station file. The row stays set aside.
        QCOMPARE(run({"resend", "--data", site.data.path()}, &out), kBdoFailed);
        QVERIFY2(out.contains("brak klucza klienta ([bdo] klucz_klienta) w " + ini.fileName()),
                 qPrintable(out));
        QCOMPARE(run({"status", "--data", site.data.path()}, &out), kBdoDone);
        QVERIFY2(out.contains(QString::fromUtf8("odłożone: 1")), qPrintable(out));
        // The status also says why nothing will be sent.
        QVERIFY2(out.contains(QString::fromUtf8("nie wyśle: brak klucza klienta ([bdo] "
                                                "klucz_klienta) w ") +
                              ini.fileName()),
                 qPrintable(out));

        QVERIFY(ini.open(QIODevice::WriteOnly));
        // With a secret written to the station file, resend moves the row back and sends it.
        ini.write("[bdo]\nklucz_klienta=sekret-testowy\n");
        ini.close();
        const int code = run({"resend", "--data", site.data.path()}, &out);
        qunsetenv("WAGA_STATION_FILE");
        QVERIFY2(code == kBdoDone, qPrintable(out));
        // The new server took exactly one confirmation.
        QCOMPARE(mended.log("confirm").size(), 1);
        QCOMPARE(run({"status", "--data", site.data.path()}, &out), kBdoDone);
        QVERIFY2(out.contains(QString::fromUtf8("wysłane: 1")) &&
                     out.contains(QString::fromUtf8("odłożone: 0")),
                 qPrintable(out));
        // An unknown subcommand gives the bad-usage code and starts its output with the usage
        // line.
        QCOMPARE(run({"send"}, &out), kBdoBadUsage);
        QVERIFY2(out.startsWith(QString::fromUtf8("Użycie: waga bdo status|resend")),
                 qPrintable(out));
    }
};

// Runs without a GUI. The QTRY macros spin the event loop, so the links' network work and timers
// keep running during waits.
QTEST_GUILESS_MAIN(BdoLinkTest)
#include "tst_bdo_link.moc"
