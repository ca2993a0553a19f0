// The waste cards without an office suite: the cells a record card and a
// transfer card get from the monthly files, their file names, the numbering
// file shared by the stations, and a batch that skips, stops and is
// cancelled between cards.
#include "core/store/file_io.h"
#include "core/store/text_file.h"
#include "core/wastecards/card_numbering.h"
#include "core/wastecards/waste_card_batch.h"
#include "core/wastecards/waste_cards.h"

#include "support/core/report_data.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QtTest>

namespace {

using Cells = QMap<QPair<int, int>, QVariant>;

// Flattens a fill's cell list into a map keyed by (row, column) so expected cells can be compared
// as a whole. A cell written twice only raises a warning; insert replaces the earlier value, so
// the map holds the last write.
Cells cells_of(const OfficeFill &fill)
{
    Cells out;
    for (const OfficeCell &c : fill.cells) {
        if (out.contains({c.row, c.column}))
            qWarning("cell (%d, %d) written twice", c.row, c.column);
        out.insert({c.row, c.column}, c.value);
    }
    return out;
}

// The cells of rows first..last only.
Cells rows_of(const Cells &cells, int first, int last)
{
    Cells out;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.key().first >= first && it.key().first <= last)
            out.insert(it.key(), it.value());
    }
    return out;
}

// The note the record card puts beside each month's mass, and the material name that most
// weighings and cards here use.
const QString kAttached = QString::fromUtf8("wg. załącznika");
const QString kRubble = QString::fromUtf8("Gruz betonowy");

// Builds a finished two-pass weighing and gives it a client and a material. Name and short name
// are derived from the code, so client 7 becomes Klient 7 and K7; client() and the expected cells
// rely on that shape.
w_record waste(const QString &doc, const QString &registry, const QDateTime &time_out,
               double weight_in, double weight_out, const QString &client_code,
               const QString &material_code, const QString &material_name)
{
    w_record r = finished_weighing(doc, registry, time_out, weight_in, weight_out);
    r.client_code = client_code;
    r.client_name = QStringLiteral("Klient ") + client_code;
    r.client_shortname = QStringLiteral("K") + client_code;
    r.material_code = material_code;
    r.material_name = material_name;
    return r;
}

// Fills nothing, remembers every card it was handed; the card `fail_at`
// (from 1) fails to save.
struct Recorder
{
    // Every card handed to the writer, in order, including the one whose save failed.
    QList<OfficeFill> fills;
    // The fill is appended before this comparison, so the count is at least 1 and the default 0
    // never matches.
    int fail_at = 0;
    bool start_fails = false;

    // The first callable is the start check a batch makes, the second saves one card. Both capture
    // this, so the Recorder must outlive the batch call that uses its writer.
    CardWriter writer()
    {
        return {[this] {
                    return start_fails ? Result::failed(StoreError::of_file({}, "no suite"))
                                       : Result::done();
                },
                [this](const OfficeFill &fill) {
                    fills.append(fill);
                    if (int(fills.size()) == fail_at)
                        return Result::failed(StoreError::of_file(fill.target_path, "full"));
                    return Result::done();
                }};
    }
};

// A station whose data folder holds both card forms and the owner file; cards are written into the
// separate temporary folder target, so their paths can be checked against it.
struct CardsFixture : StationFixture
{
    QTemporaryDir target;

    CardsFixture()
    {
        station.operator_name = QStringLiteral("Ola");
        dir.put("WZOR_karty_ewidencji_odpadu.xls", "form");
        dir.put("WZOR_karty_przekazania_odpadu.xls", "form");
        // The owner file's lines; the owner cells expected below take its first, second and fifth
        // lines, so this file and those cells must change together.
        dir.put("wlasciciel.txt", lines_bytes({QString::fromUtf8("Składowisko Sp. z o.o."),
                                               QStringLiteral("ul. Polna 1"), "62-800 Kalisz",
                                               "Kalisz", "123456789"}));
    }
    TransferCardBatch transfer(int month, const QList<CardClient> &clients, bool aggregated = false)
    {
        // Every transfer batch here is for 2026, so the card numbers go to 2026_kpo_num.txt, which
        // numbers() reads back.
        return {2026, month, aggregated, clients, target.path()};
    }
    QByteArray numbers() const { return dir.get("2026_kpo_num.txt"); }
};

