/*
 * Tests how IniFile finds a value by section and key. Most cases go through a data table of
 * in-memory lines and check case-blind names, trimmed blanks, stripped outer quotes, and that only
 * the first copy of a section or key counts. Three further tests read real files: code-page bytes
 * with mixed line ends, an overlong value that is cut without eating the next line, and a missing
 * or unreadable file. Every lookup yields an optional, so a key that is absent differs from one
 * whose value is empty.
 */
#include "core/store/ini_file.h"

#include "support/core/test_files.h"

#include <QTest>

#include <optional>

// Lets std::optional<QString> serve as a QTest data column. kAbsent is the expected result for a
// key that is not found, which is kept apart from text(""), a key that is found with an empty
// value.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const std::optional<QString> kAbsent;

// Builds an expected value that is present, from UTF-8 source text, so rows can spell German and
// Polish letters as they are.
std::optional<QString> text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void bytes_of_the_code_page();
    void long_value_is_cut_and_the_next_line_read();
    void missing_and_unreadable_files();

private:
    // Each test that writes files calls dir_.empty() first, so no file from an earlier test is
    // found by mistake.
    ScratchFolder dir_;
};

void TestIniFile::lookup_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("expected");

    const QStringList plain{"[Flogin]", "M_FLOGIN_WRONG_PASSWORD=Falsches Passwort!"};
    QTest::newRow("key of its section") << plain << "Flogin"
                                        << "M_FLOGIN_WRONG_PASSWORD" << text("Falsches Passwort!");
    QTest::newRow("names in other case") << QStringList{"[fmain]", "caption=Waage"} << "Fmain"
                                         << "Caption" << text("Waage");
    QTest::newRow("lookup in other case")
        << plain << "FLOGIN"
        << "m_flogin_wrong_password" << text("Falsches Passwort!");
    QTest::newRow("key of another section") << plain << "Fmain"
                                            << "M_FLOGIN_WRONG_PASSWORD" << kAbsent;
    QTest::newRow("blanks around names and value")
        << QStringList{"  [ Fmain ]  ", " \tBBok \t=  \t Gut  "} << "Fmain"
        << "BBok" << text("Gut");
    QTest::newRow("quotes dropped, blanks inside kept")
        << QStringList{"[Fmain]", "Lsite=\"  Fahrzeuge \""} << "Fmain"
        << "Lsite" << text("  Fahrzeuge ");
    QTest::newRow("one quote stays") << QStringList{"[Fmain]", "Lsite=\""} << "Fmain"
                                     << "Lsite" << text("\"");
    QTest::newRow("quote inside stays") << QStringList{"[Fmain]", "Lsite=6\" Rohr"} << "Fmain"
                                        << "Lsite" << text("6\" Rohr");
    QTest::newRow("empty value is a text") << QStringList{"[Fmain]", "Lsite="} << "Fmain"
                                           << "Lsite" << text("");
    QTest::newRow("empty quotes are a text") << QStringList{"[Fmain]", "Lsite=\"\""} << "Fmain"
                                             << "Lsite" << text("");
    QTest::newRow("equals sign in the value")
        << QStringList{"[Fparams]", "HINT=%n% = Nummer"} << "Fparams"
        << "HINT" << text("%n% = Nummer");
    QTest::newRow("key before any section") << QStringList{"Caption=Waage", "[Fmain]"} << "Fmain"
                                            << "Caption" << kAbsent;
    QTest::newRow("comment line") << QStringList{"[Fmain]", ";Caption=Waage"} << "Fmain"
                                  << ";Caption" << kAbsent;
    QTest::newRow("line without equals sign")
        << QStringList{"[Fmain]", "Caption", "BBok=Gut"} << "Fmain"
        << "Caption" << kAbsent;
    QTest::newRow("section without closing bracket ends the section")
        << QStringList{"[Fmain]", "[Fweight", "BBok=Gut"} << "Fmain"
        << "BBok" << kAbsent;
    QTest::newRow("key twice: the first counts")
        << QStringList{"[Fmain]", "BBok=Erst", "bbok=Zweit"} << "Fmain"
        << "BBok" << text("Erst");
    // The second [FMAIN] differs only in case, so it names the same section, and BBok=Zweit under
    // it is ignored.
    QTest::newRow("section twice: the first counts")
        << QStringList{"[Fmain]", "BBok=Erst", "[Fweight]", "[FMAIN]", "BBok=Zweit", "Lsite=Zweit"}
        << "Fmain"
        << "BBok" << text("Erst");
    QTest::newRow("section twice: nothing of the second")
        << QStringList{"[Fmain]", "BBok=Erst", "[Fmain]", "Lsite=Zweit"} << "Fmain"
        << "Lsite" << kAbsent;
    QTest::newRow("empty file") << QStringList{} << "Fmain"
                                << "Caption" << kAbsent;
}

