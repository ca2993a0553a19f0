/*
 * Tests the live-weight panels wired up the way the main window embeds them. The Panels fixture
 * builds a Station on a temporary data folder with a fixed clock and the port number
 * Settings::kNoPort. It makes a Scale from that station and shows one window holding a weight
 * display, an indicator selector, large and small simulation panels and the port log panel, each
 * built from the scale or its live state. Each test drives the widgets by object name, through
 * clicks or text typed into the frame input, and then reads the display label, the selected
 * indicator, the port log, the memo or a saved file. Tests call apply_settings on a panel after
 * they change settings or activate the scale.
 */
#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/scale/IndicatorSelector.h"
#include "gui/scale/PortLogPanel.h"
#include "gui/scale/SimulationPanel.h"
#include "gui/scale/WeightDisplay.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The panels of the live weight on a window, as the main window embeds them.
namespace {

struct Panels
{
    // The data folder of the station, set in the constructor. QTemporaryDir removes it when the
    // fixture is destroyed, so files a test saves there go with it.
    QTemporaryDir dir;
    // Used as both the station's wall clock and its monotonic clock, so times read through the
    // station stay at this one moment.
    FixedClock clock{make_datetime(2026, 12, 8, 10, 20, 5)};
    Station station;
    // Declared before window, so it is destroyed after it: the panels made from the scale go
    // before the scale itself.
    std::unique_ptr<Scale> scale;
    std::unique_ptr<QWidget> window;
    // Raw pointers into the window. addWidget reparents each panel to the window, which deletes
    // them.
    WeightDisplay *display = nullptr;
    IndicatorSelector *selector = nullptr;
    PortLogPanel *technical = nullptr;

    explicit Panels(int decimals = 0, bool megagrams = false)
    {
        // The trailing slash makes the folder path end in a separator.
        station.data = DataFolder{dir.path() + QLatin1Char('/')};
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Ilosc_miejsc_dziesietnych = decimals;
        station.settings.Masa_w_Mg = megagrams;
        station.settings.Numer_portu = Settings::kNoPort;
        // The station is fully set before the Scale is made from it, together with the store of
        // captured weighings.
        scale = std::make_unique<Scale>(station, captured_weighings_store(station));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        display = new WeightDisplay(scale->live());
        selector = new IndicatorSelector(scale->live());
        technical = new PortLogPanel(*scale);
        layout->addWidget(display);
        layout->addWidget(selector);
        layout->addWidget(new SimulationPanel(scale->live(), SimulationPanel::Size::Large));
        layout->addWidget(new SimulationPanel(scale->live(), SimulationPanel::Size::Small));
        layout->addWidget(technical);
        // Shown so that isVisible reflects each panel's own state. Widgets in a window that was
        // never shown always report not visible.
        window->show();
    }

    // Looks up a child of the window by object name and type. If nothing matches, it logs the name
    // before returning null, so a failing test says which control is missing.
    template <typename T> T *find(const char *name) const
    {
        T *widget = window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no control %s", name);
        return widget;
    }
    void click(const char *name) const
    {
        // The left click goes to the control that find returns.
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    QString shown() const { return find<QLabel>("Ldisplay")->text(); }
    // Feeds text the way an operator would: it fills the input line and presses its button.
    void type_frame(const QString &text) const
    {
        find<QLineEdit>("Ers_input")->setText(text);
        click("Brs_input");
    }
};

} // namespace

class TestScalePanels : public QObject
{
    Q_OBJECT

private slots:
    void simulation_buttons_data();
    void simulation_buttons();
    void simulation_buttons_repeat_while_held();
    void unit_label_follows_the_settings();
    void typed_frames_and_selector();
    void technical_panel_log_and_file();
    void pause_stops_and_starts_the_query_timer();
};

// Rows give the settings, the unit text and the buttons pressed in order, then the expected
// display and unit label. Together they imply that a large-panel press moves the weight by 100 and
// a small-panel press by 5. For example, "small panel steps by 5" gives 5 + 5 − 5 + 100 = 105.
void TestScalePanels::simulation_buttons_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<QString>("unit"); // Jednostka
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("unit_shown");
    QTest::newRow("zero at activation") << 2 << false << "kg" << QStringList{} << "0.00"
                                        << "kg";
    QTest::newRow("up, down, down")
        << 2 << false << "kg" << QStringList{"BBsymulup", "BBsymuldown", "BBsymuldown"} << "-100.00"
        << "kg";
    // 100 kg shown in megagrams with 3 decimals reads 0.100, with the label Mg.
    QTest::newRow("megagrams") << 3 << true << "kg" << QStringList{"BBsymulup"} << "0.100"
                               << "Mg";
    QTest::newRow("small panel steps by 5")
        << 0 << false << "kg"
        << QStringList{"BBsymulup_small", "BBsymulup_small", "BBsymuldown_small", "BBsymulup"}
        << "105"
        << "kg";
    // With unit "lb" the number is still 100. Only the label changes.
    QTest::newRow("pounds are a label only")
        << 0 << false << "lb" << QStringList{"BBsymulup"} << "100"
        << "lb";
}

