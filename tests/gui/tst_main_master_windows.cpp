// The master data windows and the report window as the main window opens
// them: once created, shown to manage, refused while the shared folder
// cannot be reached, and following the card reader setting and the
// operator's rights.
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/masterdata/VehicleListWindow.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/report_data.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/master_fixture.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class TestMainMasterWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttons_open_each_window_once();
    void refused_while_unreachable();
    void card_reader_controls();
    void operator_rights();

private:
    // Looks up a push button of the main window by object name.
    QPushButton *button(const char *name) { return child<QPushButton>(w_, name); }

    MainWindowFixture f_;
    // Set in init for each test and released by the fixture's stop() in cleanup.
    MainWindow *w_ = nullptr;
};

void TestMainMasterWindows::init()
{
    ScratchStation &st = f_.new_station();
    // Each test gets a fresh station with one client, one vehicle and one material, so each list
    // window starts with one row.
    st.put("konfig.ini", "Masa_w_Mg=0\r\n");
    st.put("vat.txt", "23\r\n");
    st.put("klient.txt", "Alfa\t\tAL\t\t1\t\t\r\n");
    st.put("pojazdy.txt", "PO 1\tJan\tAlfa\t\t1\t\tAL\t\t\r\n");
    // This material is in the observed list from the start, as the first check of
    // buttons_open_each_window_once expects.
    st.put("material.txt", "Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t1\r\n");
    w_ = f_.start();
    QVERIFY(w_);
}

void TestMainMasterWindows::cleanup()
{
    f_.stop();
}

void TestMainMasterWindows::buttons_open_each_window_once()
{
    // The main window's observed-materials list; column 1 holds the material name.
    auto *observed = child<QTableView>(w_, "LVmaterial_obs");
    QCOMPARE(column(observed, 1), QStringList{"Piasek"});
    QWidget *first = nullptr;
    // Two rounds: the second click must show the very same window object that `first` recorded in
    // the first round.
    for (int i = 0; i < 2; ++i) {
        when_shown<MaterialListWindow>([this, &first](MaterialListWindow *m) {
            QCOMPARE(m->mode(), MasterListWindow::Mode::Manage);
            QVERIFY(first == nullptr || first == m);
            first = m;
            // Another station marks a second material as observed meanwhile.
            f_.station().put("material.txt", "Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t1\r\n"
                                             "Glina\t0\t0\tT\t1.00\t23\t1.23\t2\t1\r\n");
            child<QPushButton>(m, "BBclose")->click();
        });
        button("BBmaterial")->click();
    }
    QCOMPARE(first, &w_->materials());
    // After the closings, the observed list shows both materials, in name order.
    QCOMPARE(column(observed, 1), (QStringList{"Glina", "Piasek"}));

    when_shown<ClientListWindow>([this](ClientListWindow *c) {
        QCOMPARE(c, &w_->clients());
        QCOMPARE(c->mode(), MasterListWindow::Mode::Manage);
        QCOMPARE(c->row_count(), 1);
        child<QPushButton>(c, "BBclose")->click();
    });
    button("BBclient")->click();
    when_shown<VehicleListWindow>([this](VehicleListWindow *c) {
        QCOMPARE(c, &w_->cars());
        QCOMPARE(c->row_count(), 1);
        child<QPushButton>(c, "BBclose")->click();
    });
    button("BBcars")->click();

    // The report: the same window each time; closing it refills the
    // finished list, which then shows what another station finished.
    auto *finished = child<QTableView>(w_, "LVlast");
    // The finished list starts empty.
    QCOMPARE(finished->model()->rowCount(), 0);
    QWidget *report = nullptr;
    for (int i = 0; i < 2; ++i) {
        when_shown<ReportWindow>([this, &report](ReportWindow *r) {
            QVERIFY(report == nullptr || report == r);
            report = r;
            // Each showing writes the month's record file, so the finished list can only show the
            // weighing if closing the report refilled it.
            f_.station().put(
                "202612.txt",
                record_lines({finished_weighing("dw-9/2026", "PO 9",
                                                make_datetime(2026, 12, 12, 7, 0), 30000, 12000)}));
            child<QPushButton>(r, "BBok")->click();
        });
        button("BBreport")->click();
    }
    QCOMPARE(report, &w_->report());
    QCOMPARE(column(finished, 0), QStringList{"dw-9/2026"});
    // Nothing along the way raised an error.
    QVERIFY(f_.dialogs.errors().isEmpty());
}