// Code, short name and name shaped the way waste() shapes them, so a client built here matches its
// weighings.
CardClient client(const QString &code)
{
    return {code, QStringLiteral("K") + code, QStringLiteral("Klient ") + code};
}

} // namespace

// Each slot builds its own CardsFixture, so the data folder, the target folder and the numbering
// file start fresh for every test.
class TestWasteCards : public QObject
{
    Q_OBJECT
private slots:
    void record_card_cells_data();
    void record_card_cells();
    void transfer_card_by_vehicle();
    void transfer_card_aggregated_and_parties();
    void clients_of_the_month();
    void month_limit_counts_every_weighing_and_tells();
    void file_names_data();
    void file_names();
    void numbering_of_a_client();
    void next_number_set_by_hand();
    void failed_numbering_write_data();
    void failed_numbering_write();
    void batch_skips_stops_and_cancels();
    void batch_refusals();
};

void TestWasteCards::record_card_cells_data()
{
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("scale"); // of a mass in the files: 1 for kg, 0.001 for Mg
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("handed_over");
    // 12500 kg received, 100 + 200 kg handed over: the sum must be what the
    // card shows for 0.3, which 0.1 + 0.2 in floating point is not.
    QTest::newRow("kilograms") << false << 0 << 1.0 << 12.5 << 0.3;
    // Both rows expect the cells 12.5 and 0.3, so the masses on the card do not depend on the unit
    // the files are kept in; only scale and decimals change how the same kilograms are stored.
    QTest::newRow("megagrams, 1 decimal") << true << 1 << 0.001 << 12.5 << 0.3;
}

