/*
 * Drives a weighing station's main window through the buttons an operator presses, over a scratch
 * station folder that MainWindowFixture prepares afresh in init and stops in cleanup. Dialogs are
 * answered ahead of time through the fixture's dialogs queue, or by when_document_shows hooks and
 * zero-delay timers that act on a modal window once its event loop runs. Results are read back
 * from the list views, the station's text files, the journal and the webhook outboxes. The
 * fixture's clock and weight fix the times, masses and document numbers. The tests cover first and
 * final weighings, refusals of unsteady or out-of-range readings, captured weights, visits of
 * several materials, edits and deletion of finished weighings, copying, printing, sorting and
 * layout.
 */
#include "core/app/main_lists.h"
#include "core/scale/scale.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/webhooks/webhook_state.h"
#include "gui/app/MainListsView.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowActions.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/weighing/CaptureControls.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/operation_catalogue.h"
#include "support/core/test_files.h"
#include "support/gui/main_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void weigh_in_and_out();
    void cancel_leaves_everything();
    void empty_display_refuses();
    void unsteady_indicator_refuses();
    void data_plate_holds_the_weighing_buttons();
    void picked_capture_is_weighed_and_released();
    void capture_toggle_shows_its_state();
    void only_open_weighing_is_taken_for_final();
    void final_of_a_weighing_finished_elsewhere();
    void lists_follow_changes_made_elsewhere_data();
    void lists_follow_changes_made_elsewhere();
    void visit_of_two_materials();
    void edit_of_a_finished_weighing();
    void changes_of_a_finished_weighing_reach_the_webhooks();
    void copy_asks_for_start_row();
    void memorised_mass();
    void vehicle_tare_names_its_mass();
    void vehicle_tare_registration_typed();
    void print_open_list_asks_first();
    void display_settings_sort_the_lists_as_read();
    void technical_panel_leaves_the_lists_room_data();
    void technical_panel_leaves_the_lists_room();
    void simulation_only_without_an_indicator_data();
    void simulation_only_without_an_indicator();

private:
    // A fresh station per test; w_ is the window started over it and stays owned by the fixture.
    MainWindowFixture f_;
    MainWindow *w_ = nullptr;
};

void TestMainWindow::init()
{
    ScratchStation &st = f_.new_station();
    st.put("konfig.ini", "Masa_w_Mg=0\r\n");
    st.put("vat.txt", "23\r\n");
    // The material file is written cp1250-encoded, as the station reads it.
    st.put("material.txt", cp1250_encode("Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"));
    w_ = f_.start();
    QVERIFY(w_);
    // No port on this station: the simulation is the scale, and offered.
    QCOMPARE(w_->status_panel(1)->text(), QStringLiteral("symulacja (przyciski -/+)"));
    QVERIFY(w_->findChild<QWidget *>("Psymul")->isVisibleTo(w_));
    // Longer than its panel, as at 1024 pixels: cut with "…", whole in the tooltip.
    StatusPanel *panel = w_->status_panel(1);
    QCOMPARE(panel->toolTip(), panel->text());
    const int width = panel->width();
    // A narrow panel makes the shown text end in the ellipsis while text() keeps the whole string.
    // Widening restores it, and the first width is put back so later checks see the usual layout.
    panel->setFixedWidth(60);
    QVERIFY2(panel->shown_text().endsWith(QChar(0x2026)), qPrintable(panel->shown_text()));
    QCOMPARE(panel->text(), QStringLiteral("symulacja (przyciski -/+)"));
    panel->setFixedWidth(400);
    QCOMPARE(panel->shown_text(), panel->text());
    panel->setFixedWidth(width);
}

void TestMainWindow::cleanup()
{
    f_.stop();
}

void TestMainWindow::weigh_in_and_out()
{
    // The site sends its weighings: only the finished one is kept for it.
    f_.station().put("webhooki.ini", "[webhooki]\r\nurl=http://127.0.0.1:9/\r\n");
    // Collects every queued body from all outboxes in the station's data folder.
    auto webhook_bodies = [this] {
        QList<QByteArray> bodies;
        for (const QString &path : WebhookOutbox::outboxes_in(f_.station().data_dir())) {
            QList<WebhookItem> items;
            WebhookOutbox::at(path).read(&items);
            for (const WebhookItem &item : std::as_const(items))
                bodies << item.body;
        }
        return bodies;
    };
    f_.set_weight(30000);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("30000"));
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 12345");
        d->findChild<QPushButton *>("BBok")->click();
    });
    // First weighing: the hook fills in the registration and accepts, and the open list gains one
    // row.
    w_->findChild<QPushButton *>("BBweight1")->click();
    QCOMPARE(f_.rows("LVsite").size(), 1);
    QCOMPARE(f_.rows("LVsite")[0].mid(0, 4),
             (QStringList{"dw-1/2026", "PKA 12345", "2026-12-12, 08:00:00", "30000"}));
    // The counter file now holds the next number, 2, and the day, since this weighing took number
    // 1.
    QCOMPARE(f_.station().get("nast_dok.txt"), QByteArray("2\r\n2026-12-12\r\n"));
    // An open weighing queues nothing for the webhooks.
    QVERIFY(webhook_bodies().isEmpty());

    // The clock moves before the final weighing so that its time differs from the first.
    f_.clock.set(make_datetime(2026, 12, 12, 8, 40, 0));
    f_.set_weight(12000);
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QLineEdit *>("Ematerial_name")->setText("Piasek");
        // The document is offered first (printing "always" by default):
        // accept it without printing.
        QTimer::singleShot(0, [] {
            QWidget *preview = QApplication::activeModalWidget();
            QCOMPARE(preview->objectName(), QStringLiteral("TFprint_preview"));
            preview->findChild<QPushButton *>("BBok")->click();
        });
        d->findChild<QPushButton *>("BBok")->click();
    });
    w_->findChild<QPushButton *>("BBweight2")->click(); // the only open weighing is taken
    QVERIFY(f_.rows("LVsite").isEmpty());
    const QList<QStringList> finished = f_.rows("LVlast");
    QCOMPARE(finished.size(), 1);
    // Net mass is 30000 − 12000 = 18000.
    QCOMPARE(finished[0][int(FinishedColumn::WeightNet)], QStringLiteral("18000"));
    // Lighter out than in reads as unloading.
    QCOMPARE(w_->lists().finished_row(0).icon, FinishedRow::Unloading);
    QCOMPARE(w_->lists().selected_finished_row(), 0);
    // The keyboard is back in the yard's list, not in the stock list read
    // again last.
    QCOMPARE(w_->focusWidget()->objectName(), QStringLiteral("LVsite"));
    // Piasek was received: its stock grew by the net.
    QCOMPARE(f_.rows("LVmaterial_obs")[0][5], QStringLiteral("18000"));
    // The month's record file begins with the registration and then the document number.
    QVERIFY(f_.station().get("202612.txt").startsWith("PKA 12345\tdw-1/2026\t"));
    // The open weighings file is emptied, not removed.
    QCOMPARE(f_.station().get("plac.txt"), QByteArray());
    const QList<QByteArray> bodies = webhook_bodies();
    QCOMPARE(bodies.size(), 1);
    // The one body must carry the document number and the net mass as JSON fields.
    QVERIFY2(bodies[0].contains("\"number\":\"dw-1/2026\"") &&
                 bodies[0].contains("\"net_mass\":18000"),
             bodies[0].constData());
}

