// The weighing document page, checked on a recording page in page units.
#include "core/print/document_layout.h"
#include "core/print/document_texts.h"
#include "core/print/recording_page.h"
#include "core/store/texts.h"
#include "support/core/document_sheet.h"

#include <QTest>

using Kind = RecordingPage::Kind;

namespace {

// Builds one portion row for the material table. The net is the distance between the two masses
// less any positive packaging, and the price is a flat 10 per unit. For example, entry(1, 15000,
// 30000, 200, ...) gives a net of 14800 and a total of 148000, the figures the table test expects
// on its Kruszywo row.
w_record entry(int type, double in, double out, double dirty, const char *material, int minute)
{
    w_record e;
    e.weight_in = in;
    e.weight_out = out;
    // std::max keeps a negative packaging, such as the -1 the plain table passes for none, from
    // adding to the net: entry(1, 10000, 12000, -1, ...) nets exactly 2000.
    e.weight_net = std::abs(in - out) - std::max(0.0, dirty);
    e.weight_dirty = dirty;
    e.weight_type = type;
    e.material_name = material;
    // The minute argument spreads the portions over one hour, so each row's time text is distinct
    // and can be found by its value.
    e.time_out = make_datetime(2026, 12, 1, 9, minute, 0);
    e.price_gross = 10;
    e.total_price_gross = e.weight_net * 10;
    return e;
}

} // namespace

// Fails the calling test when `text` is not drawn at (x, y) with that anchor.
#define EXPECT_TEXT(page_, text_, x_, y_, anchor_)                                                 \
    do {                                                                                           \
        const RecordingPage::Item *it_ = (page_).find_text(text_);                                 \
        QVERIFY2(it_, qPrintable(QStringLiteral("missing: ") + (text_)));                          \
        QCOMPARE(QPoint(it_->x, it_->y), QPoint(x_, y_));                                          \
        QCOMPARE(it_->anchor, anchor_);                                                            \
    } while (0)

// Short names for the anchor that EXPECT_TEXT compares as its last argument.
constexpr TextAnchor L = TextAnchor::Left;
constexpr TextAnchor R = TextAnchor::Right;
constexpr TextAnchor C = TextAnchor::Centre;

class TestDocumentLayout : public QObject
{
    Q_OBJECT
private slots:
    void single_page_blocks_in_order();
    void owner_header_data();
    void owner_header();
    void title_placeholder_data();
    void title_placeholder();
    void gross_and_tare_follow_type_data();
    void gross_and_tare_follow_type();
    void standing_time_data();
    void standing_time();
    void units_and_rates_data();
    void units_and_rates();
    void material_table_with_packaging_and_prices();
    void material_table_plain_then_client();
    void axle_table_data();
    void axle_table();
    void no_axle_table_without_readings_data();
    void no_axle_table_without_readings();
    void two_in_one_copies();
    void two_in_one_fit_data();
    void two_in_one_fit();
};

