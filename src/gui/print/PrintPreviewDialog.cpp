#include "gui/print/PrintPreviewDialog.h"

#include "ui_PrintPreviewDialog.h"

#include "core/print/document_texts.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/print/PrintState.h"
#include "gui/print/document_print.h"
#include "gui/print/pdf_file.h"

#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

// Glyphs of the two buttons without a caption.
QIcon two_pages_glyph()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 14, 22);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawLine(5, 12, 19, 12);
    p.setPen(Qt::gray);
    for (int y : {4, 6, 8, 15, 17, 19})
        p.drawLine(8, y, 16, y);
    return QIcon(pm);
}

QIcon printer_glyph()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(7, 2, 10, 7);
    p.setBrush(Qt::lightGray);
    p.drawRoundedRect(2, 9, 20, 9, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(7, 15, 10, 7);
    return QIcon(pm);
}

// 1 presses the toggle, 2 releases it, 3 keeps what the operator last chose.
void apply_default(QAbstractButton *toggle, int setting)
{
    if (setting == 1 || setting == 2)
        toggle->setChecked(setting == 1);
}

} // namespace

PrintPreviewDialog::PrintPreviewDialog(Station &station, Dialogs &dialogs, const Platform &platform,
                                       const PrintState &state, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::PrintPreviewDialog>()), station_(station),
      dialogs_(dialogs), platform_(platform), state_(state)
{
    ui->setupUi(this);
    ui->SBprint_2in1->setIcon(two_pages_glyph());
    ui->BBprinter_setup->setIcon(printer_glyph());
    image_label_ = new QLabel;
    image_label_->setObjectName(QStringLiteral("I"));
    ui->SBox->setWidget(image_label_);

    printer_setup_ = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    connect(ui->BBzoom_in, &QPushButton::clicked, this, [this] { zoom(true); });
    connect(ui->BBzoom_out, &QPushButton::clicked, this, [this] { zoom(false); });
    for (QToolButton *toggle : {ui->SBprint_2in1, ui->SBprint_prices, ui->SBprint_wheels})
        connect(toggle, &QToolButton::clicked, this, &PrintPreviewDialog::redraw);
    connect(ui->BBprint1, &QPushButton::clicked, this, [this] { print_copies(1); });
    connect(ui->BBprint2, &QPushButton::clicked, this, [this] { print_copies(2); });
    connect(ui->BBprinter_setup, &QPushButton::clicked, this, &PrintPreviewDialog::setup_printer);
    connect(ui->BBsave_pdf, &QPushButton::clicked, this, &PrintPreviewDialog::save_as_pdf);
    // Enter prints one copy: what an operator who looked the document over
    // wants most; the other buttons need the mouse or Tab and Space.
    ui->BBprint1->setDefault(true);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

QPrinter &PrintPreviewDialog::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

bool PrintPreviewDialog::run(bool ok_button)
{
    ui->BBok->setVisible(ok_button);
    if (station_.settings.Tryb_pelnoekranowy)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
    return exec() == QDialog::Accepted;
}

DocumentOptions PrintPreviewDialog::options() const
{
    return {ui->SBprint_2in1->isChecked(), ui->SBprint_prices->isChecked(),
            ui->SBprint_wheels->isChecked()};
}

void PrintPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each opening, not a return from a minimised state.
    if (!event->spontaneous())
        activate();
}

void PrintPreviewDialog::activate()
{
    // The page's proportions, A4 at 420 x 592.
    const int height = std::max(1, this->height() - 98);
    size_ = QSize(height * 420 / 592, height);
    const Settings &s = station_.settings;
    apply_default(ui->SBprint_2in1, s.Domyslny_wydruk_2na1kartce);
    apply_default(ui->SBprint_prices, s.Domyslny_wydruk_ceny);
    apply_default(ui->SBprint_wheels, s.Domyslny_wydruk_osi);
    redraw();
}

