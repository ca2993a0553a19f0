/*
 * Tests of the live scale's frame path, run through a ScaleFixture. frame_assembler_feed cuts the
 * byte stream at STX bytes. parse_frame turns each frame into display text, logs a "<< " entry,
 * emits weight_published and display_changed, and, when frame_log is set, appends to a frame log
 * file. One shared data table is run through the byte path, under a Polish default locale, and
 * through simulated_frame_input. A randomised test checks normalise_weight against parse_number
 * followed by mass_text. Other tests cover reads split at any point, empty and overlong frames, a
 * picked weighing, the frame log and read_current_weight.
 */
#include "support/core/scale_fixture.h"

#include "core/store/codepage.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

// From indicator bytes to the display text: the frame cut, the kept
// characters, the decimal point of either kind and the mass formatting.
class TestFrameParser : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    // Reuses frame_data's rows, so the same expectations hold under another path or locale.
    void frame_under_comma_locale_data() { frame_data(); }
    void frame_under_comma_locale();
    void typed_frame_data() { frame_data(); }
    void typed_frame();
    void agrees_with_the_general_conversion();
    void frame_split_at_every_offset();
    void empty_frame_between_two_stx();
    void overlong_frame_keeps_its_weight();
    void published_texts();
    void picked_weighing_holds_the_display();
    void frame_log_data();
    void frame_log();
    void frame_log_failure_does_not_stop_the_frame();
    void current_weight_data();
    void current_weight();

private:
    // Copies the current row's decimals and megagrams columns into Ilosc_miejsc_dziesietnych and
    // Masa_w_Mg. The row must supply both columns, since QFETCH reads them.
    static void configure(ScaleFixture &f)
    {
        QFETCH(int, decimals);
        QFETCH(bool, megagrams);
        f.station.settings.Ilosc_miejsc_dziesietnych = decimals;
        f.station.settings.Masa_w_Mg = megagrams;
    }
};

void TestFrameParser::frame_data()
{
    QTest::addColumn<QByteArray>("frame"); // bytes between two STX
    QTest::addColumn<int>("indicator");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("megagrams");
    QTest::addColumn<QString>("shown");

    // The leading spaces, " kg" and CR LF are dropped, leaving 1234.
    QTest::newRow("kg, unit and CR LF cut off")
        << QByteArray("  1234 kg\r\n") << 1 << 0 << false << "1234";
    QTest::newRow("Mg, 3 decimals") << QByteArray("  1234 kg\r\n") << 1 << 3 << true << "1.234";
    // 1234 kg becomes 1.234 Mg, which rounds to 1 with no decimals.
    QTest::newRow("Mg, 0 decimals rounds") << QByteArray("  1234 kg\r\n") << 1 << 0 << true << "1";
    // -500 becomes -0.5 Mg, which rounds away from zero to -1, while 499 becomes 0.499 and gives
    // 0.
    QTest::newRow("Mg, half rounds away from zero") << QByteArray("-500") << 1 << 0 << true << "-1";
    QTest::newRow("Mg, below half") << QByteArray("499") << 1 << 0 << true << "0";
    // A comma or a point is read as the decimal separator, the point is always shown, and leading
    // zeros go.
    QTest::newRow("decimal comma") << QByteArray("-0012,5kg") << 1 << 1 << false << "-12.5";
    QTest::newRow("decimal point") << QByteArray("-0012.5kg") << 1 << 1 << false << "-12.5";
    QTest::newRow("decimals padded") << QByteArray("12,5") << 1 << 3 << false << "12.500";
    QTest::newRow("fewer decimals round") << QByteArray("1234,5") << 1 << 0 << false << "1235";
    QTest::newRow("point first") << QByteArray(",5") << 1 << 1 << false << "0.5";
    // 12345678 kg becomes 12345.678 Mg, keeping all eight digits at three decimals.
    QTest::newRow("eight significant digits")
        << QByteArray("12345678") << 1 << 3 << true << "12345.678";
    QTest::newRow("zeros past the 8th digit")
        << QByteArray("12345678") << 1 << 1 << false << "12345678.0";
    QTest::newRow("plus dropped") << QByteArray("+001500") << 1 << 0 << false << "1500";
    QTest::newRow("negative zero") << QByteArray("-0000") << 1 << 0 << false << "0";
    // Rows whose text is not one valid number leave an empty display.
    QTest::newRow("two separators") << QByteArray("1.234.5") << 1 << 0 << false << "";
    QTest::newRow("minus inside") << QByteArray("12-3") << 1 << 0 << false << "";
    QTest::newRow("minus alone") << QByteArray("  -  kg") << 1 << 0 << false << "";
    QTest::newRow("overload") << QByteArray("OL") << 1 << 0 << false << "";
    QTest::newRow("spaces only") << QByteArray("        ") << 1 << 0 << false << "";
    // Indicator 2 keeps only the first 6 characters and indicator 1 the first 8, so the trailing
    // digits vanish.
    QTest::newRow("indicator 2 cuts 6") << QByteArray("12345678") << 2 << 0 << false << "123456";
    QTest::newRow("indicator 1 cuts 8") << QByteArray("123456789") << 1 << 0 << false << "12345678";
    // Nine spaces come first, so the first eight characters hold no digit and the weight is cut
    // away.
    QTest::newRow("weight after the cut") << QByteArray("         500") << 1 << 0 << false << "";
    // The first eight characters hold only the status text, so no number is left.
    QTest::newRow("status before the weight")
        << QByteArray("ST,GS,  +1520kg") << 1 << 0 << false << "";
    QTest::newRow("bare number") << QByteArray("1520") << 1 << 0 << false << "1520";
    // A control byte and a byte above ASCII are dropped, leaving 12.
    QTest::newRow("control and Polish bytes")
        << QByteArray("\x03\xb9 12\r") << 1 << 0 << false << "12";
}

