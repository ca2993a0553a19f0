#include "gui/app/TForm1.h"

#include "ui_TForm1.h"

#include "core/app/network_watch.h"
#include "core/app/startup_checks.h"
#include "core/app/station.h"
#include "gui/app/dialogs.h"
#include "gui/app/icons.h"
#include "gui/app/main_lists_view.h"
#include "gui/app/platform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

TForm1::TForm1(Station &station, Dialogs &dialogs, const Platform &platform, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), station_(station), dialogs_(dialogs),
      platform_(platform)
{
    ui->setupUi(this);
    build_status_bar();
    // The designed size at the top left corner of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    resize(1024, 686);
    ui->StatusBar2->setVisible(station_.settings.Numer_portu_czytnika_kart != Settings::kNoPort);

    lists_ = new MainListsView(station_, dialogs_,
                               {ui->LVsite, ui->Lcount_lvsite, ui->LVlast, ui->Lcount_lvlast,
                                ui->LVmaterial_obs, ui->Lcount_lvmaterial_obs},
                               this);
    connect(ui->SBcopy_lvsite, &QAbstractButton::clicked, this, [this] { lists_->copy_open_list(); });
    lists_->refill_open_list();
    lists_->refill_finished_list();
    lists_->refill_observed_list();

    // A konfig_net.txt in the data folder marks it as shared with other stations.
    network_ = std::make_unique<NetworkWatch>(station_.data);
    Tauto_refresh_lvsite = new QTimer(this);
    Tauto_refresh_lvsite->setInterval(3000);
    connect(Tauto_refresh_lvsite, &QTimer::timeout, this, &TForm1::refresh_from_network);
    if (station_.net.file_present) {
        network_->tick(); // the lists were just filled: remember the folder's time
        Tauto_refresh_lvsite->start();
    }
    for (QAbstractButton *b : {ui->BBclient, ui->BBmaterial, ui->BBcars})
        b->hide(); // their windows come with the master data
}

TForm1::~TForm1() = default;

void TForm1::build_status_bar()
{
    static const char *const captions[] = {
        "Waga 1:", "Waga 2:", "Drukarka term.:", "Drukarka A4:", "Operator:"};
    QStatusBar *bar = ui->StatusBar;
    for (int i = 0; i < 10; ++i) {
        auto *label = new QLabel(bar);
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

bool TForm1::activate()
{
    // Interface and message translation join here, before anything is shown.
    status_panel(5)->setText(station_.settings.Nazwa_drukarki_term);
    // The weight display shows the formatted zero from here on (live weight).
    status_panel(1)->setText(station_.messages.text("M_FMAIN_SIMULATION"));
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
    // Login and the operator's rights join here.
    status_panel(9)->setText(station_.operator_name);
    // The query timer and the capture marker start here.
    return true;
}

void TForm1::apply_main_window_settings()
{
    // The A4 printer: the configured one when installed, else the default.
    const QStringList printers = platform_.installed_printers();
    QString printer = station_.settings.Nazwa_drukarki;
    if (!printers.contains(printer, Qt::CaseInsensitive))
        printer = platform_.default_printer();
    lists_->apply_fonts();
    const bool pictures = station_.settings.Rysunki_wazen;
    ui->BBweight1->setIcon(pictures ? icons::empty_vehicle() : icons::full_vehicle());
    ui->BBweight2->setIcon(pictures ? icons::full_vehicle() : icons::empty_vehicle());
    for (QAbstractButton *b : {ui->BBweight1, ui->BBweight2})
        b->setIconSize(QSize(48, 30));
    lists_->refill_open_list();
    lists_->refill_finished_list();
    ui->Pa_obsmat->setVisible(station_.settings.Pokaz_materialy_obserwowane);
    status_panel(7)->setText(printer);
    ui->StatusBar2->setVisible(station_.settings.Numer_portu_czytnika_kart != Settings::kNoPort);
    apply_resize_rules();
}

bool TForm1::network_error_shown() const
{
    return !ui->Lerror_refreshing_lvsite->isHidden();
}

void TForm1::refresh_from_network()
{
    const NetworkWatch::Tick t = network_->tick();
    ui->Lerror_refreshing_lvsite->setVisible(!t.reachable);
    if (!t.reachable || !t.changed)
        return;
    lists_->refill_open_list();
    lists_->refill_observed_list();
    lists_->refill_finished_list();
    // The automatic-capture marker of other stations is followed here.
}

bool TForm1::refuse_while_unreachable()
{
    if (!network_error_shown())
        return false;
    dialogs_.error(this, QStringLiteral(
                             "Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!"));
    return true;
}

void TForm1::apply_resize_rules()
{
    const int value_width = status_value_panel_width(width());
    for (int i : {1, 3, 5, 7})
        panels_[size_t(i)]->setFixedWidth(value_width);
    if (lists_)
        lists_->apply_column_widths();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    apply_resize_rules();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing is never refused: every change was written when it was made.
    event->accept();
    emit closed();
}
