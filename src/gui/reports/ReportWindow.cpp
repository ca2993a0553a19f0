#include "gui/reports/ReportWindow.h"

#include "ui_ReportWindow.h"

#include "core/bdo/bdo_outbox.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/vehicle_lists.h"
#include "core/workbooks/office_suite.h"
#include "gui/app/Dialogs.h"
#include "gui/app/SuggestionList.h"
#include "gui/app/TableModel.h"
#include "gui/app/WaitCursor.h"
#include "gui/app/field_width.h"
#include "gui/app/folder_check.h"
#include "gui/app/icons.h"
#include "gui/devices/WeighingPicturesView.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/reports/DatePickerDialog.h"
#include "gui/reports/RecordCardPage.h"
#include "gui/reports/ReportTemplatePage.h"
#include "gui/reports/TransferCardPage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");

// Column widths of the list, in the order of ReportColumn.
constexpr int kWidths[kReportColumns] = {110, 80,  130, 130, 60,  60,  50,  60, 160,
                                         70,  150, 60,  80,  120, 120, 100, 160};

// Where the designed window (783 pixels wide) puts "Zamknij", and how much
// of the window's size the list leaves to the rest.
constexpr int kDesignWidth = 783;
constexpr int kCloseLeft = 331;
constexpr int kCloseFromBottom = 69;
constexpr int kListWidthLess = 24;
constexpr int kListHeightLess = 252;
// The filters' panel is its page less 8 pixels each side, the page its tab
// widget less the tab's frame.
constexpr int kFiltersWidthLess = 16 + 8;

QDate date_of(const QLabel *label)
{
    return QDate::fromString(label->text(), kDateForm);
}

} // namespace

ReportWindow::ReportWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                           QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportWindow>()), station_(station),
      dialogs_(dialogs), platform_(platform), words_(station.messages), loading_(icons::loading()),
      unloading_(icons::unloading()), single_(icons::single_weighing())
{
    ui->setupUi(this);
    calendar_ = new DatePickerDialog(station_.clock->now().date(), this);

    // Later pages (templates, waste cards) join the tab widget here.
    template_page_ = new ReportTemplatePage(station_, dialogs_, *calendar_, this);
    ui->PCreport->insertTab(1, template_page_, QStringLiteral("Raport wg. szablonu"));
    connect(template_page_, &ReportTemplatePage::generate_requested, this, [this] {
        generate_template_report(template_page_->selected_template(), template_page_->from(),
                                 template_page_->to(), template_page_->report_kind());
    });
    transfer_cards_ = new TransferCardPage(station_, dialogs_, ui->PCreport);
    ui->PCreport->addTab(transfer_cards_, QStringLiteral("Karty przekazania odpadu"));
    record_cards_ = new RecordCardPage(station_, dialogs_, ui->PCreport);
    ui->PCreport->addTab(record_cards_, QStringLiteral("Karty ewidencji odpadu"));

    model_ = new TableModel(
        report_column_captions(),
        [this](int row, int column, int role) { return cell(row, column, role); }, this);
    QTableView *list = ui->LVreport;
    list->setModel(model_);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->setWordWrap(false);
    list->setShowGrid(true);
    // Rows of one height and columns of fixed widths: a year of weighings
    // scrolls without the view measuring a single row.
    QHeaderView *rows = list->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < kReportColumns; ++c)
        list->setColumnWidth(c, kWidths[c]);
    // A date and time is read whole or not at all: its columns take what the
    // font needs, with the cell's margins, however large the font.
    const int date_width =
        list->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00, 00:00:00")) +
        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
    for (ReportColumn c : {ReportColumn::TimeIn, ReportColumn::TimeOut})
        list->setColumnWidth(int(c), std::max(kWidths[int(c)], date_width));

    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The filter fields hold capitals, whatever is typed or picked.
    for (QLineEdit *edit : {ui->Eklient, ui->Ematerial, ui->Enr_rej, ui->Ekierowca}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [edit](const QString &text) {
            const QString upper = polish_upper(text);
            if (upper != text) {
                const int caret = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(caret);
            }
        });
    }
    // The known vehicles under the registration, as in the weighing
    // document. Made after the filter above so that its filter runs first:
    // Enter takes the highlighted line before it moves on.
    new SuggestionList(ui->Enr_rej, [this](const QString &typed) {
        return known_registrations(station_.data, typed);
    });
    // A long registration (before it is shortened on leaving) and a
    // driver's full name are shown whole.
    show_whole(ui->Enr_rej, QStringLiteral("WPI 12345 XYZ9"));
    show_whole(ui->Ekierowca, QString::fromUtf8("Grzegorz Brzęczyszczykiewicz"));
    // The window opens wide enough for the filters' controls at their least
    // (the designed width would make them overlap); narrower by hand still.
    resize(std::max(width(), ui->Pa_filters->minimumSizeHint().width() + kFiltersWidthLess),
           height());
    connect(ui->Enr_rej, &QLineEdit::editingFinished, this,
            [this] { ui->Enr_rej->setText(normalise_registration(ui->Enr_rej->text())); });
    ui->TSreport_basic->installEventFilter(this);

    connect(ui->BBreport_refresh, &QPushButton::clicked, this, &ReportWindow::generate);
    connect(ui->BBdate_today, &QPushButton::clicked, this, &ReportWindow::set_today);
    connect(ui->BBdate_current_month, &QPushButton::clicked, this,
            &ReportWindow::set_current_month);
    connect(ui->SBcalendar_from, &QToolButton::clicked, this, [this] { pick_date(true); });
    connect(ui->SBcalendar_to, &QToolButton::clicked, this, [this] { pick_date(false); });
    connect(ui->SBdel_client, &QToolButton::clicked, ui->Eklient, &QLineEdit::clear);
    connect(ui->SBdel_material, &QToolButton::clicked, ui->Ematerial, &QLineEdit::clear);
    connect(ui->SBdel_driver, &QToolButton::clicked, this, [this] {
        ui->Enr_rej->clear();
        ui->Ekierowca->clear();
    });
    connect(ui->BBreport_print, &QPushButton::clicked, this, &ReportWindow::print_report);
    connect(ui->BBreport_copy, &QPushButton::clicked, this, &ReportWindow::copy_report);
    connect(ui->BBreport_generate_txt, &QPushButton::clicked, this, &ReportWindow::save_text);
    connect(ui->BBreport_generate_pdf, &QPushButton::clicked, this, &ReportWindow::save_pdf);
    connect(ui->BBreport_generate_xls, &QPushButton::clicked, this, &ReportWindow::save_excel);
    connect(ui->BBprint_weight_doc, &QPushButton::clicked, this, &ReportWindow::reprint);
    connect(ui->SBedit_last, &QAbstractButton::clicked, this, &ReportWindow::correct);

    // The cameras' pictures of the selected weighing, in a window that
    // follows the selection while it is open.
    pictures_ = new WeighingPicturesView(station_.data, this);
    pictures_button_ = new QPushButton(QString::fromUtf8("Zdjęcia"), this);
    pictures_button_->setObjectName(QStringLiteral("BBpictures"));
    pictures_button_->setAutoDefault(false);
    auto show_pictures = [this] {
        const int row = selected_row();
        w_record shown;
        if (report_.is_weighing(row)) {
            const ReportRow &r = report_.rows[row];
            shown.weight_doc = r.weight_doc;
            shown.time_in = r.time_in;
            shown.time_out = r.time_out;
        }
        pictures_->show_weighing(shown);
    };
    connect(pictures_button_, &QPushButton::clicked, this, [this, show_pictures] {
        show_pictures();
        pictures_->show();
    });
    connect(ui->LVreport->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, show_pictures] {
                if (pictures_->isVisible())
                    show_pictures();
            });
    connect(ui->PCreport, &QTabWidget::currentChanged, this, &ReportWindow::show_list_controls);
    show_list_controls();
}

