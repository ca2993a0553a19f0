#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVariant>

// A workbook as a spreadsheet program reads it back, for checking the cells
// that a report or a card wrote. Read by tests/support/scripts/read_workbook.py
// (openpyxl for .xlsx, xlrd for .xls).
struct WorkbookCell
{
    QVariant value; // double for numbers, QString for texts (formulas as "=...", .xlsx only)
    bool bold = false;
    QString number_format;
};

struct WorkbookSheet
{
    QString name;
    QMap<QPair<int, int>, WorkbookCell> cells; // (row, column), both from 1
    QList<QRect> merged; // x = first column, y = first row, right()/bottom() the last ones

    // Null when the cell is empty.
    QVariant at(int row, int column) const { return cells.value({row, column}).value; }
    WorkbookCell cell(int row, int column) const { return cells.value({row, column}); }
    int last_row() const;
    // Whether the cells (row, first)..(row, last) form one merged range.
    bool merged_range(int row, int first, int last) const;
};

struct Workbook
{
    QString error; // why it could not be read; empty when it was
    QList<WorkbookSheet> sheets;

    bool ok() const { return error.isEmpty(); }
};

Workbook read_workbook(const QString &path);
