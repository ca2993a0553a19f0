/*
 * Tests the record line: 33 tab-separated fields that format_record writes from a w_record with a
 * chosen number of mass decimals. parse_record reads such a line from text, while
 * parse_record_bytes reads its Windows-1250 bytes, optionally sharing texts through a
 * RecordTextPool and taking only the texts named in a RecordFields mask. The tests check that text
 * and bytes read alike, and that a record reused line after line reads like a fresh one. They also
 * cover how optional numbers become empty fields, how masses and money are rounded and read
 * exactly, which field an unreadable line names, how texts are cut to width, and how the weighing
 * type is derived.
 */
#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/record.h"
#include "core/store/texts.h"

#include <QRandomGenerator>
#include <QtTest>

#include <charconv>
#include <cmath>

namespace {

// Every field gets a value that differs from its default, and the texts carry Polish letters, so a
// dropped, swapped or badly encoded field shows in any comparison.
w_record full_record()
{
    w_record r;
    r.registry = QStringLiteral("WGM 1234");
    r.weight_doc = QStringLiteral("dw-17/2012");
    r.driver = QStringLiteral("Jan Łukasiewicz");
    r.info = QStringLiteral("uwagi");
    r.material_name = QStringLiteral("Żwir płukany");
    r.client_name = QStringLiteral("Przedsiębiorstwo Ściółka");
    r.client_address = QStringLiteral("ul. Źródlana 5, Łódź");
    r.time_in = make_datetime(2011, 3, 15, 8, 5, 9);
    r.time_out = make_datetime(2011, 3, 15, 9, 10, 11);
    r.weight_in = 25000;
    r.weight_out = 10000;
    // 14900 is not 25000 − 10000, yet kFullLine carries 14900: the net mass is written as stored,
    // not worked out again.
    r.weight_net = 14900;
    r.client_code = QStringLiteral("K7");
    r.client_nip = QStringLiteral("1234567890");
    r.operator_name = QStringLiteral("Ania");
    r.price_net = 12.5;
    r.vat = QStringLiteral("23");
    r.price_gross = 15.38;
    r.total_price_net = 186.25;
    r.total_vat = 42.84;
    r.total_price_gross = 229.09;
    r.material_code = QStringLiteral("M1");
    r.client_shortname = QStringLiteral("ŚCIÓŁKA");
    r.transport_name = QStringLiteral("Trans");
    r.transport_address = QStringLiteral("Adr");
    r.transport_nip = QStringLiteral("9876543210");
    r.transport_regon = QStringLiteral("123456785");
    r.client_regon = QStringLiteral("987654321");
    r.city = QStringLiteral("Kraków");
    r.box_name = QStringLiteral("paleta");
    r.weight_dirty = 100;
    r.registry2 = QStringLiteral("WGM 9X");
    r.update_info = QStringLiteral("2011-03-16 Ania");
    // weight_type is not one of the 33 fields. The round trip still compares equal because reading
    // derives 2 from weight_in 25000 being above weight_out 10000 at two different times.
    r.weight_type = 2;
    return r;
}

// Exactly what format_record(full_record(), 0) gives. Times read "2011-03-15, 08:05:09", masses
// have no decimals, and money always has two, so 12.5 becomes "12.50".
const QString kFullLine = QStringLiteral(
    "WGM 1234\tdw-17/2012\tJan Łukasiewicz\tuwagi\tŻwir płukany\tPrzedsiębiorstwo Ściółka\t"
    "ul. Źródlana 5, Łódź\t2011-03-15, 08:05:09\t2011-03-15, 09:10:11\t25000\t10000\t14900\t"
    "K7\t1234567890\tAnia\t12.50\t23\t15.38\t186.25\t42.84\t229.09\tM1\tŚCIÓŁKA\tTrans\tAdr\t"
    "9876543210\t123456785\t987654321\tKraków\tpaleta\t100\tWGM 9X\t2011-03-16 Ania");

// Field numbers start at 1. A line that is too short is padded with empty fields first, so
// with_field("a\tb", 4, "x") gives "a\tb\t\tx".
QString with_field(const QString &line, int number, const QString &value)
{
    QStringList f = split_fields(line);
    while (f.size() < number)
        f.append(QString());
    f[number - 1] = value;
    return f.join(QLatin1Char('\t'));
}

} // namespace

class TestRecord : public QObject
{
    Q_OBJECT

private slots:
    void full_record_round_trip()
    {
        const w_record r = full_record();
        QCOMPARE(format_record(r, 0), kFullLine);
        w_record back;
        QString reason;
        QVERIFY2(parse_record(kFullLine, &back, &reason), qPrintable(reason));
        QCOMPARE(back, r);
    }