void TestWasteCards::record_card_cells()
{
    QFETCH(bool, megagrams);
    QFETCH(int, decimals);
    QFETCH(double, scale);
    QFETCH(double, received);
    QFETCH(double, handed_over);
    CardsFixture f;
    f.station.settings.Masa_w_Mg = megagrams;
    f.station.settings.Ilosc_miejsc_dziesietnych = decimals;
    // Turns a kilogram mass into the unit the files use under this row's setting.
    const auto kg = [scale](double v) { return v * scale; };

    // March: 12500 received, 100 and 200 handed over, a single weighing and
    // another material that do not count. April: a visit of two materials
    // counts through its portions only.
    const QList<w_record> march = {
        waste("dw-1", "PO 1", make_datetime(2026, 3, 5, 9), kg(20000), kg(7500), "1", "17",
              kRubble),
        waste("dw-2", "PO 2", make_datetime(2026, 3, 6, 9), kg(5000), kg(5100), "2", "17", kRubble),
        waste("dw-3", "PO 2", make_datetime(2026, 3, 7, 9), kg(5000), kg(5200), "2", "17", kRubble),
        waste("dw-4", "PO 3", make_datetime(2026, 3, 8, 9), kg(9000), kg(1000), "1", "20",
              "Piasek"),
    };
    w_record single =
        single_weighing("dw-5", "PO 4", make_datetime(2026, 3, 9, 9), kg(9000), kg(1000));
    single.material_name = kRubble;
    // March's weighings go through record_lines with the row's decimals, so the file holds masses
    // as this setting would have stored them.
    f.dir.put("202603.txt", record_lines(QList<w_record>(march) << single, decimals));
    w_record visit =
        waste("dw-6", "PO 5", make_datetime(2026, 4, 2, 9), kg(30000), kg(10000), "1", "", "");
    w_record first = visit;
    first.weight_out = kg(29000);
    first.weight_net = kg(1000);
    first.material_name = kRubble;
    w_record second = visit;
    second.weight_in = kg(29000);
    second.weight_net = kg(19000);
    second.material_name = "Piasek";
    f.dir.put("202604.txt", record_lines({visit}, decimals));
    // The card's April row shows 1.0, the rubble portion alone: neither the visit's own 20000 net
    // nor the sand reaches it, and the portion counts although its material code is empty.
    f.dir.put("202604_p.txt", record_lines({first, second}, decimals));

    Recorder recorder;
    const CardBatchOutcome outcome = write_record_cards(
        f.station, {2026, {{"17/01", kRubble, 0}}, f.target.path()}, recorder.writer(), {});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(recorder.fills.size(), 1);
    const OfficeFill &fill = recorder.fills.first();
    QCOMPARE(fill.template_path, f.dir.data_file("WZOR_karty_ewidencji_odpadu.xls"));
    // The slash of 17/01 cannot stand in a file name and is written as @, the rule file_names
    // checks.
    QCOMPARE(fill.target_path, f.target.path() + "/KEO_2026_17@01.xls");
    QCOMPARE(fill.inserted_rows, 0);

    const Cells cells = cells_of(fill);
    const Cells head{{{3, 21}, 2026},
                     {{3, 16}, QStringLiteral("17/01/2026")},
                     {{6, 9}, QStringLiteral("17/01")},
                     {{7, 9}, kRubble},
                     {{9, 7}, QString::fromUtf8("Składowisko Sp. z o.o.")}};
    QCOMPARE(rows_of(cells, 1, 21), head);
    // Every other month's row is left as the form has it.
    const Cells months{{{24, 8}, received},   {{24, 10}, kAttached},      {{24, 16}, handed_over},
                       {{24, 18}, kAttached}, {{24, 20}, QString("Ola")}, {{25, 8}, 1.0},
                       {{25, 10}, kAttached}, {{25, 20}, QString("Ola")}};
    // Rows 22 to 33 are the twelve months, March at row 24 and April at 25, which is row 21 plus
    // the month. March received 12500 kg and handed over 100 + 200, shown as 12.5 and 0.3 with the
    // note and the operator beside them; April has no handed-over cells.
    QCOMPARE(rows_of(cells, 22, 33), months);
    // The size check proves that no cell outside the head and the month rows was written.
    QCOMPARE(cells.size(), head.size() + months.size());
}

