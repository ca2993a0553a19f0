#include "core/report/report_text.h"

#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <array>

namespace {

struct TextColumn
{
    int width;
    CellAlign values;
    bool cut;
    bool on_paper;
};

// In the order of ReportColumn. The mass and money captions stand over
// their right-aligned values; every other caption is left-aligned, the
// times' too.
constexpr std::array<TextColumn, kReportColumns> kColumns = {{
    {11, CellAlign::Left, true, true},   // Nr dok.
    {9, CellAlign::Left, true, true},    // Nr rej.
    {17, CellAlign::Right, true, true},  // Ważenie pocz. (the time loses its seconds)
    {17, CellAlign::Right, true, true},  // Ważenie końc.
    {6, CellAlign::Right, false, true},  // Masa1
    {6, CellAlign::Right, false, true},  // Masa2
    {6, CellAlign::Right, false, false}, // Opak.
    {6, CellAlign::Right, false, true},  // Netto
    {20, CellAlign::Left, true, true},   // Kontrahent
    {10, CellAlign::Left, true, false},  // Kod mat.
    {18, CellAlign::Left, true, true},   // Materiał
    {6, CellAlign::Right, false, true},  // Cena b
    {8, CellAlign::Right, false, true},  // Wartość b
    {15, CellAlign::Left, true, true},   // Kierowca
    {15, CellAlign::Left, true, false},  // Uwagi
    {20, CellAlign::Left, true, false},  // Naz. opak.
    {25, CellAlign::Left, true, false},  // Korekta masy
}};

const QString kDateLabel = QString::fromUtf8("Data sporządzenia raportu:");
const QString kEnd = QStringLiteral("Koniec raportu.");

// On paper the pieces of the rule before the last row are underlined: one
// over "RAZEM:" and the mass totals, one over the value total.
struct RulePiece
{
    int spaces;
    bool underlined;
};
constexpr std::array<RulePiece, 4> kRule = {{{51, false}, {27, true}, {48, false}, {8, true}}};

TableColumn table_column(int index, bool header)
{
    const TextColumn &c = kColumns[size_t(index)];
    TableColumn t;
    t.width = c.width;
    t.cut = c.cut ? c.width : 0;
    const bool numeric = report_numeric_column(ReportColumn(index));
    t.align = header && !numeric ? CellAlign::Left : c.values;
    // The last column of the file ends the line.
    t.after = index == kReportColumns - 1 ? QString() : QStringLiteral(" ");
    return t;
}

QString text_line(const QStringList &cells, bool header, bool paper)
{
    QString line;
    line.reserve(256);
    for (int i = 0; i < kReportColumns; ++i) {
        if (paper && !kColumns[size_t(i)].on_paper)
            continue;
        const TableColumn column = table_column(i, header);
        append_table_cell(&line, cells.value(i), column);
        line += column.after;
    }
    return line;
}

// The lines both forms share, each with its style on paper.
struct StyledLine
{
    QString text;
    PieceStyle style = PieceStyle::Regular;
    bool rule = false; // the rule before the last row
};

// Hands the lines over one at a time: a year of rows is written out
// without all of its lines held at once.
template <typename OnLine>
void report_lines(const Report &report, const ReportWords &words, const QDateTime &now, bool paper,
                  OnLine on_line)
{
    const ReportFilter &f = report.filter;
    on_line(StyledLine{words.title + date_text(QDateTime(f.from, QTime(0, 0), Qt::UTC)) +
                           QStringLiteral(" - ") + date_text(QDateTime(f.to, QTime(0, 0), Qt::UTC)),
                       PieceStyle::Bold});
    on_line(StyledLine{kDateLabel + QLatin1Char(' ') + report_time_text(now)});
    if (f.has_texts()) {
        on_line(StyledLine{words.filters + QLatin1Char(':')});
        const std::array<std::pair<const QString *, const QString *>, 4> filters = {{
            {&words.client, &f.client},
            {&words.material, &f.material},
            {&words.registration, &f.registration},
            {&words.driver, &f.driver},
        }};
        for (const auto &[label, text] : filters) {
            if (!text->isEmpty())
                on_line(StyledLine{*label + QStringLiteral(": ") + *text});
        }
    }
    on_line(StyledLine());
    on_line(StyledLine{text_line(words.columns, true, paper), PieceStyle::Underlined});
    on_line(StyledLine());
    const int rows = report.list_rows();
    for (int r = 0; r < rows; ++r) {
        if (r == rows - 1)
            on_line(StyledLine{{}, PieceStyle::Regular, true});
        on_line(StyledLine{text_line(report_row_cells(report, words, r), false, paper)});
    }
    on_line(StyledLine());
    on_line(StyledLine{kEnd, PieceStyle::Italic});
}

// A text file has no underline: the rule is a line of blanks.
QString file_text(const StyledLine &line)
{
    if (!line.rule)
        return line.text;
    int width = 0;
    for (const RulePiece &p : kRule)
        width += p.spaces;
    return QString(width, QLatin1Char(' '));
}

} // namespace

QString report_time_text(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd, hh:mm.ss"));
}

QStringList report_file_lines(const Report &report, const ReportWords &words, const QDateTime &now)
{
    QStringList out;
    out.reserve(report.list_rows() + 16);
    report_lines(report, words, now, false,
                 [&](const StyledLine &line) { out << file_text(line); });
    return out;
}

QByteArray report_file_bytes(const Report &report, const ReportWords &words, const QDateTime &now)
{
    // Encoded a thousand lines at a time, so that the text of a year never
    // lies in memory twice.
    constexpr qsizetype kChunk = 1000;
    QByteArray bytes;
    bytes.reserve(qsizetype(report.list_rows() + 16) * 240);
    QStringList chunk;
    chunk.reserve(kChunk);
    report_lines(report, words, now, false, [&](const StyledLine &line) {
        chunk << file_text(line);
        if (chunk.size() == kChunk) {
            bytes += encode_lines(chunk);
            chunk.clear();
        }
    });
    bytes += encode_lines(chunk);
    return bytes;
}

QList<PrintoutLine> report_paper_lines(const Report &report, const ReportWords &words,
                                       const QDateTime &now)
{
    const QString margin(kReportMargin, QLatin1Char(' '));
    QList<PrintoutLine> out;
    out.reserve(report.list_rows() + 20);
    for (int i = 0; i < 4; ++i)
        out << PrintoutLine();
    report_lines(report, words, now, true, [&](const StyledLine &l) {
        if (l.rule) {
            PrintoutLine line{{margin, PieceStyle::Regular}};
            for (const RulePiece &p : kRule)
                line << LinePiece{QString(p.spaces, QLatin1Char(' ')),
                                  p.underlined ? PieceStyle::Underlined : PieceStyle::Regular};
            out << line;
        } else if (l.text.isEmpty()) {
            out << PrintoutLine();
        } else if (l.style == PieceStyle::Underlined) {
            // The margin is not underlined, only the captions.
            out << PrintoutLine{{margin, PieceStyle::Regular}, {l.text, l.style}};
        } else {
            out << PrintoutLine{{margin + l.text, l.style}};
        }
    });
    return out;
}

QString report_job_title(const QString &prefix, const QDateTime &now)
{
    return prefix + report_time_text(now);
}
