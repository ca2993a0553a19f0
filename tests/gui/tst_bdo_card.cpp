// The transfer card under the weighing document at the weigh-out: what
// matching found is said and chosen when the database's answer arrives, and
// the main window's OK queues its confirmation, against the stand-in of
// tests/bdo.

#include "core/bdo/bdo_link.h"
#include "core/operations/operations.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/app/MainWindow.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/bdo_standin.h"
#include "support/core/scratch_station.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestBdoCard : public QObject
{
    Q_OBJECT
private slots:
    void weigh_out_data();
    void weigh_out();
    void main_window_confirms_the_card();
};

// Each row gives the cards the BdoStandIn serves, the mass of the second weighing, the typed
// material code, the label text expected, the id of the card expected to be chosen ("" for none),
// and whether the server is stopped before the dialog opens.
void TestBdoCard::weigh_out_data()
{
    // Every card is dated on the same day as the open weighing in plac.txt and the fixed clock.
    const QDate day(2026, 12, 12);
    QTest::addColumn<QJsonArray>("cards");
    QTest::addColumn<double>("second_mass");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("down");
    const QJsonArray one{standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day)};
    // Both cards come from the same sender, but only k1's registry matches the open weighing's
    // PKA12345. So k1 alone is chosen and named with its kind, KPOK.
    QTest::newRow("one match chosen")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day),
                      standin_card("k2", "Nadawca", "PKB 99999", "20 03 01", day)}
        << 12000.0 << "20 03 01" << QString::fromUtf8("Karta przekazania w BDO: KPOK/k1/2026")
        << "k1" << false;
    // as_kpo changes k1's kind, and the label then names it KPO. The choice does not change.
    QTest::newRow("a KPO as well as a KPOK")
        << QJsonArray{as_kpo(standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day)),
                      standin_card("k2", "Nadawca", "PKB 99999", "20 03 01", day)}
        << 12000.0 << "20 03 01" << QString::fromUtf8("Karta przekazania w BDO: KPO/k1/2026")
        << "k1" << false;
    // Which of several is the operator's to say, as the label asks.
    QTest::newRow("several listed, none chosen")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day.addDays(-1)),
                      standin_card("k2", "Nadawca", "PKA12345", "200301", day)}
        << 12000.0 << "20 03 01" << QString::fromUtf8("Kart pasujących w BDO: 2, wybierz jedną")
        << "" << false;
    // The only card carries a different waste code from the typed 20 03 01, so nothing matches and
    // nothing is chosen.
    QTest::newRow("none said plainly")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "17 01 01", day)} << 12000.0
        << "20 03 01" << QString::fromUtf8("Brak karty przekazania w BDO dla tego ważenia") << ""
        << false;
    // The database would refuse the receipt of these: no card is offered.
    QTest::newRow("goods issued")
        << one << 40000.0 << "20 03 01"
        << QString::fromUtf8("To ważenie wydało towar z placu: w BDO potwierdza się kartą "
                             "przekazania tylko przyjęcie odpadów")
        << "" << false;
    // This row and the one before are the two refusals. The second mass of 40000 is above the
    // 30000 first mass, so that weighing issued goods, and PIASEK is no waste code. Both labels
    // are set at once and the box is disabled.
    QTest::newRow("no waste code") << one << 12000.0 << "PIASEK"
                                   << QString::fromUtf8("Materiał tego ważenia nie ma kodu "
                                                        "odpadu: nie można do niego wybrać "
                                                        "karty przekazania w BDO")
                                   << "" << false;
    // Said as what it is: the cards could not be fetched, for whatever reason.
    QTest::newRow("database down")
        << one << 12000.0 << "20 03 01" << QString::fromUtf8("Nie można pobrać kart z BDO: ") << ""
        << true;
}