void TestMainWindow::cancel_leaves_everything()
{
    f_.set_weight(30000);
    when_document_shows(
        [](WeighingDocumentDialog *d) { d->findChild<QPushButton *>("BBcancel")->click(); });
    w_->findChild<QPushButton *>("BBweight1")->click();
    QVERIFY(f_.rows("LVsite").isEmpty());
    // Cancel writes nothing: neither the open weighings file nor the counter file comes into
    // being.
    QVERIFY(!QFile::exists(f_.station().data_file("plac.txt")));
    QVERIFY(!QFile::exists(f_.station().data_file("nast_dok.txt")));
}

void TestMainWindow::empty_display_refuses()
{
    // show_no_connection() leaves no reading, which every weighing button refuses.
    w_->scale().live().show_no_connection();
    for (const char *button : {"BBweight1", "BBweight2", "BBweight_single"}) {
        f_.dialogs.clear();
        // The final weighing only gets as far as checking the scale when an open weighing exists,
        // so one is placed for that button alone.
        if (QByteArray(button) == "BBweight2")
            f_.station().put("plac.txt",
                             "A\t1\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n");
        // Refilling on each round keeps the open list in step with the file.
        w_->lists().refill_open_list();
        w_->findChild<QPushButton *>(button)->click();
        QCOMPARE(f_.dialogs.errors(),
                 QStringList{"Brak połączenia z wagą.\rSprawdź ustawienia portu RS232."});
    }
}

void TestMainWindow::unsteady_indicator_refuses()
{
    // As if an indicator spoke: its readings count, the simulation's do not.
    LiveScale &live = w_->scale().live();
    // With the source open and three steady frames required, two equal frames followed by a
    // different one leave the reading unsteady.
    live.set_source_state(Indicator::One, LiveScale::SourceState::Open);
    live.set_steady_frames(3);
    live.parse_frame(QStringLiteral("   30000 kg"), Indicator::One);
    live.parse_frame(QStringLiteral("   30000 kg"), Indicator::One);
    live.parse_frame(QStringLiteral("   30800 kg"), Indicator::One);
    QVERIFY(!live.steady());
    QVERIFY(w_->findChild<QLabel *>("Ljednost")->toolTip().contains(u"niestabilne"));
    for (const char *button :
         {"BBweight1", "BBweight_single", "BBweight_car_tare", "BBweight_memo"}) {
        f_.dialogs.clear();
        w_->findChild<QAbstractButton *>(button)->click();
        // Each button shows exactly one text and stores nothing, as the file checks after the loop
        // confirm.
        QCOMPARE(f_.dialogs.texts().size(), 1);
        QVERIFY2(f_.dialogs.texts()[0].startsWith(u"Wskazanie wagi nie jest jeszcze ustalone"),
                 qPrintable(button));
    }
    QVERIFY(!QFile::exists(f_.station().data_file("plac.txt")));
    QVERIFY(!QFile::exists(f_.station().data_file("nast_dok.txt")));
    // The memo button refused too, so no mass was memorised.
    QCOMPARE(w_->actions().memorised_mass(), 0.0);

    // Two more frames make three equal readings of 30800, so the scale becomes steady; the
    // weighing then takes 30800, not 30000.
    live.parse_frame(QStringLiteral("   30800 kg"), Indicator::One);
    live.parse_frame(QStringLiteral("   30800 kg"), Indicator::One);
    QVERIFY(live.steady());
    QVERIFY(w_->findChild<QLabel *>("Ljednost")->toolTip().isEmpty());
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 12345");
        d->findChild<QPushButton *>("BBok")->click();
    });
    w_->findChild<QPushButton *>("BBweight1")->click();
    QCOMPARE(f_.rows("LVsite").size(), 1);
    QCOMPARE(f_.rows("LVsite")[0][3], QStringLiteral("30800"));
}