void TestWasteCards::transfer_card_by_vehicle()
{
    CardsFixture f;
    // Client 7 brings material 17 in two vehicles: PO 2 twice, PO 1 once;
    // its other material and another client's load are other cards.
    w_record a =
        waste("dw-1", "PO 2", make_datetime(2026, 3, 5, 9), 20000, 8000, "7", "17", kRubble);
    a.transport_name = QString::fromUtf8("Przewóz Sp.");
    a.transport_address = "ul. Drogowa 2";
    a.transport_regon = "555";
    w_record b =
        waste("dw-2", "PO 1", make_datetime(2026, 3, 6, 9), 15000, 5000, "7", "17", kRubble);
    b.client_address = "ul. Klienta 7";
    b.client_regon = "777";
    w_record c =
        waste("dw-3", "PO 2", make_datetime(2026, 3, 20, 9), 12000, 11000, "7", "17", kRubble);
    w_record other =
        waste("dw-4", "PO 9", make_datetime(2026, 3, 21, 9), 12000, 2000, "8", "17", kRubble);
    w_record sand =
        waste("dw-5", "PO 2", make_datetime(2026, 3, 22, 9), 12000, 2000, "7", "20", "Piasek");
    f.dir.put("202603.txt", record_lines({a, b, c, other, sand}));

    Recorder recorder;
    const CardBatchOutcome outcome =
        write_transfer_cards(f.station, f.transfer(3, {client("7")}), recorder.writer(), {});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    // Client 8's load is not for this client, so it makes no card of its own here.
    QCOMPARE(recorder.fills.size(), 2); // materials 17 and 20, in the order they came
    const OfficeFill &fill = recorder.fills.first();
    // Transfer cards go into a folder named after the client's name; the file name holds
    // year-month, client code and material code.
    QCOMPARE(fill.target_path, f.target.path() + "/Klient 7/KPO_2026-3_7_17.xls");
    // Row 18 is the form's row for one vehicle; the second vehicle needs one inserted row below
    // it.
    QCOMPARE(fill.template_row, 18);
    QCOMPARE(fill.inserted_rows, 1);
    const Cells cells = cells_of(fill);
    // PO 2 brought 12000 + 1000 kg on two days, shown as 13.0 with the month as its date; PO 1
    // came once with 10000 kg, so its row shows 10.0 and that day's date. The vehicles keep the
    // order of their first weighing.
    const Cells vehicles{{{18, 12}, 13.0},
                         {{18, 4}, QStringLiteral("2026-3")},
                         {{18, 17}, QStringLiteral("PO 2")},
                         {{19, 12}, 10.0},
                         {{19, 4}, QStringLiteral("2026-03-06")},
                         {{19, 17}, QStringLiteral("PO 1")}};
    QCOMPARE(rows_of(cells, 17, 30), vehicles);
    // Received only: the client hands over, so it fills the left block;
    // each text comes from the first weighing that has it.
    const Cells rest{{{3, 16}, 1},
                     {{3, 21}, 2026},
                     {{7, 1}, QStringLiteral("Klient 7")},
                     {{9, 1}, QStringLiteral("ul. Klienta 7")},
                     {{11, 6}, QStringLiteral("777")},
                     {{7, 16}, QString::fromUtf8("Składowisko Sp. z o.o.")},
                     {{9, 16}, QStringLiteral("ul. Polna 1")},
                     {{11, 20}, QStringLiteral("123456789")},
                     {{7, 9}, QString::fromUtf8("Przewóz Sp.")},
                     {{9, 9}, QStringLiteral("ul. Drogowa 2")},
                     {{11, 13}, QStringLiteral("555")},
                     {{16, 4}, QStringLiteral("17")},
                     {{16, 12}, kRubble}};
    QCOMPARE(rows_of(cells, 1, 16), rest);
    QCOMPARE(recorder.fills[1].target_path, f.target.path() + "/Klient 7/KPO_2026-3_7_20.xls");
    // The second card, for material 20, is numbered 2, so one client's numbers run on across
    // materials.
    QCOMPARE(cells_of(recorder.fills[1]).value({3, 16}), QVariant(2));
}

void TestWasteCards::transfer_card_aggregated_and_parties()
{
    CardsFixture f;
    // Client 7 takes 9000 away and brings 1000: the owner hands over.
    f.dir.put(
        "202603.txt",
        record_lines(
            {waste("dw-1", "PO 2", make_datetime(2026, 3, 5, 9), 4000, 13000, "7", "17", kRubble),
             waste("dw-2", "PO 1", make_datetime(2026, 3, 6, 9), 3000, 2000, "7", "17", kRubble)}));
    Recorder recorder;
    QVERIFY(
        write_transfer_cards(f.station, f.transfer(3, {client("7")}, true), recorder.writer(), {})
            .ok());
    QCOMPARE(recorder.fills.size(), 1);
    const OfficeFill &fill = recorder.fills.first();
    // An aggregated card has the KPOz prefix in place of KPO.
    QCOMPARE(fill.target_path, f.target.path() + "/Klient 7/KPOz_2026-3_7_17.xls");
    QCOMPARE(fill.inserted_rows, 0);
    const Cells cells = cells_of(fill);
    // One row for the whole month: only the 9000 kg taken away is shown, as 9.0, the date is the
    // zero-padded month, and the vehicle column holds a fixed text for several vehicles.
    const Cells row{{{18, 12}, 9.0},
                    {{18, 4}, QStringLiteral("2026-03")},
                    {{18, 17}, QString::fromUtf8("<różne>")}};
    QCOMPARE(rows_of(cells, 17, 30), row);
    // With the owner handing over, the owner's name, street and number fill the left block and the
    // client moves to the right one.
    QCOMPARE(cells.value({7, 1}), QVariant(QString::fromUtf8("Składowisko Sp. z o.o.")));
    QCOMPARE(cells.value({9, 1}), QVariant(QString("ul. Polna 1")));
    QCOMPARE(cells.value({11, 6}), QVariant(QString("123456789")));
    QCOMPARE(cells.value({7, 16}), QVariant(QString("Klient 7")));
}

