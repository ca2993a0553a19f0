/*
 * Tests the weighing arithmetic. compute_net takes reference and other masses, a type and two
 * texts (packaging deduction and impurity percent) and returns the deduction, the net and an error
 * code. compute_money takes price and VAT texts and an optional net mass and returns a status and
 * four money values, shown here through money_text. stock_change gives the signed stock movement.
 * Results are compared only for rows whose error or status marks them as computed.
 */
#include "core/store/texts.h"
#include "core/weighing/weighing_values.h"

#include <QTest>

class TestWeighingValues : public QObject
{
    Q_OBJECT
private slots:
    void net_data();
    void net();
    void money_data();
    void money();
    void stock_change_sign_data();
    void stock_change_sign();
};

void TestWeighingValues::net_data()
{
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("other");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("error");
    QTest::addColumn<double>("expected_deduction");
    QTest::addColumn<double>("expected_net");
    // Type 0 subtracts the packaging text as a mass. The net is the absolute difference, so
    // loading (14200 against 40200) also gives 26000. Example: 25000 - 10000 - 100 = 14900, and a
    // comma decimal "12,5" gives 14987.5. A blank field counts as 0.
    QTest::newRow("unloading") << 32460.0 << 14200.0 << 0 << ""
                               << "" << 0 << 0.0 << 18260.0;
    QTest::newRow("loading is absolute") << 14200.0 << 40200.0 << 0 << "0"
                                         << "" << 0 << 0.0 << 26000.0;
    QTest::newRow("packaging") << 25000.0 << 10000.0 << 0 << "100"
                               << "" << 0 << 100.0 << 14900.0;
    QTest::newRow("packaging with comma") << 25000.0 << 10000.0 << 0 << "12,5"
                                          << "" << 0 << 12.5 << 14987.5;
    QTest::newRow("blank packaging is 0") << 25000.0 << 10000.0 << 0 << "  "
                                          << "" << 0 << 0.0 << 15000.0;
    // Type 1 deducts a whole percent of the difference: 2% of 15000 is 300, leaving 14700. The
    // packaging field is then ignored, even "x".
    QTest::newRow("impurity 2 percent") << 20000.0 << 5000.0 << 1 << ""
                                        << "2" << 0 << 300.0 << 14700.0;
    QTest::newRow("impurity ignores packaging field") << 20000.0 << 5000.0 << 1 << "x"
                                                      << "" << 0 << 0.0 << 15000.0;
    // Error 1 is an unreadable packaging text; error 2 is a percent that is not whole, such as
    // "2.5".
    QTest::newRow("packaging not a number") << 20000.0 << 5000.0 << 0 << "1x"
                                            << "" << 1 << 0.0 << 0.0;
    QTest::newRow("percent not whole") << 20000.0 << 5000.0 << 1 << ""
                                       << "2.5" << 2 << 0.0 << 0.0;
}

// Deduction and net are compared only when no error is expected.
void TestWeighingValues::net()
{
    QFETCH(double, reference);
    QFETCH(double, other);
    QFETCH(int, type);
    QFETCH(QString, deduction);
    QFETCH(QString, percent);
    QFETCH(int, error);
    QFETCH(double, expected_deduction);
    QFETCH(double, expected_net);
    const NetResult r = compute_net({reference, other, type, deduction, percent});
    QCOMPARE(int(r.error), error);
    if (error == 0) {
        QCOMPARE(r.deduction, expected_deduction);
        QCOMPARE(r.net, expected_net);
    }
}

// Rows with texts expect status 2; status 0 means no price and 1 a price that is not a number.
// Example at 23%: gross price 12.4 × 1.23 = 15.252, shown as 15.25. Net value 12400, VAT 2852,
// gross value 12400 + 2852 = 15252, not 15.25 × 1000. "zw." and the non-whole "8%" both give VAT
// 0. Without a net mass only the gross price is computed.
void TestWeighingValues::money_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<bool>("has_net");
    QTest::addColumn<double>("net");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts"); // gross price, net value, VAT, gross value
    QTest::newRow("12.4 x 1000 at 23")
        << "12.4"
        << "23" << true << 1000.0 << 2 << QStringList{"15.25", "12400.00", "2852.00", "15252.00"};
    QTest::newRow("exempt") << "10"
                            << "zw." << true << 500.0 << 2
                            << QStringList{"10.00", "5000.00", "0.00", "5000.00"};
    QTest::newRow("rate not a whole number")
        << "10"
        << "8%" << true << 1.0 << 2 << QStringList{"10.00", "10.00", "0.00", "10.00"};
    QTest::newRow("no net yet") << "12,4"
                                << "23" << false << 0.0 << 2
                                << QStringList{"15.25", "0.00", "0.00", "0.00"};
    // Each value is rounded on its own: net 0.99, VAT 0.2277 shown as 0.23, gross 0.99 + 0.23 =
    // 1.22, while 0.41 × 3 would give 1.23.
    QTest::newRow("each value rounded alone")
        << "0.33"
        << "23" << true << 3.0 << 2 << QStringList{"0.41", "0.99", "0.23", "1.22"};
    QTest::newRow("no price") << ""
                              << "23" << true << 1000.0 << 0 << QStringList{};
    QTest::newRow("price not a number") << "1a"
                                        << "23" << true << 1000.0 << 1 << QStringList{};
}

void TestWeighingValues::money()
{
    QFETCH(QString, price);
    QFETCH(QString, vat);
    QFETCH(bool, has_net);
    QFETCH(double, net);
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    const MoneyResult r =
        compute_money(price, vat, has_net ? std::optional<double>(net) : std::nullopt);
    QCOMPARE(int(r.status), status);
    if (status == MoneyResult::Computed) {
        QCOMPARE((QStringList{money_text(r.price_gross), money_text(r.total_net),
                              money_text(r.total_vat), money_text(r.total_gross)}),
                 texts);
    }
}

void TestWeighingValues::stock_change_sign_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("deduction");
    QTest::addColumn<double>("change");
    // Received is first − second − deduction: 25000 − 10000 − 100 = 14900. Issued gives the same
    // size with a minus sign, −(15000 − 100), so the deduction always shrinks the movement.
    QTest::newRow("received") << 25000.0 << 10000.0 << 100.0 << 14900.0;
    QTest::newRow("issued") << 10000.0 << 25000.0 << 100.0 << -14900.0;
    QTest::newRow("no difference") << 10000.0 << 10000.0 << 0.0 << 0.0;
}

void TestWeighingValues::stock_change_sign()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(double, deduction);
    QFETCH(double, change);
    QCOMPARE(stock_change(first, second, deduction), change);
}

QTEST_GUILESS_MAIN(TestWeighingValues)
#include "tst_weighing_values.moc"
