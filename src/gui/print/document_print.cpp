/*
 * Draws the weighing document through a PainterPage on two targets: a white preview bitmap and a
 * printer job. Both go through draw_document_page, and only the scale (pixels per page unit, from
 * the target's width) and the preview flag differ. run_print_job wraps any drawing in a job that
 * is started and then ended whatever the drawing did; print_document is that job with the document
 * as its drawing. printer_to_use picks the printer name the job goes to.
 */
#include "gui/print/document_print.h"

#include "gui/app/Platform.h"
#include "gui/print/PainterPage.h"

#include <QPainter>
#include <QPrinter>

#include <exception>

DocumentOutcome draw_document_page(QPainter &painter, double scale, bool to_preview,
                                   const DocumentContent &content, const QImage &logo,
                                   const DocumentOptions &options)
{
    PainterPage page(painter, scale, to_preview, logo);
    return draw_document(page, content, options);
}

QImage render_document_preview(QSize size, const DocumentContent &content, const QImage &logo,
                               const DocumentOptions &options, DocumentOutcome *outcome)
{
    // A zero or negative size still gives the painter a device to draw on, because each side is
    // raised to at least 1; for example QSize(0, 300) becomes 1×300.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const DocumentOutcome drawn =
        draw_document_page(painter, page_scale(image.width()), true, content, logo, options);
    if (outcome)
        *outcome = drawn;
    return image;
}

bool run_print_job(QPrinter &printer, const QString &title,
                   const std::function<void(QPainter &, double scale)> &draw, QString *error)
{
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QString::fromUtf8("Nie można rozpocząć wydruku na drukarce ") +
                     printer.printerName() + QLatin1Char('.');
        return false;
    }
    QString failure;
    try {
        // The scale comes from the paper's whole width in device pixels, margins included, so the
        // page's width units span the full sheet.
        draw(painter, page_scale(printer.paperRect(QPrinter::DevicePixel).toRect().width()));
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // An exception of any other type carries no text, so "?" keeps failure non-empty and it
        // still counts as a failure below.
        failure = QStringLiteral("?");
    }
    // The job is ended in every case, so the spooler never keeps a job open.
    const bool ended = painter.end();
    if (!failure.isEmpty()) {
        if (error)
            *error = QString::fromUtf8("Błąd podczas drukowania: ") + failure;
        return false;
    }
    // A failed painter.end() after a clean drawing is its own error; a drawing failure above takes
    // precedence over it.
    if (!ended && error)
        *error = QString::fromUtf8("Błąd podczas drukowania na drukarce ") + printer.printerName() +
                 QLatin1Char('.');
    return ended;
}

bool print_document(QPrinter &printer, const QString &title, const DocumentContent &content,
                    const QImage &logo, const DocumentOptions &options, QString *error)
{
    return run_print_job(
        printer, title,
        [&](QPainter &painter, double scale) {
            // On paper the drawing's outcome is dropped; only the success of the job itself is
            // returned.
            draw_document_page(painter, scale, false, content, logo, options);
        },
        error);
}

QString printer_to_use(const QString &configured, const Platform &platform)
{
    const QStringList installed = platform.installed_printers();
    // The installed spelling is returned, not the configured one: a configured "hp" matches an
    // installed "HP", and the job goes to "HP".
    for (const QString &name : installed) {
        if (name.compare(configured, Qt::CaseInsensitive) == 0)
            return name;
    }
    // With no match, also when nothing is installed, the platform's default printer is used.
    return platform.default_printer();
}