void TestMainWindow::data_plate_holds_the_weighing_buttons()
{
    LiveScale &live = w_->scale().live();
    live.set_source_state(Indicator::One, LiveScale::SourceState::Open);
    ScaleData plate;
    // With the plate set, the limits named in the refusal texts below come from it.
    plate.max = 60000;
    plate.e = 20;
    live.set_scale_data(Indicator::One, plate);
    QDateTime at = f_.clock.now();
    // Sends frames at t = 0, 250, … up to ms, each 250 ms of clock after the last. readings(30000,
    // 500) thus sends three frames over 750 ms, and readings(x, 0) sends a single frame.
    auto readings = [&](int kg, int ms) {
        for (int t = 0; t <= ms; t += 250) {
            f_.clock.set(at = at.addMSecs(250));
            live.parse_frame(QStringLiteral("%1 kg").arg(kg, 8), Indicator::One);
        }
    };
    // Clicks the button and expects exactly one text that starts with the reason.
    auto refused = [&](const char *button, const char *why) {
        f_.dialogs.clear();
        w_->findChild<QAbstractButton *>(button)->click();
        QCOMPARE(f_.dialogs.texts().size(), 1);
        QVERIFY2(f_.dialogs.texts()[0].startsWith(QString::fromUtf8(why)),
                 qPrintable(QLatin1String(button) + QLatin1Char(' ') + f_.dialogs.texts()[0]));
    };
    // Accepts the document, and also the print preview if one opens; the check is conditional
    // because a preview may not appear.
    auto weigh = [&](const char *button) {
        when_document_shows([](WeighingDocumentDialog *d) {
            d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 12345");
            QTimer::singleShot(0, [] {
                if (QWidget *preview = QApplication::activeModalWidget();
                    preview && preview->objectName() == QLatin1String("TFprint_preview"))
                    preview->findChild<QPushButton *>("BBok")->click();
            });
            d->findChild<QPushButton *>("BBok")->click();
        });
        w_->findChild<QPushButton *>(button)->click();
    };

    // Three equal frames are no longer enough: the reading must hold a second.
    readings(30000, 500);
    QVERIFY(!live.steady());
    QVERIFY(w_->findChild<QLabel *>("Lruch")->isVisibleTo(w_));
    refused("BBweight1", "Wskazanie wagi nie jest jeszcze ustalone");
    // Three more equal frames carry the same value past a second, and the reading is steady.
    readings(30000, 500);
    QVERIFY(live.steady());
    QVERIFY(!w_->findChild<QLabel *>("Lruch")->isVisibleTo(w_));
    weigh("BBweight1");
    QCOMPARE(f_.rows("LVsite").size(), 1);

    // The truck is still on: no second document for it.
    for (const char *button : {"BBweight1", "BBweight_single"})
        refused(button, "Waga nie wróciła do zera");
    // Its final weighing is of the same visit.
    readings(12000, 1000);
    weigh("BBweight2");
    QVERIFY(f_.rows("LVsite").isEmpty());
    QCOMPARE(f_.rows("LVlast").size(), 1);
    // After the final weighing the scale still has not returned to zero, so a new first weighing
    // is refused.
    refused("BBweight1", "Waga nie wróciła do zera");

    // Off and the next truck on: allowed again; below the minimum is not.
    readings(0, 0);
    readings(300, 1000);
    for (const char *button : {"BBweight1", "BBweight_car_tare", "BBweight_memo"})
        refused(button, "Masa poniżej obciążenia minimalnego wagi (Min 400 kg)");
    readings(70000, 1000);
    // Above the plate's maximum the display shows the overload text instead of a number.
    QCOMPARE(live.display_text(), QStringLiteral("PRZECIĄŻENIE"));
    for (const char *button : {"BBweight1", "BBweight_single", "BBweight_memo"})
        refused(button, "PRZECIĄŻENIE: masa przekracza obciążenie maksymalne wagi (Max 60000 kg)");
    // A negative reading has a refusal of its own.
    readings(-60, 1000);
    refused("BBweight1", "Wskazanie wagi poniżej zera");
    readings(15000, 1000);
    weigh("BBweight1");
    QCOMPARE(f_.rows("LVsite").size(), 1);

    // The journal names the rules each weighing was taken under.
    const QDir journals(f_.station().data_file("dziennik"));
    QString text;
    for (const QString &name : journals.entryList(QDir::Files))
        text += cp1250_decode(f_.station().get("dziennik/" + name));
    // Both first weighings, at 30000 and at 15000, met both rules; the final one had no return to
    // zero since the previous vehicle.
    QCOMPARE(journal_changes_of(text, QString::fromUtf8("ważenie pierwsze [stała 1000 ms: tak, "
                                                        "zero od poprzedniego pojazdu: tak]")),
             2);
    QVERIFY(text.contains(QString::fromUtf8(
        "ważenie końcowe [stała 1000 ms: tak, zero od poprzedniego pojazdu: nie]")));
}

void TestMainWindow::picked_capture_is_weighed_and_released()
{
    // Two captured weights; the pick dialog opens with its first row selected.
    f_.station().put("auto_waga.txt",
                     "2026-12-08, 22:41:07\t15000\r\n2026-12-08, 23:10:00\t9000\r\n");
    auto pick_first = [] {
        QTimer::singleShot(0, [] {
            QWidget *list = QApplication::activeModalWidget();
            QCOMPARE(list->objectName(), QStringLiteral("TFautoadd_weights"));
            list->findChild<QPushButton *>("BBok")->click(); // the first row is selected
        });
    };
    CaptureControls &capture = w_->capture_controls();
    pick_first();
    // Picking puts the captured mass on the display and shows the capture's time panel.
    capture.SBautoadd_weights->click();
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("15000"));
    QVERIFY(capture.Pautoadd_datetime->isVisibleTo(w_));
    QCOMPARE(capture.Lautoadd_datetime->text(), QStringLiteral("2026-12-08, 22:41:07"));
    // Frames go on arriving; the picked mass stays.
    f_.set_weight(120);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("15000"));
    // Back to the live weight: the next reading shows.
    capture.SBautoadd_delete->click();
    QVERIFY(!capture.Pautoadd_datetime->isVisibleTo(w_));
    f_.set_weight(0);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("0"));

    pick_first();
    capture.SBautoadd_weights->click();
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 12345");
        d->findChild<QPushButton *>("BBok")->click();
    });
    w_->findChild<QPushButton *>("BBweight1")->click();
    // The weighing carries the captured time and mass, and the capture is used up.
    QCOMPARE(f_.rows("LVsite")[0].mid(2, 2), (QStringList{"2026-12-08, 22:41:07", "15000"}));
    // The used capture line is removed, and only the other remains.
    QCOMPARE(f_.station().get("auto_waga.txt"), QByteArray("2026-12-08, 23:10:00\t9000\r\n"));
    QVERIFY(!capture.Pautoadd_datetime->isVisibleTo(w_));
    f_.set_weight(10);
    QCOMPARE(w_->scale().live().display_text(), QStringLiteral("10"));
}

