#pragma once

#include "core/print/table_printout.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>

class Dialogs;
class QPrinter;
class QWidget;
struct Platform;
struct Station;

// The printer as a line device: pieces of text are written one after the
// other in a monospaced font, a line end goes back to the left edge one line
// lower, and a line that would not fit above the bottom starts a new page.
// Nothing is repeated on a new page.
class LinePrinter
{
public:
    LinePrinter(QPrinter &printer, int font_size);

    // "Courier New", or the installed monospaced font that stands in for it.
    static QFont table_font(int font_size);

    bool begin(QString *error = nullptr);
    void write(const QString &text, PieceStyle style = PieceStyle::Regular);
    void end_line();
    // Ends the print job; false when the printer reported a failure.
    bool end();

    int pages() const { return pages_; }

private:
    void make_room();

    QPrinter &printer_;
    QPainter painter_;
    QFont font_;
    int x_ = 0;
    int y_ = 0;
    int line_height_ = 0;
    int page_height_ = 0;
    int pages_ = 0;
};

// Prints the lines on a started printer setup; false with the reason when the
// job could not be started or ended (lines already sent stay printed).
bool print_lines(QPrinter &printer, const QList<PrintoutLine> &lines, int font_size,
                 QString *error = nullptr);

// The printer of a table printout: Nazwa_drukarki (or the default printer),
// the table's orientation, and the job title followed by the print date.
void prepare_table_printer(QPrinter &printer, const QString &printer_name,
                           const TableDescription &table, const QDateTime &now);

// The whole table printout as the list windows start it: the question, then
// every row in the order given. Nothing is returned and nothing is said after
// the printout; a printer failure is shown with its reason.
void print_table(const Station &station, Dialogs &dialogs, const Platform &platform,
                 QWidget *parent, const TableDescription &table, const QList<QStringList> &rows);
