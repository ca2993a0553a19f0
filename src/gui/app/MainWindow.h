#pragma once

#include "core/settings/lane_config.h"

#include "core/app/command_line_login.h"

#include <QLabel>
#include <QMainWindow>

#include <array>
#include <memory>
#include <utility>

namespace Ui {
class MainWindow;
}

struct Station;
struct Platform;
class Dialogs;
class MainListsView;
class NetworkWatch;
class WebhookQueue;
class MailQueue;
class MailLink;
class WeighingOutlets;
class Scale;
class VehicleListWindow;
class ClientListWindow;
class MaterialListWindow;
class ReportWindow;
class WeighingDocumentDialog;
class LoginDialog;
class SettingsDialog;
class MainWindowActions;
class WeightDisplay;
class CaptureControls;
class IndicatorSelector;
class PortLogPanel;
class AxlePanel;
class CameraStrip;
class CardReaderBar;
class CardTerminal;
class LaneStation;
class LanePanel;
class PictureTaker;
class StatusPanel;
class PrintPreviewDialog;
class TicketPrintDialog;
struct PrintState;
class QTimer;
class InterfaceTexts;
class RemoteLog;
class BdoLink;

// The main window: live weight, weighing buttons, lists and the status bar.
// It owns the ports, the timers and every other window for the whole run.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Station &station, Dialogs &dialogs, const Platform &platform,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The first activation: the checks that may still end the program, the
    // login and the start of the timers. False when the program must end; the
    // reason has been shown.
    bool activate();

    // The windows, each with the section of the interface translation that
    // names its texts; the windows made at first use are made now.
    QList<std::pair<QString, QWidget *>> translated_windows();
    // Every window's texts from the interface translation; a window made
    // later takes them when it is made.
    void translate_interface(const InterfaceTexts &texts);

    // Applies the display settings to the window.
    void apply_main_window_settings();
    // What the logged-in operator may do: the settings button, the delete
    // and edit buttons of the lists, the master data windows and the
    // weighing document (operator_rights).
    void apply_operator_rights();
    // The program's two arguments, for the login of the first activation.
    void set_command_line_login(const CommandLineLogin &login) { command_line_ = login; }
    // BBparams: the settings window and, on OK, its values applied.
    void open_settings();

    // Status bar panels 0 to 9 (label, value, label, value ...).
    StatusPanel *status_panel(int index) const { return panels_[size_t(index)]; }

    MainListsView &lists() const { return *lists_; }
    Scale &scale() const { return *scale_; }
    MainWindowActions &actions() const { return *actions_; }
    CaptureControls &capture_controls() const { return *capture_controls_; }
    // The windows below are made at their first use: most runs open few of
    // them, and making them all was a good part of the start-up.
    WeighingDocumentDialog &weighing_document();
    PrintPreviewDialog &print_preview();
    TicketPrintDialog &ticket_window();
    PrintState &print_state() const { return *print_state_; }
    ClientListWindow &clients();
    MaterialListWindow &materials();
    VehicleListWindow &cars();
    ReportWindow &report();
    LoginDialog &login_window() const { return *login_; }
    SettingsDialog &settings_window();
    AxlePanel &axle_panel() const { return *axle_panel_; }
    RemoteLog &remote_log() const { return *remote_log_; }
    BdoLink *bdo() const { return bdo_; }
    CardTerminal &card_terminal() const { return *card_terminal_; }
    CardReaderBar &card_reader_bar() const { return *card_bar_; }
    CameraStrip &camera_strip() const { return *cameras_; }
    PictureTaker &pictures() const { return *pictures_; }
    // Technical mode shows the port log panel; it lasts for this run and is
    // switched from the settings window only: its frame input feeds the
    // weight, which is no tool for every operator.
    void set_technical_mode(bool on);
    // True while the shared data folder cannot be reached; operations on
    // shared data refuse then.
    bool network_error_shown() const;
    // One tick of the shared-folder watch (every 3 s while the folder is shared).
    void refresh_from_network();

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build_status_bar();
    void build_live_weight();
    void connect_actions();
    void build_axle_panel();
    void build_remote_log();
    void start_mail();
    void build_bdo();
    // Pa_wheels is offered while the station file names an axle scale.
    void show_axle_panel();
    // The simulation's "SYMULACJA" and -/+ only where no indicator is read.
    void show_simulation();
    void build_master_windows();
    void build_settings_windows();
    // The windows made so far, with their sections of the translation.
    QList<std::pair<QString, QWidget *>> made_windows();
    // A window just made takes the interface texts, if they were read.
    void translate_made(QWidget *window, const QString &section);
    void apply_resize_rules();
    // The window with its frame inside the room of its screen, once the
    // window system has put a frame around it.
    void fit_screen();
    // The camera strip left of the rest of the window.
    void build_camera_strip();
    // The card reader's terminal and bar, the pictures.
    void build_devices();
    void build_lane(const LaneConfig &config);
    void apply_device_settings();

    std::unique_ptr<Ui::MainWindow> ui;
    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;

    std::array<StatusPanel *, 10> panels_{};
    MainListsView *lists_ = nullptr;
    Scale *scale_ = nullptr;
    WeightDisplay *weight_display_ = nullptr;
    CaptureControls *capture_controls_ = nullptr;
    QLabel *capture_problem_ = nullptr;
    IndicatorSelector *indicator_selector_ = nullptr;
    PortLogPanel *port_log_panel_ = nullptr;
    AxlePanel *axle_panel_ = nullptr;
    CardTerminal *card_terminal_ = nullptr;
    CardReaderBar *card_bar_ = nullptr;
    LaneStation *lane_ = nullptr;
    LanePanel *lane_panel_ = nullptr;
    QTimer *Tlane = nullptr;
    CameraStrip *cameras_ = nullptr;
    PictureTaker *pictures_ = nullptr;
    WeighingDocumentDialog *wazenie_ = nullptr;
    std::unique_ptr<PrintState> print_state_;
    PrintPreviewDialog *preview_ = nullptr;
    TicketPrintDialog *ticket_window_ = nullptr;
    ClientListWindow *clients_ = nullptr;
    MaterialListWindow *materials_ = nullptr;
    VehicleListWindow *cars_ = nullptr;
    ReportWindow *report_ = nullptr;
    LoginDialog *login_ = nullptr;
    SettingsDialog *params_ = nullptr;
    // The interface texts once read, for the windows made after that.
    std::unique_ptr<InterfaceTexts> interface_texts_;
    // Whether the operator's rights were applied (after login).
    bool rights_applied_ = false;
    // Whether the main window's settings were applied (at activation).
    bool main_settings_applied_ = false;
    CommandLineLogin command_line_;
    MainWindowActions *actions_ = nullptr;
    RemoteLog *remote_log_ = nullptr;
    std::unique_ptr<WebhookQueue> webhooks_;
    std::unique_ptr<WeighingOutlets> outlets_;
    std::unique_ptr<MailQueue> mail_;
    MailLink *mail_link_ = nullptr; // null: this station has no mail server set up
    BdoLink *bdo_ = nullptr;        // null: the site has no waste database set up
    QTimer *TimerComPort = nullptr;
    QTimer *Tread_curr_weight_from_file = nullptr;
    std::unique_ptr<NetworkWatch> network_;
    QTimer *Tauto_refresh_lvsite = nullptr;
    QTimer *Timer1 = nullptr;
};