// The operator tells from the toggle alone whether capture is on: down and
// captioned so, whether pressed here or switched by another station.
void TestMainWindow::capture_toggle_shows_its_state()
{
    QToolButton *toggle = w_->capture_controls().SBautoadd_enabled;
    AutoCapture &capture = w_->scale().capture();
    // The toggle's checked state and caption together; the two states must have different
    // captions, as checked next.
    auto seen = [toggle] { return std::pair{toggle->isChecked(), toggle->text()}; };
    const auto off = std::pair{false, CaptureControls::capture_off_text()};
    const auto on = std::pair{true, CaptureControls::capture_on_text()};
    QVERIFY(toggle->isVisibleTo(w_));
    QVERIFY(on.second != off.second);
    QCOMPARE(seen(), off);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(capture.on());
    QCOMPARE(seen(), on);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!capture.on());
    QCOMPARE(seen(), off);
    // Switched on at another station: its marker appears in the shared folder.
    f_.station().put("auto_waga_wl.txt", QByteArray());
    QVERIFY(capture.follow_marker());
    QCOMPARE(seen(), on);
}

void TestMainWindow::only_open_weighing_is_taken_for_final()
{
    // Two open weighings with none selected: the final weighing is refused with one error.
    f_.station().put("plac.txt", "A\t1\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n"
                                 "B\t2\t\t\t\t\t\t2026-12-12, 07:30:00\t\t1000\t0\t1000\r\n");
    w_->lists().refill_open_list();
    f_.set_weight(5000);
    w_->findChild<QPushButton *>("BBweight2")->click();
    QCOMPARE(f_.dialogs.errors(),
             QStringList{"Nie wybrano żadnego ważenia początkowego.\rWskaż najpierw ważenie "
                         "początkowe z listy \"samochodów na placu\"."});
    // With one open weighing, editing still wants it chosen.
    f_.station().put("plac.txt", "A\t1\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n");
    w_->lists().refill_open_list();
    f_.dialogs.clear();
    w_->findChild<QPushButton *>("BBedit_site")->click();
    QCOMPARE(f_.dialogs.errors().size(), 1);
}

