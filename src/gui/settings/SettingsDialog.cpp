/*
 * Runs the settings window. run loads every group of controls from the station's settings and
 * shows the window modally; after OK, taken builds a new Settings from the controls, starting from
 * a copy of the current ones. The numeric and time fields are checked when the focus leaves them
 * and again on OK, through check_field, which reports the error, brings the field's tab forward
 * and returns the focus to the field. Other buttons open help texts, pack the data folder into an
 * archive, or call hooks the caller supplies for operators and a test print.
 */
#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/operations/operations.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/WaitCursor.h"
#include "gui/settings/SettingsDialog_groups.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>

// Each tab scrolls: the window keeps to a 1366x768 screen, title and OK
// included, however much a tab holds.
void SettingsDialog::scroll_tabs()
{
    QTabWidget *tabs = ui->PageControl1;
    const int current = tabs->currentIndex();
    // Removing and inserting tabs moves the current index, which would emit currentChanged; the
    // blocker keeps that silent, and the original tab is restored at the end.
    const QSignalBlocker quiet(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        const QString text = tabs->tabText(i);
        const QIcon icon = tabs->tabIcon(i);
        auto *area = new QScrollArea;
        area->setObjectName(page->objectName() + "_scroll");
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // removeTab does not delete the page, so the page can be handed to the scroll area, which
        // becomes its parent and the tab's widget.
        tabs->removeTab(i);
        area->setWidget(page);
        tabs->insertTab(i, area, icon, text);
    }
    tabs->setCurrentIndex(current);
}

