// A truck rolls over the axle scale on a real serial line: a socat
// pseudo-terminal pair carries the indicator's frames to the main window,
// which lists the axles and weighs their sum.
#include "core/scale/scale.h"
#include "core/store/texts.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/serial_peers.h"
#include "support/gui/main_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Drives a three-axle truck over the axle scale through a serial pseudo-terminal pair, then checks
// what the main window lists, sums and records once weighing is stopped.
class PeerAxleSerial : public QObject
{
    Q_OBJECT
private slots:
    void three_axles_weighed_as_one_vehicle();
};

void PeerAxleSerial::three_axles_weighed_as_one_vehicle()
{
    QTemporaryDir lines;
    // The pair joins end a to end b, so frames the simulator writes to a are read at b.
    PtyPair indicator(lines.filePath("ind_a"), lines.filePath("ind_b"));
    // Without socat there is no pair to test on, so the test is skipped rather than failed.
    if (!indicator.start())
        QSKIP("socat is not installed");
    MainWindowFixture f;
    ScratchStation &st = f.station();
    st.put("konfig.ini", "Masa_w_Mg=0\r\nNumer_portu=1\r\nPredkosc_transmisji=9600\r\n"
                         "Drukowanie_dok_wazenia=3\r\nDrukowanie_dok_wazenia_lumo=3\r\n"
                         "Maks_czas_miedzy_osiami=30\r\n");
    const QString station_file = lines.filePath("stanowisko.ini");
    {
        QFile f(station_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Port 1 from konfig.ini resolves to COM1, which this station file points at end b of the
        // pair.
        f.write("[porty]\nCOM1=" + indicator.b().toUtf8() +
                "\n[waga]\nwaga_osiowa=1\nramki_zgodne=2\n");
    }
    // MainWindow reads this variable when it starts, so it must be set before f.start().
    qputenv("WAGA_STATION_FILE", station_file.toUtf8());

    MainWindow *w = f.start();
    QVERIFY(w);

    auto *panel = w->findChild<QWidget *>("Pa_wheels");
    auto *banner = w->findChild<QLabel *>("Pa_wheels_top");
    auto *axles = w->findChild<QTreeWidget *>("LVwheels");
    auto *weigh = w->findChild<QPushButton *>("BBweight1");
    QVERIFY(panel && banner && axles && weigh);
    QVERIFY(panel->isVisible());
    QCOMPARE(banner->text(), QStringLiteral("Można ważyć"));
    QVERIFY(!weigh->isEnabled());

    IndicatorSimulator sim;
    QVERIFY(sim.open(indicator.a(), 9600));
    // Each axle rises, peaks and leaves; every reading comes three times,
    // as a steady indicator repeats it.
    for (const int kg : {0, 6000, 40, 6800, 7200, 7000, 0, 6500, 0}) {
        for (int i = 0; i < 3; ++i)
            sim.send(kg);
        // The pause lets the event loop read each burst before the next one arrives.
        QTest::qWait(30);
    }
    // QTRY polls because the frames reach the window asynchronously over the serial line.
    QTRY_COMPARE(axles->topLevelItemCount(), 3);
    QTRY_COMPARE(w->findChild<QLabel *>("Ldisplay_wheels_curr_weight")->text(),
                 QStringLiteral("0"));
    QCOMPARE(axles->topLevelItem(1)->text(2), QStringLiteral("7200"));
    QCOMPARE(axles->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 3); // over 5000 kg
    QCOMPARE(w->scale().live().display_text(), QStringLiteral("19700"));
    QCOMPARE(banner->text(), QStringLiteral("Trwa ważenie"));
    QVERIFY(!weigh->isEnabled());

    w->findChild<QPushButton *>("BBwheels_stop")->click();
    QCOMPARE(banner->text(), QStringLiteral("Ważenie zakończone"));
    QVERIFY(weigh->isEnabled());

    QString document_mass;
    // A zero timer fires inside the modal dialog's event loop that weigh->click() opens. It fills
    // in the registry and presses OK, which lets click() return.
    QTimer::singleShot(0, [&document_mass] {
        auto *d = qobject_cast<WeighingDocumentDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        document_mass = d->findChild<QLabel *>("Lmasain2")->text();
        d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 1");
        d->findChild<QPushButton *>("BBok")->click();
    });
    weigh->click();
    QCOMPARE(document_mass, QStringLiteral("19700"));
    // Each plac.txt record begins with the registry, then the document number.
    QVERIFY(st.get("plac.txt").startsWith("PKA 1\tdw-1/2026\t"));
    QVERIFY(st.get("plac.txt").contains("\t19700\t"));
    QCOMPARE(st.get("plac_osie.txt"), QByteArray("dw-1/2026\tPKA 1\t5000\t6000\t7200\t6500\r\n"));
    // One axle weighing weighs one vehicle.
    QVERIFY(!weigh->isEnabled());
    qunsetenv("WAGA_STATION_FILE");
}

QTEST_MAIN(PeerAxleSerial)
#include "peer_axle_serial.moc"
