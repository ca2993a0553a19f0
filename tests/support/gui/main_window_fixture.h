#pragma once

// The main window as most window tests begin: started on a scratch station
// of its own, with scripted dialogs, a clock that stands still until the
// test moves it, and (unless a test says otherwise) the administrator logged
// in by the program's arguments.

#include "core/station/clock.h"
#include "core/store/texts.h"
#include "gui/app/Platform.h"
#include "gui/app/Startup.h"
#include "support/core/scratch_station.h"
#include "support/gui/admin_login.h"
#include "support/gui/scripted_dialogs.h"
#include "support/gui/test_platform.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

class MainWindow;
class WeighingDocumentDialog;

// Acts on the weighing document as soon as it is shown modally.
void when_document_shows(std::function<void(WeighingDocumentDialog *)> act);

class MainWindowFixture
{
public:
    explicit MainWindowFixture(const QDateTime &now = make_datetime(2026, 12, 12, 8, 0, 0));
    ~MainWindowFixture();

    ScratchStation &station() { return *station_; }
    // Ends the program that ran and gives the next one an empty station.
    ScratchStation &new_station();

    // Runs start-up on the station as the program would with these
    // arguments, with nothing yet in the dialogs' script; the window is
    // created, not shown. Null when start-up ends the program (its dialog
    // has said why).
    MainWindow *create(const QStringList &arguments = admin_login_arguments(),
                       const Platform &platform = test_platform(),
                       std::FILE *password_input = nullptr);
    // Created, shown and activated, so the operator is logged in; null when
    // any of it failed.
    MainWindow *start(const QStringList &arguments = admin_login_arguments(),
                      const Platform &platform = test_platform());
    // Closes the program as its end would.
    void stop();

    MainWindow *window() const;
    Startup &startup() { return *startup_; }

    // The simulated scale shows this mass.
    void set_weight(double kg);
    // The cells of a table of the main window, row by row, as shown.
    QList<QStringList> rows(const char *view) const;

    ScriptedDialogs dialogs;
    FixedClock clock;
    // Intervals on the system's monotonic clock instead (a test against a
    // real peer that times itself), the wall clock still fixed.
    bool system_monotonic = false;

private:
    std::unique_ptr<ScratchStation> station_;
    std::unique_ptr<Startup> startup_;
};
