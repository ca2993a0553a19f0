/*
 * Prints lines of styled text pieces on a QPrinter in a fixed-pitch font. A LinePrinter is used as
 * begin(), then write() for each piece and end_line() after each line, then end(). It keeps a pen
 * position and starts a new page when the next line would not fit. print_lines runs that sequence
 * over a whole printout. print_table asks for confirmation, sets printer name, orientation and job
 * name, and prints a table's rows.
 */
#include "gui/print/LinePrinter.h"

#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/print/document_print.h"

#include <QPrinter>

LinePrinter::LinePrinter(QPrinter &printer, int font_size)
    : printer_(printer), font_(table_font(font_size))
{
}

QFont LinePrinter::table_font(int font_size)
{
    QFont f(QStringLiteral("Courier New"));
    // Where the font itself is missing, fontconfig's metric twin (Liberation
    // Mono) or another fixed-pitch face keeps the columns aligned.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(font_size);
    return f;
}

bool LinePrinter::begin(QString *error)
{
    // When the painter cannot start, none of the position fields are set, and the error text is
    // written only when a pointer is given.
    if (!painter_.begin(&printer_)) {
        if (error)
            *error = QString::fromUtf8("Nie można rozpocząć wydruku na drukarce ") +
                     printer_.printerName() + QLatin1Char('.');
        return false;
    }
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    // Line and page heights are measured after begin, in the printer's device units, so all
    // positions below use those units.
    line_height_ = painter_.fontMetrics().lineSpacing();
    page_height_ = painter_.viewport().height();
    x_ = 0;
    y_ = 0;
    // pages_ counts the pages started, beginning with the first.
    pages_ = 1;
    return true;
}

void LinePrinter::make_room()
{
    // A page break happens only at the start of a line and never on an empty page (y_ > 0), so a
    // line taller than the page still prints once. With a line height of 100 and a page of 1000,
    // the tenth line at y_ 900 fits because 1000 is not above 1000; the eleventh at y_ 1000 gives
    // 1100 and starts a new page.
    if (x_ == 0 && y_ > 0 && y_ + line_height_ > page_height_) {
        printer_.newPage();
        ++pages_;
        y_ = 0;
    }
}

void LinePrinter::write(const QString &text, PieceStyle style)
{
    make_room();
    // Each piece starts from the base font with only its own style, so a bold piece does not leave
    // the next one bold.
    QFont f = font_;
    f.setBold(style == PieceStyle::Bold);
    f.setItalic(style == PieceStyle::Italic);
    f.setUnderline(style == PieceStyle::Underlined);
    painter_.setFont(f);
    const QFontMetrics fm = painter_.fontMetrics();
    // drawText places text by its baseline, so the ascent is added to the line's top; x_ then
    // advances by the piece's width in its own font.
    painter_.drawText(x_, y_ + fm.ascent(), text);
    x_ += fm.horizontalAdvance(text);
}

void LinePrinter::end_line()
{
    // make_room runs here too, so a line with no pieces still moves to a new page when it would
    // not fit.
    make_room();
    x_ = 0;
    y_ += line_height_;
}

bool LinePrinter::end()
{
    // True when the painter was never active, so ending after a failed begin is not reported as an
    // error.
    return !painter_.isActive() || painter_.end();
}

bool print_lines(QPrinter &printer, const QList<PrintoutLine> &lines, int font_size, QString *error)
{
    LinePrinter device(printer, font_size);
    if (!device.begin(error))
        return false;
    for (const PrintoutLine &line : lines) {
        for (const LinePiece &piece : line)
            device.write(piece.text, piece.style);
        device.end_line();
    }
    if (!device.end()) {
        if (error)
            *error = QString::fromUtf8("Błąd podczas drukowania na drukarce ") +
                     printer.printerName() + QLatin1Char('.');
        return false;
    }
    return true;
}

void prepare_table_printer(QPrinter &printer, const QString &printer_name,
                           const TableDescription &table, const QDateTime &now)
{
    printer.setPrinterName(printer_name);
    printer.setPageOrientation(table.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The print date is appended to the table's job title.
    printer.setDocName(table.job_title + table_print_date(now));
}

void print_table(const Station &station, Dialogs &dialogs, const Platform &platform,
                 QWidget *parent, const TableDescription &table, const QList<QStringList> &rows)
{
    if (!dialogs.confirm(parent, table.question))
        return;
    const QDateTime now = station.clock->now();
    // High resolution makes the device units fine, so line heights and text widths are measured
    // precisely.
    QPrinter printer(QPrinter::HighResolution);
    prepare_table_printer(printer, printer_to_use(station.settings.Nazwa_drukarki, platform), table,
                          now);
    QString error;
    if (!print_lines(printer, table_printout(table, rows, now), table.font_size, &error))
        dialogs.error(parent, error);
}
