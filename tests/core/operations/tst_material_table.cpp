/*
 * Checks how one row of a material table is priced, and how a final weighing whose net is split
 * across such rows is stored or refused. Before each test, init writes a two-line material list
 * and opens a weighing at 30000 through the StoringStation fixture. final_form then builds the
 * form that finishes that open weighing. The stored case compares the exact bytes of the month
 * file, the per-material file and the material list. The refused cases take a snapshot of every
 * touched file first and require each one to be unchanged.
 */
#include "core/operations/queries.h"
#include "core/operations/store_weighing.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/material_table.h"
#include "support/core/storing_station.h"
#include "support/core/test_files.h"

#include <QFile>
#include <QTest>

// A final weighing whose net is split among several materials in a table.

namespace {

// Builds a row from code, name and mass only. Every other field keeps MaterialTableRow's default,
// so pricing fills the money fields later.
MaterialTableRow row(const char *code, const char *name, double mass)
{
    MaterialTableRow r;
    r.code = code;
    r.name = name;
    r.mass = mass;
    return r;
}

} // namespace

class TestMaterialTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void row_money_data();
    void row_money();
    void split_weighing_is_stored_as_entries();
    void refused_table_stores_nothing_data();
    void refused_table_stores_nothing();

private:
    WeighingForm final_form(double first, double second) const;

    StoringStation fx_;
    Station &st_ = fx_.station;
};

void TestMaterialTable::init()
{
    fx_.reset();
    // The third field is the stock. Both materials start at 1000 so the split test can see each
    // one grow by its own part.
    write_lines(st_.data.material(), {"A\t0\t1000\tT\t10.00\t23\t12.30\t1\t0",
                                      "B\t0\t1000\tT\t20.00\tzw.\t20.00\t2\t0"});
    // This open weighing at 30000 is the one that final_form finishes.
    fx_.put_open(30000);
}

void TestMaterialTable::row_money_data()
{
    QTest::addColumn<double>("mass");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("texts"); // net, VAT, gross as shown
    // Worked case: 8000 × 10.00 gives 80000.00 net, 23 percent of that is 18400.00, and the gross
    // is 98400.00.
    QTest::newRow("rate 23") << 8000.0 << 10.0 << "23"
                             << "80000.00 18400.00 98400.00";
    // An exempt rate gives no VAT: 7000 × 20.00 is 140000.00 both net and gross.
    QTest::newRow("exempt") << 7000.0 << 20.0 << "zw."
                            << "140000.00 0.00 140000.00";
    // 3 × 0.333 is 0.999, shown as 1.00; 8 percent of it is 0.0799, shown as 0.08; the gross
    // 1.0789 is shown as 1.08. A rate written with a percent sign still prices.
    QTest::newRow("rate with a sign") << 3.0 << 0.333 << "8%"
                                      << "1.00 0.08 1.08";
    // A zero mass prices to zeros rather than failing.
    QTest::newRow("no mass") << 0.0 << 10.0 << "23"
                             << "0.00 0.00 0.00";
}

void TestMaterialTable::row_money()
{
    QFETCH(double, mass);
    QFETCH(double, price);
    QFETCH(QString, vat);
    QFETCH(QString, texts);
    MaterialTableRow r = row("1", "A", mass);
    // Prices the row in place from the given price and rate text. Totals are compared through
    // money_text, so the check is on the two-decimal text that the files hold.
    price_table_row(&r, price, vat, 0);
    QCOMPARE(
        QStringList({money_text(r.total_net), money_text(r.total_vat), money_text(r.total_gross)})
            .join(' '),
        texts);
}

WeighingForm TestMaterialTable::final_form(double first, double second) const
{
    WeighingForm f;
    f.request.mode = WeighingMode::Final;
    f.request.open.weight_doc = "dw-1/2026";
    f.request.open.registry = "PKA 12345";
    f.request.open.time_in = "2026-12-12, 08:00:00";
    f.registry = "PKA 12345";
    f.weight_doc = "dw-1/2026";
    f.time_in = "2026-12-12, 08:00:00";
    f.time_out = "2026-12-12, 09:00:00";
    f.weight_in = mass_text(first, 0);
    f.weight_out = mass_text(second, 0);
    f.weight_net = mass_text(std::abs(first - second), 0);
    f.weight_dirty = "0";
    // The type is 1 when the second mass is heavier, otherwise 2. Here 30000 then 15000 gives 2,
    // the type that adds to stock below.
    f.type_shown = second > first ? 1 : 2;
    f.current_weight = second;
    f.operator_name = "Ola";
    f.vat = "23";
    return f;
}

