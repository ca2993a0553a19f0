/*
 * Runs the program's start-up for window tests on a scratch station. create fills StartupOptions
 * from the current station, passes them with the scripted dialogs, platform and fixed clock to
 * Startup, and returns its main window. start also shows and activates that window. Both create
 * and new_station end the running Startup first, so one program runs at a time.
 */
#include "support/gui/main_window_fixture.h"

#include "core/scale/scale.h"
#include "gui/app/MainWindow.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/gui/master_fixture.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>

MainWindowFixture::MainWindowFixture(const QDateTime &now)
    : clock(now), station_(std::make_unique<ScratchStation>())
{
}

MainWindowFixture::~MainWindowFixture() = default;

ScratchStation &MainWindowFixture::new_station()
{
    // The running program is ended before the station it was started on is replaced.
    stop();
    station_ = std::make_unique<ScratchStation>();
    return *station_;
}

MainWindow *MainWindowFixture::create(const QStringList &arguments, const Platform &platform,
                                      std::FILE *password_input)
{
    stop();
    dialogs.clear();
    StartupOptions o;
    o.working_directory = station_->working_directory();
    // A marker of its own, so that no other test's program is taken for
    // this one's earlier start.
    o.instance_name = QUuid::createUuid().toString();
    o.arguments = arguments;
    o.password_input = password_input;
    startup_ = std::make_unique<Startup>(dialogs, platform, clock, o);
    // Intervals also come from the fixed clock, so they stand still until the test moves it.
    startup_->station().monotonic = &clock;
    return startup_->create_main_window();
}

MainWindow *MainWindowFixture::start(const QStringList &arguments, const Platform &platform)
{
    MainWindow *w = create(arguments, platform);
    if (!w)
        return nullptr;
    w->show();
    return w->activate() ? w : nullptr;
}

void MainWindowFixture::stop()
{
    startup_.reset();
}

MainWindow *MainWindowFixture::window() const
{
    return startup_ ? startup_->main_window() : nullptr;
}

void MainWindowFixture::set_weight(double kg)
{
    LiveScale &live = window()->scale().live();
    // The simulation takes a change, not a mass: at 12.5 kg, set_weight(40) steps by 27.5.
    live.simulate_step(kg - live.simulated_weight());
}

QList<QStringList> MainWindowFixture::rows(const char *view) const
{
    return table_rows(child<QTableView>(window(), view));
}

void when_document_shows(std::function<void(WeighingDocumentDialog *)> act)
{
    // Queued with zero delay, the action runs once the event loop turns, after the dialog's modal
    // loop has begun; a failing QVERIFY leaves only this lambda.
    QTimer::singleShot(0, [act] {
        auto *dlg = qobject_cast<WeighingDocumentDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        act(dlg);
    });
}
