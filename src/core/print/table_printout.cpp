/*
 * Lays out plain monospaced tables. Each cell is cut and padded with spaces to its column width,
 * and the header and each row join their cells with the separator. table_printout then wraps them
 * in a page frame of styled lines. table_cell and append_table_cell share the padding rule that
 * table_header and table_row build on.
 */
#include "core/print/table_printout.h"

#include <algorithm>

QString table_print_date(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy/MM/dd, hh:mm.ss"));
}

QString table_cell(const QString &text, const TableColumn &column)
{
    QString cell;
    append_table_cell(&cell, text, column);
    return cell;
}

void append_table_cell(QString *line, QStringView text, const TableColumn &column)
{
    // Example: width 5, cut 3, right-aligned, text "ABCDE" keeps "ABC" and gets two spaces before
    // it. A kept text at or beyond the width gets no fill at all.
    const QStringView kept = column.cut > 0 ? text.left(column.cut) : text;
    const qsizetype fill = std::max<qsizetype>(0, column.width - kept.size());
    if (column.align == CellAlign::Right)
        line->resize(line->size() + fill, QLatin1Char(' '));
    line->append(kept);
    if (column.align == CellAlign::Left)
        line->resize(line->size() + fill, QLatin1Char(' '));
}

QString table_header(const TableDescription &table)
{
    // Without a number column the header starts directly with its first caption; otherwise
    // number_caption heads it.
    QString line = table.number_width > 0 ? table.number_caption : QString();
    bool first = true;
    for (const TableColumn &column : table.columns) {
        if (!column.captioned)
            continue;
        // The copy drops the cut, so a caption is padded but never shortened.
        TableColumn caption = column;
        caption.cut = 0;
        if (!first)
            line += table.separator;
        first = false;
        line += table_cell(caption.caption, caption) + caption.after;
    }
    return line;
}

QString table_row(const TableDescription &table, int number, const QStringList &cells)
{
    QString line;
    if (table.number_width > 0)
        line = QString::number(number).rightJustified(table.number_width, QLatin1Char(' ')) +
               table.number_after;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        if (i > 0)
            line += table.separator;
        // cells.value gives an empty string for a missing cell; cells beyond the column count are
        // left out.
        line += table_cell(cells.value(i), table.columns[i]) + table.columns[i].after;
    }
    return line;
}

QList<PrintoutLine> table_printout(const TableDescription &table, const QList<QStringList> &rows,
                                   const QDateTime &now)
{
    const QString margin(table.margin, QLatin1Char(' '));
    const PrintoutLine empty;
    QList<PrintoutLine> out;
    out.reserve(rows.size() + 12);
    for (int i = 0; i < 4; ++i)
        out << empty;
    out << PrintoutLine{{margin + table.page_title, PieceStyle::Bold}};
    out << PrintoutLine{{margin + table.date_label + table_print_date(now), PieceStyle::Regular}};
    out << empty;
    // The margin is a separate regular piece, so only the header itself is underlined.
    out << PrintoutLine{{margin, PieceStyle::Regular},
                        {table_header(table), PieceStyle::Underlined}};
    out << empty;
    // Rows are numbered from 1 in the order given.
    int number = 0;
    for (const QStringList &row : rows)
        out << PrintoutLine{{margin + table_row(table, ++number, row), PieceStyle::Regular}};
    out << empty;
    out << PrintoutLine{{margin + table.end_text, PieceStyle::Italic}};
    return out;
}

QString printout_line_text(const PrintoutLine &line)
{
    QString text;
    for (const LinePiece &p : line)
        text += p.text;
    return text;
}