void TestWasteCards::clients_of_the_month()
{
    CardsFixture f;
    w_record zb =
        waste("dw-1", "PO 1", make_datetime(2026, 3, 5, 9), 9000, 1000, "Z1", "17", kRubble);
    zb.client_name = QString::fromUtf8("żwirownia");
    w_record zb_renamed = zb;
    zb_renamed.client_name = QString::fromUtf8("Żwirownia Nowa");
    w_record abc =
        waste("dw-2", "PO 2", make_datetime(2026, 3, 6, 9), 9000, 1000, "A", "17", kRubble);
    abc.client_name = "Bud";
    w_record only_single =
        single_weighing("dw-3", "PO 3", make_datetime(2026, 3, 7, 9), 9000, 1000);
    only_single.client_code = "S";
    f.dir.put("202603.txt", record_lines({zb, abc, zb_renamed, only_single}));
    WasteMonth month;
    QVERIFY(read_waste_month(f.station.data, f.station.settings, 2026, 3, &month).ok());
    const QList<CardClient> clients = card_clients(month);
    // Client S has only a single weighing and gets no entry; Z1 is listed once although it has two
    // weighings under two names.
    QCOMPARE(clients.size(), 2);
    QCOMPARE(clients[0].code, QString("A"));
    QCOMPARE(clients[1].code, QString("Z1"));
    // The name of Z1's first weighing is kept, not the later rename.
    QCOMPARE(clients[1].name, QString::fromUtf8("żwirownia"));
    QVERIFY(card_client_matches(clients[1], QString::fromUtf8("ŻWI")));
    // kz1 finds the short name KZ1 whatever the case, so short names are matched as well as names.
    QVERIFY(card_client_matches(clients[1], "kz1"));
    QVERIFY(!card_client_matches(clients[0], QString::fromUtf8("ŻWI")));
}

// The limit of a month counts every finished weighing, not only those a
// card counts; what it leaves out is told, never a silently short card.
void TestWasteCards::month_limit_counts_every_weighing_and_tells()
{
    CardsFixture f;
    QList<w_record> records;
    // kMaxWeighings - 1 single weighings come first in time and take all but one place of the
    // limit. Of the three card weighings after them only the first fits, so weighings holds 1 and
    // left_out 2, though the singles never reach a card.
    for (int i = 0; i < WasteMonth::kMaxWeighings - 1; ++i)
        records << single_weighing(QStringLiteral("s-%1").arg(i), "PO 9",
                                   make_datetime(2026, 3, 1, 6).addSecs(i), 9000, 1000);
    for (int i = 0; i < 3; ++i)
        records << waste(QStringLiteral("dw-%1").arg(i), "PO 1", make_datetime(2026, 3, 20, 9 + i),
                         9000, 1000, "Z1", "17", kRubble);
    f.dir.put("202603.txt", record_lines(records));
    WasteMonth month;
    QVERIFY(read_waste_month(f.station.data, f.station.settings, 2026, 3, &month).ok());
    QCOMPARE(month.weighings.size(), 1);
    QCOMPARE(month.left_out, 2);
    const QString told = waste_month_cut_text(f.station.messages, month);
    QVERIFY2(told.contains("2026-03") && told.contains("10000") && told.contains(": 2 "),
             qPrintable(told));

    // The batch passes it on.
    Recorder recorder;
    const CardBatchOutcome outcome =
        write_transfer_cards(f.station, f.transfer(3, card_clients(month)), recorder.writer(), {});
    // The cut text reaches the outcome unchanged and as its only warning.
    QCOMPARE(outcome.warnings, QStringList{told});

    // Within the limit nothing is told.
    records.remove(0, 2);
    f.dir.put("202603.txt", record_lines(records));
    QVERIFY(read_waste_month(f.station.data, f.station.settings, 2026, 3, &month).ok());
    QCOMPARE(month.weighings.size(), 3);
    QVERIFY(waste_month_cut_text(f.station.messages, month).isEmpty());
}

