#include "gui/app/MainWindow.h"

#include "ui_MainWindow.h"

#include "core/app/network_watch.h"
#include "core/app/open_weighings_table.h"
#include "core/app/startup_checks.h"
#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_weighing.h"
#include "core/devices/card_terminal.h"
#include "core/devices/picture_taker.h"
#include "core/lane/lane_station.h"
#include "core/mail/mail_queue.h"
#include "core/mail/mail_worker.h"
#include "core/operations/apply_settings.h"
#include "core/operations/operations.h"
#include "core/outlets/weighing_outlets.h"
#include "core/remotelog/remote_log.h"
#include "core/remotelog/remote_statements.h"
#include "core/scale/scale.h"
#include "core/settings/operator_rights.h"
#include "core/settings/translation.h"
#include "core/station/station.h"
#include "core/webhooks/webhook_config.h"
#include "core/webhooks/webhook_queue.h"
#include "core/webhooks/webhook_state.h"
#include "gui/app/DialogPlacement.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MainListsView.h"
#include "gui/app/MainWindowActions.h"
#include "gui/app/Platform.h"
#include "gui/app/StatusPanel.h"
#include "gui/app/folder_check.h"
#include "gui/app/function_keys.h"
#include "gui/app/icons.h"
#include "gui/app/interface_translation.h"
#include "gui/devices/CameraStrip.h"
#include "gui/devices/CardReaderBar.h"
#include "gui/devices/LanePanel.h"
#include "gui/masterdata/ClientEditDialog.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/masterdata/VehicleListWindow.h"
#include "gui/print/LinePrinter.h"
#include "gui/print/PrintPreviewDialog.h"
#include "gui/print/PrintState.h"
#include "gui/print/TicketPrintDialog.h"
#include "gui/print/document_pdf.h"
#include "gui/print/ticket_print.h"
#include "gui/reports/ReportWindow.h"
#include "gui/scale/AxlePanel.h"
#include "gui/scale/IndicatorSelector.h"
#include "gui/scale/PortLogPanel.h"
#include "gui/scale/SimulationPanel.h"
#include "gui/scale/WeightDisplay.h"
#include "gui/settings/LoginDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/weighing/CaptureControls.h"
#include "gui/weighing/CapturedWeighingsDialog.h"
#include "gui/weighing/WeighingDocumentDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The narrowest a value panel of the status bar becomes to leave the
// operator's name whole: a port's state still shows its beginning.
constexpr int kLeastValuePanel = 60;
// The main window is never narrower than this; a window system's title bar.
constexpr int kLeastWidth = 1004;
constexpr int kTitleBar = 30;

} // namespace

MainWindow::MainWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                       QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), station_(station),
      dialogs_(dialogs), platform_(platform)
{
    ui->setupUi(this);
    qApp->installEventFilter(new DialogPlacement(this));
    build_camera_strip();
    build_status_bar();
    // The whole room of the screen it opens on, less a title bar: the frame
    // the window system adds is not known before the window is shown. Never
    // narrower than the lists and the status bar need.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        move(room.topLeft());
        resize(std::max(room.width(), kLeastWidth), std::max(room.height() - kTitleBar, 600));
    } else {
        resize(1024, 686);
    }
    ui->StatusBar2->setVisible(station_.settings.Numer_portu_czytnika_kart != Settings::kNoPort);

    build_live_weight();
    lists_ = new MainListsView(station_, dialogs_,
                               {ui->LVsite, ui->Lcount_lvsite, ui->LVlast, ui->Lcount_lvlast,
                                ui->LVmaterial_obs, ui->Lcount_lvmaterial_obs},
                               this);
    connect(ui->SBcopy_lvsite, &QAbstractButton::clicked, this,
            [this] { lists_->copy_open_list(); });
    lists_->refill_open_list();
    lists_->refill_finished_list();
    lists_->refill_observed_list();

    // A konfig_net.txt in the data folder marks it as shared with other stations.
    network_ = std::make_unique<NetworkWatch>(station_.data, station_.changes.get());
    Tauto_refresh_lvsite = new QTimer(this);
    Tauto_refresh_lvsite->setInterval(3000);
    connect(Tauto_refresh_lvsite, &QTimer::timeout, this, &MainWindow::refresh_from_network);
    if (station_.net.file_present) {
        network_->tick(); // the lists were just filled: remember the folder's time
        Tauto_refresh_lvsite->start();
    }
    build_remote_log();
    build_bdo();
    connect_actions();
    build_master_windows();
    build_settings_windows();
    build_devices();
    install_function_keys(this, main_window_function_keys());
}

void MainWindow::build_camera_strip()
{
    // The strip goes left of everything else, full height.
    cameras_ = new CameraStrip();
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(cameras_);
    QWidget *main_part = takeCentralWidget();
    row->addWidget(main_part, 1);
    // Taken out of the window it was hidden; it shows with the window again.
    // Wrapped before any other window is made: findChild (and the tests)
    // meet the main window's own controls before those of its windows.
    main_part->show();
    setCentralWidget(central);
}