SettingsDialog::SettingsDialog(Station &station, Dialogs &dialogs, const Platform &platform,
                               QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SettingsDialog>()), station_(station),
      dialogs_(dialogs), platform_(platform)
{
    ui->setupUi(this);
    // After this, each tab's own widget is a scroll area rather than the page, and check_field
    // finds it by walking up the parents.
    scroll_tabs();
    build_groups();
    // The number of rows is chosen with the arrows only.
    if (auto *edit = ui->SEnumoflast_rows->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    connect_checks();
    connect_help();
    // Beside the check code's box: the mailed document always prints it.
    auto *mail_template =
        new QPushButton(QString::fromUtf8("Wiadomość e-mail z dokumentem…"), ui->TSprinter);
    mail_template->setObjectName(QStringLiteral("BBmail_template"));
    mail_template->setAutoDefault(false);
    // The button goes on a new last row of the printer form, spanning both columns.
    ui->TSprinter_form->addWidget(mail_template, ui->TSprinter_form->rowCount(), 0, 1, 2);
    connect(mail_template, &QPushButton::clicked, this, &SettingsDialog::edit_mail_template);
    connect(ui->BBok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    // Hooks that were left unset make these buttons do nothing.
    connect(ui->BBlogin, &QPushButton::clicked, this, [this] {
        if (hooks_.manage_operators)
            hooks_.manage_operators();
    });
    connect(ui->BBcomportprinter_test, &QPushButton::clicked, this, [this] {
        if (hooks_.test_print)
            hooks_.test_print();
    });
    connect(ui->BBarchive, &QPushButton::clicked, this, &SettingsDialog::archive_data);
    // Each change of tab runs check_ports; load and check_field switch tabs under a signal blocker
    // so that this does not happen there.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &SettingsDialog::check_ports);
}

SettingsDialog::~SettingsDialog() = default;

bool SettingsDialog::run()
{
    load();
    return exec() == QDialog::Accepted;
}

void SettingsDialog::load()
{
    // Opening on the first tab is no change of tab: the ports are checked
    // when the operator moves.
    {
        const QSignalBlocker quiet(ui->PageControl1);
        ui->PageControl1->setCurrentIndex(0);
    }
    load_ports();
    load_look();
    load_printers();
    load_other();
    load_devices();
}

Settings SettingsDialog::taken() const
{
    // Settings the window does not show (the frame log) stay as they are.
    Settings s = station_.settings;
    take_ports(s);
    take_look(s);
    take_printers(s);
    take_other(s);
    take_devices(s);
    return s;
}

bool SettingsDialog::technical_mode() const
{
    return ui->CBshow_rs_log->isChecked();
}

void SettingsDialog::connect_checks()
{
    // Eweightdoc_format is watched for Enter only: check_field has no check for it and returns
    // true.
    for (QLineEdit *e :
         {ui->Eweightdoc_next, ui->Eweightdoc_format, ui->Eautoadd_min, ui->Eautoadd_delta,
          ui->Eautoadd_count, ui->Eautoadd_auto_enable_time, ui->Eautoadd_auto_disable_time})
        e->installEventFilter(this);
}

bool SettingsDialog::check_field(QLineEdit *field)
{
    const MessageTable &m = station_.messages;
    const int decimals = station_.settings.Ilosc_miejsc_dziesietnych;
    FieldCheck check;
    if (field == ui->Eweightdoc_next)
        check = check_next_document_number(field->text(), m);
    else if (field == ui->Eautoadd_min)
        check = check_auto_mass(field->text(), decimals, "M_FPARAMS_AUTOADD_MIN_NOT_NUMERIC", m);
    else if (field == ui->Eautoadd_delta)
        check = check_auto_mass(field->text(), decimals, "M_FPARAMS_AUTOADD_DELTA_NOT_NUMERIC", m);
    else if (field == ui->Eautoadd_count)
        check = check_auto_count(field->text());
    else if (field == ui->Eautoadd_auto_enable_time || field == ui->Eautoadd_auto_disable_time)
        check = check_time_of_day(field->text(), m);
    else
        return true;
    // A passing value may come back rewritten in its normal form. It is written back only when it
    // differs, so an unchanged field keeps its cursor.
    if (check.ok) {
        if (field->text() != check.rewritten)
            field->setText(check.rewritten);
        return true;
    }
    // checking_ marks the error box as open, so the focus leaving the field for the box does not
    // start a second check in eventFilter.
    checking_ = true;
    dialogs_.error(this, check.message);
    checking_ = false;
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        // indexOf matches only a tab's own widget, the scroll area, so the loop climbs from the
        // field until it reaches that widget.
        if (const int tab = ui->PageControl1->indexOf(w); tab >= 0) {
            const QSignalBlocker quiet(ui->PageControl1);
            ui->PageControl1->setCurrentIndex(tab);
            break;
        }
    }
    // After the box has gone, or the focus would move on again.
    QTimer::singleShot(0, field, [field] {
        field->setFocus();
        field->selectAll();
    });
    return false;
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    // Only line edits get the focus check and the Enter handling; every other object passes
    // straight to QDialog.
    if (!field)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        // Only a move within the window leaves the field: not a box coming
        // up, nor the window closing. Leaving for "Anuluj" changes nothing,
        // so there is nothing to check then either.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != ui->BBcancel)
            check_field(field);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves to the next field instead of reaching the default button. The FocusOut
            // that this move causes then checks the field that was left.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::accept()
{
    for (QLineEdit *e :
         {ui->Eweightdoc_next, ui->Eautoadd_min, ui->Eautoadd_delta, ui->Eautoadd_count,
          ui->Eautoadd_auto_enable_time, ui->Eautoadd_auto_disable_time}) {
        // Fields are checked in this order, and the first failure stops OK with its box shown and
        // its field focused; the dialog stays open.
        if (!check_field(e))
            return;
    }
    // Ports are checked on OK, just as they are on a change of tab.
    check_ports();
    QDialog::accept();
}

void SettingsDialog::connect_help()
{
    const MessageTable &m = station_.messages;
    // Each help text is built at the moment of the click, from the message table as it then
    // stands.
    auto help = [this](QAbstractButton *b, std::function<QString()> text) {
        connect(b, &QAbstractButton::clicked, this,
                [this, text] { dialogs_.information(this, text()); });
    };
    help(ui->BBhelp_weightdoc_format, [&m] { return document_format_help(m); });
    help(ui->BBhelp_print_header, [&m] { return document_title_help(m); });
    help(ui->BBhelp_archive, [&m] { return m.text("M_FPARAMS_SAVING_COMPR_DATA"); });
    help(ui->BBhelp_autoadd_time,
         [&m] { return m.text("M_FPARAMS_HELP_AUTOADD_AUTO_ENABLE_TIME"); });
    help(ui->BBhelp_min_wheel_weight, [] {
        return QStringLiteral("Parametr służy do rozpoznania momentu rozpoczęcia pomiaru "
                              "następnej osi.");
    });
    help(ui->BBhelp_max_wheel_weight, [] {
        return QStringLiteral("Wartość graniczna, po przekroczeniu której wyświetlana jest "
                              "informacja\ro przekroczeniu maksymalnego dopuszczalnego nacisku "
                              "na oś.");
    });
    help(ui->BBhelp_max_wheel_delay, [] {
        return QStringLiteral("Po upłynięciu tego czasu ważenie osiowe będzie automatycznie "
                              "zakończone.");
    });
}

void SettingsDialog::archive_data()
{
    const MessageTable &m = station_.messages;
    const QString folder =
        dialogs_.choose_folder(this, m.text("M_FPARAMS_COMPR_DATA_DESTDIR"), QDir::homePath());
    // An empty folder means the choice was cancelled.
    if (folder.isEmpty())
        return;
    // The archive's name comes from the station clock's current time, and the file goes into the
    // chosen folder.
    const QString path = QDir(folder).absoluteFilePath(archive_file_name(station_.clock->now()));
    // An empty cancel text shows no cancel button. The dialog appears only once packing has taken
    // 500 ms, and it stays until closed below because autoClose is off.
    QProgressDialog progress(QStringLiteral("Archiwizacja danych..."), QString(), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    Result packed;
    {
        // The wait cursor lasts only for the packing and is gone before any message box appears.
        const WaitCursor wait;
        packed = pack_data_folder(station_, path,
                                  [&progress](int percent) { progress.setValue(percent); });
    }
    progress.close();
    if (packed.ok()) {
        dialogs_.information(this, archive_done_text(path, m));
        return;
    }
    QString text = archive_error_text(path, m);
    // The system's own words name the cause the list can only guess at.
    if (!packed.error.detail.isEmpty())
        text += QLatin1Char('\r') + packed.error.detail;
    else if (!packed.error.message.isEmpty())
        text += QLatin1Char('\r') + station_.messages.text(packed.error);
    // The general text comes first, followed on a new line by the detail if present, otherwise by
    // the message.
    dialogs_.error(this, text);
}
