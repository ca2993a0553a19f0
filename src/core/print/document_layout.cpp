/*
 * Draws a weighing document onto a PageCanvas, either as one copy filling a whole page or as an
 * original and a copy on two half pages split by a dotted cut line. Geometry holds every position
 * and font size of one copy, and CopyLayout walks down that copy block by block: header, masses (a
 * plain frame or a table of portions), axle table, material and prices, client and transport,
 * times and signatures, then the QR code, pictures and footer. Each block after the header starts
 * at the y where the previous one ended and returns where the next may begin. Text calls with an
 * empty string draw nothing. The outcome tells whether an axle table was drawn and, on half pages,
 * whether every copy's body stayed above its footer.
 */
#include "core/print/document_layout.h"

#include "core/print/document_texts.h"
#include "core/print/qr_code.h"
#include "core/store/weighing_journal.h"

#include <cmath>

namespace {

// The row of the cameras' pictures on a whole page: its right end and the
// gap between two pictures (and before the QR code beside them).
constexpr int kPicturesRight = 4510;
// The same gap separates two pictures and the last picture from the QR code's left edge.
constexpr int kPictureGap = 60;

// Where the blocks of one copy stand. The two-in-one sheet squeezes each copy
// into half a page: smaller fonts and steps, and everything 40 units to the
// right; its y positions count from the copy's own top y0.
struct Geometry
{
    // Set only by copy_on_half; it drops the QR code and pictures and switches the spacing of
    // times and signatures.
    bool two_in_one = false;
    // Added by x() to single-page columns; left and rule_right are absolute and are set separately
    // for the half page.
    int dx = 0;
    int body_pt = 11, title_pt = 16, small_pt = 9;
    int left = 310, rule_right = 4510;
    // On the whole page these y values are absolute; copy_on_half counts them from the copy's top
    // y0.
    int top_rule_y = 460, logo_top = 520, logo_height = 200;
    int owner_name_y = 510, owner_address_y = 620, second_rule_y = 770;
    int copy_mark_y = 845, date_y = 995, title_y = 1220, vehicle_y = 1420;
    // Masses of one material.
    int mass_frame_top = 1700, mass_frame_bottom = 2170, mass_frame_bottom_box = 2320;
    // The three rows of gross, tare and packaging; net_band, net_line and after_masses below are
    // offsets from the last row drawn, not positions.
    int mass_row1 = 1720, mass_row2 = 1870, mass_row3 = 2020;
    int net_band = 150, net_band_height = 120, net_line = 130, after_masses = 450;
    // Material and axle tables.
    int table_header_y = 1720, table_first_row = 1870, row_step = 150, band_height = 120;
    // row_step also sizes the table frame, one row per entry plus one for the totals.
    int after_table = 300, axle_line = 130;
    // Material block.
    int box_step = 120, after_no_prices = 250;
    // The price values are offsets from the y where the material block starts.
    int price_frame_top = 230, price_frame_bottom = 700, price_headings = 250, price_rule = 380;
    int price_row = 400, value_band_top = 550, value_band_bottom = 670, after_prices = 800;
    // Client, carrier, destination, remarks.
    int address_step = 120, transport_with_prices = 360, transport_without_prices = 360;
    int extra_step = 240;
    // The footer's top rule; the QR code and pictures end 80 above it.
    int footer_y = 6300;

    // Example: the 1510 column of the whole page lands at 1550 on a half-page copy.
    int x(int single_x) const { return single_x + dx; }

