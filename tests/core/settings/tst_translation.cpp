/*
 * Checks how site translation files change the program's texts. translate_messages lays an INI
 * file over a MessageTable, InterfaceTexts keeps only listed window captions, and
 * translate_report_words carries those captions into the report wording. Every message key maps
 * through message_section to one section and is read only from there. Most tests build INI content
 * in memory with IniFile::parse. One uses a scratch station folder for the missing-file case, and
 * one reads the shipped German sample files to check they cover every key and keep the %1 to %3
 * placeholders.
 */
#include "core/report/report.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/store/ini_file.h"

#include "support/core/scratch_station.h"

#include <QTest>

namespace {

// The message keys a site's translation file may carry, by section: each
// must be in the table (and so in the German pair) or its translation is lost.
const QList<QPair<QString, QStringList>> kSiteMessageKeys = {
    {"Fmain",
     {"M_FMAIN_SIMULATION",
      "M_FMAIN_NONE_THERMAL_PRINTER",
      "M_FMAIN_NONE_WEIGHT2",
      "M_FMAIN_NO_PRINTER_INSTALLED",
      "M_FMAIN_NO_SPACE_ON_DISK",
      "M_FMAIN_NO_CONNECTION_WITH_SCALE1",
      "M_FMAIN_NO_CONNECTION_WITH_SCALE2",
      "M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED1",
      "M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED2",
      "M_FMAIN_CONFIRM_DELETE_BEGINNING_WEIGHT",
      "M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED1",
      "M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED2",
      "M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT1",
      "M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT2",
      "M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT3",
      "M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT1",
      "M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT2",
      "M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT3",
      "M_FMAIN_CANT_EDIT_MULTIPLE_WEIGHTING",
      "M_FMAIN_SETTING_CAR_TARE",
      "M_FMAIN_ENTER_REGISTRY",
      "M_FMAIN_ENTER_REGISTRY2",
      "M_FMAIN_CHANGE_MAX_AXIS_WEIGHT",
      "M_FMAIN_ENTER_MAX_AXIS_WEIGHT",
      "M_FMAIN_MEMO_ALREADY_EXISTS",
      "M_FMAIN_MEMO_ALREADY_EXISTS_OPTIONS",
      "M_FMAIN_MEMO_ALREADY_EXISTS_OPT_YES",
      "M_FMAIN_MEMO_ALREADY_EXISTS_OPT_NO",
      "M_FMAIN_MEMO_ALREADY_EXISTS_OPT_CANCEL",
      "M_FMAIN_MEMO_VALUE",
      "M_FMAIN_CONFIRM_DELETE_WHEEL_WEIGHT",
      "M_FMAIN_NO_CURRENT_WHEELS_WEIGHT",
      "M_FMAIN_CONFIRM_PRINT_LVSITE",
      "M_FMAIN_NO_COM_CONNECTION",
      "M_FMAIN_REPORT_DATE",
      "M_FMAIN_END_OF_REPORT",
      "M_FMAIN_WHEELS_READY",
      "M_FMAIN_WHEELS_IN_PROGRESS",
      "M_FMAIN_WHEELS_FINNISHED"}},
    {"Fweight",
     {"M_FWEIGHT_BEGINNING_WEIGHT",
      "M_FWEIGHT_ENDING_WEIGHT",
      "M_FWEIGHT_EDIT_BEGINNING_WEIGHT",
      "M_FWEIGHT_MIDDLE_WEIGHT",
      "M_FWEIGHT_SINGLE_WEIGHT",
      "M_FWEIGHT_EDIT_FINNISHED_WEIGHT",
      "M_FWEIGHT_LOADING",
      "M_FWEIGHT_UNLOADING",
      "M_FWEIGHT_REG_NUM_CANT_BE_EMPTY",
      "M_FWEIGHT_MAT_CODE_CANT_BE_EMPTY",
      "M_FWEIGHT_MAT_NAME_CANT_BE_EMPTY",
      "M_FWEIGHT_CLI_CODE_CANT_BE_EMPTY",
      "M_FWEIGHT_CLI_NAME_CANT_BE_EMPTY",
      "M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC",
      "M_FWEIGHT_PRICE_NOT_NUMERIC",
      "M_FWEIGHT_CHANGE_WEIGHT",
      "M_FWEIGHT_CHANGE_WEIGHT_BEG",
      "M_FWEIGHT_CHANGE_WEIGHT_END",
      "M_FWEIGHT_ENTER_WEIGHT",
      "M_FWEIGHT_CHANGE_DATE",
      "M_FWEIGHT_ENTER_DATE",
      "M_FWEIGHT_CHANGE_TIME",
      "M_FWEIGHT_ENTER_TIME",
      "M_FWEIGHT_WRONG_WEIGHT",
      "M_FWEIGHT_WRONG_DATE_FORMAT",
      "M_FWEIGHT_WRONG_TIME_FORMAT",
      "M_FWEIGHT_NO_WEIGHT_IN_MEMO",
      "M_FWEIGHT_CONFIRM_ADDING_WEIGHT_FROM_MEMO",
      "M_FWEIGHT_CHANGE_TARE",
      "M_FWEIGHT_ENTER_TARE",
      "M_FWEIGHT_NONE"}},
    {"Fmaterial", {"M_FMATERIAL_MATERIAL_NOT_SELECTED", "M_FMATERIAL_CONFIRM_DELETE_MATERIAL"}},
    {"Fclient",
     {"M_FCLIENT_CLIENT_NOT_SELECTED", "M_FCLIENT_CONFIRM_DELETE_CLIENT",
      "M_FCLIENT_CONFIRM_PRINTING_REPORT"}},
    {"Fcar",
     {"M_FCAR_CAR_NOT_SELECTED", "M_FCAR_CONFIRM_DELETE_CAR", "M_FCAR_CONFIRM_PRINTING_REPORT"}},
    {"Fnew_car",
     {"M_FNEW_CAR_REGISTRY_CANT_BE_EMPTY", "M_FNEW_CAR_DRIVER_CANT_BE_EMPTY",
      "M_FNEW_CAR_CLIENT_CANT_BE_EMPTY"}},
    {"Fnew_client",
     {"M_FNEW_CLI_CODE_CANT_BE_EMPTY", "M_FNEW_CLI_SHORTNAME_CANT_BE_EMPTY",
      "M_FNEW_CLI_NAME_CANT_BE_EMPTY"}},
    {"Fnew_material",
     {"M_FNEW_MAT_CODE_CANT_BE_EMPTY", "M_FNEW_MAT_NAME_CANT_BE_EMPTY",
      "M_FNEW_MAT_PRICE_NOT_NUMERIC", "M_FNEW_MAT_STOCK_NOT_NUMERIC",
      "M_FNEW_MAT_STOCK_MIN_NOT_NUMERIC", "M_FNEW_MAT_STOCK_MIN_HELP1",
      "M_FNEW_MAT_STOCK_MIN_HELP2"}},
    {"Fprint",
     {"M_FPRINT_BOX",
      "M_FPRINT_BOX_NAME",
      "M_FPRINT_CAR_WEIGHT",
      "M_FPRINT_MAT_WEIGHT",
      "M_FPRINT_GROSS_WEIGHT",
      "M_FPRINT_NET_WEIGHT",
      "M_FPRINT_PRICE_1KG",
      "M_FPRINT_VALUE",
      "M_FPRINT_CURRENCY",
      "M_FPRINT_CLIENT",
      "M_FPRINT_MATERIAL",
      "M_FPRINT_CODE",
      "M_FPRINT_WEIGHT_TIME",
      "M_FPRINT_WEIGHT_TIME2",
      "M_FPRINT_WAITING_TIME",
      "M_FPRINT_WEIGHT_FIRST_TIME",
      "M_FPRINT_WEIGHT_LAST_TIME",
      "M_FPRINT_INFO",
      "M_FPRINT_CITY",
      "M_FPRINT_USER_SIGNATURE",
      "M_FPRINT_DRIVER_SIGNATURE",
      "M_FPRINT_DOUBLE_NOT_FIT_ONPAGE1",
      "M_FPRINT_DOUBLE_NOT_FIT_ONPAGE2",
      "M_FPRINT_OVERLOAD_CONTROL",
      "M_FPRINT_WARNING_OVERLOAD",
      "M_FPRINT_WEIGHT_DOC_ORIGINAL",
      "M_FPRINT_WEIGHT_DOC_COPY",
      "M_FPRINT_REGISTRATION_NUMBER",
      "M_FPRINT_REGISTRATION_NUMBER2",
      "M_FPRINT_DATE",
      "M_FPRINT_NIP",
      "M_FPRINT_TRANSPORT",
      "M_FPRINT_SINGLE_WEIGHT_TIME",
      "M_FPRINT_TOTAL",
      "M_FPRINT_TARE",
      "M_FPRINT_GROSS",
      "M_FPRINT_NET",
      "M_FPRINT_VAT",
      "M_FPRINT_HOURS",
      "M_FPRINT_MINUTES"}},
    {"Fprint_comportprinter", {"M_FPRINT_COMPORTPRINTER_NO_CONNECTION"}},
    {"Freport",
     {"M_FREPORT_PRINTER_TITLE", "M_FREPORT_TITLE", "M_FREPORT_FILENAME", "M_FREPORT_OVERWRITE",
      "M_FREPORT_NOEXCEL_ERROR", "M_FREPORT_WEIGHTING_NOT_SELECTED1",
      "M_FREPORT_WEIGHTING_NOT_SELECTED2", "M_FREPORT_REPORT_PRINTED", "M_FREPORT_REPORT_SAVED",
      "M_FREPORT_NO_RESULTS", "M_FREPORT_DATE_BEG_MUST_BE_EARLIER",
      "M_FREPORT_CONFIRM_PRINT_A4_PRINTER", "M_FREPORT_CONFIRM_PRINT_THERMAL_PRINTER",
      "M_FREPORT_CONFIRM_PRINT_THERMAL_FISCAL_PRINTER1",
      "M_FREPORT_CONFIRM_PRINT_THERMAL_FISCAL_PRINTER2", "M_FREPORT_REPORT_IS_EMPTY",
      "M_FREPORT_CONFIRM_PRINTING_REPORT"}},
    {"Fparams",
     {"M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM1",
      "M_FPARAMS_COM_SCALE1_USED_BY_PRTTERM2",
      "M_FPARAMS_COM_SCALE1_USED_BY_SCALE21",
      "M_FPARAMS_COM_SCALE1_USED_BY_SCALE22",
      "M_FPARAMS_COM_SCALE2_USED_BY_PRTTERM",
      "M_FPARAMS_COM_SCALE2_USED_BY_SCALE1",
      "M_FPARAMS_COM_PRTTERM_USED_BY_SCALE1",
      "M_FPARAMS_COM_PRTTERM_USED_BY_SCALE2",
      "M_FPARAMS_SAVING_COMPR_DATA",
      "M_FPARAMS_SAVED_COMPR_DATA",
      "M_FPARAMS_COMPR_DATA_DESTDIR",
      "M_FPARAMS_WRONG_NEXT_WEIGHTDOC_FORMAT",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT1",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT2",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT3",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT4",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT5",
      "M_FPARAMS_WEIGHTDOC_FORMAT_HINT6",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA1",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA2",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA3",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA4",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA5",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA6",
      "M_FPARAMS_ERROR_SAVING_COMPR_DATA7",
      "M_FPARAMS_WRONG_AUTOADD_TIME_FORMAT",
      "M_FPARAMS_HELP_AUTOADD_AUTO_ENABLE_TIME",
      "M_FPARAMS_HELP_PRINT_HEADER1",
      "M_FPARAMS_HELP_PRINT_HEADER2",
      "M_FPARAMS_HELP_PRINT_HEADER3",
      "M_FPARAMS_CONFIRM_COMPORTPRINTER_TEST_COMPLETED",
      "M_FPARAMS_AUTOADD_MIN_NOT_NUMERIC",
      "M_FPARAMS_AUTOADD_DELTA_NOT_NUMERIC"}},
    {"Flogin",
     {"M_FLOGIN_NONE_USER_SELECTED", "M_FLOGIN_ENTER_PASSWORD", "M_FLOGIN_WRONG_PASSWORD",
      "M_FLOGIN_NEW_USER", "M_FLOGIN_ENTER_USER_NAME", "M_FLOGIN_PASSWORD",
      "M_FLOGIN_WRONG_USER_NAME", "M_FLOGIN_USER_ALREADY_EXISTS",
      "M_FLOGIN_ENTER_PASSWORD_NEW_USER", "M_FLOGIN_PASSWORD_CANT_BE_EMPTY",
      "M_FLOGIN_CHANGE_PASSWORD", "M_FLOGIN_ENTER_NEW_PASSWORD", "M_FLOGIN_ADMIN_CANT_BE_DELETED",
      "M_FLOGIN_CONFIRM_DELETE_USER"}},
    {"Fautoadd_weights",
     {"M_FAUTOADD_WEIGHTS_WEIGHT_NOT_SELECTED", "M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_WEIGHT",
      "M_FAUTOADD_WEIGHTS_CONFIRM_DELETE_ALL_WEIGHTS"}},
};

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void message_file_data();
    void message_file();
    void without_files_everything_is_polish();
    void only_listed_interface_keys_are_read();
    void every_message_has_a_section();
    void every_site_key_is_in_the_table();
    void sample_translation_is_complete();
    void report_words_of_the_window();
};