void TestWasteCards::file_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("record card") << record_card_file_name(2012, "PCV/12") << "KEO_2012_PCV@12.xls";
    QTest::newRow("transfer card")
        << transfer_card_file_name(2012, 3, "K:1", "17 01", false) << "KPO_2012-3_K@1_17 01.xls";
    QTest::newRow("aggregated") << transfer_card_file_name(2012, 11, "K1", "17", true)
                                << "KPOz_2012-11_K1_17.xls";
    // Each character this row lists is replaced by @, and the non-ASCII ż is kept.
    QTest::newRow("every refused character")
        << card_safe_name(QString::fromUtf8("a!b/c\\d?e>f<g,h\"i'j:kż"))
        << QString::fromUtf8("a@b@c@d@e@f@g@h@i@j@kż");
    // The quotes and the comma each become @, so "Bud", s.c. turns into @Bud@@ s.c., the closing
    // quote and the comma giving two in a row.
    QTest::newRow("client folder") << transfer_card_folder_name("\"Bud\", s.c.") << "@Bud@@ s.c.";
}

void TestWasteCards::file_names()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(name, expected);
}

void TestWasteCards::numbering_of_a_client()
{
    CardsFixture f;
    f.dir.put("202603.txt", record_lines({waste("dw-1", "PO 1", make_datetime(2026, 3, 5, 9), 9000,
                                                1000, QString::fromUtf8("Ż7"), "17", kRubble)}));
    f.dir.put("202604.txt", record_lines({waste("dw-2", "PO 1", make_datetime(2026, 4, 5, 9), 9000,
                                                1000, QString::fromUtf8("Ż7"), "20", "Piasek")}));
    const CardClient z7 = client(QString::fromUtf8("Ż7"));
    Recorder recorder;
    QVERIFY(write_transfer_cards(f.station, f.transfer(3, {z7}), recorder.writer(), {}).ok());
    QVERIFY(write_transfer_cards(f.station, f.transfer(4, {z7}), recorder.writer(), {}).ok());
    QVERIFY(write_transfer_cards(f.station, f.transfer(3, {z7}), recorder.writer(), {}).ok());
    QCOMPARE(recorder.fills.size(), 3);
    QCOMPARE(cells_of(recorder.fills[0]).value({3, 16}), QVariant(1));
    QCOMPARE(cells_of(recorder.fills[1]).value({3, 16}), QVariant(2));
    // Writing March again gives back its recorded 1 instead of taking 3, and adds no line to the
    // numbering file.
    QCOMPARE(cells_of(recorder.fills[2]).value({3, 16}), QVariant(1));
    // Windows-1250, TAB, CR LF; generating a card again records nothing.
    QCOMPARE(f.numbers(), QByteArray("3\t\xaf"
                                     "7\t17\t1\r\n4\t\xaf"
                                     "7\t20\t2\r\n"));
}