    // Files are read from their Windows-1250 bytes, lists in memory from text;
    // both must split and read a line alike, whatever stands next to a tab.
    void bytes_and_text_read_alike_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("full") << kFullLine;
        // Only fields 1–20: the 13 trailing fields are missing entirely.
        QTest::newRow("20 fields") << split_fields(kFullLine).mid(0, 20).join(QLatin1Char('\t'));
        // Seven more tabs and "x" make 40 fields, seven past the last one read.
        QTest::newRow("40 fields") << kFullLine + QString(7, QLatin1Char('\t')) + "x";
        // Control characters and ‰ are put right next to each other in fields 3 and 4. The bytes
        // reader must still cut the fields only at the tab itself.
        QTest::newRow("bytes near the tab code") << with_field(
            with_field(kFullLine, 3, QStringLiteral("\x08‰\x08")), 4, QStringLiteral("‰\x19\x01"));
        QTest::newRow("tabs in a row") << with_field(kFullLine, 5, {}) + "\t\t";
        QTest::newRow("short fields") << with_field(with_field(kFullLine, 1, "A"), 2, "1");
    }
    void bytes_and_text_read_alike()
    {
        QFETCH(QString, line);
        w_record from_text, from_bytes;
        QVERIFY(parse_record(line, &from_text));
        // One pool for both parses of a row, so the second parse meets texts the first has already
        // stored.
        RecordTextPool pool;
        QVERIFY(parse_record_bytes(cp1250_encode(line), &from_bytes, nullptr, &pool));
        QCOMPARE(from_bytes, from_text);
        QCOMPARE(format_record(from_text, 0), format_record(from_bytes, 0));
        // A second line through the same pool shares texts but not values.
        w_record again;
        // Only field 6 changes. The driver text is the same as before, and the client name must
        // not be the pooled text from the first parse.
        QVERIFY(
            parse_record_bytes(cp1250_encode(with_field(line, 6, "Inny")), &again, nullptr, &pool));
        QCOMPARE(again.client_name, QStringLiteral("Inny"));
        QCOMPARE(again.driver, from_text.driver);
    }

    // A month is read into one record, line after line, with one pool: what
    // the line before left in it (texts, optional numbers, the weighing type)
    // must never show through in the next line, readable or not.
    void reused_record_reads_like_a_fresh_one_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<RecordFields>("texts");
        // A mask that keeps only the texts of fields 1 and 6.
        const RecordFields shown = record_field_bit(1) | record_field_bit(6);
        QTest::newRow("same line") << kFullLine << kAllRecordFields;
        QTest::newRow("empty texts and optional numbers")
            << with_field(with_field(with_field(with_field(kFullLine, 3, {}), 6, {}), 16, {}), 31,
                          {})
            << kAllRecordFields;
        QTest::newRow("other Polish texts")
            << with_field(with_field(kFullLine, 3, QStringLiteral("Źdźbło Ćma")), 29,
                          QStringLiteral("Łódź"))
            << kAllRecordFields;
        QTest::newRow("cut to width")
            << with_field(kFullLine, 1, QStringLiteral("ABCDEFGHIJKLMN")) << kAllRecordFields;
        QTest::newRow("short line")
            << split_fields(kFullLine).mid(0, 12).join(QLatin1Char('\t')) << kAllRecordFields;
        QTest::newRow("broken mass")
            << with_field(kFullLine, 11, QStringLiteral("1O000")) << kAllRecordFields;
        QTest::newRow("broken optional number")
            << with_field(kFullLine, 20, QStringLiteral("x")) << kAllRecordFields;
        QTest::newRow("broken time")
            << with_field(kFullLine, 8, QStringLiteral("2011-13-15")) << kAllRecordFields;
        QTest::newRow("empty line") << QString() << kAllRecordFields;
        QTest::newRow("a few texts") << kFullLine << shown;
        QTest::newRow("a few texts, other values")
            << with_field(kFullLine, 6, QStringLiteral("Inny")) << shown;
        QTest::newRow("no texts") << kFullLine << RecordFields(0);
    }
    // Parses a line once into a fresh record and once into a record that still holds the full
    // line, read through a pool. The result, the reason and the record must all match, even when
    // the line is unreadable. So no earlier text, optional number or weighing type may show
    // through.
    void reused_record_reads_like_a_fresh_one()
    {
        QFETCH(QString, line);
        QFETCH(RecordFields, texts);
        const QByteArray bytes = cp1250_encode(line);
        w_record fresh;
        QString fresh_reason;
        // The fresh parse has no pool, so any difference can only come from the reused state.
        const bool fresh_ok = parse_record_bytes(bytes, &fresh, &fresh_reason, nullptr, texts);

        RecordTextPool pool;
        w_record reused;
        QVERIFY(parse_record_bytes(cp1250_encode(kFullLine), &reused, nullptr, &pool));
        QString reason;
        QCOMPARE(parse_record_bytes(bytes, &reused, &reason, &pool, texts), fresh_ok);
        QCOMPARE(reason, fresh_reason);
        QCOMPARE(reused, fresh);
        // And back: the full line after this one is whole again.
        QVERIFY(parse_record_bytes(cp1250_encode(kFullLine), &reused, nullptr, &pool));
        QCOMPARE(reused, full_record());
    }

    void optional_numbers_are_empty_fields()
    {
        w_record r = full_record();
        // The time and every optional number are set to "none" so that each is written as an empty
        // field.
        r.time_out = QDateTime();
        r.price_net = r.price_gross = r.total_price_net = r.total_vat = r.total_price_gross =
            r.weight_dirty = w_record::kNone;
        const QString line = format_record(r, 0);
        // Fields 9, 16, 18, 19, 20, 21 and 31 are time_out, price_net, price_gross,
        // total_price_net, total_vat, total_price_gross and weight_dirty. Field 10, a mass that is
        // always present, stays "25000".
        for (int n : {9, 16, 18, 19, 20, 21, 31})
            QVERIFY2(field(line, n).isEmpty(), qPrintable(QString::number(n)));
        QCOMPARE(field(line, 10), QStringLiteral("25000"));

        w_record back;
        QVERIFY(parse_record(line, &back));
        QVERIFY(back.time_out.isNull());
        // Empty optional numbers read back as -1.0 and an empty time as a null time.
        QCOMPARE(back.price_net, -1.0);
        QCOMPARE(back.total_price_gross, -1.0);
        QCOMPARE(back.weight_dirty, -1.0);
    }

    void short_line_reads_trailing_fields_empty()
    {
        // Field 20 (total_vat) is the last one kept, so it still reads 42.84. From field 21 on,
        // numbers read as -1.0 and texts as empty.
        const QString line = split_fields(kFullLine).mid(0, 20).join(QLatin1Char('\t'));
        w_record r;
        QVERIFY(parse_record(line, &r));
        QCOMPARE(r.total_vat, 42.84);
        QCOMPARE(r.total_price_gross, -1.0);
        QCOMPARE(r.weight_dirty, -1.0);
        QVERIFY(r.material_code.isEmpty());
        QVERIFY(r.client_shortname.isEmpty());
        QVERIFY(r.update_info.isEmpty());
        QCOMPARE(r.client_name, QStringLiteral("Przedsiębiorstwo Ściółka"));
    }

    void text_after_the_last_field_is_ignored()
    {
        w_record r;
        // Two extra fields after field 33 are passed over, and update_info keeps only its own
        // field.
        QVERIFY(parse_record(kFullLine + QStringLiteral("\textra\tmore"), &r));
        QCOMPARE(r.update_info, QStringLiteral("2011-03-16 Ania"));
    }

    void number_texts_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        // Masses: fixed decimals, 8 significant digits, half away from zero.
        QTest::newRow("mass 0 decimals") << 0 << 25000.4 << 10 << "25000";
        QTest::newRow("mass 2 decimals") << 2 << 12345.678 << 10 << "12345.68";
        QTest::newRow("megagrams") << 3 << 25.34 << 10 << "25.340";
        QTest::newRow("mass 9 digits") << 3 << 123456.7891 << 10 << "123456.790";
        QTest::newRow("negative net") << 0 << -14900.5 << 12 << "-14901";
        QTest::newRow("deduction follows decimals") << 2 << 1.005 << 31 << "1.01";
        // Money: 2 decimals whatever the mass decimals.
        QTest::newRow("money 8 digits") << 0 << 1234567.891 << 16 << "1234567.90";
        QTest::newRow("money half up") << 3 << 2.675 << 19 << "2.68";
    }
    void number_texts()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(int, field);
        QFETCH(QString, text);
        w_record r = full_record();
        // Only the fields used by the rows are set; the rest keep full_record's values.
        switch (field) {
        case 10:
            r.weight_in = value;
            break;
        case 12:
            r.weight_net = value;
            break;
        case 16:
            r.price_net = value;
            break;
        case 19:
            r.total_price_net = value;
            break;
        case 31:
            r.weight_dirty = value;
            break;
        }
        // Written ::field because the fetched int named field hides the free function.
        QCOMPARE(::field(format_record(r, decimals), field), text);
    }

    void numbers_read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Each text is tried both in a mass field (11) and in a money field (18). Point and comma
        // both work as the decimal sign, and blanks around the number and a leading plus are
        // accepted.
        QTest::newRow("point") << "12345.68" << 12345.68;
        QTest::newRow("comma") << "12345,68" << 12345.68;
        QTest::newRow("negative comma") << "-0,5" << -0.5;
        QTest::newRow("whole") << "25000" << 25000.0;
        QTest::newRow("blanks around") << " 7.5 " << 7.5;
        QTest::newRow("plus sign") << "+3" << 3.0;
    }
    void numbers_read()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        w_record r;
        QString reason;
        QVERIFY2(parse_record(with_field(kFullLine, 11, text), &r, &reason), qPrintable(reason));
        QCOMPARE(r.weight_out, value);
        QVERIFY(parse_record(with_field(kFullLine, 18, text), &r, &reason));
        QCOMPARE(r.price_gross, value);
    }

    // Masses and money read from the bytes to the very same double as the
    // general conversion gives, whatever their digits and decimals.
    void numbers_read_exactly()
    {
        // The seed is fixed, so every run draws the same texts. The hand-picked ones cover
        // negative zero, a bare leading or trailing point, 2^53+1, more digits than a double
        // holds, and leading zeros.
        QRandomGenerator random(7);
        QList<QByteArray> texts = {"0.1",
                                   "0.3",
                                   "-0.001",
                                   "-0",
                                   "5.",
                                   ".5",
                                   "0.000000000000001234",
                                   "999999999999999",
                                   "9007199254740993",
                                   "123456789012345.6",
                                   "1234567890123456789012",
                                   "00000000000000000000012.5"};
        for (int i = 0; i < 20000; ++i) {
            // Takes 1–17 leading digits of a random number below 2^62, then puts a point before
            // the last 0 to min(digits, 4) − 1 digits. One text in four gets a minus sign. For
            // example, digits 1 always gives no point.
            const int digits = 1 + int(random.bounded(17));
            QByteArray t = QByteArray::number(random.bounded(quint64(1) << 62)).left(digits);
            const int decimals = int(random.bounded(std::min(digits, 4)));
            if (decimals > 0)
                t.insert(t.size() - decimals, '.');
            texts << (random.bounded(4) == 0 ? "-" + t : t);
        }
        RecordTextPool pool;
        w_record r;
        for (const QByteArray &t : texts) {
            QString reason;
            const QByteArray line =
                cp1250_encode(with_field(kFullLine, 10, QString::fromLatin1(t)));
            QVERIFY2(parse_record_bytes(line, &r, &reason, &pool), qPrintable(reason));
            double expected = 0;
            // std::from_chars is the yardstick. The sign bit is compared as well, so "-0" must
            // read as negative zero and not plain 0.
            std::from_chars(t.constData(), t.constData() + t.size(), expected);
            if (r.weight_in != expected || std::signbit(r.weight_in) != std::signbit(expected))
                QFAIL(qPrintable(QStringLiteral("%1 read as %2, not %3")
                                     .arg(QString::fromLatin1(t))
                                     .arg(r.weight_in, 0, 'g', 17)
                                     .arg(expected, 0, 'g', 17)));
        }
    }

    void unreadable_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reason");
        // An empty line has its own reason, "pusty wiersz". Any other failure names the first
        // field that cannot be read as "pola N".
        QTest::newRow("empty line") << QString() << "pusty wiersz";
        // A lone blank already fails at field 8, because the first time is required.
        QTest::newRow("blank line") << " "
                                    << "pola 8";
        QTest::newRow("no first time") << with_field(kFullLine, 8, {}) << "pola 8";
        // 2011 is not a leap year, so there is no 29 February.
        QTest::newRow("no such day")
            << with_field(kFullLine, 8, "2011-02-29, 10:00:00") << "pola 8";
        // The time must stand at fixed positions with nothing after it: a one-digit month or a
        // trailing character fails.
        QTest::newRow("time by positions")
            << with_field(kFullLine, 8, "2011-3-15, 08:05:09x") << "pola 8";
        QTest::newRow("second time") << with_field(kFullLine, 9, "jutro") << "pola 9";
        QTest::newRow("first mass") << with_field(kFullLine, 10, "abc") << "pola 10";
        // Unlike the optional second time in field 9, the second mass in field 11 may not be
        // empty.
        QTest::newRow("empty second mass") << with_field(kFullLine, 11, {}) << "pola 11";
        // Digit grouping with a blank is not accepted.
        QTest::newRow("grouped net") << with_field(kFullLine, 12, "14 900") << "pola 12";
        QTest::newRow("two points") << with_field(kFullLine, 16, "12.5.1") << "pola 16";
        QTest::newRow("sign alone") << with_field(kFullLine, 21, "-") << "pola 21";
        QTest::newRow("deduction") << with_field(kFullLine, 31, "1,2,3") << "pola 31";
    }
    void unreadable_lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, reason);
        w_record r;
        QString why;
        // All four readers — text and bytes, full parse and readability check — must refuse the
        // line and give the same reason.
        QVERIFY(!parse_record(line, &r, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        why.clear();
        QVERIFY(!record_line_readable(line, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        const QByteArray bytes = cp1250_encode(line);
        QVERIFY(!parse_record_bytes(bytes, &r, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(!record_bytes_readable(bytes));
        // Checks that the readability functions accept a good line, so the refusals above are not
        // just a check that fails on every line.
        QVERIFY(record_line_readable(kFullLine));
        QVERIFY(record_bytes_readable(cp1250_encode(kFullLine)));
    }

    void texts_are_cut_to_their_widths_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("registry") << 1 << 11;
        QTest::newRow("document number") << 2 << 15;
        QTest::newRow("client short name") << 23 << 20;
        QTest::newRow("packaging") << 30 << 25;
        QTest::newRow("trailer") << 32 << 11;
        // For field 17, 300 is the whole length of long_text, so nothing is cut.
        QTest::newRow("vat has no limit") << 17 << 300;
    }
    void texts_are_cut_to_their_widths()
    {
        QFETCH(int, field);
        QFETCH(int, width);
        // 299 'x' then 'ł', so widths are counted in characters and the Polish letter survives
        // only in the field that has no limit.
        const QString long_text = QString(299, QLatin1Char('x')) + QStringLiteral("ł");
        // On reading...
        w_record r;
        // The text is cut on reading: after formatting, the field holds only its first `width`
        // characters.
        QVERIFY(parse_record(with_field(kFullLine, field, long_text), &r));
        const QString line = format_record(r, 0);
        QCOMPARE(::field(line, field), long_text.left(width));
        // ...and on writing a record filled with too long a text.
        QVERIFY(parse_record(with_field(kFullLine, field, long_text.left(width)), &r));
        const QString expected = format_record(r, 0);
        w_record filled = full_record();
        switch (field) {
        case 1:
            filled.registry = long_text;
            break;
        case 2:
            filled.weight_doc = long_text;
            break;
        case 23:
            filled.client_shortname = long_text;
            break;
        case 30:
            filled.box_name = long_text;
            break;
        case 32:
            filled.registry2 = long_text;
            break;
        case 17:
            filled.vat = long_text;
            break;
        }
        // format_record also cuts a text that is too long. fit_record_texts cuts it in the record
        // itself, which ends equal to the record read from the already cut line.
        QCOMPARE(format_record(filled, 0), expected);
        fit_record_texts(&filled);
        QCOMPARE(filled, r);
    }

    void tabs_inside_texts_do_not_split_the_line()
    {
        w_record r = full_record();
        r.info = QStringLiteral("a\tb\r\nc");
        const QString line = format_record(r, 0);
        QCOMPARE(split_fields(line).size(), 33);
        // Tab, CR and LF in a text each become a space when written: "a\tb\r\nc" becomes "a b  c",
        // so the line keeps its 33 fields.
        QCOMPARE(field(line, 4), QStringLiteral("a b  c"));
    }

    void weight_type_is_derived_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("same_time");
        QTest::addColumn<int>("type");
        // The type is derived from the masses: 2 when the first mass is higher, 1 when it is lower
        // or equal, and 3 when both times are the same, whatever the masses.
        QTest::newRow("unloading") << 25000.0 << 10000.0 << false << 2;
        QTest::newRow("loading") << 10000.0 << 25000.0 << false << 1;
        QTest::newRow("equal masses") << 10000.0 << 10000.0 << false << 1;
        QTest::newRow("single weighing") << 25000.0 << 10000.0 << true << 3;
    }
    void weight_type_is_derived()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, same_time);
        QFETCH(int, type);
        w_record r = full_record();
        r.weight_in = first;
        r.weight_out = second;
        if (same_time)
            r.time_out = r.time_in;
        w_record back;
        QVERIFY(parse_record(format_record(r, 0), &back));
        QCOMPARE(back.weight_type, type);
    }
};

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
