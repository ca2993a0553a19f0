#pragma once

#include "core/print/document_layout.h"

#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <functional>
#include <memory>

namespace Ui {
class PrintPreviewDialog;
}

class Dialogs;
class QLabel;
struct PrintState;
struct Platform;
struct Station;

// The preview of the weighing document: the operator chooses prices, axles
// and two copies on a sheet, zooms, saves the page as a searchable PDF file
// (the window stays open), and prints one or two copies, accepts without
// printing or goes back. Created once at start-up and shown for every
// weighing; the toggles keep their state between showings unless the
// Domyslny_wydruk_* settings set them.
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    using PrinterSetup = std::function<bool(QPrinter &printer, QWidget *parent)>;

    PrintPreviewDialog(Station &station, Dialogs &dialogs, const Platform &platform,
                       const PrintState &state, QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    // Shows the print record modally. ok_button offers "Zatwierdź bez druk."
    // (storing a weighing) or not (a reprint from the report). True when the
    // document was printed or accepted without printing; false for " Powrót"
    // or a closed window, which storing takes as a return to its dialog.
    bool run(bool ok_button);

    // Replaces the printer setup dialog (tests).
    void set_printer_setup(PrinterSetup setup) { printer_setup_ = std::move(setup); }
    // x1 and x2 write the document into this PDF file in place of the
    // configured printer (tests, on a machine without a spooler).
    void set_print_file(const QString &path) { print_file_ = path; }

    DocumentOptions options() const;
    QSize image_size() const { return size_; }
    const QImage &preview() const { return image_; }

signals:
    // The printer chosen in the printer setup, for the main window's status bar.
    void printer_chosen(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void activate();
    void redraw();
    void zoom(bool in);
    void print_copies(int copies);
    void save_as_pdf();
    void print_jobs(int copies);
    void setup_printer();

    std::unique_ptr<Ui::PrintPreviewDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;
    const PrintState &state_;
    QLabel *image_label_ = nullptr;
    QImage image_;
    QSize size_;
    // Kept for the run, so what the setup dialog changes (tray, duplex) stays.
    // Made when first printed to: a printer asks the spooler for its
    // description, which start-up need not wait for.
    QPrinter &printer();
    std::unique_ptr<QPrinter> printer_;
    PrinterSetup printer_setup_;
    QString print_file_;
};