void TestWasteCards::next_number_set_by_hand()
{
    CardsFixture f;
    // Each line of the numbering file is month, client code, material code and number.
    f.dir.put("2026_kpo_num.txt", lines_bytes({"2\tK\t17\t1", "3\tK\t17\t2", "3\tK\t20\t3",
                                               "4\tK\t17\t4", "3\tL\t17\t1"}));
    int next = 0;
    QVERIFY(client_next_card_number(f.station.data, 2026, "K", &next).ok());
    // The next number is one more than the client's highest in any month or material, here 4 + 1;
    // L's lines do not count.
    QCOMPARE(next, 5);
    // Setting 10 from March drops K's lines of March and later and keeps February's and other
    // clients' lines. It appends a line whose number 9 is one less than the one asked for, so the
    // next number is again the highest plus 1.
    QVERIFY(set_next_card_number(f.station.data, 2026, 3, "K", 10).ok());
    QCOMPARE(f.numbers(), lines_bytes({"2\tK\t17\t1", "3\tL\t17\t1", "3\tK\tzmiana_num\t9"}));
    QVERIFY(client_next_card_number(f.station.data, 2026, "K", &next).ok());
    QCOMPARE(next, 10);

    // A new April card gets 10, March's cards new numbers after it; February
    // keeps its own.
    for (int m : {2, 3, 4})
        f.dir.put(QStringLiteral("2026%1.txt").arg(m, 2, 10, QLatin1Char('0')),
                  record_lines({waste("dw-1", "PO 1", make_datetime(2026, m, 5, 9), 9000, 1000, "K",
                                      "17", kRubble)}));
    Recorder recorder;
    for (int m : {4, 3, 2})
        QVERIFY(write_transfer_cards(f.station, f.transfer(m, {client("K")}), recorder.writer(), {})
                    .ok());
    QCOMPARE(cells_of(recorder.fills[0]).value({3, 16}), QVariant(10));
    QCOMPARE(cells_of(recorder.fills[1]).value({3, 16}), QVariant(11));
    // February's line survived the reset, so its card gets its old 1 back rather than a number
    // after 11.
    QCOMPARE(cells_of(recorder.fills[2]).value({3, 16}), QVariant(1));
}

void TestWasteCards::failed_numbering_write_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("message");
    QTest::newRow("scratch file") << int(file_io::FaultPlan::OpenCall) << write_error_text(30);
    QTest::newRow("taking the file's place")
        << int(file_io::FaultPlan::RenameCall) << write_error_text(31);
}

void TestWasteCards::failed_numbering_write()
{
    QFETCH(int, call);
    QFETCH(QString, message);
    // Only the start both messages share is checked here; the full text is compared with the
    // outcome below.
    QVERIFY(message.contains(QString::fromUtf8("Błąd zapisu do pliku (3")));
    CardsFixture f;
    f.dir.put("2026_kpo_num.txt", lines_bytes({"3\tK\t20\t1"}));
    f.dir.put("202603.txt", record_lines({waste("dw-1", "PO 1", make_datetime(2026, 3, 5, 9), 9000,
                                                1000, "K", "17", kRubble)}));
    Recorder recorder;
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::Call(call);
    plan.at_call = 1;
    // The fault hits the chosen kind of call from its first use and keeps failing on every later
    // one.
    plan.persistent = true;
    file_io::set_fault_plan(plan);
    const CardBatchOutcome outcome =
        write_transfer_cards(f.station, f.transfer(3, {client("K")}), recorder.writer(), {});
    // The plan is cleared right after the batch, so nothing after it runs under the fault.
    file_io::clear_fault_plan();
    QCOMPARE(outcome.error, message);
    QVERIFY(recorder.fills.isEmpty()); // no card without its number recorded
    // The numbering file keeps its one old line: the failed write left it as it was.
    QCOMPARE(f.numbers(), lines_bytes({"3\tK\t20\t1"}));

    // The hand-set number fails the same way.
    file_io::set_fault_plan(plan);
    const Result set = set_next_card_number(f.station.data, 2026, 3, "K", 5);
    file_io::clear_fault_plan();
    QVERIFY(set.failed());
    // The hand-set path gives the same text once its error goes through the station's messages.
    QCOMPARE(f.station.messages.text(set.error), message);
    QCOMPARE(f.numbers(), lines_bytes({"3\tK\t20\t1"}));
}

