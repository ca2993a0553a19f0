#include "core/reports/report.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/store/ini_file.h"

#include "support/core/scratch_station.h"

#include <QTest>

class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void message_file_data();
    void message_file();
    void without_files_everything_is_polish();
    void only_listed_interface_keys_are_read();
    void every_message_has_a_section();
    void sample_translation_is_complete();
    void report_words_of_the_window();
};

void TestTranslation::message_file_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("changed"); // key, text, key, text...

    QTest::newRow("one key changes one message")
        << QStringList{"[Flogin]", "M_FLOGIN_WRONG_PASSWORD=Falsches Passwort!"}
        << QStringList{"M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!"};
    QTest::newRow("names in small letters")
        << QStringList{"[flogin]", "m_flogin_wrong_password = Falsches Passwort!"}
        << QStringList{"M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!"};
    QTest::newRow("empty value blanks the message")
        << QStringList{"[Fmain]", "M_FMAIN_SIMULATION="} << QStringList{"M_FMAIN_SIMULATION", ""};
    QTest::newRow("key in another window's section")
        << QStringList{"[Fmain]", "M_FLOGIN_WRONG_PASSWORD=Falsches Passwort!"} << QStringList{};
    QTest::newRow("key of no message")
        << QStringList{"[Fmain]", "M_FMAIN_NO_SUCH_THING=x"} << QStringList{};
    QTest::newRow("ticket window before printout")
        << QStringList{"[Fprint]", "M_FPRINT_COMPORTPRINTER_NO_CONNECTION=falsch",
                       "M_FPRINT_BOX=Verp.", "[Fprint_comportprinter]",
                       "M_FPRINT_COMPORTPRINTER_NO_CONNECTION=Kein Drucker."}
        << QStringList{"M_FPRINT_BOX", "Verp.", "M_FPRINT_COMPORTPRINTER_NO_CONNECTION",
                       "Kein Drucker."};
    QTest::newRow("messages added to the table")
        << QStringList{"[Fmain]", "M_FMAIN_WEIGHT_NOT_STEADY=Unruhig.", "[Store]",
                       "M_STORE_DATA_BUSY=Belegt%1."}
        << QStringList{"M_FMAIN_WEIGHT_NOT_STEADY", "Unruhig.", "M_STORE_DATA_BUSY", "Belegt%1."};
    QTest::newRow("editors' sections")
        << QStringList{"[Fnew_client]",   "M_FNEW_CLI_CODE_CANT_BE_EMPTY=Code!",
                       "[Fnew_material]", "M_FNEW_MAT_CODE_CANT_BE_EMPTY=Material!",
                       "[Fnew_car]",      "M_FNEW_CAR_REGISTRY_CANT_BE_EMPTY=Kennzeichen!"}
        << QStringList{"M_FNEW_CLI_CODE_CANT_BE_EMPTY",     "Code!",
                       "M_FNEW_MAT_CODE_CANT_BE_EMPTY",     "Material!",
                       "M_FNEW_CAR_REGISTRY_CANT_BE_EMPTY", "Kennzeichen!"};
}

void TestTranslation::message_file()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, changed);
    MessageTable table;
    // What an earlier translation left does not stay.
    table.set("M_FMAIN_END_OF_REPORT", "Ende.");
    translate_messages(table, IniFile::parse(lines));
    for (const QString &key : MessageTable::keys()) {
        const qsizetype at = changed.indexOf(key);
        const QString expected =
            at >= 0 && at % 2 == 0 ? changed[at + 1] : MessageTable::default_text(key);
        QVERIFY2(table.text(key) == expected, qPrintable(key + ": " + table.text(key)));
    }
    QVERIFY(!table.contains("M_FMAIN_NO_SUCH_THING"));
}

void TestTranslation::without_files_everything_is_polish()
{
    ScratchStation dir;
    const DataFolder data = DataFolder::in_working_directory(dir.working_directory());
    MessageTable table;
    table.set("M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!");
    translate_messages(table, data);
    QCOMPARE(table.text("M_FLOGIN_WRONG_PASSWORD"), QString::fromUtf8("Błędne hasło!"));
    QVERIFY(InterfaceTexts::read(data).all().isEmpty());

    // Files that cannot be read are no files.
    QVERIFY(QDir(dir.data_dir()).mkdir("tr_m_de.ini"));
    QVERIFY(QDir(dir.data_dir()).mkdir("tr_i_de.ini"));
    table.set("M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!");
    translate_messages(table, data);
    QCOMPARE(table.text("M_FLOGIN_WRONG_PASSWORD"), QString::fromUtf8("Błędne hasło!"));
    QVERIFY(InterfaceTexts::read(data).all().isEmpty());
}