// The count and the pictures stand below the tabs but speak of the basic
// report's list: on the template and waste-card pages they would name
// weighings that page does not show.
void ReportWindow::show_list_controls()
{
    const bool list = ui->PCreport->currentWidget() == ui->TSreport_basic;
    ui->Lcount_lvreport0->setVisible(list);
    ui->Lcount_lvreport->setVisible(list);
    pictures_button_->setVisible(list);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::set_pickers(ClientListWindow *clients, MaterialListWindow *materials)
{
    clients_ = clients;
    materials_ = materials;
    connect(ui->BBclient, &QPushButton::clicked, this, &ReportWindow::pick_client,
            Qt::UniqueConnection);
    connect(ui->BBmaterial, &QPushButton::clicked, this, &ReportWindow::pick_material,
            Qt::UniqueConnection);
}

void ReportWindow::set_edit_allowed(bool allowed)
{
    ui->SBedit_last->setVisible(allowed);
}

void ReportWindow::set_reprint(Reprint reprint)
{
    reprint_ = std::move(reprint);
}

ReportWords ReportWindow::words() const
{
    ReportWords w = words_;
    for (int c = 0; c < kReportColumns; ++c)
        w.columns[c] = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    w.filters = ui->GBother_filters->title();
    w.client = ui->Lclient->text();
    w.material = ui->Lmaterial->text();
    w.registration = ui->Lregistry->text();
    w.driver = ui->Ldriver->text();
    return w;
}

ReportFilter ReportWindow::filter() const
{
    ReportFilter f;
    f.from = date_of(ui->Lday_from);
    f.to = date_of(ui->Lday_to);
    f.client = ui->Eklient->text();
    f.material = ui->Ematerial->text();
    // Normalised when its field is left; a button pressed by its shortcut
    // may come first.
    f.registration = normalise_registration(ui->Enr_rej->text());
    f.driver = ui->Ekierowca->text();
    f.kind = WeighingKind(qBound(0, ui->CBweight_type->currentIndex(), 2));
    f.entries = ui->CBshow_weight_middle->isChecked();
    bdo_filter(&f);
    mail_filter(&f);
    return f;
}

void ReportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each opening, not a return from a minimised state.
    if (!event->spontaneous())
        activate();
}

