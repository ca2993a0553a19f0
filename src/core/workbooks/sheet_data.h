#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

// How a cell looks: bold, and the number format in the notation of the
// file (`#,##0.00`; a spreadsheet shows it in the reader's own separators).
struct CellStyle
{
    bool bold = false;
    QString number_format;
};

struct SheetCell
{
    QVariant value; // a QString is written as text, a double as a number
    CellStyle style;
};

// A small sheet as values, built whole before it is written, so that its
// layout can be checked without a file. Rows and columns count from 1.
struct SheetData
{
    QString name;
    QMap<QPair<int, int>, SheetCell> cells; // (row, column), in writing order
    QMap<int, double> column_widths;        // column → width in characters

    void set_text(int row, int column, const QString &text, const CellStyle &style = {})
    {
        cells[{row, column}] = {text, style};
    }
    void set_number(int row, int column, double value, const CellStyle &style = {})
    {
        cells[{row, column}] = {value, style};
    }
    // Null when the cell is empty.
    QVariant at(int row, int column) const { return cells.value({row, column}).value; }
    SheetCell cell(int row, int column) const { return cells.value({row, column}); }
    int last_row() const { return cells.isEmpty() ? 0 : cells.lastKey().first; }
};
