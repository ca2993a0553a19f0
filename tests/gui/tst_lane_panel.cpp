/*
 * Builds a LanePanel over a LaneStation made from a StationFixture, a LiveScale and a LaneConfig,
 * then checks what the operator sees and can press. The first test reports the lane module's link
 * as down. It takes the lane by hand through the panel, opens and closes the exit, hands the lane
 * back and opens the visits window over a two-line visits file. The data-driven second test starts
 * the lane against a loopback port and checks either the guard label or the fault text, depending
 * on the unguarded flag. The objects are built in dependency order: station, live scale, config,
 * lane, panel.
 */
#include "core/lane/lane_station.h"
#include "core/scale/live_scale.h"
#include "gui/devices/LanePanel.h"
#include "gui/devices/VisitsWindow.h"
#include "support/core/station_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

// The lane in the operator's window: a fault shown in red words, the
// operator's hand over the lane at any time, and the visits listed.
class TstLanePanel : public QObject
{
    Q_OBJECT

private slots:
    void the_operator_takes_over_and_sees_the_visits();
    void a_lane_without_guards_says_so_data();
    void a_lane_without_guards_says_so();
};

void TstLanePanel::the_operator_takes_over_and_sees_the_visits()
{
    StationFixture f;
    // Two tab-separated visit lines. The first has its last two fields empty and becomes the row
    // without a weighing. The second ends in a value that the visits window later shows unchanged
    // in column 6.
    f.dir.put(
        QStringLiteral("przejazdy.txt"),
        "2026-12-11, 23:15:00\t2026-12-11, 23:15:08\tST1\twaga\t15000\t\t\r\n"
        "2026-12-12, 02:00:00\t2026-12-12, 02:03:10\tST1\twaga\t18000\tKR 1111\t8/12/2026\r\n");
    // The port log's clock always returns the same time, so nothing it stamps depends on when the
    // test runs.
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live(f.station, log);
    LaneConfig config;
    // These coil numbers are what exit_open reads below: exit green is coil 3, exit barrier is
    // coil 5 and exit red is coil 2.
    config.sensor_back = 1;
    config.entry_red = 0;
    config.entry_green = 1;
    config.exit_red = 2;
    config.exit_green = 3;
    config.entry_barrier = 4;
    config.exit_barrier = 5;
    LaneStation lane(f.station, live, config);
    LanePanel panel(lane, f.station);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // The module never answered: a fault, and every weighing held.
    lane.controller().link_changed(false, QStringLiteral("Connection refused"));
    QVERIFY(panel.Llane_fault->text().contains(QStringLiteral("Connection refused")));
    // A non-empty overhang on the live scale is read here as weighings being held.
    QVERIFY(!live.overhang().isEmpty());
    // By hand: the operator sees the truck and weighs as usual.
    QVERIFY(panel.Blane_manual->isVisible() && panel.Blane_manual->isEnabled());
    QTest::mouseClick(panel.Blane_manual, Qt::LeftButton);
    QCOMPARE(lane.controller().state(), LaneState::Manual);
    QVERIFY(live.overhang().isEmpty());
    QCOMPARE(panel.Blane_manual->text(), QString::fromUtf8("Przywróć automat"));
    // By hand the operator lets the truck out, and closes the exit after it.
    auto exit_open = [&] {
        // The exit counts as open only when green and barrier are on and red is off. Any other mix
        // reads as closed, so the check after the hand-back catches any one of the three coils
        // left wrong.
        const QMap<int, bool> c = lane.controller().coils();
        return c.value(3) && c.value(5) && !c.value(2);
    };
    QSignalSpy coils(&lane.controller(), &LaneController::coils_changed);
    QVERIFY(panel.Blane_exit->isVisible() && panel.Blane_exit->isEnabled());
    QCOMPARE(panel.Blane_exit->text(), QString::fromUtf8("Otwórz wyjazd"));
    QTest::mouseClick(panel.Blane_exit, Qt::LeftButton);
    QVERIFY(exit_open());
    // One click gives exactly one coils_changed emission, so the three exit coils change together
    // and not one signal per coil.
    QCOMPARE(coils.size(), 1);
    QCOMPARE(panel.Blane_exit->text(), QString::fromUtf8("Zamknij wyjazd"));
    QTest::mouseClick(panel.Blane_exit, Qt::LeftButton);
    QVERIFY(!exit_open());
    // A third click opens the exit again, so the hand-back starts from an open exit and the checks
    // after it prove that handing back closes it.
    QTest::mouseClick(panel.Blane_exit, Qt::LeftButton);
    QVERIFY(exit_open());
    QTest::mouseClick(panel.Blane_manual, Qt::LeftButton);
    QCOMPARE(lane.controller().state(), LaneState::Closed);
    // Handed back, the exit is the cycle's again: closed until a weighing.
    QVERIFY(!exit_open());
    QVERIFY(!panel.Blane_exit->isVisible());
    QVERIFY(!live.overhang().isEmpty());

    QTest::mouseClick(panel.Blane_visits, Qt::LeftButton);
    VisitsWindow *visits = panel.visits();
    QVERIFY(visits && visits->isVisible());
    auto *model = qobject_cast<QStandardItemModel *>(visits->LVvisits->model());
    // Rows keep the file's order: row 0 is the line without a document and row 1 is the one with
    // it.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(0, 6)->text(), QString::fromUtf8("BRAK WAŻENIA"));
    QCOMPARE(model->item(1, 6)->text(), QStringLiteral("8/12/2026"));
    QCOMPARE(visits->Lvisits_count->text(), QString::fromUtf8("Przejazdów: 2, bez ważenia: 1"));
}

void TstLanePanel::a_lane_without_guards_says_so_data()
{
    QTest::addColumn<bool>("unguarded"); // praca_bez_zabezpieczen=1
    QTest::newRow("allowed") << true;
    QTest::newRow("not allowed") << false;
}

void TstLanePanel::a_lane_without_guards_says_so()
{
    QFETCH(bool, unguarded);
    StationFixture f;
    PortLog log{[] { return QTime(10, 0, 5); }};
    LiveScale live(f.station, log);
    LaneConfig config;
    config.host = QStringLiteral("127.0.0.1");
    // The loopback address with port 1. start() must still succeed, leaving the module
    // unconnected.
    config.port = 1; // nobody: the module stays lost
    config.unguarded = unguarded;
    LaneStation lane(f.station, live, config);
    LanePanel panel(lane, f.station);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QString why;
    // start() returns false and fills why with the reason; QVERIFY2 prints that reason on failure.
    QVERIFY2(lane.start(&why), qPrintable(why));
    QCOMPARE(panel.Llane_guard->isVisible(), unguarded);
    if (unguarded) {
        QVERIFY(panel.Llane_guard->text().contains(QString::fromUtf8("bez zabezpieczeń")));
        QVERIFY(panel.Llane_guard->text().contains(QString::fromUtf8("czujników")));
        QVERIFY(panel.Llane_guard->text().contains(QString::fromUtf8("tabliczki")));
    } else {
        // Without the flag, the controller ends in Fault and the fault label names the
        // configuration key that would allow unguarded work.
        QCOMPARE(lane.controller().state(), LaneState::Fault);
        QVERIFY2(panel.Llane_fault->text().contains(QString::fromUtf8("praca_bez_zabezpieczen")),
                 qPrintable(panel.Llane_fault->text()));
    }
}

QTEST_MAIN(TstLanePanel)
#include "tst_lane_panel.moc"
