/*
 * Checks the axle-weighing panel over a live scale whose indicator One is the axle source. Each
 * test builds a PanelFixture, drives the scale by feeding it text frames as if the indicator had
 * sent them, and drives the panel by clicking buttons found by object name. ScriptedDialogs
 * records every message and supplies answers queued before the click that asks, so each test
 * compares the recorded texts and errors. The checks follow the banner, the buttons and the
 * weighing_allowed signal through the ready, weighing and finished states of the axle session.
 */
#include "core/scale/live_scale.h"
#include "gui/scale/AxlePanel.h"
#include "support/core/scale_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

// Pa_wheels over a live scale whose indicator 1 is the axle scale.
class TestAxlePanel : public QObject
{
    Q_OBJECT
private slots:
    void banner_and_buttons_follow_the_state();
    void limit_prompt_data();
    void limit_prompt();
    void discard_asks_first();
};

namespace {

// The constructor sets up the scale first and then builds the panel, so the panel is created over
// a source that is already open and marked as the axle indicator.
struct PanelFixture
{
    ScaleFixture scale;
    ScriptedDialogs dialogs;
    std::unique_ptr<AxlePanel> panel;

    PanelFixture()
    {
        // With one steady frame, a single read() per value is enough for the scale to take it.
        scale.live->set_steady_frames(1);
        scale.live->set_source_state(Indicator::One, LiveScale::SourceState::Open);
        scale.live->set_axle_indicator(Indicator::One);
        panel = std::make_unique<AxlePanel>(scale.station, *scale.live, dialogs);
    }
    // Like findChild, this returns null when no child has that name.
    template <typename T> T *get(const char *name) const { return panel->findChild<T *>(name); }
    void read(const QString &text) { scale.live->parse_frame(text, Indicator::One); }
};

} // namespace

void TestAxlePanel::banner_and_buttons_follow_the_state()
{
    PanelFixture f;
    QSignalSpy allowed(f.panel.get(), &AxlePanel::weighing_allowed);
    auto *banner = f.get<QLabel>("Pa_wheels_top");
    auto *stop = f.get<QPushButton>("BBwheels_stop");
    auto *bin = f.get<QPushButton>("BBwheels_delete");
    // Reduces the panel to four strings: the banner text, a colour name picked by the first hex
    // colour the style sheet contains ("?" if none), and whether stop and bin are enabled.
    const auto state = [&] {
        return QStringList{banner->text(),
                           banner->styleSheet().contains("#008000")   ? "green"
                           : banner->styleSheet().contains("#bb0000") ? "red"
                           : banner->styleSheet().contains("#111199") ? "blue"
                                                                      : "?",
                           stop->isEnabled() ? "stop" : "-", bin->isEnabled() ? "bin" : "-"};
    };
    QCOMPARE(state(), (QStringList{"Można ważyć", "green", "-", "-"}));
    // Finishing while ready only tells the operator.
    stop->setEnabled(true);
    stop->click();
    QCOMPARE(f.dialogs.texts(), QStringList{"Aktualnie nie jest wykonywane ważenie."});
    QCOMPARE(f.scale.live->axles().state(), AxleSession::State::Ready);

    // The frames 5200, 0 and 5000 produce two rows. The second row shows axle 2 at 5000 and is the
    // current item, and the rows carry the UserRole values 3 and 2.
    f.read("5200");
    f.read("0");
    f.read("5000");
    QCOMPARE(state(), (QStringList{"Trwa ważenie", "red", "stop", "-"}));
    auto *list = f.get<QTreeWidget>("LVwheels");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 3);
    QCOMPARE(list->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 2);
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("5000"));
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    // weighing_allowed must already have been emitted, with false as its last value, while axles
    // are being weighed.
    QVERIFY(!allowed.isEmpty() && !allowed.last().at(0).toBool());

    stop->click();
    QCOMPARE(state(), (QStringList{"Ważenie zakończone", "blue", "-", "bin"}));
    QVERIFY(allowed.last().at(0).toBool());
    // A weighing took the sum: the buttons wait for the next vehicle.
    f.scale.live->axles().mark_used();
    QVERIFY(!allowed.last().at(0).toBool());
}

// Each row gives the typed input, the button caption expected afterwards and the errors expected.
// Only a whole number replaces the 5000 kg limit.
void TestAxlePanel::limit_prompt_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("whole number") << "6000"
                                  << "6000 kg" << QStringList{};
    QTest::newRow("fraction") << "6000.5"
                              << "5000 kg" << QStringList{"Błędna wartość!"};
    QTest::newRow("letters") << "6k"
                             << "5000 kg" << QStringList{"Błędna wartość!"};
}

void TestAxlePanel::limit_prompt()
{
    QFETCH(QString, input);
    QFETCH(QString, caption);
    QFETCH(QStringList, errors);
    PanelFixture f;
    auto *button = f.get<QPushButton>("Bmax_wheel_weight");
    QCOMPARE(button->text(), QStringLiteral("5000 kg"));
    // The answer is queued before the click because the prompt asks for it during the click.
    f.dialogs.answer_input(input);
    button->click();
    QCOMPARE(f.dialogs.shown().first().caption, QStringLiteral("Zmiana maks. masy / oś"));
    QCOMPARE(f.dialogs.shown().first().text,
             QStringLiteral("Podaj nową maksymalną masę (nacisk) / oś:"));
    QCOMPARE(button->text(), caption);
    QCOMPARE(f.dialogs.errors(), errors);
}

void TestAxlePanel::discard_asks_first()
{
    PanelFixture f;
    f.read("3000");
    f.get<QPushButton>("BBwheels_stop")->click();
    // With No, the row and the display value 3000 stay. The Yes that follows clears the list,
    // blanks the display and returns the banner to ready.
    f.dialogs.answer(Dialogs::Answer::No);
    f.get<QPushButton>("BBwheels_delete")->click();
    QCOMPARE(f.dialogs.texts(), QStringList{"Czy napewno usunąć ważenie?"});
    QCOMPARE(f.get<QTreeWidget>("LVwheels")->topLevelItemCount(), 1);
    QCOMPARE(f.scale.live->display_text(), QStringLiteral("3000"));

    f.dialogs.answer(Dialogs::Answer::Yes);
    f.get<QPushButton>("BBwheels_delete")->click();
    QCOMPARE(f.get<QTreeWidget>("LVwheels")->topLevelItemCount(), 0);
    QCOMPARE(f.scale.live->display_text(), QStringLiteral("- - - - -"));
    QCOMPARE(f.get<QLabel>("Pa_wheels_top")->text(), QStringLiteral("Można ważyć"));
}

QTEST_MAIN(TestAxlePanel)
#include "tst_axle_panel.moc"