void TestMaterialTable::split_weighing_is_stored_as_entries()
{
    // The material checks do not apply: the table names the materials.
    st_.settings.Blad_gdy_brak_material = true;
    // Finishes the open weighing from 30000 down to 15000, a net of 15000.
    WeighingForm f = final_form(30000, 15000);
    // Rows of 8000 and 7000 sum exactly to the 15000 net, so the table is accepted.
    f.material_table = {row("1", "A", 8000), row("2", "B", 7000)};
    // Fills each row's price and rate from the material list before storing.
    price_material_table(st_, &f.material_table);
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(r.entries.size(), 2);
    // One summary line goes to the month file with the masses of the whole visit and money summed
    // over the rows: 80000.00 + 140000.00 = 220000.00 net and 18400.00 + 0.00 VAT.
    QCOMPARE(file_bytes(st_.data.file("202612.txt")),
             QByteArray("PKA 12345\tdw-1/2026\t\t\t<wa\xBF"
                        "enie wielokrotne>\t\t\t2026-12-12, 08:00:00\t2026-12-12, 09:00:00\t"
                        "30000\t15000\t15000\t\t\tOla\t0.00\t0\t0.00\t220000.00\t18400.00\t"
                        "238400.00\t\t\t\t\t\t\t\t\t\t0\t\t\r\n"));
    // One line per row goes to the per-material file, with masses chained in table order: A from
    // 30000 to 22000 (8000), then B from 22000 to 15000 (7000).
    QCOMPARE(file_bytes(st_.data.file("202612_p.txt")),
             QByteArray("PKA 12345\tdw-1/2026\t\t\tA\t\t\t2026-12-12, 08:00:00\t2026-12-12, "
                        "09:00:00\t30000\t22000\t8000\t\t\tOla\t10.00\t23\t12.30\t80000.00\t"
                        "18400.00\t98400.00\t1\t\t\t\t\t\t\t\t\t0\t\t\r\n"
                        "PKA 12345\tdw-1/2026\t\t\tB\t\t\t2026-12-12, 08:00:00\t2026-12-12, "
                        "09:00:00\t22000\t15000\t7000\t\t\tOla\t20.00\tzw.\t20.00\t140000.00\t"
                        "0.00\t140000.00\t2\t\t\t\t\t\t\t\t\t0\t\t\r\n"));
    // Each material received its own part.
    QStringList stock;
    read_lines(st_.data.material(), &stock);
    // 1000 + 8000 = 9000 and 1000 + 7000 = 8000; every other field stays as written.
    QCOMPARE(stock, QStringList({"A\t0\t9000\tT\t10.00\t23\t12.30\t1\t0",
                                 "B\t0\t8000\tT\t20.00\tzw.\t20.00\t2\t0"}));
    // The open record leaves the yard file in the same store.
    QCOMPARE(file_bytes(st_.data.plac()), QByteArray());
}

void TestMaterialTable::refused_table_stores_nothing_data()
{
    QTest::addColumn<QString>("dirty");
    QTest::addColumn<double>("second_row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("portion"); // the visit had an intermediate weighing
    // 8000 + 6900 = 14900, which equals the 15000 net less the 100 deduction, so the table itself
    // balances and only the deduction is refused.
    QTest::newRow("deduction") << "100" << 6900.0
                               << QString::fromUtf8("Przy wyborze wielu materiałów nie można "
                                                    "wprowadzać masy opakowania/zanieczyszczeń!")
                               << false;
    // 8000 + 6000 leaves 1000 of the 15000 net unassigned.
    QTest::newRow("mass missing")
        << "0" << 6000.0
        << QString::fromUtf8("Brakująca masa jest różna od zera! Popraw tabelę materiałów")
        << false;
    // The rows sum to the net, so the refusal comes only from the intermediate-weighing line added
    // for this visit.
    QTest::newRow("visit weighed in portions")
        << "0" << 7000.0
        << QString::fromUtf8("Ważenie z ważeniami pośrednimi nie może mieć tabeli materiałów.")
        << true;
}

void TestMaterialTable::refused_table_stores_nothing()
{
    QFETCH(QString, dirty);
    QFETCH(double, second_row);
    QFETCH(QString, message);
    QFETCH(bool, portion);
    // An intermediate weighing of the same document and registry goes into the portions file
    // before the snapshots, so it is part of what must stay unchanged.
    if (portion)
        append_line(st_.data.plac_p(), "PKA 12345\tdw-1/2026\t\t\tC\t\t\t2026-12-12, 07:00:00\t"
                                       "2026-12-12, 08:00:00\t31000\t30000\t1000");
    // The snapshots are taken after all setup, so the comparisons below require the refused store
    // to write nothing at all.
    const QByteArray plac_p = file_bytes(st_.data.plac_p());
    const QByteArray plac = file_bytes(st_.data.plac());
    const QByteArray stock = file_bytes(st_.data.material());
    WeighingForm f = final_form(30000, 15000);
    f.weight_dirty = dirty;
    f.material_table = {row("1", "A", 8000), row("2", "B", second_row)};
    price_material_table(st_, &f.material_table);
    const StoreResult r = fx_.store(f);
    QCOMPARE(r.status, StoreResult::NotStored);
    QCOMPARE(store_result_text(st_.messages, r.error), message);
    QCOMPARE(file_bytes(st_.data.plac()), plac);
    QCOMPARE(file_bytes(st_.data.plac_p()), plac_p);
    QCOMPARE(file_bytes(st_.data.material()), stock);
    // The month file must not even be created.
    QVERIFY(!QFile::exists(st_.data.file("202612.txt")));
}

QTEST_GUILESS_MAIN(TestMaterialTable)
#include "tst_material_table.moc"
