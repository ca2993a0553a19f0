/*
 * Checks the interface translation: `interface_keys()` names a section and a control key for each
 * translatable text, and start-up applies translation files put in the station. Each test gets a
 * new station and a main window that is created but not shown, so files can be put in place first.
 * A PromptDialog stands for the Finput section, and `windows()` maps each section to its widget.
 * Translation files are written as cp1250 lines ending in CRLF, and they take effect once the
 * window is shown and activated.
 */
#include "core/scale/scale.h"
#include "core/settings/translation.h"
#include "core/store/codepage.h"
#include "gui/app/MainWindow.h"
#include "gui/app/PromptDialog.h"
#include "gui/app/Startup.h"
#include "gui/app/StatusPanel.h"
#include "gui/app/interface_translation.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/reports/ReportWindow.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/weighing/CaptureControls.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/gui/main_window_fixture.h"
#include "support/gui/master_fixture.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// Encodes each line in cp1250 and ends it with CRLF. For example, {"[fmain]", "caption=Waage"}
// gives "[fmain]\r\ncaption=Waage\r\n", with letters such as "ü" as single cp1250 bytes.
QByteArray ini_bytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += cp1250_encode(line) + "\r\n";
    return out;
}

} // namespace

class TestInterfaceTranslation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void every_listed_text_is_in_its_window();
    void without_files_nothing_changes();
    void start_up_translates_windows_and_messages();

private:
    QHash<QString, QWidget *> windows();

    MainWindowFixture f_;
    MainWindow *w_ = nullptr;
    // Owned by the test and released before the fixture stops the window.
    std::unique_ptr<PromptDialog> input_;
};

void TestInterfaceTranslation::init()
{
    f_.new_station();
    // Created only: a test may put translation files in place before it shows.
    w_ = f_.create();
    QVERIFY(w_);
    input_ = std::make_unique<PromptDialog>();
}

void TestInterfaceTranslation::cleanup()
{
    input_.reset();
    f_.stop();
}

QHash<QString, QWidget *> TestInterfaceTranslation::windows()
{
    QHash<QString, QWidget *> all;
    // Sections of the main window and every window it translates, keyed by section name.
    for (const auto &[section, window] : w_->translated_windows())
        all.insert(section, window);
    // The prompt is made for each question; the dialogs give it its texts.
    all.insert("Finput", input_.get());
    return all;
}

void TestInterfaceTranslation::every_listed_text_is_in_its_window()
{
    // Each key gets a text of its own; a control renamed, moved into
    // another window or made of another kind loses its key and fails here.
    const QHash<QString, QWidget *> all = windows();
    // A text unique to each key, for example "<Fnew_material/Lcurrency>".
    const auto marker = [](const InterfaceKey &k) { return "<" + k.section + "/" + k.key + ">"; };
    QStringList lost;
    for (const InterfaceKey &k : interface_keys()) {
        QWidget *window = all.value(k.section);
        // A section with no window, or a key that finds no control, counts as lost.
        if (!window || !set_interface_text(window, k.key, marker(k)))
            lost << k.section + "/" + k.key;
    }
    QVERIFY2(lost.isEmpty(), qPrintable("not found: " + lost.join(", ")));
    // Read back after all were set: no two keys share one text.
    for (const InterfaceKey &k : interface_keys()) {
        if (interface_text(all.value(k.section), k.key) != marker(k))
            lost << k.section + "/" + k.key;
    }
    QVERIFY2(lost.isEmpty(), qPrintable("overwritten or not kept: " + lost.join(", ")));
    // Setting Lcurrency also sets Lcurrency2, so one key fills both labels.
    QCOMPARE(child<QLabel>(all.value("Fnew_material"), "Lcurrency2")->text(),
             "<Fnew_material/Lcurrency>");
}

void TestInterfaceTranslation::without_files_nothing_changes()
{
    const QHash<QString, QWidget *> all = windows();
    QStringList before;
    for (const InterfaceKey &k : interface_keys())
        before << interface_text(all.value(k.section), k.key).value_or("<none>");
    w_->show();
    QVERIFY(w_->activate());
    QStringList after;
    for (const InterfaceKey &k : interface_keys())
        after << interface_text(all.value(k.section), k.key).value_or("<none>");
    QCOMPARE(after, before);
    // With no files, the title and the simulation message keep their own texts.
    QCOMPARE(w_->windowTitle(), "Waga");
    QCOMPARE(w_->status_panel(1)->text(), "symulacja (przyciski -/+)");
}

