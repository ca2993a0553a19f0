#include "gui/app/Startup.h"

#include "core/app/command_line_login.h"
#include "core/app/startup_checks.h"
#include "core/operations/operations.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MainWindow.h"
#include "gui/app/WindowCaptions.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

Startup::Startup(Dialogs &dialogs, Platform platform, const Clock &clock, StartupOptions options)
    : dialogs_(dialogs), machine_(std::move(platform)), platform_(machine_.asking_printers_once()),
      options_(std::move(options))
{
    if (options_.working_directory.isEmpty())
        options_.working_directory = QDir::currentPath();
    station_.clock = &clock;
}

Startup::~Startup()
{
    shut_down();
}

MainWindow *Startup::create_main_window()
{
    if (!marker_.acquire(options_.instance_name)) {
        dialogs_.error(nullptr, already_running_text());
        return nullptr;
    }
    station_.working_directory = QDir(options_.working_directory).absolutePath();
    station_.data = DataFolder::in_working_directory(station_.working_directory);
    if (!station_.data.exists()) {
        dialogs_.error(nullptr, data_folder_missing_text());
        marker_.release();
        return nullptr;
    }
    station_.decimal_separator = detect_system_decimal_separator();
    if (const Result loaded =
            load_station(station_, platform_.default_printer(), platform_.installed_printers());
        !loaded.ok()) {
        // Defaults in place of unreadable settings would weigh and number wrongly.
        dialogs_.error(nullptr, station_.messages.text(loaded.error));
        marker_.release();
        return nullptr;
    }
    // Not a missing station file, which is an office PC's defaults: one that
    // cannot be read would open the wrong ports and turn every trade rule off.
    if (const Result read = load_station_file(station_, StationFile::default_path()); !read.ok()) {
        dialogs_.error(nullptr, station_.messages.text(read.error));
        marker_.release();
        return nullptr;
    }
    // A share whose locks stay on this machine would let another station's
    // change be undone under ours: nothing is stored then, and the
    // operator is told why before the window opens.
    if (const Result share = check_data_folder_share(station_); share.failed()) {
        dialogs_.error(nullptr, station_.messages.text(share.error));
    } else if (const Result tidy = tidy_data_folder(station_); !tidy.ok()) {
        // What a station that died left half done is undone before anything is read.
        dialogs_.error(nullptr, station_.messages.text(tidy.error));
    }
    // The document counter, the lists and the indicator query cycle join here.
    window_ = std::make_unique<MainWindow>(station_, dialogs_, platform_);
    // The caption names the build, so a screenshot or a support call tells
    // which one a station runs.
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        window_->setWindowTitle(window_->windowTitle() + QLatin1Char(' ') + version);
    window_->set_command_line_login(
        command_line_login(options_.arguments, options_.password_input));
    return window_.get();
}

void Startup::started()
{
    platform_ = machine_;
}

void Startup::shut_down()
{
    // Ports are closed by the window; the marker goes last.
    window_.reset();
    marker_.release();
}

int run_waga(const QStringList &arguments, Platform machine)
{
    QtDialogs dialogs;
    SystemClock clock;
    StartupOptions options;
    options.arguments = arguments;
    options.password_input = stdin;
    // Lets an installer run two independent copies on one machine (and the
    // tests run beside a working station).
    const QString marker = qEnvironmentVariable("WAGA_INSTANCE_MARKER");
    if (!marker.isEmpty())
        options.instance_name = marker;

    // No application display name: Qt would add it to the main window's
    // caption as well. The other windows, the boxes of a failed start among
    // them, name the program without its build.
    WindowCaptions captions;
    qApp->installEventFilter(&captions);
    Startup startup(dialogs, std::move(machine), clock, options);
    MainWindow *window = startup.create_main_window();
    if (!window)
        return 1;
    captions.set_main_window(window);
    window->show();
    int code = 0;
    QTimer::singleShot(0, window, [&] {
        const bool active = window->activate();
        startup.started();
        if (!active) {
            code = 1;
            window->close();
        }
    });
    QObject::connect(window, &MainWindow::closed, qApp, &QApplication::quit, Qt::QueuedConnection);
    const int loop = QApplication::exec();
    startup.shut_down();
    return code ? code : loop;
}
