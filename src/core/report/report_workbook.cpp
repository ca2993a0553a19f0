#include "core/report/report_workbook.h"

#include "core/store/texts.h"

#include <array>
#include <cmath>

namespace {

// The number format that shows as many decimals as the cell's text has.
CellStyle style_with_decimals(int decimals)
{
    CellStyle style;
    style.number_format = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                                       : QStringLiteral("0");
    return style;
}

Result write_header(XlsxBook &book, const ReportWords &words)
{
    for (int c = 0; c < kReportColumns; ++c) {
        if (Result written = book.write_text(1, c + 1, words.columns.value(c)); !written.ok())
            return written;
    }
    return Result::done();
}

// The most decimals a cell is written with straight from its value; 10^9
// and every whole number below 2^53 are exact doubles, so that their
// quotient is the one double its decimal text reads as.
constexpr int kDirectDecimals = 9;
constexpr qint64 kExactUnits = qint64(1) << 53;

// Writes the list's rows into a book. A weighing goes from its values to
// the cells: a hundred thousand rows would otherwise make each mass as text
// and parse it back. The one last row (totals or "no weighings") and a
// list of unusual decimals take the way through the list's texts, which
// the direct way must agree with cell for cell.
class ListSheetWriter
{
public:
    ListSheetWriter(XlsxBook &book, const Report &report, const ReportWords &words)
        : book_(book), report_(report), words_(words),
          direct_(report.decimals >= 0 && report.decimals <= kDirectDecimals)
    {
        for (int d = 0; d < int(powers_.size()); ++d)
            powers_[size_t(d)] = d == 0 ? 1.0 : powers_[size_t(d - 1)] * 10;
    }

    Result row(int sheet_row, int row)
    {
        if (direct_ && report_.is_weighing(row))
            return weighing(sheet_row, report_.rows[row]) ? Result::done() : failure_;
        return through_texts(sheet_row, row);
    }

private:
    // Made at the first cell that shows so many decimals, as a cell of the
    // text way would make it: the workbook lists only the formats it uses.
    lxw_format *format(int decimals)
    {
        if (decimals >= int(formats_.size()))
            return book_.format_of(style_with_decimals(decimals));
        lxw_format *&known = formats_[size_t(decimals)];
        if (!known)
            known = book_.format_of(style_with_decimals(decimals));
        return known;
    }

    // A cell as the list shows it: a number where the column holds one and
    // its text reads as one, else the text.
    Result through_texts(int sheet_row, int row)
    {
        for (int c = 0; c < kReportColumns; ++c) {
            const ReportColumn column = ReportColumn(c);
            const QString text = report_cell(report_, words_, row, column);
            if (text.isEmpty())
                continue;
            bool number = false;
            const double value = report_numeric_column(column) ? text.toDouble(&number) : 0;
            Result written;
            if (number) {
                const qsizetype point = text.indexOf(QLatin1Char('.'));
                const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
                written = book_.write_number(sheet_row, c + 1, value, format(decimals));
            } else {
                written = book_.write_text(sheet_row, c + 1, QStringView(text), nullptr);
            }
            if (!written.ok())
                return written;
        }
        return Result::done();
    }

    // The cell writers of the direct way: false with failure_ set when the
    // book refused the cell.
    bool kept(Result written)
    {
        if (written.ok())
            return true;
        failure_ = std::move(written);
        return false;
    }

    bool text(int sheet_row, ReportColumn column, const QString &value)
    {
        return kept(book_.write_text(sheet_row, int(column) + 1, QStringView(value), nullptr));
    }

    // What the list shows as units_text(units, decimals), as a number.
    bool units(int sheet_row, ReportColumn column, qint64 units, int decimals)
    {
        // Beyond 2^53 the division would round twice: such a number is read
        // from its text, as the text way does.
        const double value = units > -kExactUnits && units < kExactUnits
                                 ? double(units) / powers_[size_t(decimals)]
                                 : units_text(units, decimals).toDouble();
        return kept(book_.write_number(sheet_row, int(column) + 1, value, format(decimals)));
    }

    bool mass(int sheet_row, ReportColumn column, double value)
    {
        return units(sheet_row, column, mass_units(value, report_.decimals), report_.decimals);
    }

    // A mass or money a weighing may lack: an empty cell then.
    bool optional(int sheet_row, ReportColumn column, double value, int decimals)
    {
        return value == w_record::kNone ||
               units(sheet_row, column, mass_units(value, decimals), decimals);
    }

    bool weighing(int sheet_row, const ReportRow &r)
    {
        using C = ReportColumn;
        const int row = sheet_row;
        return text(row, C::Doc, r.weight_doc) && text(row, C::Registry, r.registry) &&
               text(row, C::TimeIn, datetime_text(r.time_in)) &&
               text(row, C::TimeOut, datetime_text(r.time_out)) &&
               mass(row, C::WeightIn, r.weight_in) && mass(row, C::WeightOut, r.weight_out) &&
               optional(row, C::WeightDirty, r.weight_dirty, report_.decimals) &&
               mass(row, C::WeightNet, r.weight_net) && text(row, C::Client, r.client_name) &&
               text(row, C::MaterialCode, r.material_code) &&
               text(row, C::Material, r.material_name) &&
               optional(row, C::PriceGross, r.price_gross, 2) &&
               optional(row, C::TotalGross, r.total_price_gross, 2) &&
               text(row, C::Driver, r.driver) && text(row, C::Info, r.info) &&
               text(row, C::BoxName, r.box_name) && text(row, C::UpdateInfo, r.update_info);
    }

    XlsxBook &book_;
    const Report &report_;
    const ReportWords &words_;
    const bool direct_;
    std::array<lxw_format *, kDirectDecimals + 1> formats_{};
    std::array<double, kDirectDecimals + 1> powers_{};
    Result failure_;
};

} // namespace

Result fill_report_workbook(XlsxBook &book, const Report &report, const ReportWords &words,
                            int max_rows)
{
    const int data_rows = qMax(1, max_rows - 1);
    ListSheetWriter writer(book, report, words);
    int sheet_row = 0;
    for (int row = 0; row < report.list_rows(); ++row) {
        if (row % data_rows == 0) {
            if (Result added = book.add_sheet(); !added.ok())
                return added;
            if (Result header = write_header(book, words); !header.ok())
                return header;
            sheet_row = 2;
        }
        if (Result written = writer.row(sheet_row, row); !written.ok())
            return written;
        ++sheet_row;
    }
    // A list never generated still gets a sheet with its header.
    if (report.list_rows() == 0) {
        if (Result added = book.add_sheet(); !added.ok())
            return added;
        return write_header(book, words);
    }
    return Result::done();
}

Result save_report_workbook(const QString &path, WorkbookFormat format, const Report &report,
                            const ReportWords &words, const WorkbookConverter &to_xls)
{
    const int max_rows = workbook_max_rows(format);
    return save_workbook(
        path, format,
        [&](XlsxBook &book) { return fill_report_workbook(book, report, words, max_rows); },
        to_xls);
}