    // All defaults: the whole-page layout.
    static Geometry single() { return {}; }
    // y0 is the copy's top rule and footer its footer line; draw_document passes 200 and 3270 for
    // the upper copy and 3600 and 6690 for the lower one.
    static Geometry copy_on_half(int y0, int footer)
    {
        Geometry g;
        g.two_in_one = true;
        g.dx = 40;
        g.body_pt = 9, g.title_pt = 13, g.small_pt = 8;
        g.left = 350, g.rule_right = 4550;
        g.top_rule_y = y0, g.logo_top = y0 + 60, g.logo_height = 150;
        g.owner_name_y = y0 + 50, g.owner_address_y = y0 + 130, g.second_rule_y = y0 + 240;
        g.copy_mark_y = y0 + 295, g.date_y = y0 + 405;
        g.title_y = y0 + 515, g.vehicle_y = y0 + 661;
        g.mass_frame_top = y0 + 824, g.mass_frame_bottom = y0 + 1174;
        g.mass_frame_bottom_box = y0 + 1284;
        g.mass_row1 = y0 + 844, g.mass_row2 = y0 + 954, g.mass_row3 = y0 + 1064;
        g.net_band = 110, g.net_band_height = 88, g.net_line = 90, g.after_masses = 330;
        g.table_header_y = y0 + 844, g.table_first_row = y0 + 954, g.row_step = 110;
        g.band_height = 88, g.after_table = 220, g.axle_line = 90;
        g.box_step = 88, g.after_no_prices = 183;
        g.price_frame_top = 163, g.price_frame_bottom = 513, g.price_headings = 183;
        g.price_rule = 273, g.price_row = 293, g.value_band_top = 403;
        g.value_band_bottom = 491, g.after_prices = 586;
        g.address_step = 88, g.transport_with_prices = 176, g.transport_without_prices = 264;
        g.extra_step = 88;
        g.footer_y = footer;
        return g;
    }
};

// The separator appears only between two non-empty parts: ("A", ", ", "") gives "A", and two empty
// parts give an empty string.
QString joined(const QString &a, const QString &separator, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + separator + b;
}

// Draws one copy through references to the page, content, options and geometry, so all of them
// must outlive it; draw_document builds one as a temporary per copy.
class CopyLayout
{
public:
    // Dereferences content.print and content.settings at once, so both must be set; the mass unit
    // is fixed here for the whole copy.
    CopyLayout(PageCanvas &page, const DocumentContent &content, const DocumentOptions &options,
               const Geometry &geometry)
        : page_(page), c_(content), o_(options), g_(geometry), r_(content.print->record),
          s_(*content.settings), unit_(content.settings->mass_unit())
    {
    }

    // Draws the copy; the outcome tells whether it stayed above its footer.
    DocumentOutcome draw(const QString &copy_mark)
    {
        DocumentOutcome outcome;
        header(copy_mark);
        // A single weighing is drawn with plain masses even when it has entries.
        const bool table = !c_.print->entries.isEmpty() && r_.weight_type != w_record::Single;
        int y = table ? masses_table() : masses_plain();
        // A weighing that was not read by axles has no table, not an empty one.
        if (o_.axles && !table && shown_axles().count > 0) {
            y = axle_table(y);
            outcome.axle_table = true;
        }
        // The material block depends on empty entries, not on the table: a single weighing with
        // entries gets plain masses and no material block.
        if (c_.print->entries.isEmpty())
            y = material_block(y);
        // client_block returns its last line's y, which the times continue from.
        const int names_y = times_and_signatures(client_block(y));
        // Only a whole page has room for the QR code and the cameras'
        // pictures; the pictures stop short of the code.
        int pictures_right = kPicturesRight;
        // proof_code returns rule_right when it draws no code, so the pictures then end 60 short
        // of the rule (4450).
        if (s_.Drukuj_kod_kontrolny && !g_.two_in_one)
            pictures_right = std::min(pictures_right, proof_code(names_y) - kPictureGap);
        // The pictures start 200 below the names, the same margin proof_code keeps above the
        // code's top.
        if (!g_.two_in_one && !c_.print->pictures.isEmpty())
            pictures(names_y + 200, pictures_right);
        footer();
        // The names are the last body line; a line of the half page is 88 high.
        if (g_.two_in_one)
            outcome.fits = names_y + 88 <= g_.footer_y;
        return outcome;
    }

private:
    QString msg(const char *key) const { return c_.messages->text(key); }
    QString mass(double value) const
    {
        // Uses the station's decimals and the unit taken at construction.
        return mass_with_unit(value, s_.Ilosc_miejsc_dziesietnych, unit_);
    }
    QString money(double value) const
    {
        return money_with_currency(value, msg("M_FPRINT_CURRENCY"));
    }
    // Example: a wanted code "12" gives " (" + the code label + ": 12)"; an unwanted or empty code
    // adds nothing.
    QString code_suffix(bool wanted, const QString &code) const
    {
        if (!wanted || code.isEmpty())
            return {};
        return QStringLiteral(" (") + msg("M_FPRINT_CODE") + QStringLiteral(": ") + code +
               QLatin1Char(')');
    }
    // With an empty address and a NIP, only the NIP part is printed.
    QString with_nip(const QString &address, const QString &nip) const
    {
        if (nip.isEmpty())
            return address;
        return joined(address, QStringLiteral(", "), msg("M_FPRINT_NIP") + QLatin1Char(' ') + nip);
    }

