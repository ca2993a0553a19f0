#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Lists printed as plain monospaced tables: the open weighings, the master
// data windows and the weighing report share the page frame and the cell
// rules below; each brings its own columns and texts.

enum class CellAlign
{
    Left, // filled with spaces on the right
    Right // filled with spaces on the left
};

struct TableColumn
{
    QString caption;
    int width = 0;
    CellAlign align = CellAlign::Left;
    // A cell keeps at most this many characters; an uncut (0) or longer-cut
    // cell that outgrows its width pushes the rest of the line to the right.
    int cut = 0;
    // Written after the cell in every row and in the header.
    QString after = {};
    // False for a column whose caption is part of `number_caption` (the
    // materials table heads its marker columns there).
    bool captioned = true;
};

struct TableDescription
{
    QString question;   // asked first, Yes/No
    QString job_title;  // the print job's title, before the print date
    QString page_title; // bold first line
    int margin = 0;     // spaces before every line
    bool landscape = false;
    int font_size = 8;  // points of the monospaced font
    QString date_label; // before the print date, "Data sporządzenia raportu: "
    QString end_text;   // the closing italic line, "Koniec raportu."
    // The running number "Lp.": its caption and width; 0 prints none.
    QString number_caption = QStringLiteral("Lp. ");
    int number_width = 3;
    QString number_after = QStringLiteral(" ");
    // Between two cells, and between two captions of the header.
    QString separator = QStringLiteral(" ");
    QList<TableColumn> columns;
};

// One piece of a printed line and the style it is written in.
enum class PieceStyle
{
    Regular,
    Bold,
    Italic,
    Underlined
};
struct LinePiece
{
    QString text;
    PieceStyle style = PieceStyle::Regular;

    bool operator==(const LinePiece &) const = default;
};
using PrintoutLine = QList<LinePiece>; // no pieces: an empty line

// 2011/03/15, 08:45.10
QString table_print_date(const QDateTime &dt);

QString table_cell(const QString &text, const TableColumn &column);
// The same cell written at the end of `line`, for printouts of many rows.
void append_table_cell(QString *line, QStringView text, const TableColumn &column);
// The captions, each padded (never cut) to its cell, the separator between
// them.
QString table_header(const TableDescription &table);
// The running number (from 1) and what follows it, then the cells with the
// separator between them. Missing cells are empty.
QString table_row(const TableDescription &table, int number, const QStringList &cells);

// The whole printout: the page frame around the header and one line per row,
// in the order given.
QList<PrintoutLine> table_printout(const TableDescription &table, const QList<QStringList> &rows,
                                   const QDateTime &now);

// The plain text of a line (what a test or a text file sees).
QString printout_line_text(const PrintoutLine &line);