// Takes the page top to bottom, checking each block's coordinates so that a shift in any spacing
// constant breaks a specific assertion. The draw flags used across these tests follow (two in one,
// prices, axles), as two_in_one_fit and axle_table show.
void TestDocumentLayout::single_page_blocks_in_order()
{
    Sheet s;
    w_record &r = s.print.record;
    r.registry2 = "WZ 999";
    r.client_nip = "6181234567";
    r.transport_name = "Trans-Pol";
    r.transport_address = "ul. Szybka 5";
    r.transport_nip = "1112223344";
    r.city = "Opole";
    r.info = "pilne";
    r.box_name = "paleta";
    r.weight_dirty = 500;
    r.weight_net = 17500;
    // Prices are on, with no second copy and no axles; the packaging of 500 and net of 17500 make
    // the packaging row and its name line appear.
    s.draw({false, true, false});
    const RecordingPage &p = s.page;

    // Header: rules, logo 300 x 56 drawn 200 high is 1071 wide, owner beside it.
    const auto lines = p.of_kind(Kind::Line);
    // The first rule runs from the left margin 310 to the right margin 4510; every right-anchored
    // header text sits 50 inside it, at 4460.
    QCOMPARE(QRect(QPoint(lines[0].x, lines[0].y), QPoint(lines[0].x2, lines[0].y2)),
             QRect(QPoint(310, 460), QPoint(4510, 460)));
    QCOMPARE(lines[1].y, 770);
    const auto logo = p.of_kind(Kind::Logo).value(0);
    // Scaling 300 x 56 to 200 high gives 300 * 200 / 56 = 1071.4, cut to 1071, so the logo ends at
    // 310 + 1071 = 1381.
    QCOMPARE(QRect(QPoint(logo.x, logo.y), QPoint(logo.x2, logo.y2)),
             QRect(QPoint(310, 520), QPoint(1381, 720)));
    // The owner starts 50 past the logo's right edge: 1381 + 50 = 1431.
    EXPECT_TEXT(p, "Kamieniołom Sp. z o.o.", 1431, 510, L);
    EXPECT_TEXT(p, "ul. Polna 1, 62-800 Kalisz", 1431, 620, L);
    EXPECT_TEXT(p, "ORYGINAŁ / KOPIA", 4460, 845, R);
    QVERIFY(p.find_text("ORYGINAŁ / KOPIA")->font.italic);
    EXPECT_TEXT(p, "Kalisz, dnia: 2026-12-12, 10:00:05", 4460, 995, R);
    EXPECT_TEXT(p, "Protokół wagowy nr dw-7/2026", 1510, 1220, L);
    QCOMPARE(p.find_text("Protokół wagowy nr dw-7/2026")->font, (PageFont{16, true, false}));
    // The second registry is appended after "przyczepa:". The first, WZ 12345, is not set here, so
    // it comes from the sheet's record.
    EXPECT_TEXT(p, "Numer rejestracyjny pojazdu: WZ 12345, przyczepa: WZ 999", 1510, 1420, L);

    // Masses with packaging: the frame grows and the net band moves down.
    QCOMPARE(p.of_kind(Kind::Frame)[1].y2, 2320);
    // Gross, tare, packaging and net rows are each 150 apart (1720, 1870, 2020, 2170); without
    // packaging the net would take 2020.
    EXPECT_TEXT(p, "30000 kg", 2010, 1720, R);
    EXPECT_TEXT(p, "12000 kg", 2010, 1870, R);
    EXPECT_TEXT(p, "Opak.", 1210, 2020, L);
    EXPECT_TEXT(p, "500 kg", 2010, 2020, R);
    EXPECT_TEXT(p, "Masa ładunku:", 310, 2170, L);
    EXPECT_TEXT(p, "17500 kg", 2010, 2170, R);
    QVERIFY(p.find_text("17500 kg")->font.bold);

    // Material at Y = 2470, packaging name a line lower, prices below it.
    EXPECT_TEXT(p, "Materiał: ", 310, 2470, L);
    // Material is 300 below the net row (2170 + 300), and its label and value columns are at 310
    // and 910.
    EXPECT_TEXT(p, "Piasek (kod: 7)", 910, 2470, L);
    EXPECT_TEXT(p, "Nazwa opak.: ", 310, 2590, L);
    // Prices start 400 below the packaging name line (2590 + 400), with the value row a further
    // 150 down.
    EXPECT_TEXT(p, "Cena 1kg", 310, 2990, L);
    EXPECT_TEXT(p, "40.00 zł", 1410, 2990, R);
    EXPECT_TEXT(p, "23 %", 2010, 2990, R);
    EXPECT_TEXT(p, "Wartość:", 310, 3140, L);
    EXPECT_TEXT(p, "885.60 zł", 2610, 3140, R);

    // Client at Y = 3390; carrier 360 lower; destination and remarks 240 apart.
    EXPECT_TEXT(p, "Kontrahent: ", 310, 3390, L);
    // Each contact's address is 120 under its name, and the next block is 240 under that: 3510 +
    // 240 gives the carrier at 3750.
    EXPECT_TEXT(p, "Żwirownia (kod: 12)", 910, 3390, L);
    EXPECT_TEXT(p, "ul. Kamienna 3, NIP: 6181234567", 910, 3510, L);
    EXPECT_TEXT(p, "Transport: ", 310, 3750, L);
    EXPECT_TEXT(p, "ul. Szybka 5, NIP: 1112223344", 910, 3870, L);
    EXPECT_TEXT(p, "Opole", 910, 4110, L);
    EXPECT_TEXT(p, "pilne", 910, 4350, L);

    // Times 300 below the last line, signatures 300 below the times block.
    EXPECT_TEXT(p, "Pierwsze ważenie dnia:", 310, 4650, L);
    // Time rows are 120 apart and right-anchored at 2110; 08:00 to 08:35 gives the standing time
    // of 35 min.
    EXPECT_TEXT(p, "2026-12-01, 08:00", 2110, 4650, R);
    EXPECT_TEXT(p, "2026-12-01, 08:35", 2110, 4770, R);
    EXPECT_TEXT(p, "35 min.", 2110, 4890, R);
    // The signature labels are centred, and the signer's name is centred 150 below its label.
    EXPECT_TEXT(p, "Podpis operatora wagi:", 1310, 5490, C);
    EXPECT_TEXT(p, "Jan Nowak", 3310, 5640, C);
    QVERIFY(p.find_text("ADMINISTRATOR")->font.italic);

    // Footer between its rules, in 9 pt.
    EXPECT_TEXT(p, s.settings.Stopka_wydruku_linia1, 2460, 6315, C);
    // The two footer lines are 100 apart, with the closing rule another 100 below at 6515.
    EXPECT_TEXT(p, s.settings.Stopka_wydruku_linia2, 2460, 6415, C);
    QCOMPARE(p.find_text(s.settings.Stopka_wydruku_linia2)->font.points, 9);
    QCOMPARE(p.of_kind(Kind::Line).last().y, 6515);

    // Blocks come in the order of the page.
    const QStringList t = p.texts();
    // texts() keeps the order of drawing, so these index comparisons check the order of the
    // blocks, not only their positions.
    QVERIFY(t.indexOf("Masa pojazdu:") < t.indexOf("Materiał: "));
    QVERIFY(t.indexOf("Materiał: ") < t.indexOf("Kontrahent: "));
    QVERIFY(t.indexOf("Kontrahent: ") < t.indexOf("Pierwsze ważenie dnia:"));
    // A dotted cutting line belongs only to the two-in-one layout.
    QCOMPARE(p.of_kind(Kind::DottedLine).size(), 0);
}

