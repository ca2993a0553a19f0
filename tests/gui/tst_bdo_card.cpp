// The transfer card under the weighing document at the weigh-out: what
// matching found is said and chosen when the database's answer arrives,
// against the stand-in of tests/bdo.

#include "core/bdo/bdo_link.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/bdo_standin.h"
#include "support/core/scratch_station.h"
#include "support/gui/scripted_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestBdoCard : public QObject
{
    Q_OBJECT
private slots:
    void weigh_out_data();
    void weigh_out();
};

void TestBdoCard::weigh_out_data()
{
    const QDate day(2026, 12, 12);
    QTest::addColumn<QJsonArray>("cards");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("one match chosen")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day),
                      standin_card("k2", "Nadawca", "PKB 99999", "20 03 01", day)}
        << QString::fromUtf8("Karta przekazania w BDO: KPOK/k1/2026") << "k1";
    QTest::newRow("several listed, the first chosen")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "20 03 01", day.addDays(-1)),
                      standin_card("k2", "Nadawca", "PKA12345", "200301", day)}
        << QString::fromUtf8("Kart pasujących w BDO: 2, wybierz jedną") << "k2";
    QTest::newRow("none said plainly")
        << QJsonArray{standin_card("k1", "Nadawca", "PKA 12345", "17 01 01", day)}
        << QString::fromUtf8("Brak karty przekazania w BDO dla tego ważenia") << "";
}

void TestBdoCard::weigh_out()
{
    QFETCH(QJsonArray, cards);
    QFETCH(QString, said);
    QFETCH(QString, chosen);
    QTemporaryDir server;
    BdoStandIn standin(server.path(), cards);
    QVERIFY(standin.start());
    ScratchStation st;
    st.put("plac.txt", cp1250_encode("PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t"
                                     "30000\t0\t30000\t\t\tOla\t\t23") +
                           "\r\n");
    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 0)};
    Station station;
    station.data = DataFolder::in_working_directory(st.working_directory());
    station.clock = &clock;
    station.settings.Masa_w_Mg = false;
    ScriptedDialogs dialogs;
    BdoLink link({standin.root(), BdoStandIn::client_id(), "eup-1", BdoStandIn::client_secret()},
                 station.data.dir, "waga1");
    QVERIFY(link.start());
    WeighingDocumentDialog dlg(station, dialogs);
    dlg.set_bdo(&link);
    WeighingRequest r;
    r.mode = WeighingMode::Final;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 12000;
    r.display_text = "12000";
    r.operator_name = "Kasia";
    r.open.weight_doc = "dw-1/2026";
    r.open.registry = "PKA12345";
    r.open.time_in = "2026-12-12, 08:00:00";
    QVERIFY(dlg.prepare(r));
    auto *label = dlg.findChild<QLabel *>("LBbdo_card");
    auto *box = dlg.findChild<QComboBox *>("CBbdo_card");
    QVERIFY(label && box);
    // The document is open before the database answers.
    QVERIFY(label->text().startsWith(QString::fromUtf8("Szukanie")));
    dlg.findChild<QLineEdit *>("Eclient_name")->setText("NADAWCA");
    dlg.findChild<QLineEdit *>("Ematerial_code")->setText("20 03 01");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), said, 30000);
    QCOMPARE(box->currentData().toString(), chosen);
    QCOMPARE(dlg.bdo_card() ? dlg.bdo_card()->id : QString(), chosen);
    // Every card awaiting receipt can be picked by hand.
    QCOMPARE(box->findData("k1") >= 0, true);
}

QTEST_MAIN(TestBdoCard)
#include "tst_bdo_card.moc"