void TestBdoCard::weigh_out()
{
    QFETCH(QJsonArray, cards);
    QFETCH(double, second_mass);
    QFETCH(QString, code);
    QFETCH(QString, said);
    QFETCH(QString, chosen);
    QFETCH(bool, down);
    // The temporary folder holds the server's files for this row only.
    QTemporaryDir server;
    BdoStandIn standin(server.path(), cards);
    QVERIFY(standin.start());
    // For the down case the server is started and then stopped, so its root exists but nothing
    // answers.
    if (down)
        standin.stop();
    ScratchStation st;
    // plac.txt holds one open weighing: registry PKA12345, document dw-1/2026, entered at 08:00
    // with 30000 kg. The request below names it by the same registry, document and time.
    st.put("plac.txt", cp1250_encode("PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t"
                                     "30000\t0\t30000\t\t\tOla\t\t23") +
                           "\r\n");
    // One fixed clock serves both wall and monotonic time, so the weighing date is the cards' day.
    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 0)};
    Station station;
    station.data = DataFolder::in_working_directory(st.working_directory());
    station.clock = &clock;
    station.monotonic = &clock;
    station.settings.Masa_w_Mg = false;
    ScriptedDialogs dialogs;
    // The link must start even when the server is down. The failure is reported later, on the card
    // label.
    BdoLink link({standin.root(), BdoStandIn::client_id(), "eup-1", BdoStandIn::client_secret()},
                 station.data.dir, "waga1");
    QVERIFY(link.start());
    WeighingDocumentDialog dlg(station, dialogs);
    // Set before prepare, so the dialog already has the link when the document opens.
    dlg.set_bdo(&link);
    WeighingRequest r;
    r.mode = WeighingMode::Final;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = second_mass;
    r.display_text = QString::number(second_mass);
    r.operator_name = "Kasia";
    r.open.weight_doc = "dw-1/2026";
    r.open.registry = "PKA12345";
    r.open.time_in = "2026-12-12, 08:00:00";
    QVERIFY(dlg.prepare(r));
    auto *label = dlg.findChild<QLabel *>("LBbdo_card");
    auto *box = dlg.findChild<QComboBox *>("CBbdo_card");
    QVERIFY(label && box);
    // The client name is typed in capitals while the cards' sender is "Nadawca". The expected
    // matches show that the comparison ignores case.
    dlg.findChild<QLineEdit *>("Eclient_name")->setText("NADAWCA");
    dlg.findChild<QLineEdit *>("Ematerial_code")->setText(code);
    // The refusals are told apart by their expected text. Only they set the label at once; the
    // other rows first show the searching text and change when the answer arrives.
    const bool refused = said.startsWith("To ") || said.startsWith(QString::fromUtf8("Materiał"));
    // The document is open before the database answers; a weighing that
    // can take no card says so at once.
    QCOMPARE(label->text(),
             refused ? said : QString::fromUtf8("Szukanie karty przekazania w BDO…"));
    // For the down row the expected text is only a prefix, followed by the module's own error, in
    // which "nie odpowiada" must appear exactly once.
    if (down)
        // The module's words once, not twice.
        QTRY_VERIFY2_WITH_TIMEOUT(label->text().startsWith(said) &&
                                      label->text().count(QString::fromUtf8("nie odpowiada")) == 1,
                                  qPrintable(label->text()), 30000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), said, 30000);
    // With no card chosen, currentData is empty and bdo_card() returns null. So both sides compare
    // as an empty string.
    QCOMPARE(box->currentData().toString(), chosen);
    QCOMPARE(dlg.bdo_card() ? dlg.bdo_card()->id : QString(), chosen);
    // Every card awaiting receipt can be picked by hand, only for a weighing
    // that can take one.
    QCOMPARE(box->isEnabled(), !refused);
    // k1 is offered by hand in every row where cards were fetched and the weighing can take one,
    // including the row where none was chosen.
    QCOMPARE(box->findData("k1") >= 0, !refused && !down);
}