// The owner column is 360 (310 + 50) when no logo is drawn. A 150 x 28 logo has the same ratio as
// 300 x 56, so it also scales to 1071 wide.
void TestDocumentLayout::owner_header_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QString>("address2");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("owner_x");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("date_line");
    // An empty address2 leaves the address alone, and an empty place drops the leading place from
    // the date line.
    QTest::newRow("no logo, no second line") << QSize() << ""
                                             << "Kalisz" << 360 << "ul. Polna 1"
                                             << "Kalisz, dnia: 2026-12-12, 10:00:05";
    // A logo with zero height counts as no logo: the owner still starts at 360.
    QTest::newRow("logo without height") << QSize(150, 0) << "62-800 Kalisz"
                                         << "" << 360 << "ul. Polna 1, 62-800 Kalisz"
                                         << "dnia: 2026-12-12, 10:00:05";
    QTest::newRow("designed logo 150 x 28") << QSize(150, 28) << ""
                                            << "" << 310 + 1071 + 50 << "ul. Polna 1"
                                            << "dnia: 2026-12-12, 10:00:05";
}

void TestDocumentLayout::owner_header()
{
    QFETCH(QSize, logo);
    QFETCH(QString, address2);
    QFETCH(QString, place);
    Sheet s;
    s.logo = logo;
    s.owner.address2 = address2;
    s.owner.place = place;
    s.draw();
    QFETCH(int, owner_x);
    QFETCH(QString, address);
    QFETCH(QString, date_line);
    EXPECT_TEXT(s.page, s.owner.company, owner_x, 510, L);
    EXPECT_TEXT(s.page, address, owner_x, 620, L);
    EXPECT_TEXT(s.page, date_line, 4460, 995, R);
    // The logo item is recorded only for a positive height.
    QCOMPARE(s.page.of_kind(Kind::Logo).size(), logo.height() > 0 ? 1 : 0);
}