void MainWindow::build_devices()
{
    LiveScale &live = scale_->live();
    card_terminal_ = new CardTerminal(
        station_, scale_->card_reader_log(),
        {[&live] { return live.display_text(); },
         [this] { return weight_display_->Ljednost->text(); }, [&live] { return live.steady(); },
         // A code typed while the operator has a dialog open makes no weighing.
         [] { return QApplication::activeModalWidget() == nullptr; },
         [&live](double mass) { return live.refusal_text(live.refusal(mass, true)); },
         [&live](double mass) { live.vehicle_stored(mass); },
         [&live] { return live.rules_record(); },
         // Sent on (remote log, webhooks) with the weighing, all or nothing.
         [this](const w_record &record) { return outlets_->stage(record); },
         // On a station with a lane its PIN comes first.
         [this](const QString &code) { return lane_ ? lane_->take_code(code) : QString(); }},
        this);
    connect(&scale_->card_reader_port(), &SerialLink::received, card_terminal_,
            &CardTerminal::receive);
    card_bar_ = new CardReaderBar(ui->StatusBar2, this);
    card_bar_->show_port(scale_->card_reader_port().status_text());
    connect(&scale_->card_reader_port(), &SerialLink::state_changed, card_bar_,
            [this](SerialLink::State, const QString &text) { card_bar_->show_port(text); });
    connect(card_terminal_, &CardTerminal::code_time_changed, card_bar_,
            &CardReaderBar::show_code_time);
    connect(card_terminal_, &CardTerminal::event_text_changed, card_bar_,
            &CardReaderBar::show_event);
    connect(card_terminal_, &CardTerminal::card_read, this, [this](const QString &number) {
        card_bar_->show_card(number);
        // Only an open vehicle window can want a card.
        if (cars_)
            cars_->take_card(number);
    });

    pictures_ = new PictureTaker(station_.data, this);
    connect(card_terminal_, &CardTerminal::weighing_stored, this, [this](const w_record &record) {
        outlets_->committed();
        card_bar_->show_document(record.weight_doc);
        // A first pass of a lane that weighs twice leaves the weighing open.
        pictures_->take(record,
                        record.time_out.isValid() ? PictureStage::Second : PictureStage::First);
        lists_->select_newest_finished_row();
        ui->LVlast->setFocus();
    });

    apply_device_settings();
}

void MainWindow::apply_device_settings()
{
    const StationFile &station_file = station_.station_file;
    cameras_->apply_settings(station_.settings, station_file);
    cameras_->setVisible(cameras_->in_use());
    pictures_->set_network_cameras(PictureTaker::network_cameras_of(station_file));
    pictures_->set_local_cameras(cameras_->local_cameras());
    pictures_->set_storing(station_file.store_pictures);
    print_state_->pictures_on_document = station_file.pictures_on_document;
    // Only a station with a lane loads the lane module; one lane a run.
    if (station_file.lane.configured() && !lane_)
        build_lane(station_file.lane);
    if (lane_)
        lane_->set_store_pictures(station_file.store_pictures);
}

void MainWindow::build_lane(const LaneConfig &config)
{
    lane_ = new LaneStation(station_, scale_->live(), config, this);
    // Sent on with the weighing, as the terminal's are.
    lane_->set_within_store(outlets_->within_store());
    lane_panel_ = new LanePanel(*lane_, station_, this);
    if (auto *box = qobject_cast<QBoxLayout *>(ui->StatusBar2->parentWidget()->layout()))
        box->insertWidget(box->indexOf(ui->StatusBar2) + 1, lane_panel_);
    else
        ui->StatusBar2->parentWidget()->layout()->addWidget(lane_panel_);
    // The installer reads the module's connection on the technical panel.
    auto *link = new QLabel(ui->Pa_rs_log);
    link->setObjectName(QStringLiteral("Llane_link"));
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->Pa_rs_log->layout()->addWidget(link);
    connect(lane_, &LaneStation::link_text_changed, link, &QLabel::setText);
    // A line of the station file the program could not use leaves the lane
    // configured by half: said where the lane is, not on stderr alone.
    lane_panel_->show_skipped(station_.station_file.skipped);
    if (!station_.station_file.skipped.isEmpty()) {
        auto *skipped = new QLabel(QString::fromUtf8("Plik stanowiska - wiersze pominięte:\n") +
                                       station_.station_file.skipped.join(QLatin1Char('\n')),
                                   ui->Pa_rs_log);
        skipped->setObjectName(QStringLiteral("Lstation_file_skipped"));
        skipped->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ui->Pa_rs_log->layout()->addWidget(skipped);
    }
    // A card held to the terminal's reader identifies the waiting truck.
    connect(card_terminal_, &CardTerminal::card_read, lane_, &LaneStation::take_card);
    connect(lane_, &LaneStation::state_changed, this, [this](LaneState state) {
        // Weighed: the new document heads the list of finished ones.
        if (state == LaneState::Leaving)
            lists_->select_newest_finished_row();
    });
    // The lane's weighing is the terminal's: the cameras take their
    // pictures of it and the terminal's bar names its document.
    connect(lane_, &LaneStation::weighing_stored, this, [this](const w_record &record) {
        outlets_->committed();
        card_bar_->show_document(record.weight_doc);
        pictures_->take(record, PictureStage::Second);
    });
    Tlane = new QTimer(this);
    Tlane->setInterval(100);
    connect(Tlane, &QTimer::timeout, lane_, &LaneStation::tick);
    QString why;
    lane_->start(&why);
    link->setText(lane_->link_text());
    Tlane->start();
}