void TestFrameParser::frame()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, indicator);
    QFETCH(QString, shown);
    ScaleFixture f;
    configure(f);
    const auto ind = Indicator(indicator);
    f.live->select_indicator(ind);

    // The frame sits between two STX bytes, so the trailing STX completes it.
    const QByteArray bytes = "\x02" + frame + "\x02";
    f.live->frame_assembler_feed(bytes.constData(), bytes.size(), ind);

    QCOMPARE(f.live->display_text(), shown);
    // The leading STX completed an empty frame; the frame itself is logged whole.
    QCOMPARE(f.log_entries(), QStringList({"<< ", "<< " + cp1250_decode(frame)}));
    // Nothing is left in the assembly buffer after the closing STX.
    QVERIFY(f.live->assembly_buffer().isEmpty());
}

void TestFrameParser::frame_under_comma_locale()
{
    // The default locale is switched to one with a decimal comma, and the scope guard restores it
    // even when frame() fails, so the frame path must not follow the default locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    frame();
}

void TestFrameParser::typed_frame()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, indicator);
    QFETCH(QString, shown);
    ScaleFixture f;
    configure(f);
    f.live->select_indicator(Indicator(indicator));

    // The decoded text goes in without STX framing; only the display is checked on this path.
    f.live->simulated_frame_input(cp1250_decode(frame));

    QCOMPARE(f.live->display_text(), shown);
}

// The display text must be what the general number conversion and mass_text
// give, for every kind of weight text an indicator or an operator can send.
void TestFrameParser::agrees_with_the_general_conversion()
{
    // Reference result: text that parse_number rejects gives kWeightError; otherwise the value is
    // divided by 1000 for Mg and formatted by mass_text.
    auto reference = [](const QString &kept, int decimals, bool megagrams) {
        double value = 0;
        if (!parse_number(kept, &value))
            return kWeightError;
        return mass_text(megagrams ? value / 1000 : value, decimals);
    };
    // A fixed seed makes every failure reproducible.
    QRandomGenerator random(20261208);
    // The digits appear four times each, so digit runs outnumber minus signs and separators.
    const QString alphabet = QStringLiteral("0123456789012345678901234567890123456789-.,");
    for (int i = 0; i < 200000; ++i) {
        QString text;
        // Lengths run from 1 to 16 characters.
        const int length = 1 + int(random.bounded(16));
        for (int c = 0; c < length; ++c)
            text += alphabet[random.bounded(int(alphabet.size()))];
        // Half the texts have every minus removed and one put in front, so valid negative numbers
        // appear often.
        if (random.bounded(2))
            text.replace(QLatin1Char('-'), QString()).prepend(QLatin1Char('-'));
        // Decimals run from 0 to 3.
        const int decimals = int(random.bounded(4));
        const bool megagrams = random.bounded(2);
        const QString got = normalise_weight(text, decimals, megagrams);
        const QString expected = reference(text, decimals, megagrams);
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("%1 (%2 decimals%3): %4, expected %5")
                                 .arg(text)
                                 .arg(decimals)
                                 .arg(megagrams ? ", Mg" : "")
                                 .arg(got, expected)));
    }
}