void TestMainWindow::final_of_a_weighing_finished_elsewhere()
{
    // The list is read with the weighing still open, and then the files change under it.
    f_.station().put("plac.txt",
                     "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n");
    w_->lists().refill_open_list();
    QCOMPARE(f_.rows("LVsite").size(), 1);
    // Another station finishes it before this one presses the button.
    f_.station().put("plac.txt", "");
    f_.station().put("202612.txt", "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
                                   "07:30:00\t1000\t5000\t4000\r\n");
    f_.set_weight(5000);
    bool opened = false;
    // If a document opens, this timer rejects it and sets opened; otherwise processEvents() below
    // fires it with nothing open.
    QTimer::singleShot(0, [&opened] {
        if (auto *d = qobject_cast<WeighingDocumentDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    w_->findChild<QPushButton *>("BBweight2")->click();
    // The watcher must not outlive `opened` and close a later test's document.
    QCoreApplication::processEvents();
    QVERIFY2(!opened, "the document was opened for a weighing no longer on the yard");
    QCOMPARE(f_.dialogs.errors().size(), 1);
    QVERIFY2(f_.dialogs.errors()[0].contains("nie znajduje się już na liście samochodów na placu"),
             qPrintable(f_.dialogs.errors()[0]));
    // The refusal also refilled the lists: the yard is empty and the finished list shows the other
    // station's record.
    QVERIFY(f_.rows("LVsite").isEmpty());
    QCOMPARE(f_.rows("LVlast").size(), 1);
    // The month file still has one line, so this station wrote no second record.
    QCOMPARE(f_.station().get("202612.txt").count('\n'), 1); // stored once, by the other station
}

void TestMainWindow::lists_follow_changes_made_elsewhere_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("shown"); // the column's cells after the change
    // Each row names the change to make, the view to read, the column to take and the cells
    // expected there.
    QTest::newRow("open weighing removed through the core") << "remove_open"
                                                            << "LVsite" << 0 << QStringList();
    QTest::newRow("finished weighing deleted through the core") << "delete_finished"
                                                                << "LVlast" << 0 << QStringList();
    // The deleted weighing loaded 4000 kg: they come back to the stock.
    QTest::newRow("stock given back with a deleted weighing")
        << "delete_finished"
        << "LVmaterial_obs" << 5 << QStringList{"4000"};
    // Stock added through the core: 700 from zero.
    QTest::newRow("stock added through the core") << "stock"
                                                  << "LVmaterial_obs" << 5 << QStringList{"700"};
    QTest::newRow("another station weighs in on the shared folder")
        << "other_station"
        << "LVsite" << 0 << QStringList{"dw-1/2026", "dw-2/2026"};
}

// Nothing but the change itself happens: no button of this window is
// pressed, so no action of the window could read its lists again.
void TestMainWindow::lists_follow_changes_made_elsewhere()
{
    QFETCH(QString, change);
    QFETCH(QString, view);
    QFETCH(int, column);
    QFETCH(QStringList, shown);
    f_.station().put("plac.txt",
                     "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n");
    // A finished weighing of the material with net 5000 − 1000 = 4000.
    f_.station().put("202612.txt",
                     "B\tdw-9/2026\t\t\tPiasek\t\t\t2026-12-12, 06:00:00\t2026-12-12, "
                     "06:30:00\t1000\t5000\t4000\r\n");
    w_->lists().refill_open_list();
    w_->lists().refill_finished_list();
    w_->lists().refill_observed_list();
    QCOMPARE(f_.rows("LVsite").size(), 1);
    QCOMPARE(f_.rows("LVlast").size(), 1);
    // The watch has seen the folder as it is now.
    w_->refresh_from_network();

    Station &station = f_.startup().station();
    if (change == "remove_open") {
        // The core functions are called directly, not through the window, and each returns a
        // result whose ok() must hold.
        QVERIFY(remove_open_weighing(station, {"dw-1/2026", "A", "2026-12-12, 07:00:00"}).ok());
    } else if (change == "delete_finished") {
        QVERIFY(delete_finished_weighing(
                    station, {"dw-9/2026", "B", "2026-12-12, 06:00:00", "2026-12-12, 06:30:00"})
                    .ok());
    } else if (change == "stock") {
        QVERIFY(add_material_stock(station, "Piasek", 700).ok());
    } else if (change == "other_station") {
        f_.station().put("plac.txt",
                         "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1000\t0\t1000\r\n"
                         "C\tdw-2/2026\t\t\t\t\t\t2026-12-12, 07:10:00\t\t2000\t0\t2000\r\n");
        // Its time moves, as a write over the network moves it.
        const QByteArray path = QFile::encodeName(f_.station().data_file("plac.txt"));
        // Sets both the access and modification times of the file to a fixed second; flag 0
        // follows links, and AT_FDCWD matters only for relative paths.
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        w_->refresh_from_network();
    }
    QStringList cells;
    // value() gives an empty cell where a row is shorter than the column.
    for (const QStringList &row : f_.rows(qPrintable(view)))
        cells.append(row.value(column));
    QCOMPARE(cells, shown);
}

void TestMainWindow::visit_of_two_materials()
{
    f_.station().put("material.txt", cp1250_encode("Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"
                                                   "Glina\t0\t0\tT\t20.00\t23\t24.60\t2\t0\r\n"));
    f_.station().put("plac.txt",
                     "PKA 1\tdw-7/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t\t30000\t0\t30000\r\n"
                     "PKA 2\tdw-8/2026\t\t\t\t\t\t2026-12-12, 07:10:00\t\t9000\t0\t9000\r\n");
    w_->lists().refill_open_list();
    // The first open visit is chosen: 30000 at entry.
    w_->lists().select_open_row(0);
    f_.clock.set(make_datetime(2026, 12, 12, 8, 0, 0));
    f_.set_weight(22000);
    f_.dialogs.clear();
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QLineEdit *>("Ematerial_name")->setText("Piasek");
        d->findChild<QPushButton *>("BBok")->click(); // nothing is printed in between
    });
    // The middle weighing stores a portion of 30000 − 22000 = 8000 and restarts the visit at 22000
    // with the clock's time.
    w_->findChild<QPushButton *>("BBweight_middle")->click();
    QVERIFY2(f_.dialogs.texts().isEmpty(), qPrintable(f_.dialogs.texts().join("|")));
    // The visit stays on the yard from the new start and is chosen again.
    const QList<QStringList> open = f_.rows("LVsite");
    QCOMPARE(open.size(), 2);
    // After the refill the same visit is chosen again, wherever it now sits in the list.
    const int visit = w_->lists().selected_open_row();
    QVERIFY(visit >= 0);
    QCOMPARE(open[visit].mid(0, 4),
             (QStringList{"dw-7/2026", "PKA 1", "2026-12-12, 08:00:00", "22000"}));
    // plac_p.txt holds the one portion so far.
    QCOMPARE(f_.station().get("plac_p.txt").count('\n'), 1);
    QStringList piasek;
    for (const QStringList &r : f_.rows("LVmaterial_obs"))
        if (r.contains("Piasek"))
            piasek = r;
    // The stock of the first material shows the 8000 of its portion.
    QCOMPARE(piasek.value(5), QStringLiteral("8000"));

    f_.clock.set(make_datetime(2026, 12, 12, 8, 30, 0));
    // The final weighing gives a second portion of 22000 − 15000 = 7000; the finished visit's net
    // is 30000 − 15000 = 15000 across both portions.
    f_.set_weight(15000);
    when_document_shows([](WeighingDocumentDialog *d) {
        // Its key is the key of the entries and cannot change.
        QVERIFY(!d->findChild<QComboBox *>("CBregistry")->isEnabled());
        d->findChild<QLineEdit *>("Ematerial_name")->setText("Glina");
        // Accepts the print preview that the document's ok opens.
        QTimer::singleShot(0, [] {
            QApplication::activeModalWidget()->findChild<QPushButton *>("BBok")->click();
        });
        d->findChild<QPushButton *>("BBok")->click();
    });
    w_->findChild<QPushButton *>("BBweight2")->click();
    QCOMPARE(f_.rows("LVsite").size(), 1);
    QCOMPARE(f_.station().get("plac_p.txt"), QByteArray());
    // Both portions move to the month's portions file, and the open portions file is emptied.
    QCOMPARE(f_.station().get("202612_p.txt").count('\n'), 2);
    const QList<QStringList> finished = f_.rows("LVlast");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][int(FinishedColumn::Material)],
             QString::fromUtf8("<ważenie wielokrotne>"));
    QCOMPARE(finished[0][int(FinishedColumn::WeightNet)], QStringLiteral("15000"));

    // A multiple weighing is not edited: its portions would no longer agree.
    f_.dialogs.clear();
    w_->lists().select_finished_row(0);
    bool opened = false;
    // The same watcher as before: it rejects any document that opens and records that one did.
    QTimer::singleShot(0, [&opened] {
        if (auto *d = qobject_cast<WeighingDocumentDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    w_->findChild<QToolButton *>("SBedit_last")->click();
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(f_.dialogs.errors(),
             QStringList{QString::fromUtf8("Nie można edytować ważenia wielokrotnego.")});
}

void TestMainWindow::edit_of_a_finished_weighing()
{
    const QByteArray other = "B\tdw-2/2026\t\t\t\t\t\t2026-12-12, 06:00:00\t2026-12-12, "
                             "06:30:00\t1000\t5000\t4000\r\n";
    f_.station().put("202612.txt", "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
                                   "07:30:00\t1000\t5000\t4000\r\n" +
                                       other);
    w_->lists().refill_finished_list();
    auto *edit = w_->findChild<QToolButton *>("SBedit_last");
    QVERIFY(edit->isVisibleTo(w_) && edit->isEnabled()); // as the operator meets it
    // The finished list's order is not fixed here, so the row holding dw-1 is looked up first.
    const int row = f_.rows("LVlast")[0][0] == "dw-1/2026" ? 0 : 1;
    w_->lists().select_finished_row(row);

    // Refused at the question: nothing opened.
    f_.dialogs.clear();
    // With No, only the question shows and nothing opens.
    f_.dialogs.answer(Dialogs::Answer::No);
    w_->findChild<QToolButton *>("SBedit_last")->click();
    QCOMPARE(f_.dialogs.texts(),
             QStringList{QString::fromUtf8("Czy napewno edtować ważenie zakończone?\rnr dok.: "
                                           "dw-1/2026\rczas: 2026-12-12, 07:00:00")});

    f_.dialogs.answer(Dialogs::Answer::Yes);
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QComboBox *>("CBregistry")->setEditText("A 9");
        d->findChild<QPushButton *>("BBok")->click();
    });
    // With Yes the document opens, and the registration is changed and stored.
    w_->findChild<QToolButton *>("SBedit_last")->click();
    // Replaced in place: the other weighing and the order stay.
    const QByteArray month = f_.station().get("202612.txt");
    QVERIFY2(month.startsWith("A 9\tdw-1/2026\t"), month.constData());
    QVERIFY(month.endsWith(other));
    QCOMPARE(month.count('\n'), 2);
    // The edited weighing stays selected in the finished list.
    QCOMPARE(w_->lists().selected_finished_row(), row);
}