void MainWindow::build_bdo()
{
    BdoSite site;
    const Result r =
        load_bdo_site(station_.data.dir, station_.station_file.bdo_client_secret, &site);
    if (r.status == Result::Missing)
        return; // no waste database at this site: its module is never loaded
    auto *status = new QLabel(ui->Pa_rs_log);
    status->setObjectName(QStringLiteral("Lbdo"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->Pa_rs_log->layout()->addWidget(status);
    QString why;
    if (!r.ok())
        why = station_.messages.text(r.error);
    else if (!site.configured())
        why = QString::fromUtf8("niepełne ustawienia: %1")
                  .arg(site.missing(bdo_site_path(station_.data.dir), StationFile::default_path()));
    else {
        bdo_ = new BdoLink(site, station_.data.dir, station_host_name(), this);
        if (!bdo_->start(&why)) {
            delete bdo_;
            bdo_ = nullptr;
        }
    }
    if (!bdo_) {
        status->setText(QString::fromUtf8("BDO: %1").arg(why));
        qWarning("BDO: %s", qPrintable(why));
        return;
    }
    // A weighing that can take no card now is stored without it: said once
    // it is stored.
    outlets_->add(
        bdo_outlet(*bdo_, station_, [this](const QString &why) { dialogs_.error(this, why); }));
    connect(bdo_, &BdoLink::counts_changed, status,
            [status](const BdoCounts &counts, const QString &error) {
                // The unknown ones wait too, but for BDO to say whether it
                // took them: an operator who sees them knows why no other
                // card is offered for their weighings.
                const QString unknown =
                    counts.unknown > 0 ? QString::fromUtf8(" (niepewne %1)").arg(counts.unknown)
                                       : QString();
                status->setText(
                    QString::fromUtf8("BDO: czeka %1%2, wysłane %3, odłożone %4%5")
                        .arg(counts.waiting)
                        .arg(unknown)
                        .arg(counts.sent)
                        .arg(counts.set_aside)
                        .arg(error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
            });
    // A refusal is the operator's to mend: said at once, in BDO's words.
    connect(bdo_, &BdoLink::set_aside, this,
            [this](const PendingConfirmation &c, const QString &words) {
                dialogs_.warning(this, QString::fromUtf8("BDO nie przyjęło potwierdzenia karty %1 "
                                                         "(dokument %2): %3")
                                           .arg(c.card_number, c.document, words));
            });
}

void MainWindow::start_mail()
{
    const MailAccount &account = station_.station_file.mail;
    if (mail_link_ || !account.configured())
        return;
    MailSetup setup;
    setup.account = account;
    setup.data_dir = station_.data.dir;
    setup.host = station_host_name();
    setup.decimals = station_.settings.Ilosc_miejsc_dziesietnych;
    setup.unit = station_.settings.mass_unit();
    setup.clock = station_.clock;
    // What the page needs, copied here on the window's thread (the logo was
    // read by now): the worker draws on its own.
    const DocumentPdfSource source = mailed_document_source(
        station_.settings, station_.messages, print_state_->owner, print_state_->logo(),
        station_.data, station_.station_file.pictures_on_document);
    setup.render = mailed_document_renderer(source, station_.clock);
    mail_link_ = new MailLink(std::move(setup), this);
    auto *status = new QLabel(ui->Pa_rs_log);
    status->setObjectName(QStringLiteral("Lmail"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->Pa_rs_log->layout()->addWidget(status);
    connect(mail_link_, &MailLink::status_changed, status, &QLabel::setText);
    mail_link_->start();
}

void MainWindow::build_remote_log()
{
    // Each station keeps its own outbox of weighing rows, named after its host.
    remote_log_ = new RemoteLog(station_, station_host_name(), 5, this);
    // And its own outbox of the site's webhooks, which `waga serve` sends.
    webhooks_ = std::make_unique<WebhookQueue>(station_, station_host_name());
    // Every weighing, of whatever kind, is sent on through these.
    outlets_ = std::make_unique<WeighingOutlets>();
    outlets_->add(remote_log_outlet(*remote_log_));
    outlets_->add(webhook_outlet(*webhooks_));
    // The clients' documents by mail: queued by every station, sent by those
    // whose station file names a server (start_mail).
    mail_ = std::make_unique<MailQueue>(station_, station_host_name());
    outlets_->add(mail_outlet(*mail_, [this] {
        if (mail_link_)
            mail_link_->wake();
    }));
    scale_->capture().on_captured = [this](double mass) {
        remote_log_->remote_log_event(3, QString(), mass);
    };
    connect(TimerComPort, &QTimer::timeout, this,
            [this] { remote_log_->remote_log_current_weight(scale_->live().display_text()); });
    // The installer reads the log's state on the technical panel.
    auto *status = new QLabel(ui->Pa_rs_log);
    status->setObjectName(QStringLiteral("Lremote_log"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->Pa_rs_log->layout()->addWidget(status);
    auto show = [this, status] { status->setText(remote_log_status_text(remote_log_->status())); };
    connect(remote_log_, &RemoteLog::status_changed, status, show);
    show();
    // The webhooks' state as the folder's sender (some `waga serve`) last
    // wrote it; only on a site that sends webhooks.
    auto *webhooks = new QLabel(ui->Pa_rs_log);
    webhooks->setObjectName(QStringLiteral("Lwebhooks"));
    webhooks->setWordWrap(true);
    webhooks->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->Pa_rs_log->layout()->addWidget(webhooks);
    auto show_webhooks = [this, webhooks] {
        const bool wanted = webhooks_wanted(station_.data.dir);
        webhooks->setVisible(wanted);
        if (!wanted)
            return;
        WebhookStates states;
        const Result read = webhook_states_read(station_.data.dir, &states);
        webhooks->setText(read.failed() ? QStringLiteral("Webhooki: ") + read.error.text()
                                        : webhook_states_text(states));
    };
    auto *webhooks_timer = new QTimer(webhooks);
    connect(webhooks_timer, &QTimer::timeout, webhooks, show_webhooks);
    webhooks_timer->start(5000);
    show_webhooks();
}

void MainWindow::build_settings_windows()
{
    login_ = new LoginDialog(station_, dialogs_, this);
    connect(ui->BBparams, &QAbstractButton::clicked, this, &MainWindow::open_settings);
}

SettingsDialog &MainWindow::settings_window()
{
    if (params_)
        return *params_;
    params_ = new SettingsDialog(station_, dialogs_, platform_, this);
    params_->set_hooks({[this] { login_->manage(); },
                        [this] {
                            print_test_ticket(station_, dialogs_, params_, *print_state_,
                                              scale_->ticket_printer_port().open_device());
                        }});
    translate_made(params_, QStringLiteral("Fparams"));
    return *params_;
}

void MainWindow::open_settings()
{
    if (!settings_window().run())
        return;
    SettingsApplySteps steps;
    const StationFile in_use = station_.station_file;
    steps.close_ports = [this] { scale_->close_all_ports(); };
    steps.show_ticket_printer = [this] {
        status_panel(5)->show_text(station_.settings.Nazwa_drukarki_term);
    };
    steps.release_picked_weighing = [this] { capture_controls_->unpick(); };
    // The finished list follows the settings when they are announced.
    steps.refresh_main_window = [this, &in_use] {
        // The installer may have changed this machine's file meanwhile; one
        // that cannot be read now leaves the one in use as it is.
        if (const Result read = load_station_file(station_, StationFile::default_path());
            !read.ok()) {
            station_.station_file = in_use;
            dialogs_.error(this, station_.messages.text(read.error));
        }
        apply_main_window_settings();
        scale_->open_ports(station_.station_file);
        show_axle_panel();
        show_simulation();
    };
    const SettingsApplied applied =
        apply_settings(station_, params_->taken(), params_->changed_next_document(), steps);
    set_technical_mode(params_->technical_mode());
    for (const Result *r : {&applied.counter, &applied.config}) {
        if (r->failed())
            dialogs_.error(this, station_.messages.text(r->error));
    }
}

void MainWindow::build_master_windows()
{
    // Each is made at its first use and kept for the whole run; each reads
    // its file again when it is shown. The materials window alone is made
    // now: it reads the materials and the VAT rates as it is made, and a
    // station missing them hears so at start-up, not at its first weighing.
    materials();
    connect(ui->BBclient, &QAbstractButton::clicked, this, [this] {
        if (!refuse_while_unreachable(station_, dialogs_, this))
            clients().browse();
    });
    connect(ui->BBmaterial, &QAbstractButton::clicked, this, [this] {
        if (refuse_while_unreachable(station_, dialogs_, this))
            return;
        materials().browse();
        // Read again on return, as the operator expects after this window,
        // for what another station changed meanwhile: the shared-folder watch
        // sees only the yard and the counter. Changes made here were
        // announced and shown already.
        lists_->refill_observed_list();
    });
    connect(ui->BBcars, &QAbstractButton::clicked, this, [this] {
        if (!refuse_while_unreachable(station_, dialogs_, this))
            cars().browse();
    });
    ui->BBreport->show();
    connect(ui->BBreport, &QAbstractButton::clicked, this, [this] {
        if (refuse_while_unreachable(station_, dialogs_, this))
            return;
        report().exec();
        // Read again on return for what another station finished or changed
        // meanwhile, which the shared-folder watch does not see (it watches
        // the yard and the counter only). Changes made in the report were
        // announced and shown already.
        lists_->refill_finished_list();
    });
}

ReportWindow &MainWindow::report()
{
    if (report_)
        return *report_;
    report_ = new ReportWindow(station_, dialogs_, platform_, this);
    report_->set_bdo(bdo_);
    report_->set_mail(mail_.get(), [this] {
        if (mail_link_)
            mail_link_->wake();
    });
    report_->set_pickers(&clients(), &materials());
    report_->set_reprint({print_state_.get(), &print_preview(), &ticket_window(),
                          [this] { return scale_->ticket_printer_port().open_device(); }});
    report_->set_editor([this](const WeighingRequest &r) {
        WeighingDocumentDialog &document = weighing_document();
        return document.prepare(r) && document.exec() == QDialog::Accepted;
    });
    translate_made(report_, QStringLiteral("Freport"));
    if (rights_applied_)
        report_->set_edit_allowed(
            operator_rights(station_.operator_name, station_.settings).edit_finished);
    return *report_;
}

void MainWindow::apply_operator_rights()
{
    const OperatorRights rights = operator_rights(station_.operator_name, station_.settings);
    ui->BBparams->setEnabled(rights.open_settings);
    ui->SBdel_site->setVisible(rights.delete_open);
    ui->SBdel_last->setVisible(rights.delete_finished);
    ui->SBedit_last->setVisible(rights.edit_finished);
    if (clients_)
        clients_->set_edit_allowed(rights.edit_clients);
    if (materials_)
        materials_->set_edit_allowed(rights.edit_materials);
    if (wazenie_)
        wazenie_->set_mass_change_allowed(rights.change_mass);
    if (report_)
        report_->set_edit_allowed(rights.edit_finished);
    rights_applied_ = true;
}

void MainWindow::build_live_weight()
{
    scale_ = new Scale(station_, captured_weighings_store(station_), this);
    weight_display_ = new WeightDisplay(scale_->live());
    indicator_selector_ = new IndicatorSelector(scale_->live());
    capture_controls_ = new CaptureControls(station_, dialogs_, *scale_);
    auto *row = new QHBoxLayout;
    row->addWidget(weight_display_, 1);
    row->addWidget(capture_controls_);
    row->addWidget(indicator_selector_);
    // The automatic-capture schedule, and the retry of captures not yet written.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { scale_->capture().tick(); });
    capture_problem_ = new QLabel(this);
    capture_problem_->setObjectName(QStringLiteral("Lcapture_problem"));
    capture_problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    capture_problem_->hide();
    statusBar()->addPermanentWidget(capture_problem_);
    connect(&scale_->capture(), &AutoCapture::problem_changed, this, [this](const QString &text) {
        capture_problem_->setText(text);
        capture_problem_->setToolTip(text);
        capture_problem_->setVisible(!text.isEmpty());
    });
    auto *simulation = new QHBoxLayout;
    simulation->addWidget(new SimulationPanel(scale_->live(), SimulationPanel::Size::Large));
    simulation->addWidget(new SimulationPanel(scale_->live(), SimulationPanel::Size::Small));
    simulation->addStretch(1);
    auto *layout = static_cast<QVBoxLayout *>(ui->Pa_weight->layout());
    layout->addLayout(row);
    layout->addLayout(simulation);

    port_log_panel_ = new PortLogPanel(*scale_);
    ui->Pa_rs_log->layout()->addWidget(port_log_panel_);
    // The log takes a few lines and a share of a taller window; the lists
    // keep the rest, so the operator still sees several weighings in each.
    ui->mainLayout->setStretchFactor(ui->Pa_lists, 3);
    ui->mainLayout->setStretchFactor(ui->Pa_rs_log, 1);
    port_log_panel_->set_dialogs(
        [this](const QString &caption, const QString &file, const QString &filter) {
            return dialogs_.save_file(this, caption, file, filter);
        },
        [this](const QString &text) { dialogs_.error(this, text); });

    connect(scale_, &Scale::indicator_status_changed, this,
            [this](Indicator indicator, const QString &text) {
                status_panel(indicator == Indicator::One ? 1 : 3)->show_text(text);
            });
    TimerComPort = new QTimer(this);
    TimerComPort->setInterval(9);
    TimerComPort->setTimerType(Qt::PreciseTimer);
    connect(TimerComPort, &QTimer::timeout, scale_, &Scale::tick_com_port);
    port_log_panel_->set_pause_target(TimerComPort);
    Tread_curr_weight_from_file = new QTimer(this);
    Tread_curr_weight_from_file->setInterval(200);
    connect(Tread_curr_weight_from_file, &QTimer::timeout, scale_, &Scale::tick_weight_file);
    // The ports open once konfig.ini and the station file have been read,
    // which start-up has done.
    scale_->open_ports(station_.station_file);
    show_simulation();
}

void MainWindow::show_simulation()
{
    if (auto *panel = findChild<QWidget *>(QStringLiteral("Psymul")))
        panel->setVisible(scale_->simulates());
}

void MainWindow::set_technical_mode(bool on)
{
    ui->Pa_rs_log->setVisible(on);
    port_log_panel_->set_technical_mode(on);
    if (auto *small = findChild<QWidget *>(QStringLiteral("Psymul_small")))
        small->setVisible(on);
}

void MainWindow::connect_actions()
{
    print_state_ = std::make_unique<PrintState>();
    QString owner_error;
    if (!print_state_->load_owner(station_.data, &owner_error))
        dialogs_.warning(this, owner_error);

    actions_ = new MainWindowActions(
        {station_, dialogs_, this, *lists_,
         [this]() -> WeighingDocumentDialog & { return weighing_document(); },
         [this] { return scale_->live().display_text(); },
         [this] { return scale_->live().steady(); },
         [this] { return weight_display_->Ljednost->text(); },
         [this] { return capture_controls_->picked_time(); },
         [this] {
             capture_controls_->release();
             // The axle sum weighs one vehicle only.
             if (scale_->live().axle_mode())
                 scale_->live().axles().mark_used();
         },
         [this] {
             const LiveScale &live = scale_->live();
             return live.axle_mode() && live.axles().ready_to_weigh() ? live.axles().loads()
                                                                      : AxleLoads{};
         },
         [this](int id, const QString &info, double value) {
             remote_log_->remote_log_event(id, info, value);
         },
         [this](double mass, bool next_vehicle) {
             const LiveScale &live = scale_->live();
             return live.refusal_text(live.refusal(mass, next_vehicle));
         },
         [this](double mass) { scale_->live().vehicle_stored(mass); },
         [this] { return scale_->live().rules_record(); },
         [this] {
             // Only a plate of the visit under way: an old read
             // belongs to another truck.
             return lane_ && lane_->visit_open() ? lane_->last_plate().plate : QString();
         },
         outlets_->within_change()},
        this);
    auto on = [this](QAbstractButton *b, void (MainWindowActions::*op)()) {
        connect(b, &QAbstractButton::clicked, actions_, op);
    };
    on(ui->BBweight1, &MainWindowActions::initial_weighing);
    on(ui->BBweight2, &MainWindowActions::final_weighing);
    on(ui->BBweight_single, &MainWindowActions::single_weighing);
    on(ui->BBweight_middle, &MainWindowActions::intermediate_weighing);
    on(ui->BBedit_site, &MainWindowActions::edit_open);
    on(ui->SBdel_site, &MainWindowActions::delete_open);
    on(ui->SBdel_last, &MainWindowActions::delete_finished);
    on(ui->SBedit_last, &MainWindowActions::edit_finished);
    on(ui->BBweight_car_tare, &MainWindowActions::store_vehicle_tare);
    on(ui->BBweight_memo, &MainWindowActions::memorise_mass);
    connect(ui->LVsite, &QAbstractItemView::doubleClicked, actions_, &MainWindowActions::edit_open);
    build_axle_panel();
    ui->SBprint_lvbaza->show();
    connect(ui->SBprint_lvbaza, &QAbstractButton::clicked, this, [this] {
        print_table(station_, dialogs_, platform_, this,
                    open_weighings_table(station_.messages, ui->Lsite->text()),
                    lists_->shown_open_cells());
    });
}

void MainWindow::translate_made(QWidget *window, const QString &section)
{
    if (interface_texts_)
        translate_window(window, section, *interface_texts_);
}

ClientListWindow &MainWindow::clients()
{
    if (clients_)
        return *clients_;
    clients_ = new ClientListWindow(station_, dialogs_, platform_, this);
    translate_made(clients_, QStringLiteral("Fclient"));
    translate_made(clients_->findChild<ClientEditDialog *>(), QStringLiteral("Fnew_client"));
    if (rights_applied_)
        clients_->set_edit_allowed(
            operator_rights(station_.operator_name, station_.settings).edit_clients);
    return *clients_;
}

MaterialListWindow &MainWindow::materials()
{
    if (materials_)
        return *materials_;
    materials_ = new MaterialListWindow(station_, dialogs_, platform_, this);
    translate_made(materials_, QStringLiteral("Fmaterial"));
    translate_made(materials_->findChild<MaterialEditDialog *>(), QStringLiteral("Fnew_material"));
    if (rights_applied_)
        materials_->set_edit_allowed(
            operator_rights(station_.operator_name, station_.settings).edit_materials);
    if (main_settings_applied_)
        materials_->set_card_reader_shown(station_.settings.Numer_portu_czytnika_kart !=
                                          Settings::kNoPort);
    return *materials_;
}

VehicleListWindow &MainWindow::cars()
{
    if (cars_)
        return *cars_;
    cars_ = new VehicleListWindow(station_, dialogs_, platform_, this);
    cars_->set_client_picker(&clients());
    translate_made(cars_, QStringLiteral("Fcar"));
    translate_made(cars_->findChild<VehicleEditDialog *>(), QStringLiteral("Fnew_car"));
    if (main_settings_applied_)
        cars_->set_card_reader_shown(station_.settings.Numer_portu_czytnika_kart !=
                                     Settings::kNoPort);
    return *cars_;
}

PrintPreviewDialog &MainWindow::print_preview()
{
    if (preview_)
        return *preview_;
    preview_ = new PrintPreviewDialog(station_, dialogs_, platform_, *print_state_, this);
    connect(preview_, &PrintPreviewDialog::printer_chosen, this,
            [this](const QString &name) { status_panel(7)->show_text(name); });
    translate_made(preview_, QStringLiteral("Fprint_preview"));
    return *preview_;
}

TicketPrintDialog &MainWindow::ticket_window()
{
    if (ticket_window_)
        return *ticket_window_;
    ticket_window_ = new TicketPrintDialog(station_, dialogs_, *print_state_, this);
    translate_made(ticket_window_, QStringLiteral("Fprint_comportprinter"));
    return *ticket_window_;
}

WeighingDocumentDialog &MainWindow::weighing_document()
{
    if (wazenie_)
        return *wazenie_;
    wazenie_ = new WeighingDocumentDialog(station_, dialogs_, this);
    // Storing a final or single weighing offers the document and the ticket
    // of the weighing before anything is written.
    StoreHooks hooks;
    hooks.print_document = [this](const w_record &record, const QList<w_record> &entries,
                                  const AxleData &axles) {
        print_state_->fill(station_.data, record, entries, axles);
        return print_preview().run(true);
    };
    hooks.print_ticket = [this](const w_record &record) {
        if (print_state_->print.record.weight_doc != record.weight_doc ||
            print_state_->print.record.time_in != record.time_in)
            print_state_->print.fill(record);
        return ticket_window().run(true, scale_->ticket_printer_port().open_device());
    };
    hooks.within_store = [this](const w_record &record) {
        return outlets_->stage(record, bdo_ ? wazenie_->bdo_card() : std::nullopt);
    };
    hooks.within_change = outlets_->within_change();
    // The picked capture is used up by the weighing that takes it, in its
    // operation: a crash or another station cannot weigh it again.
    hooks.within_every_store = [this](const w_record &) {
        const QString picked = capture_controls_->picked_time();
        return picked.isEmpty() ? Result::done() : consume_captured_weighing(station_, picked);
    };
    hooks.after_store.push_back([this](const WeighingForm &form, const StoreResult &result) {
        const WeighingMode mode = form.request.mode;
        if (mode == WeighingMode::Final || mode == WeighingMode::Single ||
            mode == WeighingMode::EditFinished)
            outlets_->committed();
        if (pictures_)
            pictures_->weighing_stored(form, result);
    });
    wazenie_->set_hooks(hooks);
    wazenie_->set_bdo(bdo_);
    wazenie_->set_pickers(&clients(), &materials());
    translate_made(wazenie_, QStringLiteral("Fweight"));
    if (rights_applied_)
        wazenie_->set_mass_change_allowed(
            operator_rights(station_.operator_name, station_.settings).change_mass);
    return *wazenie_;
}

void MainWindow::build_axle_panel()
{
    axle_panel_ = new AxlePanel(station_, scale_->live(), dialogs_, ui->Pa_top);
    // Left of the weighing buttons, its current reading under them.
    ui->topLayout->insertWidget(ui->topLayout->indexOf(ui->Pa_buttons), axle_panel_);
    ui->buttonsLayout->addWidget(axle_panel_->current_reading(), 3, 0, 1, 2);
    connect(axle_panel_, &AxlePanel::edit_requested, actions_, &MainWindowActions::edit_open);
    connect(axle_panel_, &AxlePanel::weighing_allowed, this, [this](bool allowed) {
        for (QWidget *b :
             {ui->BBweight1, ui->BBweight2, ui->BBweight_single, ui->BBweight_car_tare})
            b->setEnabled(allowed);
        if (allowed && scale_->live().axle_mode())
            ui->BBweight1->setFocus();
    });
    show_axle_panel();
}

void MainWindow::show_axle_panel()
{
    const bool axle_scale = scale_->live().axle_indicator().has_value();
    axle_panel_->setVisible(axle_scale);
    axle_panel_->current_reading()->setVisible(axle_scale);
    axle_panel_->show_limit(station_.settings.Maks_masa_osi);
    axle_panel_->set_axle_state(scale_->live().axles().state());
}

MainWindow::~MainWindow()
{
    // The lane speaks to the live scale to its end (a visit under way is
    // closed, the position hold lifted), but the scale was made first and
    // so would go first among the children: the lane and its panel go now.
    delete lane_panel_;
    lane_panel_ = nullptr;
    delete lane_;
    lane_ = nullptr;
}

void MainWindow::build_status_bar()
{
    static const char *const captions[] = {
        "Waga 1:", "Waga 2:", "Drukarka term.:", "Drukarka A4:", "Operator:"};
    QStatusBar *bar = ui->StatusBar;
    for (int i = 0; i < 10; ++i) {
        auto *label = new StatusPanel(bar);
        label->setObjectName(QStringLiteral("StatusBar_Panel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (i % 2 == 0) {
            label->setText(QString::fromUtf8(captions[i / 2]));
            label->setFixedWidth(label->sizeHint().width() + 8);
        }
        // The operator's panel takes what is left of the bar.
        bar->addWidget(label, i == 9 ? 1 : 0);
        panels_[size_t(i)] = label;
    }
    apply_resize_rules();
}

QList<std::pair<QString, QWidget *>> MainWindow::translated_windows()
{
    weighing_document();
    report();
    settings_window();
    clients();
    materials();
    cars();
    print_preview();
    ticket_window();
    return made_windows();
}

QList<std::pair<QString, QWidget *>> MainWindow::made_windows()
{
    QList<std::pair<QString, QWidget *>> windows = {
        {QStringLiteral("Fmain"), this},
        {QStringLiteral("Fweight"), wazenie_},
        {QStringLiteral("Freport"), report_},
        {QStringLiteral("Flogin"), login_},
        {QStringLiteral("Fclient"), clients_},
        {QStringLiteral("Fnew_client"),
         clients_ ? clients_->findChild<ClientEditDialog *>() : nullptr},
        {QStringLiteral("Fmaterial"), materials_},
        {QStringLiteral("Fnew_material"),
         materials_ ? materials_->findChild<MaterialEditDialog *>() : nullptr},
        {QStringLiteral("Fcar"), cars_},
        {QStringLiteral("Fnew_car"), cars_ ? cars_->findChild<VehicleEditDialog *>() : nullptr},
        {QStringLiteral("Fprint_preview"), preview_},
        {QStringLiteral("Fprint_comportprinter"), ticket_window_},
        {QStringLiteral("Fparams"), params_},
        {QStringLiteral("Fautoadd_weights"), &capture_controls_->list_window()},
    };
    windows.removeIf([](const auto &w) { return w.second == nullptr; });
    return windows;
}

void MainWindow::translate_interface(const InterfaceTexts &texts)
{
    interface_texts_ = std::make_unique<InterfaceTexts>(texts);
    for (const auto &[section, window] : made_windows())
        translate_window(window, section, texts);
    show_function_keys(this, main_window_function_keys());
    dialogs_.set_input_texts(texts);
}

bool MainWindow::activate()
{
    // Texts first, so that everything shown from here on is translated;
    // the remote log's configuration right after them.
    translate_interface(InterfaceTexts::read(station_.data));
    translate_messages(station_.messages, station_.data);
    // The logo was being read while the window was made.
    if (const QString logo = print_state_->logo_error(); !logo.isEmpty())
        dialogs_.warning(this, logo);
    remote_log_->remote_config_load();
    start_mail();
    status_panel(5)->show_text(station_.settings.Nazwa_drukarki_term);
    scale_->activate();
    status_panel(1)->show_text(station_.messages.text("M_FMAIN_SIMULATION"));
    // From here on the panels follow the ports (a port that failed to open
    // before the window was shown says so now).
    status_panel(1)->show_text(scale_->indicator_status(Indicator::One));
    status_panel(3)->show_text(scale_->indicator_status(Indicator::Two));
    if (station_.settings.Tryb_pelnoekranowy)
        showMaximized();
    apply_main_window_settings();

    if (platform_.installed_printers().isEmpty()) {
        dialogs_.error(this, station_.messages.text("M_FMAIN_NO_PRINTER_INSTALLED"));
        return false;
    }
    const qint64 free = platform_.free_bytes(station_.working_directory);
    // A size that cannot be told is no reason to refuse work.
    if (free >= 0 && !enough_free_space(free)) {
        dialogs_.error(this, station_.messages.text("M_FMAIN_NO_SPACE_ON_DISK"));
        return false;
    }
    const bool logged_in = login_->login(command_line_);
    command_line_ = {}; // the password is not kept for the run
    if (!logged_in)
        return false;
    status_panel(9)->show_text(station_.operator_name);
    apply_resize_rules();
    if (!station_.operator_name.isEmpty())
        remote_log_->remote_log_event(1, login_event_info(station_.operator_name), 0);
    apply_operator_rights();
    TimerComPort->start();
    if (scale_->reads_weight_file())
        Tread_curr_weight_from_file->start();
    // Capture that was on when the program last ended is on again.
    scale_->capture().activate();
    Timer1->start();
    lists_->return_focus();
    return true;
}

void MainWindow::apply_main_window_settings()
{
    // The A4 printer: the configured one when installed, else the default.
    const QStringList printers = platform_.installed_printers();
    QString printer = station_.settings.Nazwa_drukarki;
    if (!printers.contains(printer, Qt::CaseInsensitive))
        printer = platform_.default_printer();
    lists_->apply_fonts();
    weight_display_->apply_settings(station_.settings);
    indicator_selector_->apply_settings(station_.settings);
    const bool pictures = station_.settings.Rysunki_wazen;
    ui->BBweight1->setIcon(pictures ? icons::empty_vehicle() : icons::full_vehicle());
    ui->BBweight2->setIcon(pictures ? icons::full_vehicle() : icons::empty_vehicle());
    for (QAbstractButton *b : {ui->BBweight1, ui->BBweight2})
        b->setIconSize(QSize(48, 30));
    // The lists were filled by their last refill; only their order follows
    // the settings here.
    lists_->sort_lists();
    ui->Pa_obsmat->setVisible(station_.settings.Pokaz_materialy_obserwowane);
    status_panel(7)->show_text(printer);
    const bool card_reader = station_.settings.Numer_portu_czytnika_kart != Settings::kNoPort;
    ui->StatusBar2->setVisible(card_reader);
    if (materials_)
        materials_->set_card_reader_shown(card_reader);
    if (cars_)
        cars_->set_card_reader_shown(card_reader);
    main_settings_applied_ = true;
    apply_device_settings();
    apply_resize_rules();
}

bool MainWindow::network_error_shown() const
{
    return !ui->Lerror_refreshing_lvsite->isHidden();
}

void MainWindow::refresh_from_network()
{
    const NetworkWatch::Tick t = network_->tick();
    station_.folder_reachable = t.reachable;
    ui->Lerror_refreshing_lvsite->setVisible(!t.reachable);
    if (!t.reachable)
        return;
    // A change another station made was announced by the watch; the
    // lists listen for it as for this station's own.
    // A capture switched on or off at another station follows here.
    scale_->capture().follow_marker();
}

void MainWindow::apply_resize_rules()
{
    const int value_width = status_value_panel_width(width());
    for (int i : {1, 3, 5, 7})
        panels_[size_t(i)]->setFixedWidth(value_width);
    // The operator's name is shown whole (its panel asks for the name's
    // width); where the bar is too narrow for it, the four value panels give
    // way, their whole texts staying in their tooltips.
    panels_[9]->setMinimumWidth(panels_[9]->whole_text_width());
    if (QLayout *bar = ui->StatusBar->layout()) {
        // The bar's items sit in a layout of its own inside the bar's.
        for (QLayout *inner : ui->StatusBar->findChildren<QLayout *>())
            inner->invalidate();
        const int over = bar->minimumSize().width() - width();
        if (over > 0) {
            const int narrower = std::max(kLeastValuePanel, value_width - (over + 3) / 4);
            for (int i : {1, 3, 5, 7})
                panels_[size_t(i)]->setFixedWidth(narrower);
        }
    }
    if (lists_)
        lists_->apply_column_widths();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    apply_resize_rules();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &MainWindow::fit_screen);
}

void MainWindow::fit_screen()
{
    const QScreen *shown_on = screen();
    if (!shown_on || isMaximized() || isFullScreen())
        return;
    const QRect room = shown_on->availableGeometry();
    if (room.contains(frameGeometry()))
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(kLeastWidth, room.width() - frame.width()),
           std::max(600, room.height() - frame.height()));
    move(room.topLeft());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing is never refused: every change was written when it was made.
    cameras_->stop();
    event->accept();
    if (!station_.operator_name.isEmpty())
        remote_log_->remote_log_event(2, login_event_info(station_.operator_name), 0);
    emit closed();
}