void TestIniFile::lookup()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, expected);
    // Rows parse lines held in memory, with no file involved. The optional is compared whole, so
    // an empty text never passes for an absent key, or the other way round.
    QCOMPARE(IniFile::parse(lines).value(section, key), expected);
}

void TestIniFile::bytes_of_the_code_page()
{
    dir_.empty();
    const QString path = dir_.filePath("tr_m_de.ini");
    // Polish and German letters, a byte the code page leaves undefined, and
    // a file that ends without a line end after LF-only lines.
    put_bytes(path, "[Fmain]\nM_A=\xb9\xe6\xea \xe4\xf6\xfc\xdf\r\nM_B=x\x81y\r\nM_C=z");
    IniFile ini;
    QVERIFY(IniFile::read(path, &ini).ok());
    // The expected texts are what the code page must turn the bytes above into. The CR LF line
    // ends must not leave a CR at the end of a value.
    QCOMPARE(ini.value("Fmain", "M_A"), text("ąćę äöüß"));
    // The byte the code page leaves undefined is expected to come out as the character of the same
    // number, 0x81, not dropped and not replaced.
    QCOMPARE(ini.value("Fmain", "M_B"), std::optional<QString>(QString("x") + QChar(0x81) + "y"));
    // The last line has no line end and is still read.
    QCOMPARE(ini.value("Fmain", "M_C"), text("z"));
}

void TestIniFile::long_value_is_cut_and_the_next_line_read()
{
    // 2047 'a' then 1000 'b', wrapped in quotes: the stored value is exactly the 2047 'a', with
    // neither quote nor any 'b'. Llast is still found, so the rest of the long line does not spill
    // into the next key.
    const QString long_value = QString(2047, 'a') + QString(1000, 'b');
    const IniFile ini =
        IniFile::parse({"[Fmain]", "Lsite=\"" + long_value + "\"", "Llast=Beendet"});
    QCOMPARE(ini.value("Fmain", "Lsite"), std::optional<QString>(QString(2047, 'a')));
    QCOMPARE(ini.value("Fmain", "Llast"), text("Beendet"));
}

void TestIniFile::missing_and_unreadable_files()
{
    dir_.empty();
    // ini is filled first so the test can show that a read which finds no file still clears what
    // the object held before.
    IniFile ini = IniFile::parse({"[Fmain]", "Caption=alt"});
    QCOMPARE(IniFile::read(dir_.filePath("tr_i_de.ini"), &ini).status, Result::Missing);
    QCOMPARE(ini.value("Fmain", "Caption"), kAbsent);

    // A folder in place of the file cannot be read as one.
    QVERIFY(QDir(dir_.path()).mkdir("tr_i_de.ini"));
    // The same check for a read that fails: the status is Failed rather than Missing, and the old
    // Caption is gone too.
    ini = IniFile::parse({"[Fmain]", "Caption=alt"});
    QCOMPARE(IniFile::read(dir_.filePath("tr_i_de.ini"), &ini).status, Result::Failed);
    QCOMPARE(ini.value("Fmain", "Caption"), kAbsent);
    QDir(dir_.path()).rmdir("tr_i_de.ini");
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
