#pragma once

#include "core/app/instance_marker.h"
#include "core/station/station.h"
#include "gui/app/Platform.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

class Dialogs;
class MainWindow;

struct StartupOptions
{
    QString working_directory;                              // the current directory
    QString instance_name = InstanceMarker::default_name(); // the marker's name
    QStringList arguments;                                  // without the program name
    // Where a password given as "-" is read from; none in tests that do not say.
    std::FILE *password_input = nullptr;
};

// Creates the station and its main window in the order start-up requires,
// and holds them (with the single-instance marker) for the run.
class Startup
{
public:
    Startup(Dialogs &dialogs, Platform platform, const Clock &clock, StartupOptions options);
    ~Startup();

    // Marker, data folder, decimal separator, defaults, network settings and
    // konfig.ini, then the main window. Null when the program must end; the
    // reason has been shown.
    MainWindow *create_main_window();

    Station &station() { return station_; }
    MainWindow *main_window() const { return window_.get(); }

    // Start-up is over: from now on every printer question asks the
    // spooler afresh (a printer may be added while the program runs).
    void started();

    // Releases the marker and the window (shutdown).
    void shut_down();

private:
    Dialogs &dialogs_;
    const Platform machine_;
    Platform platform_; // what the station and its windows ask
    StartupOptions options_;
    InstanceMarker marker_;
    Station station_;
    std::unique_ptr<MainWindow> window_;
};

// Runs the program in the current QApplication: start-up, the message loop
// and shutdown, asking `machine` what start-up asks of the computer. Returns
// the exit code.
int run_waga(const QStringList &arguments, Platform machine);
