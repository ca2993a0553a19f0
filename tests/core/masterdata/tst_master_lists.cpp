// The rows of the clients, materials and vehicles windows: order, filter,
// the stock state and the stored tares.
#include "core/app/main_lists.h"
#include "core/masterdata/master_lists.h"
#include "core/masterdata/vehicle_tare.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects the client names in row order, so a single comparison checks both sorting and
// filtering.
QStringList names_of(const QList<ClientRow> &rows)
{
    QStringList out;
    for (const ClientRow &r : rows)
        out << r.client.name;
    return out;
}

} // namespace

// Every slot writes its files into one scratch folder, and cleanup empties it after each slot, so
// no file is carried into the next test.
class TestMasterLists : public QObject
{
    Q_OBJECT

    ScratchFolder dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // The trailing slash lets the DataFolder file names, such as pojazdy() and pojazdy_tara(), be
    // appended directly.
    DataFolder data() const { return DataFolder{dir.path() + QLatin1Char('/')}; }

private slots:
    void cleanup() { dir.empty(); }

    // The slot only demands that byte order of list_sort_key agrees with list_text_compare, both
    // ways round; the rows pick the hard cases: case, prefixes, digits, Polish letters, underscore
    // and a leading blank.
    void sort_key_orders_as_the_lists_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case of a to z") << "abc"
                                        << "ABD";
        QTest::newRow("same but case") << "Kowalski"
                                       << "KOWALSKI";
        QTest::newRow("prefix") << "Kow"
                                << "kowalski";
        QTest::newRow("digits before letters") << "9 Maja"
                                               << "Adam";
        QTest::newRow("Polish small after capital")
            << QString::fromUtf8("Ł") << QString::fromUtf8("ł");
        QTest::newRow("Polish after Latin") << "Zenon" << QString::fromUtf8("Źródło");
        QTest::newRow("underscore between cases") << "_x"
                                                  << "a";
        QTest::newRow("blank first") << " Z"
                                     << "A";
    }
    void sort_key_orders_as_the_lists()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The compare result may be any int, so only its sign is compared.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        const QByteArray ka = list_sort_key(a);
        const QByteArray kb = list_sort_key(b);
        // QByteArray < compares bytes, so the key must encode the whole list order.
        QCOMPARE(sign(ka < kb ? -1 : kb < ka ? 1 : 0), sign(list_text_compare(a, b)));
        // The reversed call catches a comparison that does not flip its sign when the arguments
        // swap.
        QCOMPARE(sign(kb < ka ? -1 : ka < kb ? 1 : 0), sign(list_text_compare(b, a)));
    }

    void clients_sorted_filtered_and_cut()
    {
        // Client lines hold name, address, short name, NIP, code, REGON and phone.
        const QString file = path("klient.txt");
        put_bytes(file,
                  lines_bytes({
                      QString::fromUtf8("zakład Łąka\tul. źródlana 4\tŁĄKA\t\t3\t\t"),
                      QString::fromUtf8("Alfa\tul. Polna 1\tALFA-SKRÓT-BARDZO-DŁUGI\t\t1\t\t"),
                      QString::fromUtf8("beta\tKalisz\tBETA\t\t2\t\t"),
                  }));
        QList<ClientRow> rows;
        QVERIFY(read_client_rows(file, {}, &rows).ok());
        // Sorted by name regardless of case, with the Polish "zakład" last.
        QCOMPARE(names_of(rows), (QStringList{"Alfa", "beta", QString::fromUtf8("zakład Łąka")}));
        // The short name is cut to 15 characters in the row's client.
        QCOMPARE(rows[0].client.shortname, QString::fromUtf8("ALFA-SKRÓT-BARD"));
        // The row keeps the line it came from, uncut.
        QVERIFY(rows[0].line.contains(QString::fromUtf8("BARDZO-DŁUGI")));
        // Cells come in the order code, short name, name, address, then the three remaining
        // fields.
        QCOMPARE(client_cells(rows[1].client),
                 (QStringList{"2", "BETA", "beta", "Kalisz", "", "", ""}));

        // Capitals typed find small letters in any field, Polish ones included.
        QVERIFY(read_client_rows(file, QString::fromUtf8("ŹRÓDL"), &rows).ok());
        QCOMPARE(names_of(rows), QStringList{QString::fromUtf8("zakład Łąka")});
        QVERIFY(read_client_rows(file, "XYZ", &rows).ok());
        QVERIFY(rows.isEmpty());
        // A missing file gives the Missing status instead of an empty list.
        QCOMPARE(read_client_rows(path("none.txt"), {}, &rows).status, Result::Missing);
    }

    // A stock below zero is BelowZero even when it is also under the minimum; a stock equal to the
    // minimum, 0 and 0 included, is AtMinimum.
    void material_state_and_cells_data()
    {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<int>("state");
        QTest::newRow("below zero") << "0"
                                    << "-5" << int(StockState::BelowZero);
        QTest::newRow("below zero under minimum") << "100"
                                                  << "-0.5" << int(StockState::BelowZero);
        QTest::newRow("at minimum") << "100"
                                    << "100" << int(StockState::AtMinimum);
        QTest::newRow("above minimum") << "100"
                                       << "101" << int(StockState::Normal);
        QTest::newRow("zero with zero minimum") << "0"
                                                << "0" << int(StockState::AtMinimum);
    }
    void material_state_and_cells()
    {
        QFETCH(QString, minimum);
        QFETCH(QString, stock);
        QFETCH(int, state);
        const QString file = path("material.txt");
        // Material lines hold name, minimum, stock, observed flag, net, VAT, gross, code and card
        // code.
        put_bytes(
            file,
            lines_bytes(
                {QStringLiteral("Piasek\t%1\t%2\tT\t10\t23\t12.3\tP1\t7").arg(minimum, stock)}));
        QList<MaterialRow> rows;
        QVERIFY(read_material_rows(file, {}, &rows).ok());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(int(rows[0].state), state);
        const QStringList cells = material_cells(rows[0].material, 3);
        QCOMPARE(cells[int(MaterialColumn::Observed)], QStringLiteral("T"));
        // Prices are shown with two decimals, so "10" and "12.3" become "10.00" and "12.30".
        QCOMPARE(cells[int(MaterialColumn::PriceNet)], QStringLiteral("10.00"));
        QCOMPARE(cells[int(MaterialColumn::PriceGross)], QStringLiteral("12.30"));
        // The expected masses are built with mass_text at three decimals, the argument given to
        // material_cells.
        QCOMPARE(cells[int(MaterialColumn::Minimum)], mass_text(minimum.toDouble(), 3));
        QCOMPARE(cells[int(MaterialColumn::Stock)], mass_text(stock.toDouble(), 3));
        QCOMPARE(cells[int(MaterialColumn::CardCode)], QStringLiteral("7"));
    }

    void material_line_without_numbers_is_listed_and_reported()
    {
        const QString file = path("material.txt");
        // The second file line has "dużo" where the stock should be.
        put_bytes(file, lines_bytes({"Żwir\t0\t50\tN\t5.00\tzw.\t5.00\t2\t1",
                                     "Piasek\t0\tdużo\tT\t10\t23\t12.3\tP1\t7"}));
        QList<MaterialRow> rows;
        QList<StoreError> problems;
        QVERIFY(read_material_rows(file, {}, &rows, &problems).ok());
        QCOMPARE(rows.size(), 2);
        // Sorting by name puts Piasek first; its unreadable stock is listed as 0.
        QCOMPARE(rows[0].material.name, QStringLiteral("Piasek"));
        QCOMPARE(rows[0].material.stock, 0.0);
        QCOMPARE(problems.size(), 1);
        // The problem keeps the line number in the file, counting from 1, and quotes the bad text.
        QCOMPARE(problems[0].line, 2);
        QVERIFY(problems[0].message.contains(QString::fromUtf8("dużo")));
    }

    void vehicle_tares_follow_the_tare_lookup()
    {
        // Vehicle lines hold registry, driver, client name, address, client code, NIP, short name,
        // REGON and card.
        put_bytes(data().pojazdy(),
                  lines_bytes({"PZ 2\tBeata\tFirma\tAdres\tK1\tNIP\tFI\tREG\tKARTA9",
                               "PZ 1\tAdam", // a line with only two fields
                               "PZ 3\tCezary\t\t\t\t\t\t\t"}));
        // Tare lines hold registry, trailer, tare and time; PZ 1 has three lines, the first with
        // no tare.
        put_bytes(
            data().pojazdy_tara(),
            lines_bytes({"PZ 1\t\t\t2026-01-01, 08:00:00", "PZ 1\t\t7000\t2026-02-01, 08:00:00",
                         "PZ 1\t\t7500\t2026-03-01, 08:00:00",
                         "PZ 2\tPRZYCZEPA\t12000\t2026-04-01, 08:00:00"}));
        QList<VehicleRow> rows;
        // The 1 is the number of decimals the tare is given with, as in "7000.0".
        QVERIFY(read_vehicle_rows(data(), {}, 1, &rows).ok());
        QCOMPARE(rows.size(), 3);
        // Rows are sorted by registry; the fields missing from the two-field line show as empty
        // cells.
        QCOMPARE(rows[0].cells(), (QStringList{"PZ 1", "Adam", "", "", "", "", "", "", "7000.0",
                                               "2026-01-01, 08:00:00", ""}));
        // The row keeps its line as read, without the missing fields added.
        QCOMPARE(rows[0].line, QStringLiteral("PZ 1\tAdam"));
        // Stored with a trailer only: the vehicle alone has no tare.
        QCOMPARE(rows[1].cells(), (QStringList{"PZ 2", "Beata", "K1", "FI", "Firma", "Adres", "NIP",
                                               "REG", "0.0", "", "KARTA9"}));
        // For every row the tare cells must equal what vehicle_tare_get and vehicle_tare_time_get
        // return with no trailer, so the list shows the same tare as those functions.
        for (const VehicleRow &r : rows) {
            const QString reg = r.line.section('\t', 0, 0);
            QCOMPARE(r.cell(VehicleColumn::Tare),
                     mass_text(vehicle_tare_get(data().pojazdy_tara(), reg, {}), 1));
            QCOMPARE(r.cell(VehicleColumn::TareTime),
                     vehicle_tare_time_get(data().pojazdy_tara(), reg, {}));
        }
        // The card number is searched like every other field.
        QVERIFY(read_vehicle_rows(data(), "KARTA9", 1, &rows).ok());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].cell(VehicleColumn::Registry), QStringLiteral("PZ 2"));
    }
};

QTEST_GUILESS_MAIN(TestMasterLists)
#include "tst_master_lists.moc"