    void font(int points, bool bold = false, bool italic = false)
    {
        page_.set_font(PageFont{points, bold, italic});
    }
    // Empty strings are skipped, so an unset field leaves no gap marker or drawing call.
    void text(int x, int y, const QString &t, TextAnchor anchor = TextAnchor::Left)
    {
        if (!t.isEmpty())
            page_.text(x, y, t, anchor);
    }
    void right(int x, int y, const QString &t) { text(x, y, t, TextAnchor::Right); }
    void centred(int x, int y, const QString &t) { text(x, y, t, TextAnchor::Centre); }

    void header(const QString &copy_mark)
    {
        font(g_.body_pt);
        page_.line(g_.left, g_.top_rule_y, g_.rule_right, g_.top_rule_y);
        int logo_width = 0;
        // A logo size with a zero side draws no logo, and the owner's text then starts 50 right of
        // left.
        if (c_.logo_size.width() > 0 && c_.logo_size.height() > 0) {
            // Scaled to logo_height with its aspect ratio kept: a 400×100 logo at height 200
            // becomes 800 wide.
            logo_width = int(
                std::lrint(double(c_.logo_size.width()) * g_.logo_height / c_.logo_size.height()));
            const int bottom = g_.logo_top + g_.logo_height;
            page_.logo(g_.left, g_.logo_top, g_.left + logo_width, bottom);
            page_.frame(g_.left, g_.logo_top, g_.left + logo_width, bottom);
        }
        const OwnerData &owner = *c_.owner;
        // The owner's lines begin 50 units right of the logo, whatever its width.
        const int owner_x = g_.left + logo_width + 50;
        text(owner_x, g_.owner_name_y, owner.company);
        text(owner_x, g_.owner_address_y,
             joined(owner.address1, QStringLiteral(", "), owner.address2));
        page_.line(g_.left, g_.second_rule_y, g_.rule_right, g_.second_rule_y);

        font(g_.body_pt, false, true);
        right(g_.x(4460), g_.copy_mark_y, copy_mark);
        const QString date =
            msg("M_FPRINT_DATE") + QLatin1Char(' ') + print_date_text(c_.printed_at);
        right(g_.x(4460), g_.date_y, joined(owner.place, QStringLiteral(", "), date));
        // The check code stands at the left of the date line, which is
        // free in both layouts.
        if (s_.Drukuj_kod_kontrolny)
            text(g_.left, g_.date_y,
                 QStringLiteral("Kod kontrolny: ") +
                     weighing_journal::check_code(r_, s_.Ilosc_miejsc_dziesietnych));

        font(g_.title_pt, true);
        text(g_.x(1510), g_.title_y,
             document_title(s_.Nazwa_wydruku, r_.weight_type, r_.weight_doc));
        font(g_.body_pt);
        QString vehicle = msg("M_FPRINT_REGISTRATION_NUMBER") + QLatin1Char(' ') + r_.registry;
        // The second registration is added only when it is set.
        if (!r_.registry2.isEmpty())
            vehicle += QStringLiteral(", ") + msg("M_FPRINT_REGISTRATION_NUMBER2") +
                       QLatin1Char(' ') + r_.registry2;
        text(g_.x(1510), g_.vehicle_y, vehicle);
    }

