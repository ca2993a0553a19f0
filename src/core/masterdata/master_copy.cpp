/*
 * Builds the tab-separated clipboard texts of the clients, materials and vehicles lists. Each
 * function writes a fixed heading, then one line per row, taken from the same cell functions the
 * lists use. Only the materials text rewrites cells: its numeric columns get the caller's decimal
 * separator, and its icon column gets a text marker.
 */
#include "core/masterdata/master_copy.h"

#include "core/store/texts.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

// Every result is four characters long, so the first column lines up, and Normal falls through to
// the blanks.
QString copy_marker(StockState state)
{
    switch (state) {
    case StockState::BelowZero:
        return QStringLiteral(" <0 ");
    case StockState::AtMinimum:
        return QStringLiteral(" <n ");
    case StockState::Normal:
        break;
    }
    return QStringLiteral("    ");
}

} // namespace

QString clients_clipboard_text(const QList<ClientRow> &rows)
{
    QString text =
        QString::fromUtf8("Kod\tSkrót\tNazwa kontrahenta\tAdres kontrahenta\tTel./fax\tNIP"
                          "\tRegon") +
        kLineEnd;
    for (const ClientRow &r : rows)
        text += client_cells(r.client).join(kTab) + kLineEnd;
    return text;
}

QString materials_clipboard_text(const QList<MaterialRow> &rows, int decimals,
                                 QChar decimal_separator)
{
    QString text = QString::fromUtf8("Info\tObserw.\tKod\tNazwa materiału\tCena netto\tVAT\tCena "
                                     "brutto\tNorma\tMagazyn\tKod czytn.") +
                   kLineEnd;
    for (const MaterialRow &r : rows) {
        QStringList cells = material_cells(r.material, decimals);
        // These four cells come from money_text and mass_text, so they are always numbers written
        // with "." and can take the separator without a check.
        for (MaterialColumn c : {MaterialColumn::PriceNet, MaterialColumn::PriceGross,
                                 MaterialColumn::Minimum, MaterialColumn::Stock})
            cells[int(c)] = with_decimal_separator(cells[int(c)], decimal_separator);
        // A label such as "zw." is no number: turning its point into a comma
        // would only spoil it.
        double rate = 0;
        // VAT is stored text, and parse_number decides. A rate that parses is converted like the
        // prices, while a label that does not parse is left as stored.
        QString &vat = cells[int(MaterialColumn::Vat)];
        if (parse_number(vat, &rate))
            vat = with_decimal_separator(vat, decimal_separator);
        // material_cell gives Icon an empty text, so the row's state marker is put into that slot
        // here.
        cells[int(MaterialColumn::Icon)] = copy_marker(r.state);
        text += cells.join(kTab) + kLineEnd;
    }
    return text;
}

QString vehicles_clipboard_text(const QList<VehicleRow> &rows)
{
    QString text = QString::fromUtf8("Nr rej.\tKierowca\tKod kontrah.\tSkrót kontrah.\tKontrahent\t"
                                     "Adres kontrahenta\tNIP kontrahenta\tREGON kontrahenta\tTara\t"
                                     "Czas tarowania\tKarta czytnika") +
                   kLineEnd;
    // VehicleRow::cells gives all eleven columns, tare and tare time included, in the heading's
    // order.
    for (const VehicleRow &r : rows)
        text += r.cells().join(kTab) + kLineEnd;
    return text;
}