void TestFrameParser::frame_split_at_every_offset()
{
    // Three frames and a closing STX; fed whole, the last frame gives 1500.0 at one decimal.
    const QByteArray stream("\x02-0012,5kg\r\n\x02  1234 kg\r\n\x02+001500\x02");
    ScaleFixture whole;
    whole.station.settings.Ilosc_miejsc_dziesietnych = 1;
    whole.live->frame_assembler_feed(stream.constData(), stream.size(), Indicator::One);
    QCOMPARE(whole.live->display_text(), QStringLiteral("1500.0"));

    // Every cut point from 0 to the full size is tried, empty pieces included. The log and the
    // published texts must match the whole feed.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        ScaleFixture f;
        f.station.settings.Ilosc_miejsc_dziesietnych = 1;
        QSignalSpy shown(f.live.get(), &LiveScale::weight_published);
        f.live->frame_assembler_feed(stream.constData(), cut, Indicator::One);
        f.live->frame_assembler_feed(stream.constData() + cut, stream.size() - cut, Indicator::One);
        QCOMPARE(f.log.lines(), whole.log.lines());
        // Only three weights are published, because the empty frame completed by the first STX is
        // not.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("-12.5"));
        // One decimal turns 1234 kg into 1234.0.
        QCOMPARE(shown.at(1).at(0).toString(), QStringLiteral("1234.0"));
        QCOMPARE(f.live->display_text(), whole.live->display_text());
    }
}

void TestFrameParser::empty_frame_between_two_stx()
{
    ScaleFixture f;
    f.station.settings.frame_log = true;
    // The first STX completes an empty frame, the second completes the 1234 frame, and the third
    // completes an empty frame between the last two.
    const QByteArray bytes("\x02  1234\x02\x02");
    f.live->frame_assembler_feed(bytes.constData(), bytes.size(), Indicator::One);

    // The first STX after start completes an empty frame too.
    QCOMPARE(f.log_entries(), QStringList({"<< ", "<<   1234", "<< "}));
    QCOMPARE(f.live->display_text(), QStringLiteral("1234"));
    QStringList frame_log;
    QVERIFY(read_lines(f.station.data.log(), &frame_log).ok());
    // The file holds four lines: a header line, as frame_log's content shows, and one line per
    // frame. The last line has nothing after its tab.
    QCOMPARE(frame_log.size(), 4);
    QCOMPARE(frame_log.constLast(), QStringLiteral("2026-12-08 10:200\t"));
}

void TestFrameParser::overlong_frame_keeps_its_weight()
{
    ScaleFixture f;
    QByteArray bytes = "\x02  4321 kg";
    // The weight is followed by three times kMaxFrame of filler.
    bytes += QByteArray(3 * FrameAssembler::kMaxFrame, 'x');
    // In pieces, as a port delivers them, so the cap holds across reads.
    for (qsizetype at = 0; at < bytes.size(); at += 100)
        f.live->frame_assembler_feed(bytes.constData() + at,
                                     qMin<qsizetype>(100, bytes.size() - at), Indicator::One);
    // The assembly buffer never grows past kMaxFrame, however many pieces arrive.
    QVERIFY(f.live->assembly_buffer().size() <= FrameAssembler::kMaxFrame);

    // The closing STX cuts the capped frame, and its front still carries the weight.
    f.live->frame_assembler_feed("\x02", 1, Indicator::One);
    QCOMPARE(f.live->display_text(), QStringLiteral("4321"));
    // The logged line holds the whole capped frame, kMaxFrame characters, plus 16 more.
    QCOMPARE(f.log.lines().constLast().size(), 16 + FrameAssembler::kMaxFrame);
}

void TestFrameParser::published_texts()
{
    ScaleFixture f;
    QSignalSpy published(f.live.get(), &LiveScale::weight_published);
    QSignalSpy displayed(f.live.get(), &LiveScale::display_changed);
    // Two equal frames, an empty frame, an overload and a negative weight.
    for (const char *frame : {"  1234 kg", "  1234 kg", "", "OL", "  -20 kg"})
        f.live->parse_frame(QString::fromLatin1(frame), Indicator::One);

    // Automatic capture sees every reading, repeated ones and empty ones too,
    // but no empty frame; the display is rewritten for each.
    QStringList texts;
    for (const auto &args : published)
        texts << args.at(0).toString();
    // The empty frame is not published, while OL is published as empty text. That makes four
    // publications, matched by four display changes.
    QCOMPARE(texts, QStringList({"1234", "1234", "", "-20"}));
    QCOMPARE(displayed.size(), 4);
}

