/*
 * Checks the helpers behind the parameters form: mapping stored values to combo-box rows and back,
 * the serial rates and port rows offered, and switching off devices that share a port. It also
 * covers checking and rewriting typed field values, and the archive file name and help texts. Port
 * conflicts are resolved in a fixed order, each check working on what the earlier ones left, and
 * every device switched off is set to the no-port value. Texts come from a default message table
 * and are joined with carriage returns.
 */
#include "core/settings/config_file.h"
#include "core/settings/params_form.h"

#include <QDateTime>
#include <QtTest>

// Registered so these types can be QTest data columns.
Q_DECLARE_METATYPE(ComboMapping)
Q_DECLARE_METATYPE(PortChoices)

class TestParamsForm : public QObject
{
    Q_OBJECT
private slots:
    void mappings_data();
    void mappings();
    void every_rate_konfig_accepts_is_offered();
    void ports_used_twice_data();
    void ports_used_twice();
    void field_checks_data();
    void field_checks();
    void archive_texts();

private:
    // A default table, so the texts compared are the built-in ones.
    MessageTable messages_;
};

void TestParamsForm::mappings_data()
{
    QTest::addColumn<ComboMapping>("mapping");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    const QList<int> fonts = open_list_font_sizes();
    // Position uses the value itself as the row, so value 2 of 4 rows is row 2, and value 4 is
    // past the last row and gives -1.
    QTest::newRow("position") << ComboMapping::Position << QList<int>() << 4 << 2 << 2;
    QTest::newRow("position past the items")
        << ComboMapping::Position << QList<int>() << 4 << 4 << -1;
    // PositionPlusOne stores the row plus one, so value 1 is row 0 and value 3 of 3 rows is row 2.
    QTest::newRow("position + 1") << ComboMapping::PositionPlusOne << QList<int>() << 3 << 1 << 0;
    QTest::newRow("position + 1, remember")
        << ComboMapping::PositionPlusOne << QList<int>() << 3 << 3 << 2;
    // Number looks the value up in the list: 24 sits at position 8 of the font sizes, while 11 is
    // not listed and gives -1.
    QTest::newRow("number") << ComboMapping::Number << fonts << int(fonts.size()) << 24 << 8;
    QTest::newRow("number not listed")
        << ComboMapping::Number << fonts << int(fonts.size()) << 11 << -1;
}

void TestParamsForm::mappings()
{
    QFETCH(ComboMapping, mapping);
    QFETCH(QList<int>, numbers);
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(int, index);
    QCOMPARE(combo_index(mapping, value, count, numbers), index);
    // The way back is checked only for rows that exist, since -1 has no value.
    if (index >= 0)
        QCOMPARE(combo_value(mapping, index, numbers), value);
}

// A stored 115200 (or 38400, 56000, 57600) must be saved as it was read.
void TestParamsForm::every_rate_konfig_accepts_is_offered()
{
    const QList<int> rates = serial_rates();
    QCOMPARE(rates, (QList<int>{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000,
                                57600, 115200}));
    // Each of the 13 rates goes through combo_index and combo_value and must come back unchanged.
    for (int rate : rates)
        QCOMPARE(combo_value(ComboMapping::Number,
                             combo_index(ComboMapping::Number, rate, int(rates.size()), rates),
                             rates),
                 rate);
    // Port 17 is row 16 when the second argument is true. With false it has no row and gives -1.
    QCOMPARE(port_index(17, true), 16);
    QCOMPARE(port_index(17, false), -1);
    // port_at reverses port_index, taking row 16 back to port 17.
    QCOMPARE(port_at(16), 17);
}