    // One material: gross, tare, packaging and net in a frame.
    int masses_plain()
    {
        // The packaging row and the taller frame appear only when weight_dirty is above zero.
        const bool box = r_.weight_dirty > 0;
        const GrossTare gt = gross_and_tare(r_.weight_in, r_.weight_out, r_.weight_type);
        page_.frame(g_.x(290), g_.mass_frame_top, g_.x(2030),
                    box ? g_.mass_frame_bottom_box : g_.mass_frame_bottom);
        const int label_x = g_.x(1210);
        const int value_x = g_.x(2010);
        font(g_.body_pt);
        text(g_.left, g_.mass_row1, msg("M_FPRINT_CAR_WEIGHT"));
        text(label_x, g_.mass_row1, msg("M_FPRINT_GROSS"));
        font(g_.body_pt, true);
        right(value_x, g_.mass_row1, mass(gt.gross));
        font(g_.body_pt);
        text(label_x, g_.mass_row2, msg("M_FPRINT_TARE"));
        font(g_.body_pt, true);
        right(value_x, g_.mass_row2, mass(gt.tare));
        // b is the last mass row drawn; the net band, its rule and the next block are placed from
        // it.
        int b = g_.mass_row2;
        if (box) {
            font(g_.body_pt);
            text(label_x, g_.mass_row3, msg("M_FPRINT_BOX"));
            font(g_.body_pt, true);
            right(value_x, g_.mass_row3, mass(r_.weight_dirty));
            b = g_.mass_row3;
        }
        // Example on a whole page without packaging: b = 1870, the net line at 2020, and the next
        // block at 2320.
        const int net_y = b + g_.net_band;
        page_.band(g_.left, net_y, value_x, net_y + g_.net_band_height);
        font(g_.body_pt, true);
        text(g_.left, net_y, msg("M_FPRINT_MAT_WEIGHT"));
        font(g_.body_pt);
        text(label_x, net_y, msg("M_FPRINT_NET"));
        font(g_.body_pt, true);
        right(value_x, net_y, mass(r_.weight_net));
        font(g_.body_pt);
        page_.line(label_x, b + g_.net_line, value_x, b + g_.net_line);
        return b + g_.after_masses;
    }