void TestTranslation::message_file_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("changed"); // key, text, key, text...

    // message_file compares every key in the table, so each row also proves that all the keys it
    // does not list keep their default text.
    QTest::newRow("one key changes one message")
        << QStringList{"[Flogin]", "M_FLOGIN_WRONG_PASSWORD=Falsches Passwort!"}
        << QStringList{"M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!"};
    // Section and key names match in any letter case, and blanks around "=" are dropped before the
    // text is stored.
    QTest::newRow("names in small letters")
        << QStringList{"[flogin]", "m_flogin_wrong_password = Falsches Passwort!"}
        << QStringList{"M_FLOGIN_WRONG_PASSWORD", "Falsches Passwort!"};
    // An empty value is stored as an empty message rather than falling back to the default, so a
    // site can blank a text on purpose.
    QTest::newRow("empty value blanks the message")
        << QStringList{"[Fmain]", "M_FMAIN_SIMULATION="} << QStringList{"M_FMAIN_SIMULATION", ""};
    // A key is read only from the section message_section gives it, so the same line under another
    // window's section changes nothing.
    QTest::newRow("key in another window's section")
        << QStringList{"[Fmain]", "M_FLOGIN_WRONG_PASSWORD=Falsches Passwort!"} << QStringList{};
    // An unknown key is ignored and not added to the table, as the check after the loop confirms.
    QTest::newRow("key of no message")
        << QStringList{"[Fmain]", "M_FMAIN_NO_SUCH_THING=x"} << QStringList{};
    // The section is not taken from the key's prefix. M_FPRINT_COMPORTPRINTER_NO_CONNECTION begins
    // like the Fprint keys but belongs to Fprint_comportprinter, so its line under [Fprint] is
    // ignored while M_FPRINT_BOX there is taken.
    QTest::newRow("ticket window before printout")
        << QStringList{"[Fprint]", "M_FPRINT_COMPORTPRINTER_NO_CONNECTION=falsch",
                       "M_FPRINT_BOX=Verp.", "[Fprint_comportprinter]",
                       "M_FPRINT_COMPORTPRINTER_NO_CONNECTION=Kein Drucker."}
        << QStringList{"M_FPRINT_BOX", "Verp.", "M_FPRINT_COMPORTPRINTER_NO_CONNECTION",
                       "Kein Drucker."};
    // Keys beyond the site list, including a whole [Store] section, are translated the same way,
    // and a %1 passes through as written.
    QTest::newRow("messages added to the table")
        << QStringList{"[Fmain]", "M_FMAIN_WEIGHT_NOT_STEADY=Unruhig.", "[Store]",
                       "M_STORE_DATA_BUSY=Belegt%1."}
        << QStringList{"M_FMAIN_WEIGHT_NOT_STEADY", "Unruhig.", "M_STORE_DATA_BUSY", "Belegt%1."};
    // The key prefixes here (M_FNEW_CLI, M_FNEW_MAT, M_FNEW_CAR) differ from the section names,
    // yet each is read from its editor's section.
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
    // No row lists M_FMAIN_END_OF_REPORT, so the loop expects its default. This fails if
    // translate_messages only overlays the file without first resetting the table.
    translate_messages(table, IniFile::parse(lines));
    for (const QString &key : MessageTable::keys()) {
        // Only an even index holds a key in the key, text pairs. Requiring this keeps a text that
        // equals a key name from being read as a key: in {"A", "B"}, "B" at index 1 is a text, so
        // the default is expected for key B.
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
    // The scratch folder holds no translation files, so the German text set just before is
    // replaced by the Polish default and no interface text is read.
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
    // Only keys in the interface list are kept. The file's own section order and letter case do
    // not matter.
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
    // Columns[9] is not in the list and yields nothing, while Columns[8] is taken.
    QCOMPARE(texts.value("Fmaterial", "LVmaterial.Columns[9]"), std::nullopt);
    QCOMPARE(texts.value("Fmaterial", "LVmaterial.Columns[8]"), "Mindestbestand");
    // The section written as [fmain] and the key "caption" are found under their listed spellings,
    // Fmain and Caption.
    QCOMPARE(texts.value("Fmain", "Caption"), "Waage");
    // An empty value is kept as an empty string, which is distinct from std::nullopt for a key
    // that is absent or not listed.
    QCOMPARE(texts.value("Fmain", "BBweight2"), "");
    QCOMPARE(texts.value("Fmain", "LVlast.Columns[14]"), std::nullopt);
    QCOMPARE(texts.value("Fmain", "BBnot_there"), std::nullopt);
    // Finput lists BBok but not Caption, so the Caption line is dropped.
    QCOMPARE(texts.value("Finput", "Caption"), std::nullopt);
    // text() returns its third argument when the key has no value.
    QCOMPARE(texts.text("Finput", "BBcancel", "Anuluj"), "Anuluj");
    // In the order of the lists, window by window.
    QStringList order;
    for (const InterfaceText &t : texts.all())
        order << t.section + "/" + t.key;
    // all() follows the order and spellings of the interface list, not of the file, which had
    // Fmaterial before fmain.
    QCOMPARE(order, QStringList({"Fmain/Caption", "Fmain/BBweight2",
                                 "Fmaterial/LVmaterial.Columns[8]", "Finput/BBok"}));
}