void TestWasteCards::batch_skips_stops_and_cancels()
{
    CardsFixture f;
    QList<w_record> march;
    for (const char *code : {"A", "B", "C", "D"}) {
        march << waste(QStringLiteral("dw-%1").arg(code), "PO 1", make_datetime(2026, 3, 5, 9),
                       9000, 1000, code, "17", kRubble);
    }
    f.dir.put("202603.txt", record_lines(march));
    // Client B's folder cannot be made: a file stands in its place.
    put_bytes(f.target.path() + "/Klient B", "x");

    Recorder recorder;
    // Fills are counted from 1: A's card is the first fill and C's the second, so C's save fails.
    recorder.fail_at = 2; // the third client's card (B was skipped)
    QStringList skipped;
    QList<int> progress;
    CardBatchEvents events;
    events.skipped = [&](const QString &text) { skipped << text; };
    // Each progress call is packed as done * 10 + total, so 4, 14 and 24 read as 0, 1 and 2 of 4
    // cards done.
    events.progress = [&](int done, int total) { progress << done * 10 + total; };
    const CardBatchOutcome stopped = write_transfer_cards(
        f.station, f.transfer(3, {client("A"), client("B"), client("C"), client("D")}),
        recorder.writer(), events);
    // B's folder failure is only reported through skipped, and the batch goes on to C.
    QCOMPARE(skipped, QStringList{QString::fromUtf8("Błąd podczas tworzenia pliku: ") +
                                  f.target.path() + "/Klient B/KPO_2026-3_B_17.xls"});
    // C's failed save ends the whole batch with that error, so D is never handed over.
    QCOMPARE(stopped.error, QString::fromUtf8("Błąd zapisu do pliku: ") + f.target.path() +
                                "/Klient C/KPO_2026-3_C_17.xls");
    // written lists only the cards that were saved, neither B's nor C's.
    QCOMPARE(stopped.written, QStringList{f.target.path() + "/Klient A/KPO_2026-3_A_17.xls"});
    QCOMPARE(progress, (QList<int>{4, 14, 24}));
    QCOMPARE(recorder.fills.size(), 2); // D never started
    // C's number went back: only A holds one.
    QCOMPARE(f.numbers(), lines_bytes({"3\tA\t17\t1"}));

    // Cancelled after the first card: it stays, nothing else is written.
    Recorder second;
    int asked = 0;
    // The callback returns false on its first call and true from the second, so the second record
    // card is never started.
    events.cancelled = [&] { return ++asked > 1; };
    const CardBatchOutcome cancelled = write_record_cards(
        f.station, {2026, {{"1", kRubble, 0}, {"2", "Piasek", 0}}, f.target.path()},
        second.writer(), events);
    QVERIFY(cancelled.ok());
    QVERIFY(cancelled.cancelled);
    // Code 1 has no character to replace, and record cards go straight into the target folder with
    // no client subfolder.
    QCOMPARE(cancelled.written, QStringList{f.target.path() + "/KEO_2026_1.xls"});
    QCOMPARE(second.fills.size(), 1);
}

void TestWasteCards::batch_refusals()
{
    CardsFixture f;
    Recorder recorder;
    // The start check fails, so the batch refuses before any card is handed over.
    recorder.start_fails = true;
    const CardBatchOutcome no_suite = write_record_cards(
        f.station, {2026, {{"1", kRubble, 0}}, f.target.path()}, recorder.writer(), {});
    QCOMPARE(no_suite.error, QString::fromUtf8("Błąd! Brak zainstalowanego programu Excel."));
    QVERIFY(recorder.fills.isEmpty());

    // start_fails is still set, yet the missing transfer form is what gets reported, with the
    // form's full path.
    QFile::remove(f.dir.data_file("WZOR_karty_przekazania_odpadu.xls"));
    const CardBatchOutcome no_form =
        write_transfer_cards(f.station, f.transfer(3, {client("A")}), recorder.writer(), {});
    QCOMPARE(no_form.error, QString::fromUtf8("Błąd! Brak pliku ze wzorem raportu \"") +
                                f.dir.data_file("WZOR_karty_przekazania_odpadu.xls") + "\".");
}

QTEST_GUILESS_MAIN(TestWasteCards)
#include "tst_waste_cards.moc"
