#pragma once

#include "core/print/document_layout.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
struct Platform;

// The weighing document on the preview bitmap and on the printer, both drawn
// by draw_document with their own scale.

// Pixels per page unit for a target this many pixels wide.
inline double page_scale(int target_width)
{
    return double(target_width) / kPageWidthUnits;
}

DocumentOutcome draw_document_page(QPainter &painter, double scale, bool to_preview,
                                   const DocumentContent &content, const QImage &logo,
                                   const DocumentOptions &options);

// A white bitmap of this size with the page on it.
QImage render_document_preview(QSize size, const DocumentContent &content, const QImage &logo,
                               const DocumentOptions &options, DocumentOutcome *outcome = nullptr);

// Runs one print job titled `title`: starts it, hands the painter and the
// scale of the physical page width to `draw`, and ends the job whatever
// `draw` does, also when it throws. False with the reason when the job could
// not be started or drawing failed.
bool run_print_job(QPrinter &printer, const QString &title,
                   const std::function<void(QPainter &, double scale)> &draw,
                   QString *error = nullptr);

bool print_document(QPrinter &printer, const QString &title, const DocumentContent &content,
                    const QImage &logo, const DocumentOptions &options, QString *error = nullptr);

// The configured printer when it is installed (names compared as CUPS does,
// without regard to case), otherwise the system's default printer.
QString printer_to_use(const QString &configured, const Platform &platform);