    // Several materials: one row per portion, with totals. It is not
    // continued on a further page.
    int masses_table()
    {
        const QList<w_record> &entries = c_.print->entries;
        // d makes room for a packaging column by moving net and every price column 400 to the
        // right; the packaging column itself stays at 3160.
        const int d = r_.weight_dirty > 0 ? 400 : 0;
        const bool prices = o_.prices;
        const int top = g_.table_header_y - 20;
        // Example: three entries on a whole page give 1870 + 450 + 150 = 2470 as the frame's
        // bottom, the extra row being the totals.
        const int bottom = g_.table_first_row + int(entries.size()) * g_.row_step + g_.row_step;
        page_.frame(g_.x(290), top, g_.x(d + 3180), bottom);
        if (prices)
            page_.frame(g_.x(d + 3200), top, g_.x(d + 4130), bottom);
        const int hy = g_.table_header_y;
        page_.band(g_.x(310), hy, g_.x(d + 3160), hy + g_.band_height);
        if (prices)
            page_.band(g_.x(d + 3220), hy, g_.x(d + 4110), hy + g_.band_height);

        font(g_.small_pt, true);
        text(g_.x(310), hy, msg("M_FPRINT_WEIGHT_TIME"));
        text(g_.x(1010), hy, msg("M_FPRINT_MATERIAL"));
        right(g_.x(2360), hy, msg("M_FPRINT_GROSS_WEIGHT"));
        right(g_.x(2710), hy, msg("M_FPRINT_TARE"));
        if (d)
            right(g_.x(3160), hy, msg("M_FPRINT_BOX"));
        right(g_.x(d + 3160), hy, msg("M_FPRINT_NET_WEIGHT"));
        if (prices) {
            right(g_.x(d + 3610), hy, msg("M_FPRINT_PRICE_1KG") + unit_);
            right(g_.x(d + 4110), hy, msg("M_FPRINT_VALUE"));
        }

        font(g_.small_pt);
        int y = g_.table_first_row;
        for (const w_record &e : entries) {
            // Each portion's gross and tare follow its own weighing type.
            const GrossTare gt = gross_and_tare(e.weight_in, e.weight_out, document_weight_type(e));
            text(g_.x(310), y, weighing_time_text(e.time_out));
            text(g_.x(1010), y, e.material_name);
            right(g_.x(2360), y, mass(gt.gross));
            right(g_.x(2710), y, mass(gt.tare));
            if (d)
                right(g_.x(3160), y, mass(e.weight_dirty));
            right(g_.x(d + 3160), y, mass(e.weight_net));
            if (prices) {
                right(g_.x(d + 3610), y, money(e.price_gross));
                right(g_.x(d + 4110), y, money(e.total_price_gross));
            }
            y += g_.row_step;
        }

        font(g_.small_pt, true);
        const QString total = msg("M_FPRINT_TOTAL");
        page_.band(PageX(g_.x(2710), total), y, g_.x(d + 3160), y + g_.band_height);
        right(g_.x(2710), y, total);
        // The totals are set off by a rule 20 above their row.
        page_.line(PageX(g_.x(2710), total), y - 20, g_.x(d + 3160), y - 20);
        if (prices) {
            page_.band(PageX(g_.x(d + 3610), total), y, g_.x(d + 4110), y + g_.band_height);
            right(g_.x(d + 3610), y, total);
            page_.line(PageX(g_.x(d + 3610), total), y - 20, g_.x(d + 4110), y - 20);
            right(g_.x(d + 4110), y, money(r_.total_price_gross));
        }
        // The packaging total sits at 3160, which is the packaging column whenever d is 400.
        if (r_.weight_dirty > 0)
            right(g_.x(3160), y, mass(r_.weight_dirty));
        right(g_.x(d + 3160), y, mass(r_.weight_net));
        font(g_.body_pt);
        return y + g_.after_table;
    }

    // The loads of the axles against their limit, for the weighing that had
    // the load on: the first of an unloading, the second otherwise.
    const AxleWeighing &shown_axles() const
    {
        const AxleData &axles = c_.print->axles;
        return r_.weight_type == w_record::Unloading ? axles.first : axles.second;
    }

    // Drawn only when shown_axles() has at least one axle; the frame spans the header and n rows,
    // e.g. three axles on a whole page from y − 20 to y + 600.
    int axle_table(int y)
    {
        const AxleWeighing &w = shown_axles();
        const int n = w.count;
        page_.frame(g_.x(290), y - 20, g_.x(2810), y + (n + 1) * g_.row_step);
        page_.band(g_.x(310), y, g_.x(2790), y + g_.band_height);
        font(g_.body_pt, true);
        text(g_.x(310), y, QStringLiteral("Nr osi"));
        right(g_.x(960), y, QStringLiteral("Limit"));
        right(g_.x(1510), y, QStringLiteral("Pomiar"));
        text(g_.x(1810), y, msg("M_FPRINT_OVERLOAD_CONTROL"));
        page_.line(g_.x(310), y + g_.axle_line, g_.x(2790), y + g_.axle_line);
        font(g_.body_pt);
        for (int i = 0; i < n; ++i) {
            y += g_.row_step;
            // Relies on masses holding at least count values.
            const double load = w.masses[size_t(i)];
            text(g_.x(410), y, QString::number(i + 1));
            // The limit is printed as a plain number with the unit, the load through mass() with
            // the station's decimals.
            right(g_.x(1010), y, QString::number(w.limit) + QLatin1Char(' ') + unit_);
            right(g_.x(1560), y, mass(load));
            text(g_.x(1810), y,
                 w.limit >= load ? QStringLiteral("OK") : msg("M_FPRINT_WARNING_OVERLOAD"));
        }
        return y + g_.after_table;
    }