void TestScalePanels::simulation_buttons()
{
    QFETCH(int, decimals);
    QFETCH(bool, megagrams);
    QFETCH(QString, unit);
    QFETCH(QStringList, presses);
    QFETCH(QString, shown);
    QFETCH(QString, unit_shown);
    Panels p(decimals, megagrams);
    p.station.settings.Jednostka = unit;
    // Before activation the display shows a bare "0", whatever the decimals.
    QCOMPARE(p.shown(), QStringLiteral("0"));
    p.scale->activate();
    // Settings, including the unit set just above, reach the display only here, after activation.
    p.display->apply_settings(p.station.settings);

    // The small panel starts hidden; the main window decides when to show it.
    auto *small = p.find<QWidget>("Psymul_small");
    QVERIFY(!small->isVisible());
    small->show();
    for (const QString &name : presses)
        p.click(qPrintable(name));
    QCOMPARE(p.shown(), shown);
    QCOMPARE(p.find<QLabel>("Ljednost")->text(), unit_shown);
}

void TestScalePanels::simulation_buttons_repeat_while_held()
{
    Panels p(0, false);
    p.scale->activate();
    p.display->apply_settings(p.station.settings);
    auto *up = p.find<QAbstractButton>("BBsymulup");
    // A press without release, so the button stays held.
    QTest::mousePress(up, Qt::LeftButton);
    // One press steps by 50; held, it goes on beyond one step.
    QTRY_VERIFY(p.shown().toInt() > 50);
    QTest::mouseRelease(up, Qt::LeftButton);
    const QString released = p.shown();
    // Waiting after the release shows that the repeat has stopped: the shown value no longer
    // changes.
    QTest::qWait(300);
    QCOMPARE(p.shown(), released);
}

void TestScalePanels::unit_label_follows_the_settings()
{
    Panels p;
    p.station.settings.Masa_w_Mg = true;
    // The unit label changes in both directions only through apply_settings.
    p.display->apply_settings(p.station.settings);
    QCOMPARE(p.display->Ljednost->text(), QStringLiteral("Mg"));
    p.station.settings.Masa_w_Mg = false;
    p.display->apply_settings(p.station.settings);
    QCOMPARE(p.display->Ljednost->text(), QStringLiteral("kg"));
}

void TestScalePanels::typed_frames_and_selector()
{
    Panels p;
    p.type_frame(QStringLiteral("1520"));
    QCOMPARE(p.shown(), QStringLiteral("1520"));
    // A frame with a prefix and a unit makes the display empty. The input line keeps the text
    // after it is sent.
    p.type_frame(QStringLiteral("ST,GS,  +1520kg"));
    QCOMPARE(p.shown(), QString());
    QCOMPARE(p.find<QLineEdit>("Ers_input")->text(), QStringLiteral("ST,GS,  +1520kg"));

    // Checking the second indicator's button makes Indicator::Two the live source.
    p.click("SBweight_num2");
    QCOMPARE(p.scale->live().selected(), Indicator::Two);
    p.type_frame(QStringLiteral("12345678"));
    // With indicator 2 selected, an eight-digit frame shows only its first six digits.
    QCOMPARE(p.shown(), QStringLiteral("123456"));
    const qsizetype logged = p.scale->port_log().lines().size();
    // Sending empty text adds no line to the port log.
    p.type_frame(QString());
    QCOMPARE(p.scale->port_log().lines().size(), logged);

    // Indicator 2 loses its port: the selector goes, indicator 1 is the source again.
    p.scale->open_ports(StationFile{});
    // The selector hides itself and falls back to indicator 1 only when it applies the settings.
    p.selector->apply_settings(p.station.settings);
    QVERIFY(!p.selector->isVisible());
    QVERIFY(p.selector->SBweight_num1->isChecked());
    QCOMPARE(p.scale->live().selected(), Indicator::One);
}