void TestParamsForm::ports_used_twice_data()
{
    QTest::addColumn<PortChoices>("chosen");
    QTest::addColumn<PortChoices>("after");
    QTest::addColumn<QStringList>("messages");
    // The fields are, in order, indicator 1, indicator 2, the ticket printer, the card reader and
    // the display, as the rows below show.
    const int off = Settings::kNoPort;
    QTest::newRow("all apart") << PortChoices{1, 2, 3, 4, 5} << PortChoices{1, 2, 3, 4, 5}
                               << QStringList();
    QTest::newRow("optional devices both off")
        << PortChoices{1, off, off, off, off} << PortChoices{1, off, off, off, off}
        << QStringList();
    // Indicator 1 keeps COM3 and the printer is set to no port.
    QTest::newRow("indicator 1 and the ticket printer on COM3")
        << PortChoices{3, off, 3, off, off} << PortChoices{3, off, off, off, off}
        << QStringList{"Port dla [wagi 1] jest już używany przez drukarkę termiczną!\r"
                       "Drukarka termiczna zostanie wyłączona."};
    QTest::newRow("indicator 2 gives way to indicator 1")
        << PortChoices{2, 2, off, off, off} << PortChoices{2, off, off, off, off}
        << QStringList{"Port dla [wagi 1] jest już używany przez [wagę 2]!\r"
                       "[Waga 2] zostanie wyłączona."};
    // Checks run in order, each on what the ones before left: the reader
    // gives way to indicator 1, so it no longer holds the printer's port.
    QTest::newRow("everything on COM1")
        << PortChoices{1, 1, 1, 1, 1} << PortChoices{1, off, off, off, off}
        << QStringList{"Port dla [wagi 1] jest już używany przez [wagę 2]!\r"
                       "[Waga 2] zostanie wyłączona.",
                       "Port dla [wagi 1] jest już używany przez drukarkę termiczną!\r"
                       "Drukarka termiczna zostanie wyłączona.",
                       "Port dla [wagi 1] jest już używany przez czytnik kart\r"
                       "Czytnik kart zostanie wyłączony.",
                       "Port dla [wagi 1] jest już używany przez wyświetlacz\r"
                       "Wyświetlacz zostanie wyłączony."};
    // Indicator 2 gives way to indicator 1 but not to the other three, so on port 5 it keeps the
    // port and they are all switched off.
    QTest::newRow("indicator 2 and the optional devices")
        << PortChoices{1, 5, 5, 5, 5} << PortChoices{1, 5, off, off, off}
        << QStringList{"Port dla [wagi 2] jest już używany przez drukarkę termiczną!\r"
                       "Drukarka termiczna zostanie wyłączona.",
                       "Port dla [wagi 2] jest już używany przez czytnik kart!\r"
                       "Czytnik kart zostanie wyłączony.",
                       "Port dla [wagi 2] jest już używany przez wyświetlacz!\r"
                       "Wyświetlacz zostanie wyłączony."};
    // The printer and the display give way to the card reader, so the card reader alone keeps port
    // 6.
    QTest::newRow("card reader, printer and display")
        << PortChoices{1, off, 6, 6, 6} << PortChoices{1, off, off, 6, off}
        << QStringList{"Port dla czytnika kart jest już używany przez drukarkę termiczną!\r"
                       "Drukarka termiczna zostanie wyłączona.",
                       "Port dla czytnika kart jest już używany przez wyświetlacz!\r"
                       "Wyświetlacz zostanie wyłączony."};
    // The printer gives way to the display and is switched off.
    QTest::newRow("display and printer")
        << PortChoices{1, off, 7, off, 7} << PortChoices{1, off, off, off, 7}
        << QStringList{"Port dla wyświetlacza jest już używany przez drukarkę termiczną!\r"
                       "Drukarka termiczna zostanie wyłączona."};
}

void TestParamsForm::ports_used_twice()
{
    QFETCH(PortChoices, chosen);
    QFETCH(PortChoices, after);
    QFETCH(QStringList, messages);
    PortChoices ports = chosen;
    QStringList shown;
    // Each reported conflict must name a device that is really off in the resolved choices.
    for (const PortConflict &c : resolve_port_conflicts(&ports, messages_)) {
        shown << c.message;
        QCOMPARE(ports.of(c.switched_off), Settings::kNoPort);
    }
    QCOMPARE(shown, messages);
    // The whole resolved set is compared too, so a device switched off without a message would
    // fail the test.
    QVERIFY(ports == after);
}