// Only the first %typ% is replaced, whatever its case, by WZ for type 1 or PZ for type 2, and by
// nothing for type 3. The number is appended after a space.
void TestDocumentLayout::title_placeholder_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("loading") << "Dokument %typ% nr" << 1 << "Dokument WZ nr dw-7/2026";
    QTest::newRow("unloading, capitals") << "Dokument %TYP% nr" << 2 << "Dokument PZ nr dw-7/2026";
    QTest::newRow("single leaves two blanks")
        << "Dokument %typ% nr" << 3 << "Dokument  nr dw-7/2026";
    QTest::newRow("only the first") << "%typ% %typ%" << 1 << "WZ %typ% dw-7/2026";
    QTest::newRow("no placeholder") << "Protokół wagowy nr" << 1 << "Protokół wagowy nr dw-7/2026";
}

void TestDocumentLayout::title_placeholder()
{
    QFETCH(QString, configured);
    QFETCH(int, type);
    Sheet s;
    s.settings.Nazwa_wydruku = configured;
    s.print.record.weight_type = type;
    s.draw();
    QFETCH(QString, title);
    // Every variant of the title lands at the same spot, 1510, 1220.
    EXPECT_TEXT(s.page, title, 1510, 1220, L);
}

// The first column is weight_in and the second weight_out. Unloading and single weighings take the
// first mass as gross, while loading and the undetermined type 0 take the second.
void TestDocumentLayout::gross_and_tare_follow_type_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::newRow("unloading") << 2 << 30000.0 << 12000.0 << "30000 kg"
                               << "12000 kg";
    QTest::newRow("loading") << 1 << 12000.0 << 30000.0 << "30000 kg"
                             << "12000 kg";
    QTest::newRow("single: first is gross") << 3 << 25000.0 << 9000.0 << "25000 kg"
                                            << "9000 kg";
    QTest::newRow("undetermined: second is gross") << 0 << 100.0 << 200.0 << "200 kg"
                                                   << "100 kg";
}

void TestDocumentLayout::gross_and_tare_follow_type()
{
    QFETCH(int, type);
    QFETCH(double, first);
    QFETCH(double, second);
    Sheet s;
    s.print.record.weight_type = type;
    s.print.record.weight_in = first;
    s.print.record.weight_out = second;
    s.draw();
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    // Gross sits on the first mass row and tare 150 below it, whichever record field each came
    // from.
    EXPECT_TEXT(s.page, gross, 2010, 1720, R);
    EXPECT_TEXT(s.page, tare, 2010, 1870, R);
}

// Standing time is rounded to whole minutes, half to even. 150 s is 2.5 min and gives 2, 210 s is
// 3.5 min and gives 4, and 59 min 30 s is 59.5 min, which rounds to 60 and so prints as an hour.
void TestDocumentLayout::standing_time_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 min 40 s") << 59 * 60 + 40 << "1 godz. 0 min.";
    QTest::newRow("59 min 20 s") << 59 * 60 + 20 << "59 min.";
    QTest::newRow("59 min 30 s is an hour") << 59 * 60 + 30 << "1 godz. 0 min.";
    QTest::newRow("125 min") << 125 * 60 << "2 godz. 5 min.";
    QTest::newRow("half a minute rounds to even 0") << 30 << "0 min.";
    QTest::newRow("2.5 min rounds to even 2") << 150 << "2 min.";
    QTest::newRow("3.5 min rounds to even 4") << 210 << "4 min.";
}

void TestDocumentLayout::standing_time()
{
    QFETCH(int, seconds);
    Sheet s;
    // The standing time is taken as time_out minus time_in, so only time_out is moved.
    s.print.record.time_out = s.print.record.time_in.addSecs(seconds);
    s.draw();
    QFETCH(QString, text);
    // 300 below the client's address line (at 2320 + 250 + 120).
    EXPECT_TEXT(s.page, text, 2110, 2690 + 300 + 240, R);
    EXPECT_TEXT(s.page, "Czas postoju pojazdu:", 310, 3230, L);
}