    int material_block(int y)
    {
        font(g_.body_pt);
        text(g_.left, y, msg("M_FPRINT_MATERIAL") + QStringLiteral(": "));
        font(g_.body_pt, true);
        text(g_.x(910), y,
             r_.material_name + code_suffix(s_.Drukuj_kod_materialu, r_.material_code));
        font(g_.body_pt);
        // The box name takes one more line only when it is set, pushing the price frame down by
        // box_step.
        if (!r_.box_name.isEmpty()) {
            y += g_.box_step;
            text(g_.left, y, msg("M_FPRINT_BOX_NAME") + QLatin1Char(' '));
            font(g_.body_pt, true);
            text(g_.x(910), y, r_.box_name);
            font(g_.body_pt);
        }
        // Without prices the block ends after its material lines.
        if (!o_.prices)
            return y + g_.after_no_prices;

        page_.frame(g_.x(290), y + g_.price_frame_top, g_.x(2630), y + g_.price_frame_bottom);
        const int hy = y + g_.price_headings;
        right(g_.x(1410), hy, msg("M_FPRINT_NET"));
        right(g_.x(2010), hy, msg("M_FPRINT_VAT"));
        right(g_.x(2610), hy, msg("M_FPRINT_GROSS"));
        page_.line(g_.x(910), y + g_.price_rule, g_.x(2610), y + g_.price_rule);
        const int py = y + g_.price_row;
        text(g_.left, py, msg("M_FPRINT_PRICE_1KG") + unit_);
        right(g_.x(1410), py, money(r_.price_net));
        right(g_.x(2010), py, vat_rate_text(r_.vat));
        right(g_.x(2610), py, money(r_.price_gross));
        const int vy = y + g_.value_band_top;
        page_.band(g_.left, vy, g_.x(2610), y + g_.value_band_bottom);
        font(g_.body_pt, true);
        text(g_.left, vy, msg("M_FPRINT_VALUE") + QLatin1Char(':'));
        right(g_.x(1410), vy, money(r_.total_price_net));
        right(g_.x(2010), vy, money(r_.total_vat));
        right(g_.x(2610), vy, money(r_.total_price_gross));
        font(g_.body_pt);
        return y + g_.after_prices;
    }

    // Client, carrier, destination and remarks; returns the last line's y.
    int client_block(int y)
    {
        const int value_x = g_.x(910);
        font(g_.body_pt);
        text(g_.left, y, msg("M_FPRINT_CLIENT") + QLatin1Char(' '));
        font(g_.body_pt, true);
        text(value_x, y, r_.client_name + code_suffix(s_.Drukuj_kod_kontrahenta, r_.client_code));
        text(value_x, y + g_.address_step, with_nip(r_.client_address, r_.client_nip));
        int last = y + g_.address_step;
        if (!r_.transport_name.isEmpty()) {
            // The transport lines are placed from the client line, not from the last line drawn.
            const int ty = y + (o_.prices ? g_.transport_with_prices : g_.transport_without_prices);
            font(g_.body_pt);
            text(g_.left, ty, msg("M_FPRINT_TRANSPORT") + QLatin1Char(' '));
            font(g_.body_pt, true);
            text(value_x, ty, r_.transport_name);
            text(value_x, ty + g_.address_step, with_nip(r_.transport_address, r_.transport_nip));
            last = ty + g_.address_step;
        }
        font(g_.body_pt);
        // City and remarks each take extra_step below whichever line came last.
        if (!r_.city.isEmpty()) {
            last += g_.extra_step;
            text(g_.left, last, msg("M_FPRINT_CITY") + QLatin1Char(' '));
            text(value_x, last, r_.city);
        }
        if (!r_.info.isEmpty()) {
            last += g_.extra_step;
            text(g_.left, last, msg("M_FPRINT_INFO") + QLatin1Char(' '));
            text(value_x, last, r_.info);
        }
        return last;
    }