void TestParamsForm::field_checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("rewritten");
    // Expected texts from the default table, which the field checks must report exactly.
    const QString time = "Błędna wartość! Wprowadź czas w formacie: GG:MM (np. \"08:45\")!";
    const QString mass = "Błędna wartość! Masa musi być liczbą!";
    const QString delta = "Błędna wartość! Kryterium stabilizacji musi być liczbą!";
    const QString number = "Numer następnego dokumentu musi być liczbą całkowitą!";
    QTest::newRow("time 07:30") << "time"
                                << "07:30"
                                << ""
                                << "07:30";
    QTest::newRow("time 23:59") << "time"
                                << "23:59"
                                << ""
                                << "23:59";
    // A time needs two digits for both hours and minutes, separated by a colon, with hours 00 to
    // 23 and minutes 00 to 59.
    QTest::newRow("time 7:30") << "time"
                               << "7:30" << time << "";
    QTest::newRow("time 24:00") << "time"
                                << "24:00" << time << "";
    QTest::newRow("time 12:60") << "time"
                                << "12:60" << time << "";
    QTest::newRow("time 12.30") << "time"
                                << "12.30" << time << "";
    QTest::newRow("time ab:cd") << "time"
                                << "ab:cd" << time << "";
    QTest::newRow("count 30") << "count"
                              << "30"
                              << ""
                              << "30";
    // 12.5 is refused because the count must be a whole number.
    QTest::newRow("count 12.5") << "count"
                                << "12.5"
                                << "Podaj liczbę całkowitą"
                                << "";
    QTest::newRow("count letters") << "count"
                                   << "dwa"
                                   << "Podaj liczbę całkowitą"
                                   << "";
    // The count check takes no message table and refuses 4, below the range 5 to 200 named in its
    // message.
    QTest::newRow("count 4") << "count"
                             << "4"
                             << "Podaj liczbę całkowitą od 5 do 200"
                             << "";
    // Mass accepts a comma or a point and is rewritten with the two decimals asked for, so 12,5
    // becomes 12.50.
    QTest::newRow("mass with comma") << "mass"
                                     << "12,5"
                                     << ""
                                     << "12.50";
    QTest::newRow("mass with point") << "mass"
                                     << "12.5"
                                     << ""
                                     << "12.50";
    QTest::newRow("mass letters") << "mass"
                                  << "12kg" << mass << "";
    // A negative mass is refused with the same not-a-number message.
    QTest::newRow("mass negative") << "mass"
                                   << "-1" << mass << "";
    // The delta field uses the same check, and its different message key picks the message shown.
    QTest::newRow("delta letters") << "delta"
                                   << "x" << delta << "";
    // The next document number must be a whole number: 12.5, 12a and -3 are all refused, while 15
    // is kept as typed.
    QTest::newRow("next 15") << "next"
                             << "15"
                             << ""
                             << "15";
    QTest::newRow("next 12.5") << "next"
                               << "12.5" << number << "";
    QTest::newRow("next letters") << "next"
                                  << "12a" << number << "";
    QTest::newRow("next negative") << "next"
                                   << "-3" << number << "";
}

void TestParamsForm::field_checks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, rewritten);
    FieldCheck c;
    if (field == "time")
        c = check_time_of_day(text, messages_);
    else if (field == "count")
        c = check_auto_count(text);
    else if (field == "mass")
        c = check_auto_mass(text, 2, "M_FPARAMS_AUTOADD_MIN_NOT_NUMERIC", messages_);
    else if (field == "delta")
        c = check_auto_mass(text, 2, "M_FPARAMS_AUTOADD_DELTA_NOT_NUMERIC", messages_);
    else
        c = check_next_document_number(text, messages_);
    // A check passes exactly when it reports no message, and a refused value leaves rewritten
    // empty.
    QCOMPARE(c.ok, message.isEmpty());
    QCOMPARE(c.message, message);
    QCOMPARE(c.rewritten, rewritten);
}

void TestParamsForm::archive_texts()
{
    // Date and time parts are zero-padded to two digits, so 7 hours 8 minutes 9 seconds becomes
    // 070809 after the eight-digit date.
    QCOMPARE(archive_file_name(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))),
             QStringLiteral("Arch_vorlan_20260305_070809.zip"));
    const QString error = archive_error_text("/mnt/usb/a.zip", messages_);
    // Only the start and end of the archive error are fixed here, with the path inserted into its
    // first line.
    QVERIFY(error.startsWith("Błąd podczas tworzenia pliku archiwum: /mnt/usb/a.zip\r"
                             "Możliwe przyczyny błędu to:\r- brak miejsca na lokalnym dysku\r"));
    QVERIFY(error.endsWith("- brak praw do zapisu na docelowym dysku\r"
                           "- nie można odczytać plików danych lub zapisać pliku archiwum\r"));
    // The help texts come straight from the message table, with carriage returns between lines.
    QCOMPARE(document_format_help(messages_),
             QStringLiteral("Format dokumentu ważenia może zawierać:\r"
                            "   %n%  - numer następnego dokumentu wagowego\r"
                            "   %y%  - bierzący rok\r   %m%  - bierzący miesiąc\r"
                            "   %d%  - bierzący dzień\r\r"
                            "np.: dok %n%/%y%-%m%-%d% --> dok 10/2012-03-15"));
    QCOMPARE(document_title_help(messages_),
             QStringLiteral("Nagłówek dokumentu ważenia może zawierać:\r%typ%  - typ dokumentu: "
                            "\"WZ\" lub \"PZ\", w zależności od ważenia: załadunek lub "
                            "rozładunek\r\rnp.: Dokument %typ% nr --> Dokument WZ nr"));
}

QTEST_GUILESS_MAIN(TestParamsForm)
#include "tst_params_form.moc"