void TestFrameParser::picked_weighing_holds_the_display()
{
    ScaleFixture f;
    QSignalSpy published(f.live.get(), &LiveScale::weight_published);
    // pick() holds the display: the frame is still logged, but the display keeps 15000 and nothing
    // is published.
    f.live->pick(QStringLiteral("15000"));
    f.live->parse_frame(QStringLiteral("     0 kg"), Indicator::One);
    QCOMPARE(f.live->display_text(), QStringLiteral("15000"));
    QCOMPARE(f.log_entries(), QStringList({"<<      0 kg"}));
    QCOMPARE(published.size(), 0);

    // unpick() keeps the held text until the next frame replaces it.
    f.live->unpick();
    QCOMPARE(f.live->display_text(), QStringLiteral("15000"));
    f.live->parse_frame(QStringLiteral("     0 kg"), Indicator::One);
    QCOMPARE(f.live->display_text(), QStringLiteral("0"));
    QCOMPARE(published.size(), 1);
}

void TestFrameParser::frame_log_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("content");
    // With the log on, a header line comes first, then one line per frame with the frame text
    // after a tab; the empty frame leaves only the time and the tab.
    QTest::newRow("on") << true
                        << QByteArray("hh:mm;ss,sss;gprotocol;strdisp\r\n"
                                      "2026-12-08 10:200\t  1234 kg\r\n"
                                      "2026-12-08 10:200\t\r\n"
                                      "2026-12-08 10:210\t\xb3"
                                      "adunek\r\n");
    // With the log off, no file is made at all, so the expected content stays empty.
    QTest::newRow("off") << false << QByteArray();
}

void TestFrameParser::frame_log()
{
    QFETCH(bool, on);
    QFETCH(QByteArray, content);
    ScaleFixture f;
    f.station.settings.frame_log = on;

    f.live->parse_frame(QStringLiteral("  1234 kg"), Indicator::One);
    f.live->parse_frame(QString(), Indicator::One);
    f.clock.advance_seconds(60);
    // The clock moves 60 s, so the third line's time text differs from the first two.
    f.live->parse_frame(QStringLiteral("ładunek"), Indicator::One);

    QFile file(f.station.data.log());
    QCOMPARE(file.exists(), on);
    if (on) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestFrameParser::frame_log_failure_does_not_stop_the_frame()
{
    ScaleFixture f;
    f.station.settings.frame_log = true;
    QVERIFY(QDir().mkdir(f.station.data.log())); // a folder where the file should be
    f.live->parse_frame(QStringLiteral("  1234 kg"), Indicator::One);
    // A frame log that cannot be written still lets the frame update the display, and the "<< "
    // entry is still logged.
    QCOMPARE(f.live->display_text(), QStringLiteral("1234"));
    QCOMPARE(f.log.lines().size(), 1);
}

void TestFrameParser::current_weight_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("value");
    QTest::newRow("number") << "1234" << int(CurrentWeight::Ok) << 1234.0;
    QTest::newRow("decimals") << "-12.50" << int(CurrentWeight::Ok) << -12.5;
    // A zero display counts as a weight even where it stands for no connection.
    QTest::newRow("zero of no connection") << "0.000" << int(CurrentWeight::Ok) << 0.0;
    // Empty text and the no-connection text give NoWeight, while text with a unit gives
    // NotANumber.
    QTest::newRow("empty") << "" << int(CurrentWeight::NoWeight) << 0.0;
    QTest::newRow("no connection") << "- - - - -" << int(CurrentWeight::NoWeight) << 0.0;
    QTest::newRow("no number") << "12 kg" << int(CurrentWeight::NotANumber) << 0.0;
}

void TestFrameParser::current_weight()
{
    QFETCH(QString, display);
    QFETCH(int, result);
    QFETCH(double, value);
    // The failing rows expect the output to hold 0 afterwards, since it starts at 0.
    double read = 0;
    QCOMPARE(int(read_current_weight(display, &read)), result);
    QCOMPARE(read, value);
}

QTEST_GUILESS_MAIN(TestFrameParser)
#include "tst_frame_parser.moc"