void TestScalePanels::technical_panel_log_and_file()
{
    Panels p;
    // The port log panel is hidden until technical mode is switched on.
    QVERIFY(!p.technical->isVisible());
    p.technical->set_technical_mode(true);
    QVERIFY(p.technical->isVisible());

    p.type_frame(QStringLiteral("  1234 kg"));
    // The card reader has a log of its own, separate from the scale's port log. Both logs go into
    // the saved file.
    p.scale->card_reader_log().port_log_add(PortLog::Kind::Received, QStringLiteral("s00A2"));
    auto *mlog = p.find<QPlainTextEdit>("Mlog");
    const QStringList lines = p.scale->port_log().lines();
    // The memo holds exactly the scale's port log lines, one per block.
    QCOMPARE(mlog->toPlainText().split(u'\n'), lines);
    // A received frame is logged after " << " with its leading blanks kept.
    QVERIFY(lines.constLast().endsWith(QStringLiteral(" <<   1234 kg")));

    // Cancelled: nothing written. Chosen: both logs in the file.
    QStringList asked;
    QString answer;
    QStringList errors;
    // Replaces the file dialog and the error message with lambdas. The first returns the chosen
    // path, and an empty answer counts as cancelled. The second collects error texts.
    p.technical->set_dialogs(
        [&](const QString &caption, const QString &name, const QString &) {
            asked << caption + QLatin1Char('|') + name;
            return answer;
        },
        [&](const QString &text) { errors << text; });
    p.click("SBsave_comport");
    // The dialog is asked with its caption and a default file name. With an empty answer, no file
    // appears in the folder.
    QCOMPARE(asked, QStringList{QStringLiteral("Zapisz plik transmisji RS232|rs232_log.txt")});
    QCOMPARE(QDir(p.dir.path()).entryList(QDir::Files), QStringList());

    answer = p.dir.filePath(QStringLiteral("log.txt"));
    p.click("SBsave_comport");
    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString card = p.scale->card_reader_log().lines().constFirst();
    // The file is the scale header (with a trailing blank), the scale lines joined by CR LF, then
    // the reader header and its one line, all as Latin-1 bytes.
    QCOMPARE(file.readAll(), ("------ Waga ------ \r\n" + lines.join(QStringLiteral("\r\n")) +
                              "\r\n------ Czytnik ------ \r\n" + card + "\r\n")
                                 .toLatin1());

    // A path inside a folder that does not exist makes saving fail. Exactly one error is reported
    // through the second callback.
    answer = p.dir.filePath(QStringLiteral("no/such/folder.txt"));
    p.click("SBsave_comport");
    QCOMPARE(errors.size(), 1);

    // The memo follows the log's clearing rule.
    for (int i = 0; i < 2001; ++i)
        p.scale->port_log().port_log_add(PortLog::Kind::Sent, QString());
    QCOMPARE(mlog->blockCount(), 1);
}

void TestScalePanels::pause_stops_and_starts_the_query_timer()
{
    Panels p;
    QTimer timer_com_port;
    // The interval only needs the timer to be running. Its value plays no part in the checks.
    timer_com_port.setInterval(9);
    timer_com_port.start();
    // The pause button acts on this timer rather than on one of the scale's own.
    p.technical->set_pause_target(&timer_com_port);
    p.technical->set_technical_mode(true);
    // The first press stops the timer and the second starts it again.
    p.click("Brs_pause");
    QVERIFY(!timer_com_port.isActive());
    p.click("Brs_pause");
    QVERIFY(timer_com_port.isActive());
}

QTEST_MAIN(TestScalePanels)
#include "tst_scale_panels.moc"