void PrintPreviewDialog::redraw()
{
    DocumentOutcome outcome;
    image_ = render_document_preview(size_, document_content(station_, state_), state_.logo(),
                                     options(), &outcome);
    if (options().two_in_one && !outcome.fits) {
        // Two copies would overlap on the sheet: say why and fall back to one.
        QString text = station_.messages.text("M_FPRINT_DOUBLE_NOT_FIT_ONPAGE1");
        if (outcome.axle_table)
            text += QLatin1Char('\r') + station_.messages.text("M_FPRINT_DOUBLE_NOT_FIT_ONPAGE2");
        ui->SBprint_2in1->setChecked(false);
        dialogs_.warning(this, text);
        image_ = render_document_preview(size_, document_content(station_, state_), state_.logo(),
                                         options());
    }
    image_label_->setPixmap(QPixmap::fromImage(image_));
    image_label_->resize(image_.size());
    image_label_->show();
}

void PrintPreviewDialog::zoom(bool in)
{
    const double factor = in ? 1.25 : 1 / 1.25;
    if (in ? size_.width() > 1500 : size_.width() < 500)
        return;
    image_label_->hide();
    size_ =
        QSize(int(std::lrint(size_.width() * factor)), int(std::lrint(size_.height() * factor)));
    redraw();
}

void PrintPreviewDialog::print_copies(int copies)
{
    // x1 and x2 print on the configured printer, whatever the printer
    // button chose (a file, another queue) for its own printout.
    printer().setOutputFileName(print_file_);
    if (print_file_.isEmpty())
        printer().setPrinterName(printer_to_use(station_.settings.Nazwa_drukarki, platform_));
    print_jobs(copies);
}

void PrintPreviewDialog::print_jobs(int copies)
{
    const QString doc = state_.print.record.weight_doc;
    printer().setPageOrientation(QPageLayout::Portrait);
    // Each copy is a job of its own; the spooler is not asked for more.
    printer().setCopyCount(1);
    for (int copy = 1; copy <= copies; ++copy) {
        const QString title =
            copies == 1 ? document_job_title(doc) : copy_job_title(copy, copies, doc);
        QString error;
        if (!print_document(printer(), title, document_content(station_, state_), state_.logo(),
                            options(), &error)) {
            // Nothing is reported as printed that was not: the operator
            // decides again (accept without printing, or go back).
            dialogs_.error(this, error);
            return;
        }
    }
    accept();
}

void PrintPreviewDialog::save_as_pdf()
{
    const QString doc = state_.print.record.weight_doc;
    const QString path = choose_pdf_file(
        dialogs_, this, QString::fromUtf8("Zapisz dokument do pliku PDF"), station_.reports_dir(),
        file_name_of(QStringLiteral("Dok_wazenia_nr_") + doc));
    if (path.isEmpty())
        return;
    const QString title = document_job_title(doc);
    QString error;
    const bool saved = save_pdf(
        path, QPageLayout::Portrait, title,
        [&](QPrinter &printer, QString *failure) {
            return print_document(printer, title, document_content(station_, state_), state_.logo(),
                                  options(), failure);
        },
        &error);
    if (!saved) {
        dialogs_.error(this, error);
        return;
    }
    // The window stays: saving a copy is no decision about the weighing,
    // which the operator still prints, accepts or takes back.
    dialogs_.information(this, QString::fromUtf8("Dokument zapisano do pliku: ") + path);
}

void PrintPreviewDialog::setup_printer()
{
    printer().setPrinterName(printer_to_use(station_.settings.Nazwa_drukarki, platform_));
    // The dialog proposes the job's name as the name of a file to print
    // into: a document number's "/" would make it a folder that is not
    // there. Printing names the job in full again.
    printer().setDocName(file_name_of(document_job_title(state_.print.record.weight_doc)));
    if (!printer_setup_ || !printer_setup_(printer(), this))
        return;
    emit printer_chosen(printer().printerName());
    // The dialog's button says "Drukuj": the document is printed there and
    // then, on the printer, in the copies and with the settings chosen in it,
    // the way x1 and x2 print it.
    print_jobs(std::max(1, printer().copyCount()));
}
