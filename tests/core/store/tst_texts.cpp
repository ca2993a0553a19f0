/*
 * Table-driven checks of the store's text helpers: masses written with a given number of decimals,
 * number and date-time parsing, the Polish upper-case rule and the filter that ignores case and
 * marks. Each *_data slot lays out rows with named columns, and the slot of the same name fetches
 * them and compares one call's result per row. A new case is therefore only a new row with the
 * same columns. The round-trip slot ties datetime_text and parse_datetime together, and the filter
 * slot holds text_filter_match and the filter_key containment test to the same answer on every
 * row.
 */
#include "core/store/text_filter.h"
#include "core/store/texts.h"

#include <QTest>

class TestTexts : public QObject
{
    Q_OBJECT
private slots:
    void mass_text_data();
    void mass_text();
    void parse_number_data();
    void parse_number();
    void parse_datetime_data();
    void parse_datetime();
    void datetime_round_trip();
    void polish_upper_rule();
    void filter_ignores_case_and_marks_data();
    void filter_ignores_case_and_marks();
};

void TestTexts::mass_text_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 decimals rounded") << 12345.678 << 2 << "12345.68";
    // The rows expect eight significant digits at most, with later ones shown as 0: 1234567.891
    // keeps 1234567.9 and is written 1234567.90, and 123456789 is written 123456790.
    QTest::newRow("8 digits then 2 decimals") << 1234567.891 << 2 << "1234567.90";
    QTest::newRow("whole kg") << 14200.0 << 0 << "14200";
    QTest::newRow("half away from zero") << 2.5 << 0 << "3";
    QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3";
    // 2.675 has no exact double and is stored just under the half, yet the row expects 2.68, so
    // rounding goes by the decimal text as typed and not by the binary value.
    QTest::newRow("decimal half as typed") << 2.675 << 2 << "2.68";
    QTest::newRow("negative") << -12.5 << 1 << "-12.5";
    // -0.0004 rounds to zero at three decimals, and the row demands that no minus sign is left in
    // front of the zero.
    QTest::newRow("negative rounding to zero has no sign") << -0.0004 << 3 << "0.000";
    QTest::newRow("zero with decimals") << 0.0 << 3 << "0.000";
    QTest::newRow("beyond 8 digits shown as 0") << 123456789.0 << 0 << "123456790";
    // 99999999.5 rounds half away from zero to 100000000, a ninth digit, and the row expects that
    // carry to be kept.
    QTest::newRow("carry past 8 digits") << 99999999.5 << 0 << "100000000";
    QTest::newRow("8 digit cut with 3 decimals") << 98765.43219 << 3 << "98765.432";
    QTest::newRow("Mg with 3 decimals") << 14.2 << 3 << "14.200";
    QTest::newRow("small fraction") << 0.05 << 1 << "0.1";
    QTest::newRow("money") << 15252.0 << 2 << "15252.00";
}

void TestTexts::mass_text()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The leading :: reaches the free function, because the slot of the same name hides it inside
    // the class; parse_number and parse_datetime below are called the same way.
    QCOMPARE(::mass_text(value, decimals), text);
}

void TestTexts::parse_number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("negative") << "-0012,5" << true << -12.5;
    QTest::newRow("plus") << "+001500" << true << 1500.0;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("two points") << "1.234.5" << false << 0.0;
    QTest::newRow("grouping") << "1 234" << false << 0.0;
    QTest::newRow("letters") << "OL" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("unit after") << "12kg" << false << 0.0;
}

void TestTexts::parse_number()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = -999;
    QCOMPARE(::parse_number(text, &v), ok);
    // v starts at -999, so a parse that reports true without storing a value fails the comparison;
    // when the row expects false, the value column is filler and is not looked at.
    if (ok)
        QCOMPARE(v, value);
}

void TestTexts::parse_datetime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "2011-03-15, 08:05:09" << true;
    // Only the digit positions are read, so any character may stand between the parts; every part
    // must still have its full count of digits, as the one-digit month and blank-in-a-part rows
    // show.
    QTest::newRow("separators not looked at") << "2011/03/15; 08.05.09" << true;
    QTest::newRow("leap day") << "2012-02-29, 23:59:59" << true;
    QTest::newRow("no leap day") << "2011-02-29, 10:00:00" << false;
    QTest::newRow("hour 24") << "2011-03-15, 24:00:00" << false;
    QTest::newRow("one-digit month") << "2011-3-15, 08:05:09" << false;
    QTest::newRow("blank in a part") << "2011-03-15,  8:05:09" << false;
    QTest::newRow("short") << "2011-03-15, 08:05" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTexts::parse_datetime()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // Only the return value is compared here; whether the parsed time is right is checked by
    // datetime_round_trip.
    QDateTime dt;
    QCOMPARE(::parse_datetime(text, &dt), ok);
}

void TestTexts::datetime_round_trip()
{
    // A time in the spring-forward gap of Polish time must not move.
    const QDateTime t = make_datetime(2011, 3, 27, 2, 30, 0);
    QCOMPARE(datetime_text(t), QStringLiteral("2011-03-27, 02:30:00"));
    QDateTime back;
    QVERIFY(::parse_datetime(datetime_text(t), &back));
    QCOMPARE(back, t);
    // A null QDateTime gives an empty text rather than a formatted default.
    QCOMPARE(datetime_text(QDateTime()), QString());
}

void TestTexts::polish_upper_rule()
{
    QCOMPARE(polish_upper(QString::fromUtf8("łódź źrebię ąćęńśż abc")),
             QString::fromUtf8("ŁÓDŹ ŹREBIĘ ĄĆĘŃŚŻ ABC"));
    // Letters outside the rule stay as they are.
    QCOMPARE(polish_upper(QString::fromUtf8("ä1-")), QString::fromUtf8("ä1-"));
}

void TestTexts::filter_ignores_case_and_marks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("found");
    QTest::newRow("unmarked filter") << "Ślesin"
                                     << "slesin" << true;
    QTest::newRow("marked filter, unmarked text") << "Slesin"
                                                  << "ŚLESIN" << true;
    QTest::newRow("ł and Ł") << "Łódź"
                             << "lodz" << true;
    QTest::newRow("another language's marks") << "Müller"
                                              << "MULLER" << true;
    QTest::newRow("in the middle") << "PHU Żwirek Sp. z o.o."
                                   << "zwirek sp" << true;
    // An empty filter is found even in an empty text, since every string contains the empty one.
    QTest::newRow("empty filter") << ""
                                  << "" << true;
    QTest::newRow("other letters") << "Ślesin"
                                   << "slesim" << false;
    // Blanks are kept when comparing, so ABCBUD does not match Abc Bud.
    QTest::newRow("blanks count") << "Abc Bud"
                                  << "ABCBUD" << false;
}

void TestTexts::filter_ignores_case_and_marks()
{
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QFETCH(bool, found);
    // Both ways of filtering must give the row's answer, so the matcher and the key built for
    // containment tests cannot drift apart.
    QCOMPARE(text_filter_match(text, filter), found);
    QCOMPARE(filter_key(text).contains(filter_key(filter)), found);
}

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