void TestTranslation::every_message_has_a_section()
{
    // A message whose key names no section could never be translated.
    for (const QString &key : MessageTable::keys())
        QVERIFY2(!message_section(key).isEmpty(), qPrintable(key));
    // Section names are not built mechanically from keys: M_FNEW_CLI_... maps to Fnew_client and
    // M_FAUTOADD_WEIGHTS_... maps to Fautoadd_weights.
    QCOMPARE(message_section("M_FNEW_CLI_NAME_CANT_BE_EMPTY"), "Fnew_client");
    QCOMPARE(message_section("M_FAUTOADD_WEIGHTS_WEIGHT_NOT_SELECTED"), "Fautoadd_weights");
}

void TestTranslation::every_site_key_is_in_the_table()
{
    const QStringList table = MessageTable::keys();
    QStringList missing;
    int count = 0;
    for (const auto &[section, keys] : kSiteMessageKeys) {
        for (const QString &key : keys) {
            ++count;
            // A key missing from the table is collected so that all missing keys are reported at
            // once. A present key in the wrong section stops the test at the first mismatch
            // instead.
            if (!table.contains(key))
                missing << key;
            else
                QCOMPARE(message_section(key), section);
        }
    }
    // The count pins the size of kSiteMessageKeys, so adding or dropping a site key means changing
    // this number with it.
    QCOMPARE(count, 199);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void TestTranslation::sample_translation_is_complete()
{
    // WAGA_SOURCE_DIR can point the test at another source tree; otherwise it uses the path built
    // into the test binary.
    const QString folder =
        qEnvironmentVariable("WAGA_SOURCE_DIR", WAGA_TEST_SOURCE_DIR) + "/data/translation/";
    IniFile interface_file, message_file;
    QVERIFY(IniFile::read(folder + "tr_i_de.ini", &interface_file).ok());
    QVERIFY(IniFile::read(folder + "tr_m_de.ini", &message_file).ok());
    QStringList lacking;
    // A missing key and an empty value both count as lacking, because value_or turns a missing
    // value into an empty string.
    for (const InterfaceKey &k : interface_keys()) {
        if (interface_file.value(k.section, k.key).value_or(QString()).isEmpty())
            lacking << k.section + "/" + k.key;
    }
    for (const QString &key : MessageTable::keys()) {
        // Each message is looked up only in its own section, so a German text filed under the
        // wrong section also counts as lacking.
        if (message_file.value(message_section(key), key).value_or(QString()).isEmpty())
            lacking << key;
    }
    QVERIFY2(lacking.isEmpty(), qPrintable(lacking.join(", ")));

    // The messages keep the places of their arguments.
    MessageTable german;
    translate_messages(german, message_file);
    for (const QString &key : MessageTable::keys()) {
        const QString polish = MessageTable::default_text(key);
        // Only the presence of each placeholder is compared, not how often or where it appears. A
        // German text may move %1 but must not drop or add it.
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
    // Only columns 0 and 16 are given, so all other captions must stay as report_column_captions
    // returns them.
    translate_report_words(texts, &words);
    QStringList columns = report_column_captions();
    columns[0] = "Schein-Nr.";
    columns[16] = "Korrektur";
    QCOMPARE(words.columns, columns);
    QCOMPARE(words.client, "Kunde:");
    // The surrounding double quotes are dropped and the blank before the closing quote is kept.
    QCOMPARE(words.filters, "Weitere Filter ");
    // Nothing sets the material label, so it keeps its Polish default. The title comes from the
    // message table the words were built with.
    QCOMPARE(words.material, QString::fromUtf8("Materiał:"));
    QCOMPARE(words.title, messages.text("M_FREPORT_TITLE"));
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