// In Mg the net prints with the three decimals set and the price label follows the unit. A VAT of
// "zw." prints as it stands, while a numeric rate gains " %".
void TestDocumentLayout::units_and_rates_data()
{
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<double>("price_net");
    QTest::addColumn<QString>("net_mass");
    QTest::addColumn<QString>("price_label");
    QTest::addColumn<QString>("vat_text");
    QTest::addColumn<QString>("net_price");
    QTest::newRow("kg, 23 %") << false << "23" << 40.0 << "18000 kg"
                              << "Cena 1kg"
                              << "23 %"
                              << "40.00 zł";
    QTest::newRow("Mg, exempt") << true << "zw." << 40.0 << "18.000 Mg"
                                << "Cena 1Mg"
                                << "zw."
                                << "40.00 zł";
    // A weighing without a price prints no "-1.00 zł".
    QTest::newRow("no price") << false << "8" << -1.0 << "18000 kg"
                              << "Cena 1kg"
                              << "8 %"
                              << "";
}

void TestDocumentLayout::units_and_rates()
{
    QFETCH(bool, megagrams);
    QFETCH(QString, vat);
    QFETCH(double, price_net);
    Sheet s;
    s.settings.Masa_w_Mg = megagrams;
    if (megagrams) {
        s.settings.Ilosc_miejsc_dziesietnych = 3;
        // The net is given already in the display unit here, so 18 prints as 18.000 Mg.
        s.print.record.weight_net = 18;
    }
    s.print.record.vat = vat;
    s.print.record.price_net = price_net;
    s.draw({false, true, false});
    QFETCH(QString, net_mass);
    QFETCH(QString, price_label);
    QFETCH(QString, vat_text);
    QFETCH(QString, net_price);
    // With no packaging the net is the third mass row, 2020, so the material sits at 2320 and its
    // prices 400 lower at 2720.
    EXPECT_TEXT(s.page, net_mass, 2010, 2020, R);
    // Prices block of the material at Y = 2320.
    EXPECT_TEXT(s.page, price_label, 310, 2720, L);
    EXPECT_TEXT(s.page, vat_text, 2010, 2720, R);
    // The net price has no text to search by, so it is looked up by position. An empty result
    // means nothing was drawn there, which is how the no-price case is told apart.
    const auto at_net_price = [&] {
        for (const auto &i : s.page.of_kind(Kind::Text)) {
            if (i.x == 1410 && i.y == 2720)
                return i.text;
        }
        return QString();
    };
    QCOMPARE(at_net_price(), net_price);
}