void TestMainMasterWindows::refused_while_unreachable()
{
    // The file server goes away: the next tick of the watch notices it.
    QDir work(f_.station().working_directory());
    // Renaming the data folder makes it unreachable; refresh_from_network() is called directly
    // rather than waiting for the watch's tick.
    QVERIFY(work.rename("dane", "dane.odlaczone"));
    w_->refresh_from_network();
    QVERIFY(w_->network_error_shown());
    bool opened = false;
    for (const char *name : {"BBclient", "BBmaterial", "BBcars", "BBreport"}) {
        QVERIFY(button(name)->isVisible());
        // If the click opens a modal window, this zero-delay timer fires inside its event loop,
        // marks it and closes it. If nothing opens, the processEvents() below fires the timer with
        // no modal window.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        button(name)->click();
        QCoreApplication::processEvents();
    }
    QVERIFY(!opened);
    const QString refusal =
        QString::fromUtf8("Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!");
    // Four clicks give four identical refusals.
    QCOMPARE(f_.dialogs.errors(), (QStringList{refusal, refusal, refusal, refusal}));
    // With the folder back, the next refresh clears the error state.
    QVERIFY(work.rename("dane.odlaczone", "dane"));
    w_->refresh_from_network();
    QVERIFY(!w_->network_error_shown());

    // The editors refuse to store too, when the folder goes while they are open.
    f_.startup().station().folder_reachable = false;
    when_shown<MaterialEditDialog>([](MaterialEditDialog *e) {
        child<QLineEdit>(e, "Ematerial_name")->setText("Glina");
        child<QPushButton>(e, "BBok")->click();
        // After the refused ok the editor is still open, and cancel closes it.
        QVERIFY(e->isVisible());
        child<QPushButton>(e, "BBcancel")->click();
    });
    child<QPushButton>(&w_->materials(), "BBadd")->click();
    QCOMPARE(f_.dialogs.errors().last(), refusal);
}

void TestMainMasterWindows::card_reader_controls()
{
    // kNoPort means no card reader, so the card columns have zero width and every card control is
    // hidden.
    Station &station = f_.startup().station();
    auto *materials = child<QTableView>(&w_->materials(), "LVmaterial");
    auto *cars = child<QTableView>(&w_->cars(), "LVcar");
    QCOMPARE(station.settings.Numer_portu_czytnika_kart, Settings::kNoPort);
    QCOMPARE(materials->columnWidth(9), 0);
    QCOMPARE(cars->columnWidth(10), 0);
    QVERIFY(child<QToolButton>(&w_->cars(), "SBsearch_card")->isHidden());
    QVERIFY(child<QToolButton>(&w_->cars().editor(), "SBread_card")->isHidden());
    QVERIFY(child<QFrame>(&w_->materials().editor(), "Pcard")->isHidden());

    // With a port number, apply_main_window_settings() widens the card columns to 90 and 190
    // pixels and shows the card controls.
    station.settings.Numer_portu_czytnika_kart = 3;
    w_->apply_main_window_settings();
    QCOMPARE(materials->columnWidth(9), 90);
    QCOMPARE(cars->columnWidth(10), 190);
    QVERIFY(!child<QToolButton>(&w_->cars(), "SBsearch_card")->isHidden());
    QVERIFY(!child<QToolButton>(&w_->cars().editor(), "SBread_card")->isHidden());
    QVERIFY(!child<QFrame>(&w_->materials().editor(), "Pcard")->isHidden());
}

void TestMainMasterWindows::operator_rights()
{
    Station &station = f_.startup().station();
    QPushButton *edits[] = {child<QPushButton>(&w_->clients(), "BBedit"),
                            child<QPushButton>(&w_->clients(), "BBdelete"),
                            child<QPushButton>(&w_->materials(), "BBedit"),
                            child<QPushButton>(&w_->materials(), "BBdelete")};
    // As the operator meets a button: there to see in its window, and enabled.
    auto usable = [](QWidget *b) { return b->isVisibleTo(b->window()) && b->isEnabled(); };
    // The operator name is set directly, without a login; apply_operator_rights() reads it from
    // the station.
    station.operator_name = "Kasia";
    w_->apply_operator_rights();
    for (QPushButton *b : edits)
        QVERIFY(!usable(b));
    QVERIFY(usable(child<QPushButton>(&w_->clients(), "BBadd")));
    QVERIFY(usable(child<QPushButton>(&w_->materials(), "BBadd")));

    // With only the client flag cleared, client edit becomes usable while material edit stays
    // blocked, so each flag governs its own window.
    station.settings.Tylko_admin_edytuje_klientow = false;
    w_->apply_operator_rights();
    QVERIFY(usable(edits[0]));
    QVERIFY(!usable(edits[2]));

    // The administrator gets all four buttons whatever the flags say.
    station.operator_name = kAdministrator;
    w_->apply_operator_rights();
    for (QPushButton *b : edits)
        QVERIFY(usable(b));
}

QTEST_MAIN(TestMainMasterWindows)
#include "tst_main_master_windows.moc"