void ReportWindow::activate()
{
    ui->PCreport->setCurrentIndex(0);
    if (ui->Lday_from->text().isEmpty())
        set_today();
    template_page_->activate();
    ui->CBweight_type->setCurrentIndex(0);
    transfer_cards_->activate();
    if (!record_cards_->activate())
        dialogs_.warning(this, QString::fromUtf8("Nie znaleziono pliku z materiałami!"));
    layout_page();
}

void ReportWindow::set_today()
{
    const QString today = station_.clock->now().date().toString(kDateForm);
    ui->Lday_from->setText(today);
    ui->Lday_to->setText(today);
}

void ReportWindow::set_current_month()
{
    const QDate today = station_.clock->now().date();
    ui->Lday_from->setText(QDate(today.year(), today.month(), 1).toString(kDateForm));
    ui->Lday_to->setText(today.toString(kDateForm));
}

void ReportWindow::pick_date(bool from)
{
    const QDate chosen = calendar_->choose();
    if (chosen.isValid())
        (from ? ui->Lday_from : ui->Lday_to)->setText(chosen.toString(kDateForm));
}

void ReportWindow::pick_client()
{
    if (!clients_ || refuse_while_unreachable(station_, dialogs_, this))
        return;
    if (clients_->pick())
        ui->Eklient->setText(clients_->picked().name);
}

void ReportWindow::pick_material()
{
    if (!materials_ || refuse_while_unreachable(station_, dialogs_, this))
        return;
    if (materials_->pick())
        ui->Ematerial->setText(materials_->picked().name);
}

void ReportWindow::generate()
{
    const ReportFilter f = filter();
    if (!report_dates_in_order(f)) {
        dialogs_.error(this, station_.messages.text("M_FREPORT_DATE_BEG_MUST_BE_EARLIER"));
        return;
    }
    // A share that does not answer would look like months without weighings.
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    // The message translation comes after the window was made.
    words_ = ReportWords(station_.messages);
    Result generated;
    {
        WaitCursor wait;
        model_->begin_reset();
        bdo_outcomes_.clear();
        if (bdo_) {
            QList<BdoOutcome> outcomes;
            read_bdo_outcomes(station_.data.dir, &outcomes);
            for (const BdoOutcome &o : std::as_const(outcomes))
                bdo_outcomes_.insert(o.document, o);
        }
        mail_status_.clear();
        if (mail_column_ >= 0)
            read_mail_status(station_.data.dir, &mail_status_);
        generated = generate_report(station_.data, f, station_.settings.Ilosc_miejsc_dziesietnych,
                                    &report_);
        model_->end_reset(report_.list_rows());
        ui->Lcount_lvreport->setText(QString::number(report_.rows.size()));
    }
    if (!generated.ok())
        dialogs_.error(this, station_.messages.text(generated.error));
}

int ReportWindow::selected_row() const
{
    const QModelIndexList rows = ui->LVreport->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QVariant ReportWindow::cell(int row, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        if (column == mail_column_)
            return mail_cell(row);
        if (column == kReportColumns)
            return bdo_cell(row);
        return report_cell(report_, words_, row, ReportColumn(column));
    case Qt::DecorationRole:
        if (column != 0 || !report_.is_weighing(row))
            return {};
        switch (report_.rows[row].icon()) {
        case ReportRow::Loading:
            return loading_;
        case ReportRow::Unloading:
            return unloading_;
        case ReportRow::Single:
            return single_;
        case ReportRow::NoIcon:
            return {};
        }
        return {};
    case Qt::TextAlignmentRole:
        if (report_numeric_column(ReportColumn(column)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool ReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->TSreport_basic && event->type() == QEvent::Resize) {
        layout_page();
        return false;
    }
    // Enter in a filter field goes on to the next control and is not typed.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    ui->PCreport->setGeometry(0, 0, w, h - kCloseFromBottom - 6);
    ui->BBok->setGeometry((w - kDesignWidth) / 2 + kCloseLeft, h - kCloseFromBottom, 121, 30);
    if (pictures_button_)
        pictures_button_->setGeometry(ui->BBok->geometry().right() + 1 + 12, h - kCloseFromBottom,
                                      121, 30);
    ui->Lcount_lvreport0->adjustSize();
    ui->Lcount_lvreport0->move(12, h - kCloseFromBottom + 8);
    // The count stands 10 pixels right of its label.
    ui->Lcount_lvreport->setGeometry(ui->Lcount_lvreport0->geometry().right() + 1 + 10,
                                     h - kCloseFromBottom + 8, 120, ui->Lcount_lvreport0->height());
    layout_page();
}

void ReportWindow::layout_page()
{
    // The list takes the window's width less 24 and height less 252 and
    // ends at the page's foot; the filters have what is above it.
    QWidget *page = ui->TSreport_basic;
    const QSize list(width() - kListWidthLess, height() - kListHeightLess);
    const int top = std::max(0, page->height() - 4 - list.height());
    ui->LVreport->setGeometry(8, top, list.width(), list.height());
    ui->Pa_filters->setGeometry(8, 2, page->width() - 16, std::max(0, top - 6));
}