    // Returns the y of the names under the signature labels.
    int times_and_signatures(int last)
    {
        const bool single_weighing = r_.weight_type == w_record::Single;
        // The half page has room for a wide gap only when the optional lines
        // above did not use it up.
        const int gap =
            (!r_.city.isEmpty() && !r_.info.isEmpty() && !r_.box_name.isEmpty() && o_.prices) ? 88
                                                                                              : 183;
        int t = 0;
        int signatures = 0;
        font(g_.body_pt);
        if (single_weighing) {
            t = last + (g_.two_in_one ? 220 : 300);
            text(g_.left, t, msg("M_FPRINT_SINGLE_WEIGHT_TIME"));
            right(g_.x(1810), t, weighing_time_text(r_.time_in));
            signatures = g_.two_in_one ? t + gap : t + 300;
        } else {
            t = last + (g_.two_in_one ? gap : 300);
            const int step = g_.two_in_one ? 88 : 120;
            // These x values are absolute: they do not go through x(), unlike the other columns.
            const int value_x = g_.two_in_one ? 1850 : 2110;
            text(g_.left, t, msg("M_FPRINT_WEIGHT_FIRST_TIME"));
            right(value_x, t, weighing_time_text(r_.time_in));
            text(g_.left, t + step, msg("M_FPRINT_WEIGHT_LAST_TIME"));
            right(value_x, t + step, weighing_time_text(r_.time_out));
            text(g_.left, t + 2 * step, msg("M_FPRINT_WAITING_TIME"));
            right(value_x, t + 2 * step,
                  standing_time_text(r_.time_in, r_.time_out, msg("M_FPRINT_HOURS"),
                                     msg("M_FPRINT_MINUTES")));
            // Example on a whole page: last = 3000 puts the times at 3300, 3420 and 3540, the
            // signature labels at 4140 and the names at 4290.
            signatures = g_.two_in_one ? t + 2 * step + gap : t + 540 + 300;
        }
        const int names = signatures + (g_.two_in_one ? 110 : 150);
        centred(g_.x(1310), signatures, msg("M_FPRINT_USER_SIGNATURE"));
        centred(g_.x(3310), signatures, msg("M_FPRINT_DRIVER_SIGNATURE"));
        font(g_.body_pt, false, true);
        centred(g_.x(1310), names, r_.operator_name);
        centred(g_.x(3310), names, r_.driver);
        font(g_.body_pt);
        return names;
    }

    // The QR code in the bottom right corner above the footer, where the
    // single-copy page is empty below the signatures; left out when a long
    // table reaches down there. Gives the code's left edge (the rule's
    // right end when no code was drawn).
    int proof_code(int names_y)
    {
        const QrCode code = qr_encode(weighing_proof_text(r_, s_.Ilosc_miejsc_dziesietnych, unit_));
        constexpr int kModule = 14;
        // Each module is 14 units: a 25-module code is 350 wide, with its right edge on rule_right
        // and its bottom 80 above the footer.
        const int size = code.width * kModule;
        const int left = g_.rule_right - size;
        const int top = g_.footer_y - 80 - size;
        // An empty code, or one whose top would come within 200 of the names, is left out and
        // rule_right is returned.
        if (code.width == 0 || top < names_y + 200)
            return g_.rule_right;
        for (int y = 0; y < code.width; ++y) {
            // Adjacent dark modules of a row are merged into one box per run instead of one per
            // module.
            for (int x = 0; x < code.width;) {
                if (!code.at(x, y)) {
                    ++x;
                    continue;
                }
                const int run = x;
                while (x < code.width && code.at(x, y))
                    ++x;
                page_.dark_box(left + run * kModule, top + y * kModule, left + x * kModule,
                               top + (y + 1) * kModule);
            }
        }
        return left;
    }