// The weigh-out as the operator meets it: the main window's final weighing
// opens the document with the card panel shown and usable, the matched card
// is offered, OK queues its confirmation in the station's outbox (kept there
// while the database is down) and the database receives it.
void TestBdoCard::main_window_confirms_the_card()
{
    const QDate day(2026, 12, 12);
    QTemporaryDir server;
    // k1 is a KPO from the matching sender and registry. k2 has another sender and registry, so
    // only k1 can match.
    BdoStandIn standin(server.path(),
                       {as_kpo(standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day)),
                        standin_card("k2", "Inny", "PKB 99999", "20 03 01", day)});
    QVERIFY(standin.start());
    QTemporaryDir config;
    // The station file supplies the client secret. WAGA_STATION_FILE points the window's start at
    // it and is unset straight after start, so nothing later reads it.
    QFile ini(config.filePath("stanowisko.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[bdo]\nklucz_klienta=" + BdoStandIn::client_secret().toUtf8() + "\n");
    ini.close();
    qputenv("WAGA_STATION_FILE", ini.fileName().toUtf8());

    MainWindowFixture f;
    ScratchStation &st = f.new_station();
    st.put("konfig.ini", "Masa_w_Mg=0\r\n");
    st.put("vat.txt", "23\r\n");
    st.put("material.txt", cp1250_encode("Odpady\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"));
    // bdo.txt in the data folder gives the server address, the client id and the place id.
    st.put("bdo.txt", ("adres=" + standin.root().toString() +
                       "\r\nid_klienta=waga-test\r\nid_miejsca=eup-1\r\n")
                          .toUtf8());
    st.put("plac.txt", cp1250_encode("PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t"
                                     "30000\t0\t30000\t\t\tOla\t\t23") +
                           "\r\n");
    MainWindow *w = f.start();
    qunsetenv("WAGA_STATION_FILE");
    QVERIFY(w);
    QVERIFY(w->bdo());

    // This time comes back in the remarks sent with the confirmation.
    f.clock.set(make_datetime(2026, 12, 12, 8, 40, 0));
    // 12000 kg against the open weighing's 30000 kg gives the 18000 kg net checked below.
    f.set_weight(12000);
    bool offered = false;
    // The check runs while the document is shown. offered proves it ran before the click on
    // BBweight2 returned.
    when_document_shows([&](WeighingDocumentDialog *d) {
        d->findChild<QLineEdit *>("Eclient_name")->setText("Nadawca");
        d->findChild<QLineEdit *>("Ematerial_name")->setText("Odpady");
        d->findChild<QLineEdit *>("Ematerial_code")->setText("20 03 01");
        auto *box = d->findChild<QComboBox *>("CBbdo_card");
        auto *label = d->findChild<QLabel *>("LBbdo_card");
        QVERIFY(box && label);
        QTRY_COMPARE_WITH_TIMEOUT(box->currentData().toString(), QStringLiteral("k1"), 30000);
        QCOMPARE(label->text(), QString::fromUtf8("Karta przekazania w BDO: KPO/k1/2026"));
        // Usable as the operator meets it: on the shown document, enabled.
        QVERIFY(box->isVisible() && box->isEnabled() && label->isVisible());
        offered = true;
        // The database goes down before OK: the confirmation waits.
        standin.stop();
        // The zero-time timer is queued before OK. If the active modal widget, when it fires, is
        // the print preview, its OK is pressed; any other modal widget is left alone.
        QTimer::singleShot(0, [] {
            QWidget *preview = QApplication::activeModalWidget();
            if (preview && preview->objectName() == QStringLiteral("TFprint_preview"))
                preview->findChild<QPushButton *>("BBok")->click();
        });
        d->findChild<QPushButton *>("BBok")->click();
    });
    w->findChild<QPushButton *>("BBweight2")->click();
    QVERIFY(offered);
    // The finished weighing is written to the month file for December 2026.
    QVERIFY(st.get("202612.txt").startsWith("PKA12345\tdw-1/2026\t"));

    // The outbox is read with the same data folder and host name the window used, and exactly one
    // confirmation must be waiting.
    BdoOutbox outbox(st.data_dir(), station_host_name());
    QList<PendingConfirmation> waiting;
    QVERIFY(outbox.waiting(&waiting).ok());
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting[0].card_kind, BdoCard::Kpo);
    QCOMPARE(waiting[0].card_id, QStringLiteral("k1"));
    QCOMPARE(waiting[0].net_kg, qint64(18000));
    QCOMPARE(waiting[0].document, QStringLiteral("dw-1/2026"));

    // Restarting the server lets the queued confirmation go out. It arrives as mass 18.0 for the
    // 18000 kg net, with Masa_w_Mg=0, and with remarks built from the document and the weighing
    // time.
    QVERIFY(standin.start());
    QTRY_COMPARE_WITH_TIMEOUT(standin.log("confirm").size(), 1, 30000);
    const QJsonObject sent = standin.log("confirm").first();
    QCOMPARE(sent.value("card").toString(), QStringLiteral("KPO"));
    QCOMPARE(sent.value("id").toString(), QStringLiteral("k1"));
    QCOMPARE(sent.value("mass").toDouble(), 18.0);
    QCOMPARE(sent.value("remarks").toString(),
             QString::fromUtf8("Ważenie dw-1/2026, 2026-12-12 08:40:00"));
    // Waits, with the default timeout, until delivery has emptied the outbox.
    QTRY_COMPARE(outbox.counts().waiting, 0);
}

QTEST_MAIN(TestBdoCard)
#include "tst_bdo_card.moc"