// The operator's edit and deletion of a finished weighing go to the site's
// webhooks as their events; the technical panel shows what the folder's
// sender last wrote of each address.
void TestMainWindow::changes_of_a_finished_weighing_reach_the_webhooks()
{
    f_.station().put("webhooki.ini", "[webhooki]\r\nurl=http://127.0.0.1:9/\r\n");
    f_.station().put("202612.txt", "A\tdw-1/2026\t\t\t\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
                                   "07:30:00\t1000\t5000\t4000\r\n");
    // Reads each queued body as JSON and joins its event name and registration.
    auto events = [this] {
        QStringList found;
        for (const QString &path : WebhookOutbox::outboxes_in(f_.station().data_dir())) {
            QList<WebhookItem> items;
            WebhookOutbox::at(path).read(&items);
            for (const WebhookItem &item : std::as_const(items))
                found << QJsonDocument::fromJson(item.body).object().value("event").toString() +
                             " " +
                             QJsonDocument::fromJson(item.body)
                                 .object()
                                 .value("registration")
                                 .toString();
        }
        return found;
    };
    w_->lists().refill_finished_list();
    w_->lists().select_finished_row(0);
    f_.dialogs.clear();
    f_.dialogs.answer(Dialogs::Answer::Yes);
    when_document_shows([](WeighingDocumentDialog *d) {
        d->findChild<QComboBox *>("CBregistry")->setEditText("A 9");
        d->findChild<QPushButton *>("BBok")->click();
    });
    w_->findChild<QToolButton *>("SBedit_last")->click();
    QCOMPARE(events(), QStringList{"weighing.edited A 9"});

    // The list is refilled and the row selected again before deleting.
    w_->lists().refill_finished_list();
    w_->lists().select_finished_row(0);
    f_.dialogs.answer(Dialogs::Answer::Yes);
    auto *remove = w_->findChild<QToolButton *>("SBdel_last");
    QVERIFY(remove->isVisibleTo(w_) && remove->isEnabled());
    remove->click();
    // Deleting the only record empties the month file.
    QCOMPARE(f_.station().get("202612.txt"), QByteArray());
    QCOMPARE(events(), (QStringList{"weighing.edited A 9", "weighing.deleted A 9"}));

    // An address state is written as the folder's sender would write it: stopped, with two items
    // waiting, and a reason.
    WebhookAddressState a;
    a.url = "http://127.0.0.1:9/";
    a.waiting = 2;
    a.stopped_at = QDateTime::currentDateTime();
    a.stopped_reason = "answered HTTP 404 to every attempt";
    QVERIFY(
        webhook_states_write(f_.station().data_dir(), {QDateTime::currentDateTime(), {a}}).ok());
    auto *label = w_->findChild<QLabel *>("Lwebhooks");
    QVERIFY(label);
    // The label is refreshed by a timer, not at once, so this waits up to 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(label->text().contains("WSTRZYMANY"), 15000);
    QVERIFY(label->text().contains("oczekuje 2"));
    QVERIFY(label->text().contains(a.stopped_reason));
}

void TestMainWindow::copy_asks_for_start_row()
{
    QByteArray plac;
    // Every %1 gets the same four-digit zero-padded number, so row i carries that number both in
    // its registration and as its document number.
    for (int i = 1; i <= 1500; ++i)
        plac += QStringLiteral("R%1\t%1\t\t\t\t\t\t2026-12-12, 07:00:00\t\t1.5\t0\t1.5\r\n")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .toLatin1();
    f_.station().put("plac.txt", plac);
    w_->lists().refill_open_list();
    // Start row 501 copies rows 501 to 1500: 1000 lines. The last CRLF leaves an empty item after
    // them, giving 1001, and item 999 is row 1500.
    f_.dialogs.answer_input("501");
    w_->findChild<QToolButton *>("SBcopy_lvsite")->click();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 1001);
    QVERIFY(lines[0].startsWith("0501\tR0501\t"));
    QVERIFY(lines[999].startsWith("1500\tR1500\t"));
    // 0 and 1501 lie outside 1 to 1500 and abc is no number; each gives one error.
    for (const char *bad : {"0", "1501", "abc"}) {
        f_.dialogs.clear();
        f_.dialogs.answer_input(bad);
        w_->findChild<QToolButton *>("SBcopy_lvsite")->click();
        QCOMPARE(f_.dialogs.errors(), QStringList{"Błędna wartość!"});
    }
}