void TestTranslation::only_listed_interface_keys_are_read()
{
    const InterfaceTexts texts(IniFile::parse({
        "[Fmaterial]",
        "LVmaterial.Columns[9]=Lesercode", // the last column is not in the list
        "LVmaterial.Columns[8]=Mindestbestand",
        "[fmain]",
        "caption=Waage",
        "LVlast.Columns[14]=zu weit",
        "BBweight2=",
        "BBnot_there=x",
        "[Finput]",
        "Caption=Eingabe", // the prompt's caption is the question's own
        "BBok=Gut",
    }));
    QCOMPARE(texts.value("Fmaterial", "LVmaterial.Columns[9]"), std::nullopt);
    QCOMPARE(texts.value("Fmaterial", "LVmaterial.Columns[8]"), "Mindestbestand");
    QCOMPARE(texts.value("Fmain", "Caption"), "Waage");
    QCOMPARE(texts.value("Fmain", "BBweight2"), "");
    QCOMPARE(texts.value("Fmain", "LVlast.Columns[14]"), std::nullopt);
    QCOMPARE(texts.value("Fmain", "BBnot_there"), std::nullopt);
    QCOMPARE(texts.value("Finput", "Caption"), std::nullopt);
    QCOMPARE(texts.text("Finput", "BBcancel", "Anuluj"), "Anuluj");
    // In the order of the lists, window by window.
    QStringList order;
    for (const InterfaceText &t : texts.all())
        order << t.section + "/" + t.key;
    QCOMPARE(order, QStringList({"Fmain/Caption", "Fmain/BBweight2",
                                 "Fmaterial/LVmaterial.Columns[8]", "Finput/BBok"}));
}

void TestTranslation::every_message_has_a_section()
{
    // A message whose key names no section could never be translated.
    for (const QString &key : MessageTable::keys())
        QVERIFY2(!message_section(key).isEmpty(), qPrintable(key));
    QCOMPARE(message_section("M_FNEW_CLI_NAME_CANT_BE_EMPTY"), "Fnew_client");
    QCOMPARE(message_section("M_FAUTOADD_WEIGHTS_WEIGHT_NOT_SELECTED"), "Fautoadd_weights");
}

void TestTranslation::sample_translation_is_complete()
{
    const QString folder =
        qEnvironmentVariable("WAGA_SOURCE_DIR", WAGA_TEST_SOURCE_DIR) + "/data/translation/";
    IniFile interface_file, message_file;
    QVERIFY(IniFile::read(folder + "tr_i_de.ini", &interface_file).ok());
    QVERIFY(IniFile::read(folder + "tr_m_de.ini", &message_file).ok());
    QStringList lacking;
    for (const InterfaceKey &k : interface_keys()) {
        if (interface_file.value(k.section, k.key).value_or(QString()).isEmpty())
            lacking << k.section + "/" + k.key;
    }
    for (const QString &key : MessageTable::keys()) {
        if (message_file.value(message_section(key), key).value_or(QString()).isEmpty())
            lacking << key;
    }
    QVERIFY2(lacking.isEmpty(), qPrintable(lacking.join(", ")));

    // The messages keep the places of their arguments.
    MessageTable german;
    translate_messages(german, message_file);
    for (const QString &key : MessageTable::keys()) {
        const QString polish = MessageTable::default_text(key);
        for (const char *arg : {"%1", "%2", "%3"})
            QVERIFY2(polish.contains(arg) == german.text(key).contains(arg), qPrintable(key));
    }
}

void TestTranslation::report_words_of_the_window()
{
    const InterfaceTexts texts(IniFile::parse(
        {"[Freport]", "LVreport.Columns[0]=Schein-Nr.", "LVreport.Columns[16]=Korrektur",
         "Lclient=Kunde:", "GBother_filters=\"Weitere Filter \""}));
    MessageTable messages;
    ReportWords words(messages);
    translate_report_words(texts, &words);
    QStringList columns = report_column_captions();
    columns[0] = "Schein-Nr.";
    columns[16] = "Korrektur";
    QCOMPARE(words.columns, columns);
    QCOMPARE(words.client, "Kunde:");
    QCOMPARE(words.filters, "Weitere Filter ");
    QCOMPARE(words.material, QString::fromUtf8("Materiał:"));
    QCOMPARE(words.title, messages.text("M_FREPORT_TITLE"));
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
