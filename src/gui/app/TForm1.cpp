#include "gui/app/TForm1.h"

#include "ui_TForm1.h"

#include "core/app/startup_checks.h"
#include "core/app/station.h"
#include "gui/app/dialogs.h"
#include "gui/app/platform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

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
    status_panel(7)->setText(printer);
    ui->StatusBar2->setVisible(station_.settings.Numer_portu_czytnika_kart != Settings::kNoPort);
    apply_resize_rules();
}

void TForm1::apply_resize_rules()
{
    const int value_width = status_value_panel_width(width());
    for (int i : {1, 3, 5, 7})
        panels_[size_t(i)]->setFixedWidth(value_width);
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