// The prompts' text names the mass to be stored (the caption may be cut),
// and storing says what was stored.
void TestMainWindow::vehicle_tare_names_its_mass()
{
    f_.set_weight(14200);
    f_.dialogs.clear();
    // Two answers: the registration in small letters, then an empty trailer. The stored key is in
    // capitals.
    f_.dialogs.answer_input("pka 1");
    f_.dialogs.answer_input("");
    w_->findChild<QAbstractButton *>("BBweight_car_tare")->click();
    const QStringList texts = f_.dialogs.texts();
    // Two prompts, both naming the mass, and then the confirmation.
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[0].contains("Tara: 14200 kg"), qPrintable(texts[0]));
    QVERIFY2(texts[1].contains("Tara: 14200 kg"), qPrintable(texts[1]));
    QCOMPARE(texts[2], QString::fromUtf8("Zapisano tarę 14200 kg pojazdu PKA 1."));
    QVERIFY(f_.station().get("pojazdy_tara.txt").startsWith("PKA 1\t"));
}

// The registration of "Tara pojazdu" is typed as in the weighing document:
// capitals as the keys come, the known vehicles under it narrowing, the
// list gone when the field is left; the recognised vehicle's trailers are
// offered at once in the next prompt.
void TestMainWindow::vehicle_tare_registration_typed()
{
    f_.station().put("pojazdy.txt", catalogue::crlf({"PKA 12345\tJan\t\t\t\t\t\t\t",
                                                     "PKB 77777\tOla\t\t\t\t\t\t\t",
                                                     "WPI 12345\tEwa\t\t\t\t\t\t\t"}));
    f_.station().put("pojazdy_tara.txt",
                     catalogue::crlf({"PKA 12345\tPKX 11111\t9000\t2026-12-01, 07:00:00",
                                      "PKB 77777\tPKY 22222\t9500\t2026-12-01, 07:00:00"}));
    f_.set_weight(14200);
    f_.dialogs.clear();
    const int pace = 40;         // a brisk operator's keys, milliseconds apart
    // A null widget makes QTest send each key to the widget that has the focus.
    QWidget *keyboard = nullptr; // keys go where the focus is
    QStringList seen;            // what the operator saw, step by step
    auto list_of = [](QWidget *prompt) {
        auto *list = prompt->findChild<QListWidget *>("Etext_list");
        QStringList lines;
        for (int i = 0; list && list->isVisible() && i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines.join(',');
    };
    f_.dialogs.answer_input_in_window([&](QWidget *prompt) {
        auto *edit = prompt->findChild<QLineEdit *>("Etext");
        // After "pk" the field holds capitals and the list offers both vehicles that start with
        // them; after "a 1" only one remains.
        QTest::keyClicks(nullptr, "pk", Qt::NoModifier, pace);
        seen << edit->text() << list_of(prompt);
        QTest::keyClicks(nullptr, "a 1", Qt::NoModifier, pace);
        seen << edit->text() << list_of(prompt);
        QTest::keyClicks(nullptr, "2345", Qt::NoModifier, pace);
        // After the remaining keys, Tab leaves the field: focus 0 and the list gone, recorded as
        // "0" and "".
        QTest::keyClick(keyboard, Qt::Key_Tab);
        seen << QString::number(edit->hasFocus()) << list_of(prompt);
        QTest::mouseClick(prompt->findChild<QPushButton *>("BBok"), Qt::LeftButton);
    });
    f_.dialogs.answer_input_in_window([&](QWidget *prompt) {
        // Not a failing check here: the prompt must close whatever is seen.
        (void)QTest::qWaitFor([&] { return !list_of(prompt).isEmpty(); }, 2000);
        seen << list_of(prompt);
        QTest::keyClick(keyboard, Qt::Key_Down);
        QTest::keyClick(keyboard, Qt::Key_Return);
    });
    w_->findChild<QAbstractButton *>("BBweight_car_tare")->click();
    QCOMPARE(seen, QStringList(
                       {"PK", "PKA 12345,PKB 77777", "PKA 1", "PKA 12345", "0", "", "PKX 11111"}));
    QCOMPARE(f_.dialogs.texts().last(),
             QString::fromUtf8("Zapisano tarę 14200 kg pojazdu PKA 12345 / PKX 11111."));
    // The vehicle's tare line now pairs it with the chosen trailer and the new mass.
    QVERIFY(f_.station().get("pojazdy_tara.txt").contains("PKA 12345\tPKX 11111\t14200\t"));
    QVERIFY(f_.dialogs.all_answers_used());
}

void TestMainWindow::memorised_mass()
{
    f_.set_weight(1000);
    // The first memorise stores 1000 without a question. Each later one asks: Yes adds the current
    // 1000 to the stored 1000, giving 2000. No then leaves 1000, the current mass, not 2000. After
    // Cancel it stays 1000.
    w_->actions().memorise_mass();
    QCOMPARE(w_->actions().memorised_mass(), 1000.0);
    for (auto [answer, expected] :
         {std::pair{Dialogs::Answer::Yes, 2000.0}, std::pair{Dialogs::Answer::No, 1000.0},
          std::pair{Dialogs::Answer::Cancel, 1000.0}}) {
        f_.dialogs.answer(answer);
        w_->actions().memorise_mass();
        QCOMPARE(w_->actions().memorised_mass(), expected);
    }
    // The clipboard holds the memorised mass.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1000"));
}

void TestMainWindow::print_open_list_asks_first()
{
    // Answering No to the print question shows only the question and uses the answer.
    f_.dialogs.answer(Dialogs::Answer::No);
    w_->findChild<QToolButton *>("SBprint_lvbaza")->click();
    QCOMPARE(
        f_.dialogs.texts().last(),
        QStringLiteral("Czy napewno drukować tabelę ważeń początkowych (\"samochody na placu\")?"));
    QVERIFY(f_.dialogs.all_answers_used());
}

// The display settings put the lists in their orders; what changed in the
// files since the last refill shows at the next refill, not here.
void TestMainWindow::display_settings_sort_the_lists_as_read()
{
    // Builds a record; an empty time_out leaves the second time empty, as for an open weighing.
    auto line = [](const char *doc, const char *time_in, const char *time_out) {
        return QByteArray("A\t") + doc + "\t\t\t\t\t\t2026-12-12, " + time_in + "\t" +
               (*time_out ? QByteArray("2026-12-12, ") + time_out : QByteArray()) +
               "\t1000\t5000\t4000\r\n";
    };
    f_.station().put("202612.txt",
                     line("dw-1", "07:00:00", "07:30:00") + line("dw-2", "06:00:00", "09:00:00"));
    f_.station().put("plac.txt", line("op-1", "07:10:00", "") + line("op-2", "06:10:00", ""));
    w_->lists().refill_open_list();
    w_->lists().refill_finished_list();
    // The files change after the refill. apply_main_window_settings() only sorts what was read, so
    // dw-3 and the emptied open file show only at the next refill.
    f_.station().put("202612.txt", line("dw-1", "07:00:00", "07:30:00") +
                                       line("dw-2", "06:00:00", "09:00:00") +
                                       line("dw-3", "05:00:00", "09:30:00"));
    f_.station().put("plac.txt", QByteArray());
    Settings &s = f_.startup().station().settings;
    auto docs = [&](const char *view) {
        QStringList d;
        for (const QStringList &r : f_.rows(view))
            d << r[0];
        return d;
    };
    // With 1, both lists come newest first by the first time: op-1 at 07:10 before op-2 at 06:10,
    // and dw-1 at 07:00 before dw-2 at 06:00.
    s.Sortowanie_tabeli_wazen_poczatkowych = 1;
    s.Sortowanie_tabeli_wazen_zakonczonych = 1;
    w_->apply_main_window_settings();
    QCOMPARE(docs("LVsite"), (QStringList{"op-1", "op-2"}));
    QCOMPARE(docs("LVlast"), (QStringList{"dw-1", "dw-2"}));
    // With 0 the open list turns oldest first; with 3, dw-2 out at 09:00 comes before dw-1 out at
    // 07:30.
    s.Sortowanie_tabeli_wazen_poczatkowych = 0;
    s.Sortowanie_tabeli_wazen_zakonczonych = 3; // by the second time, newest first
    w_->apply_main_window_settings();
    QCOMPARE(docs("LVsite"), (QStringList{"op-2", "op-1"}));
    QCOMPARE(docs("LVlast"), (QStringList{"dw-2", "dw-1"}));
    // The count label still shows the two records read.
    QCOMPARE(w_->findChild<QLabel *>("Lcount_lvlast")->text(), QStringLiteral("(2)"));
    w_->lists().refill_finished_list();
    // After the refill, dw-3, out at 09:30, heads the list.
    QCOMPARE(docs("LVlast"), (QStringList{"dw-3", "dw-2", "dw-1"}));
}

void TestMainWindow::technical_panel_leaves_the_lists_room_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768 screen") << QSize(1024, 686);
    // A 1366x768 screen less a 40-pixel panel and a 30-pixel title bar.
    QTest::newRow("1366x768 screen") << QSize(1366, 698);
}