// With prices on, every column right of the packaging moves right by d = 400 to make room for the
// price columns, which sit in a frame of their own.
void TestDocumentLayout::material_table_with_packaging_and_prices()
{
    Sheet s;
    s.print.record.weight_type = 1;
    s.print.record.weight_dirty = 300;
    s.print.record.weight_net = 17700;
    s.print.entries = {entry(1, 12000, 20000, 100, "Piasek", 10),
                       entry(2, 21000, 15000, 0, "Żwir", 20),
                       entry(1, 15000, 30000, 200, "Kruszywo", 30)};
    s.print.record.total_price_gross = 12345;
    s.draw({false, true, true});
    const RecordingPage &p = s.page;
    const int d = 400;

    const auto frames = p.of_kind(Kind::Frame);
    // The first frame is the logo's, from the sheet's default logo.
    QCOMPARE(frames.size(), 3); // logo, table, prices
    // The header is at 1720, the three rows at 1870, 2020 and 2170, and the totals at 2320. The
    // table frame closes one row later, at 2470.
    QCOMPARE(QRect(QPoint(frames[1].x, frames[1].y), QPoint(frames[1].x2, frames[1].y2)),
             QRect(QPoint(290, 1700), QPoint(d + 3180, 2020 + 450)));
    QCOMPARE(QRect(QPoint(frames[2].x, frames[2].y), QPoint(frames[2].x2, frames[2].y2)),
             QRect(QPoint(d + 3200, 1700), QPoint(d + 4130, 2470)));

    EXPECT_TEXT(p, "Czas ważenia", 310, 1720, L);
    EXPECT_TEXT(p, "Opak.", 3160, 1720, R);
    EXPECT_TEXT(p, "Masa netto", d + 3160, 1720, R);
    EXPECT_TEXT(p, "Cena 1kg", d + 3610, 1720, R);
    QCOMPARE(p.find_text("Masa netto")->font, (PageFont{9, true, false}));

    // Rows 150 apart; the gross of an unloading portion is its first mass.
    EXPECT_TEXT(p, "2026-12-01, 09:10", 310, 1870, L);
    // Żwir is type 2 (unloading), so its gross 21000 in column 2360 is its first mass and its tare
    // 15000 in column 2710 is its second.
    EXPECT_TEXT(p, "Żwir", 1010, 2020, L);
    EXPECT_TEXT(p, "21000 kg", 2360, 2020, R);
    EXPECT_TEXT(p, "15000 kg", 2710, 2020, R);
    EXPECT_TEXT(p, "Kruszywo", 1010, 2170, L);
    // 30000 - 15000 - 200 = 14800 net, and 14800 * 10 = 148000.00 in the price column.
    EXPECT_TEXT(p, "14800 kg", d + 3160, 2170, R);
    EXPECT_TEXT(p, "148000.00 zł", d + 4110, 2170, R);
    QCOMPARE(p.find_text("Kruszywo")->font, (PageFont{9, false, false}));

    // Totals after the last row, in bands that give way to "Razem:".
    const auto bands = p.of_kind(Kind::Band);
    // The totals band at 2710 is shortened by the width of "Razem:" so the label fits before it;
    // the fourth band covers the price column.
    QCOMPARE(bands.size(), 4);
    QCOMPARE(bands[2].y, 2320);
    QCOMPARE(bands[2].x, 2710);
    QCOMPARE(bands[2].less_width_of, QStringLiteral("Razem:"));
    QCOMPARE(bands[3].x, d + 3610);
    // The totals come from the record, not from summing the rows: the rows' nets add up to 28700,
    // yet 17700 is printed.
    EXPECT_TEXT(p, "12345.00 zł", d + 4110, 2320, R);
    EXPECT_TEXT(p, "300 kg", 3160, 2320, R);
    EXPECT_TEXT(p, "17700 kg", d + 3160, 2320, R);

    // No axle table and no material block beside a table; the client follows.
    QVERIFY(!p.find_text("Nr osi"));
    QVERIFY(!p.find_text("Materiał: "));
    EXPECT_TEXT(p, "Kontrahent: ", 310, 2620, L);
    // The axle flag was set, yet no axle table is recorded alongside the material table.
    QVERIFY(!s.outcome.axle_table);
}

// Five portions without packaging and without prices leave the narrow frame ending at 3180, with
// no extra columns.
void TestDocumentLayout::material_table_plain_then_client()
{
    Sheet s;
    s.print.record.weight_type = 1;
    for (int i = 0; i < 5; ++i)
        s.print.entries << entry(1, 10000, 12000, -1, "Piasek", i);
    s.draw();
    const RecordingPage &p = s.page;
    QCOMPARE(p.of_kind(Kind::Frame).size(), 2);
    QCOMPARE(p.of_kind(Kind::Frame)[1].x2, 3180);
    // The frame bottom is one row past the last portion: 2020 + 5 * 150 = 2770.
    QCOMPARE(p.of_kind(Kind::Frame)[1].y2, 2020 + 5 * 150);
    QVERIFY(!p.find_text("Opak."));
    QVERIFY(!p.find_text("Cena 1kg"));
    EXPECT_TEXT(p, "Masa netto", 3160, 1720, R);
    // The totals take the row after the fifth portion: 1870 + 5 * 150 = 2620, and the client
    // follows 300 lower.
    const int totals = 1870 + 5 * 150;
    EXPECT_TEXT(p, "Razem:", 2710, totals, R);
    EXPECT_TEXT(p, "Kontrahent: ", 310, totals + 300, L);
}