void TestInterfaceTranslation::start_up_translates_windows_and_messages()
{
    // The lower-case section "[fmain]" still reaches the main window, as the caption check shows.
    // An empty value clears the label, and quotes keep the spaces around " Speichern ".
    f_.station().put("tr_i_de.ini", ini_bytes({
                                        "[fmain]",
                                        "caption=Waage",
                                        "Lsite=",
                                        "LVlast.Columns[0]=Schein-Nr.",
                                        "StatusBar.Panels[0]=Waage 1:",
                                        "BBweight_car_tare=Fahrzeugtara",
                                        "SBautoadd_enabled.States[0]=Auto: aus",
                                        "SBautoadd_enabled.States[1]=Auto: ein",
                                        "[Fweight]",
                                        "BBok=\" Speichern \"",
                                        "Lweight_box=Verp.-masse:",
                                        "[Fnew_material]",
                                        "Lcurrency=EUR",
                                        "[Fmaterial]",
                                        "LVmaterial.Columns[9]=Lesercode",
                                        "[Fclient]",
                                        "LVclient_hint=Doppelklick wählt den Kunden",
                                        "[Fparams]",
                                        "RGcomport2_port_disable=aus",
                                        "CBprint_condition.Items[1]=immer",
                                        "[Freport]",
                                        "TSreport4=Übergabescheine",
                                        "LVreport.Columns[1]=Kennzeichen",
                                    }));
    // Messages are translated from their own file, by section and message key.
    f_.station().put("tr_m_de.ini",
                     ini_bytes({"[Fmain]", "M_FMAIN_SIMULATION=Simulation (Tasten -/+)",
                                "[Freport]", "M_FREPORT_NO_RESULTS=<keine Wägungen>"}));
    w_->show();
    QVERIFY(w_->activate());

    QCOMPARE(w_->windowTitle(), "Waage");
    QCOMPARE(child<QLabel>(w_, "Lsite")->text(), "");
    QCOMPARE(child<QTableView>(w_, "LVlast")->model()->headerData(0, Qt::Horizontal), "Schein-Nr.");
    QCOMPARE(w_->status_panel(0)->text(), "Waage 1:");
    // The message is translated before the window first shows it.
    QCOMPARE(w_->status_panel(1)->text(), "Simulation (Tasten -/+)");
    // A translated button still names its key.
    QCOMPARE(child<QPushButton>(w_, "BBweight_car_tare")->text(), "Fahrzeugtara (F6)");
    // The capture switch says its state in the station's language, both ways.
    QToolButton *capture = w_->capture_controls().SBautoadd_enabled;
    QCOMPARE(capture->text(), "Auto: aus");
    QTest::mouseClick(capture, Qt::LeftButton);
    QCOMPARE(capture->text(), "Auto: ein");
    QTest::mouseClick(capture, Qt::LeftButton);
    QCOMPARE(capture->text(), "Auto: aus");
    QCOMPARE(child<QPushButton>(&w_->weighing_document(), "BBok")->text(), " Speichern ");
    // The clients window's BBok has no line in the file, so it keeps its own text.
    QCOMPARE(child<QPushButton>(&w_->clients(), "BBok")->text(), "Wybierz");
    // The material editor is found as a child of the materials window. Both currency labels take
    // the one translated text.
    QWidget *material_editor = w_->materials().findChild<MaterialEditDialog *>();
    QCOMPARE(child<QLabel>(material_editor, "Lcurrency")->text(), "EUR");
    QCOMPARE(child<QLabel>(material_editor, "Lcurrency2")->text(), "EUR");
    // The materials list's column 9 is expected to keep its own caption despite the line in the
    // file.
    QCOMPARE(
        child<QTableView>(&w_->materials(), "LVmaterial")->model()->headerData(9, Qt::Horizontal),
        "Kod czytn.");
    QCOMPARE(child<QRadioButton>(&w_->settings_window(), "RGcomport2_port_disable")->text(), "aus");
    QCOMPARE(child<QComboBox>(&w_->settings_window(), "CBprint_condition")->itemText(1), "immer");

    // The report's list and its texts.
    ReportWindow &report = w_->report();
    auto *pages = child<QTabWidget>(&report, "PCreport");
    QCOMPARE(pages->tabText(pages->indexOf(child<QWidget>(&report, "TSreport4"))),
             QString::fromUtf8("Übergabescheine"));
    // The date range is set through the labels, then the refresh fills the list in which the
    // no-results message is expected.
    child<QLabel>(&report, "Lday_from")->setText("2026-12-01");
    child<QLabel>(&report, "Lday_to")->setText("2026-12-12");
    child<QPushButton>(&report, "BBreport_refresh")->click();
    QCOMPARE(report.words().columns.value(1), "Kennzeichen");
    const QAbstractItemModel *list = child<QTableView>(&report, "LVreport")->model();
    QStringList last_row;
    for (int c = 0; c < list->columnCount(); ++c)
        last_row << list->index(list->rowCount() - 1, c).data().toString();
    QVERIFY2(last_row.contains(QString::fromUtf8("<keine Wägungen>")),
             qPrintable(last_row.join('|')));

    // The document sets its deduction caption for each weighing.
    f_.set_weight(30000);
    // The callback runs once the dialog shows. `click()` blocks until `reject()` closes it.
    when_shown<WeighingDocumentDialog>([](WeighingDocumentDialog *d) {
        QCOMPARE(child<QLabel>(d, "Lweight_box")->text(), "Verp.-masse:");
        d->reject();
    });
    child<QPushButton>(w_, "BBweight1")->click();

    // A hint the window shows only while picking is the translated one.
    when_shown<ClientListWindow>([](ClientListWindow *w) {
        QCOMPARE(child<QTableView>(w, "LVclient")->toolTip(),
                 QString::fromUtf8("Doppelklick wählt den Kunden"));
        w->reject();
    });
    // Picking is closed by reject, so `pick()` returns false after the translated hint was
    // checked.
    QVERIFY(!w_->clients().pick());
}

QTEST_MAIN(TestInterfaceTranslation)
#include "tst_interface_translation.moc"