// The port log shown for an installer's work leaves the operator lists that
// still show several weighings each.
void TestMainWindow::technical_panel_leaves_the_lists_room()
{
    QFETCH(QSize, size);
    // Once it has fitted itself to the screen it opened on.
    QCoreApplication::processEvents();
    w_->resize(size);
    w_->set_technical_mode(true);
    // qWait(0) lets the layout settle after the size and the mode change.
    QTest::qWait(0);
    QVERIFY(w_->findChild<QWidget *>("Mlog")->isVisible());
    QCOMPARE(w_->size(), size);
    for (const char *name : {"LVsite", "LVlast"}) {
        auto *v = w_->findChild<QTableView *>(name);
        // Visible rows are the viewport height divided by the default row height, and each list
        // must keep at least four.
        const int rows = v->viewport()->height() / v->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 4, qPrintable(QStringLiteral("%1: %2 rows").arg(name).arg(rows)));
    }
    // Technical mode is switched off again, leaving the window in its usual layout.
    w_->set_technical_mode(false);
}

// A station with an indicator, even one not answering, offers no
// simulated weight to weigh with.
void TestMainWindow::simulation_only_without_an_indicator_data()
{
    QTest::addColumn<QByteArray>("konfig");
    QTest::newRow("indicator 1") << QByteArray("Numer_portu=1\r\n");
    QTest::newRow("indicator 2 only") << QByteArray("Numer_portu2=2\r\n");
}

void TestMainWindow::simulation_only_without_an_indicator()
{
    QFETCH(QByteArray, konfig);
    // A new station and window replace the ones from init.
    ScratchStation &st = f_.new_station();
    st.put("konfig.ini", "Masa_w_Mg=0\r\n" + konfig);
    st.put("vat.txt", "23\r\n");
    st.put("material.txt", cp1250_encode("Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"));
    // A port that is not there: the device of a COM number nobody has.
    st.put("stanowisko.ini", "[porty]\r\nCOM1=/nonexistent/ttyS0\r\nCOM2=/nonexistent/ttyS1\r\n");
    // WAGA_STATION_FILE points the start at this station file and is restored right after, so
    // later starts read their usual one.
    const QByteArray usual = qgetenv("WAGA_STATION_FILE");
    qputenv("WAGA_STATION_FILE", st.data_file("stanowisko.ini").toUtf8());
    w_ = f_.start();
    qputenv("WAGA_STATION_FILE", usual);
    QVERIFY(w_);
    // All four simulation widgets stay hidden once an indicator port is configured, whether or not
    // the port exists.
    for (const char *name : {"Psymul", "Lsimul", "BBsymulup", "BBsymuldown"})
        QVERIFY2(!w_->findChild<QWidget *>(name)->isVisibleTo(w_), name);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
