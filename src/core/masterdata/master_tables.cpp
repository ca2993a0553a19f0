/*
 * Builds the table printouts of the clients, materials and vehicles lists. master_table gives
 * every printout the same page frame, and each *_table function adds its own title, question,
 * number-column captions and columns, made with cut or whole. The matching *_table_rows function
 * turns the list's rows, in their given order, into one string per column. The number and order of
 * those strings must match the columns, or the cells land under the wrong captions.
 */
#include "core/masterdata/master_tables.h"

namespace {

constexpr auto kLeft = CellAlign::Left;
constexpr auto kRight = CellAlign::Right;

// Sets only what the three printouts share: a portrait page, margin 5 and the report date and end
// texts from the message table. The job title is the title plus one blank. The caller still sets
// the question, the number captions and the columns.
TableDescription master_table(const MessageTable &messages, const QString &title, int font_size)
{
    TableDescription t;
    t.job_title = title + QLatin1Char(' ');
    t.page_title = title;
    t.margin = 5;
    t.landscape = false;
    t.font_size = font_size;
    t.date_label = messages.text("M_FMAIN_REPORT_DATE");
    t.end_text = messages.text("M_FMAIN_END_OF_REPORT");
    // The cells stand side by side; their widths make the gaps.
    t.separator.clear();
    t.number_width = 4;
    return t;
}

// A cell cut to its width and filled with blanks.
TableColumn cut(const char *caption, int width, CellAlign align = kLeft)
{
    TableColumn c;
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.align = align;
    c.cut = width;
    return c;
}

// A cell filled to its width that, when longer, pushes the rest of the line.
TableColumn whole(const char *caption, int width, CellAlign align)
{
    // Built from cut, so the caption, width and alignment are set the same way, and only the cut
    // limit differs.
    TableColumn c = cut(caption, width, align);
    c.cut = 0;
    return c;
}

} // namespace

TableDescription clients_table(const MessageTable &messages)
{
    TableDescription t = master_table(messages, QString::fromUtf8("Baza kontrahentów"), 7);
    t.question = messages.text("M_FCLIENT_CONFIRM_PRINTING_REPORT");
    t.number_caption = QStringLiteral(" Lp.  ");
    t.number_after = QStringLiteral("  ");
    // Six columns, in the order clients_table_rows appends its six cells. Of the list's seven
    // columns, the telephone is not printed.
    t.columns = {cut("Kod", 7),    cut("Skrót", 10), cut("Nazwa kontrahenta", 38),
                 cut("Adres", 38), cut("NIP", 14),   cut("Regon", 13)};
    return t;
}

QList<QStringList> clients_table_rows(const QList<ClientRow> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const ClientRow &r : rows) {
        const client_record &c = r.client;
        // Must stay in step with the columns above: code, short name, name, address, NIP, REGON.
        out.append({c.code, c.shortname, c.name, c.address, c.nip, c.regon});
    }
    return out;
}

TableDescription materials_table(const MessageTable &messages)
{
    TableDescription t = master_table(messages, QString::fromUtf8("Baza materiałów"), 8);
    t.question = QString::fromUtf8("Czy napewno drukować tabelę materiałów?");
    // The marker and the observed flag are headed by "Info Obs." here.
    t.number_caption = QStringLiteral(" Lp.  Info Obs. ");
    t.number_after.clear();
    // Eight wide, enough for the five-character "   <0" or "   <n" marker. It is uncaptioned
    // because number_caption already carries "Info".
    TableColumn marker = cut("", 8);
    marker.captioned = false;
    TableColumn observed = cut("", 1);
    // The three blanks after the one-character observed flag keep it apart from the code column.
    observed.after = QStringLiteral("   ");
    observed.captioned = false;
    // Nine columns, matching the nine cells each row keeps after the card code is dropped.
    t.columns = {marker,
                 observed,
                 cut("Kod", 10),
                 whole("Nazwa materiału", 38, kLeft),
                 whole("Cena netto", 12, kRight),
                 whole("VAT", 5, kRight),
                 whole("Cena brutto", 12, kRight),
                 whole("Norma", 10, kRight),
                 whole("Magazyn", 10, kRight)};
    return t;
}

QList<QStringList> materials_table_rows(const QList<MaterialRow> &rows, int decimals)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const MaterialRow &r : rows) {
        // material_cells gives one cell per MaterialColumn before Count, which is ten, with
        // CardCode last. Dropping the last one leaves nine, matching the columns.
        QStringList cells = material_cells(r.material, decimals);
        cells.removeLast(); // the card-reader code is not printed
        // The list's icon cell is empty, so the printout writes the stock state as text: "<0"
        // below zero, "<n" at or under the minimum, nothing otherwise.
        cells[int(MaterialColumn::Icon)] =
            r.state == StockState::BelowZero   ? QStringLiteral("   <0")
            : r.state == StockState::AtMinimum ? QStringLiteral("   <n")
                                               : QString();
        out.append(cells);
    }
    return out;
}

TableDescription vehicles_table(const MessageTable &messages)
{
    TableDescription t = master_table(messages, QString::fromUtf8("Baza pojazdów"), 7);
    t.question = messages.text("M_FCAR_CONFIRM_PRINTING_REPORT");
    t.number_caption = QStringLiteral(" Lp.  ");
    t.number_after = QStringLiteral("  ");
    // Right-aligned like a number. The one blank after it separates it from the tare time.
    TableColumn tare = cut("Tara", 8, kRight);
    tare.after = QStringLiteral(" ");
    t.columns = {cut("Nr rej.", 9),         cut("Kierowca", 22),          cut("Kod kontrah.", 13),
                 cut("Skrót kontrah.", 16), cut("Nazwa kontrahenta", 36), tare,
                 cut("Czas tarowania", 20)};
    return t;
}

QList<QStringList> vehicles_table_rows(const QList<VehicleRow> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const VehicleRow &r : rows) {
        // Seven cells matching the seven columns. The tare and its time come straight from the
        // row's fields, and the client address, NIP, REGON and card columns are left out.
        out.append({r.cell(VehicleColumn::Registry), r.cell(VehicleColumn::Driver),
                    r.cell(VehicleColumn::ClientCode), r.cell(VehicleColumn::ClientShortname),
                    r.cell(VehicleColumn::ClientName), r.tare, r.tare_time});
    }
    return out;
}