    // A row of the weighing's pictures between the signatures and the
    // footer, as many as fit at a readable size (4:3 frames of at most a
    // quarter of the page's width); fewer when the page is full.
    void pictures(int top, int right)
    {
        constexpr int kLeft = 310;
        constexpr int kGap = kPictureGap;
        constexpr int kMinHeight = 600;
        const int bottom = g_.footer_y - 80;
        const QStringList &files = c_.print->pictures;
        // At most four pictures; draw calls this only when there is at least one, so count is
        // never zero here.
        const int count = int(std::min<qsizetype>(files.size(), 4));
        // Example: right at 4450 with four pictures gives (4450 − 310 − 180) / 4 = 990 wide and
        // 742 high, if the space down to the footer allows.
        const int width = std::min(1050, (right - kLeft - (count - 1) * kGap) / count);
        const int height = std::min(width * 3 / 4, bottom - top);
        // If the room left makes the height fall below 600, no picture is drawn at all.
        if (height < kMinHeight)
            return;
        for (int i = 0; i < count; ++i) {
            const int left = kLeft + i * (width + kGap);
            page_.picture(left, top, left + width, top + height, files[i]);
        }
    }

    void footer()
    {
        font(g_.small_pt);
        const int f = g_.footer_y;
        // The whole page uses fixed coordinates and two footer lines; the half page joins both
        // lines with "; " into one.
        if (!g_.two_in_one) {
            page_.line(310, f, 4510, f);
            centred(2460, f + 15, s_.Stopka_wydruku_linia1);
            centred(2460, f + 115, s_.Stopka_wydruku_linia2);
            page_.line(310, f + 215, 4510, f + 215);
        } else {
            page_.line(g_.left, f, g_.rule_right, f);
            centred(
                2500, f + 15,
                joined(s_.Stopka_wydruku_linia1, QStringLiteral("; "), s_.Stopka_wydruku_linia2));
            page_.line(g_.left, f + 97, g_.rule_right, f + 97);
        }
        font(g_.body_pt);
    }

    PageCanvas &page_;
    const DocumentContent &c_;
    const DocumentOptions &o_;
    const Geometry &g_;
    const w_record &r_;
    const Settings &s_;
    const QString unit_;
};

} // namespace

DocumentOutcome draw_document(PageCanvas &page, const DocumentContent &content,
                              const DocumentOptions &options)
{
    const MessageTable &m = *content.messages;
    const QString original = m.text("M_FPRINT_WEIGHT_DOC_ORIGINAL");
    const QString copy = m.text("M_FPRINT_WEIGHT_DOC_COPY");
    if (!options.two_in_one) {
        const Geometry g = Geometry::single();
        return CopyLayout(page, content, options, g).draw(original + QStringLiteral(" / ") + copy);
    }
    // The dotted cut line at 3450 lies between the upper copy's footer (3270) and the lower copy's
    // top rule (3600).
    const Geometry first = Geometry::copy_on_half(200, 3270);
    const Geometry second = Geometry::copy_on_half(3600, 6690);
    const DocumentOutcome a = CopyLayout(page, content, options, first).draw(original);
    page.dotted_line(116, 3450, 4782, 3450);
    const DocumentOutcome b = CopyLayout(page, content, options, second).draw(copy);
    // An axle table counts if either copy drew one; the document fits only if both copies do.
    return {a.axle_table || b.axle_table, a.fits && b.fits};
}