// Unloading shows the first weighing and the other types show the second. The first weighing's
// axles 10000 and 10500 against a limit of 10000 pass then fail, while the second's 9000 and 11000
// against 11000 both pass, so a mass equal to the limit is OK.
void TestDocumentLayout::axle_table_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("axles");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("unloading: first weighing")
        << 2 << 2 << QStringList{"OK", "UWAGA - przeciążenie!"};
    QTest::newRow("loading: second weighing") << 1 << 2 << QStringList{"OK", "OK"};
    QTest::newRow("single weighing: second") << 3 << 1 << QStringList{"OK"};
}

void TestDocumentLayout::axle_table()
{
    QFETCH(int, type);
    QFETCH(int, axles);
    QFETCH(QStringList, results);
    Sheet s;
    s.print.record.weight_type = type;
    AxleData a;
    a.count = axles;
    a.first = {10000, {10000, 10500}, axles};
    a.second = {11000, {9000, 11000}, axles};
    s.print.axles = a;
    s.draw({false, false, true});
    const RecordingPage &p = s.page;
    QVERIFY(s.outcome.axle_table);

    // Without packaging the net row is 2020, so the table starts 300 lower.
    const int y = 2320; // after the masses without packaging
    const auto frame = p.of_kind(Kind::Frame)[2];
    QCOMPARE(QRect(QPoint(frame.x, frame.y), QPoint(frame.x2, frame.y2)),
             QRect(QPoint(290, y - 20), QPoint(2810, y + (axles + 1) * 150)));
    EXPECT_TEXT(p, "Nr osi", 310, y, L);
    EXPECT_TEXT(p, "Wynik kontroli", 1810, y, L);
    const AxleWeighing &shown = type == 2 ? a.first : a.second;
    for (int i = 0; i < axles; ++i) {
        const int row = y + (i + 1) * 150;
        EXPECT_TEXT(p, QString::number(i + 1), 410, row, L);
        const auto at = [&](int x) {
            for (const auto &it : p.of_kind(Kind::Text)) {
                if (it.x == x && it.y == row)
                    return it.text;
            }
            return QString();
        };
        QCOMPARE(at(1010), QString::number(shown.limit) + " kg");
        // mass_text with 0 decimals gives the whole-kilogram form used in the table.
        QCOMPARE(at(1560), mass_text(shown.masses[size_t(i)], 0) + " kg");
        QCOMPARE(at(1810), results[i]);
    }
    // The material block moves down to 300 below the last axle row.
    EXPECT_TEXT(p, "Materiał: ", 310, y + axles * 150 + 300, L);
}

// QList<double>(n, 6000) gives n readings of 6000. Each row leaves the weighing that its type
// shows without readings: loading shows the second weighing and unloading the first.
void TestDocumentLayout::no_axle_table_without_readings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("no axle readings") << 1 << 0 << 0;
    QTest::newRow("loading: only the first weighing by axles") << 1 << 3 << 0;
    QTest::newRow("unloading: only the second weighing by axles") << 2 << 0 << 2;
}

// "Osie" pressed for a weighing whose shown weighing was not read by axles:
// no table at all, the material block where it stands without one.
void TestDocumentLayout::no_axle_table_without_readings()
{
    QFETCH(int, type);
    QFETCH(int, first);
    QFETCH(int, second);
    Sheet s;
    s.print.record.weight_type = type;
    s.print.axles =
        AxleData::of({10000, QList<double>(first, 6000)}, {10000, QList<double>(second, 6000)});
    s.draw({false, false, true});
    const RecordingPage &p = s.page;
    QVERIFY(!p.find_text("Nr osi"));
    QVERIFY(!p.find_text("Wynik kontroli"));
    QVERIFY(!s.outcome.axle_table);
    // The material keeps the 2320 it takes with no axle table at all.
    EXPECT_TEXT(p, "Materiał: ", 310, 2320, L);
}

