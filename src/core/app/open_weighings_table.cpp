/*
 * Builds the print layout of the open-weighings list and turns one tab-separated record line into
 * that list's cells. The eleven columns and the eleven field numbers are in the same order, so
 * cell i of open_weighing_cells prints in column i.
 */
#include "core/app/open_weighings_table.h"

TableDescription open_weighings_table(const MessageTable &messages, const QString &list_caption)
{
    TableDescription t;
    t.question = messages.text("M_FMAIN_CONFIRM_PRINT_LVSITE");
    t.job_title = QString::fromUtf8("Baza ważeń początkowych ");
    t.page_title = list_caption;
    t.margin = 8;
    t.landscape = true;
    t.font_size = 8;
    t.date_label = messages.text("M_FMAIN_REPORT_DATE");
    t.end_text = messages.text("M_FMAIN_END_OF_REPORT");
    const auto l = CellAlign::Left;
    const auto r = CellAlign::Right;
    t.columns = {
        {QStringLiteral("Nr dok."), 11, l, 11},
        {QStringLiteral("Nr rej."), 10, l, 10},
        {QString::fromUtf8("Ważenie pocz."), 17, l, 17},
        {QStringLiteral("Masa"), 8, r, 8},
        {QStringLiteral("Kontrahent"), 25, l, 25},
        {QString::fromUtf8("Materiał"), 23, l, 23},
        {QStringLiteral("Cena n"), 7, r, 7},
        // A VAT text may outgrow its cell by three characters rather than
        // lose them; the rest of the row moves right.
        {QStringLiteral("VAT"), 5, r, 8},
        {QStringLiteral("Cena b"), 7, r, 7},
        {QStringLiteral("Kierowca"), 17, l, 17},
        {QStringLiteral("Uwagi"), 15, l, 15},
    };
    return t;
}

QStringList open_weighing_cells(const QString &record_line)
{
    // Missing fields become empty cells, because QStringList::value returns an empty string past
    // the end. For example, a line of only 4 fields fills cells 1, 2, 10 and 11 (fields 2, 1, 3,
    // 4) and leaves the rest empty.
    const QStringList f = record_line.split(QLatin1Char('\t'));
    // Field numbers of the record line, from 1.
    static const int kFields[] = {2, 1, 8, 10, 6, 5, 16, 17, 18, 3, 4};
    QStringList cells;
    for (int n : kFields)
        cells << f.value(n - 1);
    return cells;
}
