/*
 * Reads a spreadsheet by running a Python script on it and parsing the JSON it prints into sheets
 * of cells and merged ranges; failures become the Workbook's error text. last_row and merged_range
 * then query a parsed sheet.
 */
#include "support/core/workbook_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

int WorkbookSheet::last_row() const
{
    // Starts at 0, so a sheet without cells gives 0; rows count from 1.
    int last = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        last = qMax(last, it.key().first);
    return last;
}

bool WorkbookSheet::merged_range(int row, int first, int last) const
{
    // Only a range with exactly this row, first and last column matches; a wider or taller range
    // that contains these cells does not.
    for (const QRect &m : merged)
        if (m.top() == row && m.bottom() == row && m.left() == first && m.right() == last)
            return true;
    return false;
}

Workbook read_workbook(const QString &path)
{
    Workbook book;
    QProcess reader;
    const QString script = qEnvironmentVariable("WAGA_SOURCE_DIR") +
                           QStringLiteral("/tests/support/scripts/read_workbook.py");
    reader.start(QStringLiteral("/usr/bin/python3"), {script, path});
    // Five-minute limit; on a timeout the workbook has no sheets.
    if (!reader.waitForFinished(300000)) {
        book.error = QStringLiteral("the reader did not finish: ") + reader.errorString();
        return book;
    }
    const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    // Output that is not JSON also parses to an empty object; the script's standard error is
    // appended to any error text.
    if (root.isEmpty() || root.contains(QStringLiteral("error"))) {
        book.error = root.value(QStringLiteral("error")).toString() +
                     QString::fromUtf8(reader.readAllStandardError());
        if (book.error.isEmpty())
            book.error = QStringLiteral("the reader printed nothing");
        return book;
    }
    for (const QJsonValue &s : root.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject o = s.toObject();
        WorkbookSheet sheet;
        sheet.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &c : o.value(QStringLiteral("cells")).toArray()) {
            // Each cell is an array of row, column, value, bold flag and number format.
            const QJsonArray a = c.toArray();
            WorkbookCell cell;
            const QJsonValue v = a.at(2);
            // Any value that is not a number, null included, becomes a string, so a null becomes
            // an empty text.
            cell.value = v.isDouble() ? QVariant(v.toDouble()) : QVariant(v.toString());
            cell.bold = a.at(3).toBool();
            cell.number_format = a.at(4).toString();
            sheet.cells.insert({a.at(0).toInt(), a.at(1).toInt()}, cell);
        }
        for (const QJsonValue &m : o.value(QStringLiteral("merged")).toArray()) {
            const QJsonArray a = m.toArray();
            // Each range is first row, first column, last row, last column, while QPoint takes
            // (column, row); [3, 1, 3, 5] becomes top 3, left 1, bottom 3, right 5.
            sheet.merged.append(QRect(QPoint(a.at(1).toInt(), a.at(0).toInt()),
                                      QPoint(a.at(3).toInt(), a.at(2).toInt())));
        }
        book.sheets.append(sheet);
    }
    return book;
}