// The second copy repeats the first shifted down 3400 (3600 - 200). Its title is in 13 pt rather
// than the single page's 16, and its left edge is at 350, not 310.
void TestDocumentLayout::two_in_one_copies()
{
    Sheet s;
    s.draw({true, false, false});
    const RecordingPage &p = s.page;
    QVERIFY(s.outcome.fits);

    // The same copy twice: first from y0 = 200, then from y0 = 3600.
    QList<QPoint> titles;
    for (const auto &i : p.of_kind(Kind::Text)) {
        if (i.text == "Protokół wagowy nr dw-7/2026") {
            titles << QPoint(i.x, i.y);
            QCOMPARE(i.font, (PageFont{13, true, false}));
        }
    }
    QCOMPARE(titles, (QList<QPoint>{{1550, 715}, {1550, 4115}}));
    EXPECT_TEXT(p, "ORYGINAŁ", 4500, 495, R);
    EXPECT_TEXT(p, "KOPIA", 4500, 3895, R);
    const auto cut = p.of_kind(Kind::DottedLine);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(QRect(QPoint(cut[0].x, cut[0].y), QPoint(cut[0].x2, cut[0].y2)),
             QRect(QPoint(116, 3450), QPoint(4782, 3450)));
    // The cutting line comes between the copies.
    const qsizetype cut_at =
        std::find_if(p.items().begin(), p.items().end(),
                     [](const auto &i) { return i.kind == Kind::DottedLine; }) -
        p.items().begin();
    // The item drawn just before the cut is the first copy's last, at 3367, so the cut falls
    // between the copies and not after both.
    QCOMPARE(p.items()[cut_at - 1].y, 3270 + 97);

    // Masses of the first copy; the net band 110 below the tare row.
    EXPECT_TEXT(p, "Masa pojazdu:", 350, 1044, L);
    EXPECT_TEXT(p, "30000 kg", 2050, 1044, R);
    QCOMPARE(p.find_text("30000 kg")->font, (PageFont{9, true, false}));
    EXPECT_TEXT(p, "Masa ładunku:", 350, 1154 + 110, L);
    // Material at Y = 954 + 330 + 200, client 183 below without prices.
    EXPECT_TEXT(p, "Materiał: ", 350, 1484, L);
    // The client is 183 below the material, and its address 88 below that.
    EXPECT_TEXT(p, "Kontrahent: ", 350, 1667, L);
    EXPECT_TEXT(p, "ul. Kamienna 3", 950, 1755, L);
    // Times 183 below the last line, 88 apart, right edge 1850.
    EXPECT_TEXT(p, "2026-12-01, 08:00", 1850, 1938, R);
    EXPECT_TEXT(p, "35 min.", 1850, 2114, R);
    // The signatures are 183 under the last time row.
    EXPECT_TEXT(p, "Podpis kierowcy pojazdu:", 3350, 2297, C);
    // Footer: both lines as one, centred on 2500 in 8 pt.
    const QString footer =
        s.settings.Stopka_wydruku_linia1 + "; " + s.settings.Stopka_wydruku_linia2;
    EXPECT_TEXT(p, footer, 2500, 3285, C);
    QCOMPARE(p.find_text(footer)->font.points, 8);
    // The joined footer is drawn once in each copy.
    QCOMPARE(p.texts().count(footer), 2);
}

// The copies fit unless both every optional line and the axle table are drawn.
void TestDocumentLayout::two_in_one_fit_data()
{
    QTest::addColumn<bool>("crowded");
    QTest::addColumn<bool>("axles");
    QTest::addColumn<bool>("fits");
    QTest::newRow("plain with one axle") << false << true << true;
    QTest::newRow("every line, prices, no axles") << true << false << true;
    QTest::newRow("every line and axles") << true << true << false;
}

void TestDocumentLayout::two_in_one_fit()
{
    QFETCH(bool, crowded);
    QFETCH(bool, axles);
    Sheet s;
    if (crowded) {
        w_record &r = s.print.record;
        r.transport_name = "Trans-Pol";
        r.city = "Opole";
        r.info = "pilne";
        r.box_name = "paleta";
        r.weight_dirty = 500;
    }
    // One axle in each weighing is enough for the table, so only the third draw flag decides
    // axle_table.
    s.print.axles = AxleData::of({10000, {6000}}, {10000, {6000}});
    s.draw({true, true, axles});
    QFETCH(bool, fits);
    QCOMPARE(s.outcome.fits, fits);
    // The axle table is still reported when the copies no longer fit, as the last row expects.
    QCOMPARE(s.outcome.axle_table, axles);
}

QTEST_GUILESS_MAIN(TestDocumentLayout)
#include "tst_document_layout.moc"
