// The office helper against a real LibreOffice: converting to .xls, filling
// the transfer-card form with extra vehicle rows, failures that must leave
// no file behind, and a helper that is missing or silent.

#include "core/settings/messages.h"
#include "core/workbooks/office_suite.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/fs.h>
#include <signal.h>

namespace {

// Folder of the project sources, read from WAGA_SOURCE_DIR; the form templates are copied from
// there.
QString source_dir()
{
    return qEnvironmentVariable("WAGA_SOURCE_DIR");
}

// The files of a folder, hidden ones (scratch files, lock files) included.
QStringList files_in(const QString &folder)
{
    // Sorted by name, so the tests can compare whole lists, and a scratch or lock file left beside
    // the output makes the comparison fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A workbook as another program would hand it over: written by openpyxl.
bool make_workbook(const QString &path)
{
    // The target path reaches the script as argv[1]. Failure to run python3 or openpyxl, a run
    // over 60 s, or a non-zero exit all return false.
    const QString script =
        QStringLiteral("import sys, openpyxl\n"
                       "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Raport'\n"
                       "ws.append(['Data', 'Klient', 'Netto'])\n"
                       "ws.append(['2026-03-01', 'Żwirownia Łęczna', 12.5])\n"
                       "ws.append(['2026-03-02', 'Kruszywa', -3])\n"
                       "wb.save(sys.argv[1])\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// The live processes whose command line names the profile: the test's
// LibreOffice (a launcher not yet reaped by the helper counts as ended).
QList<pid_t> processes_of(const QString &profile)
{
    // Scans the numeric folders of /proc and keeps processes whose command line contains the
    // profile path and whose state in /proc/<pid>/stat is not Z.
    QList<pid_t> found;
    const QByteArray needle = QFile::encodeName(profile);
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(needle) ||
            !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        // The process name in stat is in parentheses and may itself contain ')', so the last ')'
        // marks where the name ends; the state letter follows after one space.
        const qsizetype after_name = fields.lastIndexOf(')');
        if (after_name > 0 && fields.mid(after_name + 2, 1) != "Z")
            found.append(pid);
    }
    return found;
}

} // namespace

// One OfficeSuite, started in initTestCase, serves every slot. Qt runs the slots in declaration
// order, so the later tests can rely on LibreOffice still running and stop_ends_the_suite comes
// last.
class PeerOffice : public QObject
{
    Q_OBJECT

    ScratchFolder folder;
    // The LibreOffice profile path, also the text that processes_of looks for in command lines.
    QString profile;
    std::unique_ptr<OfficeSuite> suite;

    QString path(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }

    // The transfer-card form, copied where the test may watch its folder.
    QString transfer_form()
    {
        // The old copy is removed first because QFile::copy does not overwrite. The copy sits in a
        // subfolder, which files_in does not list, since it lists files only.
        const QString copy = path(QStringLiteral("forms/WZOR_karty_przekazania_odpadu.xls"));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::remove(copy);
        QFile::copy(source_dir() + QStringLiteral("/data/dane/WZOR_karty_przekazania_odpadu.xls"),
                    copy);
        return copy;
    }

private slots:
    // The environment names the profile and the helper program built in the binary folder, and is
    // set before the suite is made and started.
    void initTestCase()
    {
        // The profile stays between runs (a first start is slow) and
        // scripts/office.sh ends a LibreOffice that a crashed run left on it.
        profile = qEnvironmentVariable("WAGA_BINARY_DIR") + QStringLiteral("/office-profile");
        qputenv("WAGA_OFFICE_PROFILE", QFile::encodeName(profile));
        qputenv("WAGA_OFFICE_HELPER", QFile::encodeName(qEnvironmentVariable("WAGA_BINARY_DIR") +
                                                        QStringLiteral("/src/waga-office")));
        suite = std::make_unique<OfficeSuite>();
        const Result started = suite->start();
        QVERIFY2(started.ok(), qPrintable(started.error.detail));
        QVERIFY(suite->running());
    }

    void cleanupTestCase() { suite.reset(); }

    // Empties the scratch folder before each test so the file lists compared are exact.
    void init() { folder.empty(); }

    void convert_to_xls()
    {
        const QString source = path(QStringLiteral("raport.xlsx"));
        QVERIFY(make_workbook(source));
        const QString target = path(QStringLiteral("raport ważeń.xls"));
        // The target already exists with other bytes, which the conversion must replace whole.
        put_bytes(target, "an older report"); // replaced whole

        const Result r = suite->convert(source, target);
        QVERIFY2(r.ok(), qPrintable(r.error.detail));

        QCOMPARE(files_in(folder.path()),
                 QStringList({QStringLiteral("raport ważeń.xls"), QStringLiteral("raport.xlsx")}));
        QVERIFY(file_bytes(target).startsWith("\xD0\xCF\x11\xE0")); // the binary format, not a zip
        const Workbook book = read_workbook(target);
        QVERIFY2(book.ok(), qPrintable(book.error));
        const WorkbookSheet &sheet = book.sheets.at(0);
        QCOMPARE(sheet.name, QStringLiteral("Raport"));
        // Cells are addressed (row, column) from 1: row 1 holds the headers, and column 3 is
        // "Netto".
        QCOMPARE(sheet.at(1, 3).toString(), QStringLiteral("Netto"));
        QCOMPARE(sheet.at(2, 2).toString(), QStringLiteral("Żwirownia Łęczna"));
        QCOMPARE(sheet.at(2, 3).toDouble(), 12.5);
        QCOMPARE(sheet.at(3, 3).toDouble(), -3.0);
        QCOMPARE(sheet.last_row(), 3);
    }

    void fill_transfer_card()
    {
        const QString form = transfer_form();
        const QByteArray form_bytes = file_bytes(form);
        OfficeFill fill;
        fill.template_path = form;
        fill.target_path = path(QStringLiteral("KPO_2026-3_K1_M1.xls"));
        // Row 18 of the form is repeated twice more, so rows 18 to 20 are vehicle rows. The cells
        // use the numbering after insertion: rows 19 and 20 are the inserted rows.
        fill.template_row = 18;
        fill.inserted_rows = 2;
        fill.cells = {{3, 16, QStringLiteral("7")},
                      {3, 21, 2026},
                      {7, 1, QStringLiteral("Żwirownia „Pod Lasem” sp. z o.o.")},
                      {16, 4, QStringLiteral("17 01 01")},
                      {18, 4, QStringLiteral("2026-03-04")},
                      {18, 12, 1.5},
                      {18, 17, QStringLiteral("LU 1234A")},
                      {19, 12, 2.25},
                      {20, 4, QStringLiteral("2026-3")},
                      {20, 12, 3.125},
                      {20, 17, QStringLiteral("WA 98765")}};

        const Result r = suite->fill(fill);
        QVERIFY2(r.ok(), qPrintable(r.error.detail));

        // The form itself is unchanged and its folder gains no file, so the fill works on a copy.
        QCOMPARE(file_bytes(form), form_bytes);
        QCOMPARE(files_in(QFileInfo(form).absolutePath()),
                 QStringList(QStringLiteral("WZOR_karty_przekazania_odpadu.xls")));
        QCOMPARE(files_in(folder.path()), QStringList(QStringLiteral("KPO_2026-3_K1_M1.xls")));

        const Workbook book = read_workbook(fill.target_path);
        QVERIFY2(book.ok(), qPrintable(book.error));
        const WorkbookSheet &sheet = book.sheets.at(0);
        for (int row = 18; row <= 20; ++row) {
            QVERIFY2(sheet.merged_range(row, 4, 11), qPrintable(QString::number(row)));
            QVERIFY2(sheet.merged_range(row, 12, 16), qPrintable(QString::number(row)));
            QVERIFY2(sheet.merged_range(row, 17, 21), qPrintable(QString::number(row)));
            // Each vehicle row carries the form's row number formula or value, giving 1, 2, 3 for
            // rows 18 to 20.
            QCOMPARE(sheet.at(row, 1).toDouble(), double(row - 17)); // the row's number, copied
            QCOMPARE(sheet.cell(row, 12).number_format, sheet.cell(18, 12).number_format);
        }
        QVERIFY(sheet.cell(18, 12).number_format.contains(QLatin1String("0.000")));
        // The totals row moved down and sums all three vehicles.
        QCOMPARE(sheet.at(21, 1).toString(), QStringLiteral("Razem:"));
        // The total is 1.5 + 2.25 + 3.125 = 6.875, so the sum covers the inserted rows.
        QCOMPARE(sheet.at(21, 12).toDouble(), 6.875);
        QCOMPARE(sheet.at(3, 16).toString(), QStringLiteral("7"));
        QCOMPARE(sheet.at(3, 21).toDouble(), 2026.0);
        QCOMPARE(sheet.at(7, 1).toString(), QStringLiteral("Żwirownia „Pod Lasem” sp. z o.o."));
        QCOMPARE(sheet.at(16, 4).toString(), QStringLiteral("17 01 01"));
        QCOMPARE(sheet.at(18, 4).toString(), QStringLiteral("2026-03-04"));
        // Cells not given stay empty in the inserted rows.
        QCOMPARE(sheet.at(19, 4), QVariant());
        QCOMPARE(sheet.at(20, 4).toString(), QStringLiteral("2026-3"));
        QCOMPARE(sheet.at(20, 17).toString(), QStringLiteral("WA 98765"));
        QCOMPARE(sheet.at(17, 12).toString(), QStringLiteral("Masa przekazanych odpadów [Mg]"));
        QVERIFY(sheet.merged_range(24, 1, 7)); // the signatures moved down with the rest
    }

    // The record card is filled without inserted rows: its month rows and
    // year totals stay where the form has them.
    void fill_record_card()
    {
        // No template row or inserted rows are set. The month label at row 24 and the year totals
        // at row 34 stay in place, and the totals pick up the filled values (12.5 and 0.75).
        OfficeFill fill;
        fill.template_path =
            source_dir() + QStringLiteral("/data/dane/WZOR_karty_ewidencji_odpadu.xls");
        fill.target_path = path(QStringLiteral("KEO_2026_M1.xls"));
        fill.cells = {{3, 21, 2026},
                      {3, 16, QStringLiteral("M1/2026")},
                      {6, 9, QStringLiteral("M1")},
                      {7, 9, QStringLiteral("Gruz betonowy")},
                      {9, 7, QStringLiteral("Właściciel")},
                      {24, 8, 12.5},
                      {24, 10, QStringLiteral("wg. załącznika")},
                      {33, 16, 0.75},
                      {33, 18, QStringLiteral("wg. załącznika")},
                      {33, 20, QStringLiteral("Operator")}};
        const Result r = suite->fill(fill);
        QVERIFY2(r.ok(), qPrintable(r.error.detail));
        const Workbook book = read_workbook(fill.target_path);
        QVERIFY2(book.ok(), qPrintable(book.error));
        const WorkbookSheet &sheet = book.sheets.at(0);
        QCOMPARE(sheet.at(24, 1).toString(), QStringLiteral("3. marzec"));
        QCOMPARE(sheet.at(24, 8).toDouble(), 12.5);
        QCOMPARE(sheet.at(33, 20).toString(), QStringLiteral("Operator"));
        QCOMPARE(sheet.at(34, 8).toDouble(), 12.5);
        QCOMPARE(sheet.at(34, 16).toDouble(), 0.75);
        QCOMPARE(sheet.at(7, 9).toString(), QStringLiteral("Gruz betonowy"));
        QCOMPARE(sheet.at(3, 16).toString(), QStringLiteral("M1/2026"));
    }

    void failed_write_leaves_nothing_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("target folder missing") << "missing folder";
        QTest::newRow("target folder read-only") << "immutable folder";
        QTest::newRow("template missing, old target kept") << "missing template";
    }
    void failed_write_leaves_nothing()
    {
        QFETCH(QString, case_name);
        OfficeFill fill;
        fill.template_path = transfer_form();
        fill.template_row = 18;
        fill.inserted_rows = 1;
        fill.cells = {{18, 12, 1.0}};
        const QString out = path(QStringLiteral("out"));
        // The output folder is rebuilt for each row so its listing starts empty.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        fill.target_path = out + QStringLiteral("/KPO.xls");
        std::unique_ptr<FileAttribute> immutable;
        if (case_name == QLatin1String("missing folder")) {
            fill.target_path = path(QStringLiteral("nowhere/KPO.xls"));
        } else if (case_name == QLatin1String("immutable folder")) {
            // Sets the immutable flag on the output folder; where the file system or rights do not
            // allow it, the row is skipped.
            immutable = std::make_unique<FileAttribute>(out, FS_IMMUTABLE_FL);
            if (!immutable->ok)
                QSKIP("the file system does not make a folder immutable here");
        } else {
            // The target already holds a previous card and the template does not exist: the old
            // card must stay untouched.
            put_bytes(fill.target_path, "the previous card");
            fill.template_path = path(QStringLiteral("forms/no such form.xls"));
        }

        const Result r = suite->fill(fill);
        // The flag is cleared before any check, so a failed check cannot leave an undeletable
        // folder, and the later fill into the same folder can write.
        immutable.reset();
        QVERIFY(r.failed());
        // All three failures give the same user message, with the cause kept in the detail.
        QCOMPARE(r.error.message, QStringLiteral("Błąd zapisu do pliku."));
        QVERIFY(!r.error.detail.isEmpty());
        if (case_name == QLatin1String("missing template")) {
            QCOMPARE(files_in(out), QStringList(QStringLiteral("KPO.xls")));
            QCOMPARE(file_bytes(fill.target_path), QByteArray("the previous card"));
        } else {
            QCOMPARE(files_in(out), QStringList());
            QVERIFY(!QFile::exists(fill.target_path));
        }
        // The suite serves the next card after the failure.
        fill.target_path = out + QStringLiteral("/KPO2.xls");
        fill.template_path = transfer_form();
        const Result next = suite->fill(fill);
        QVERIFY2(next.ok(), qPrintable(next.error.detail));
    }

    void no_suite_data()
    {
        // Each row stands for a broken helper: none at the path, one that sleeps, one that exits
        // at once, and one that answers with ok false.
        QTest::addColumn<QByteArray>("script"); // empty: no program at all
        QTest::newRow("no helper program") << QByteArray();
        QTest::newRow("helper never answers") << QByteArray("#!/bin/sh\nexec sleep 60\n");
        QTest::newRow("helper ends at once") << QByteArray("#!/bin/sh\nexit 3\n");
        QTest::newRow("suite not ready")
            << QByteArray("#!/bin/sh\necho '{\"ok\":false,\"error\":\"soffice: not found\"}'\n");
    }
    void no_suite()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir bin;
        const QString program = bin.path() + QStringLiteral("/waga-office");
        if (!script.isEmpty()) {
            put_bytes(program, script);
            // The script must be executable to run as the helper.
            QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        }
        const QString source = path(QStringLiteral("raport.xlsx"));
        QVERIFY(make_workbook(source));

        OfficeSuite helper(program, 1500);
        QElapsedTimer clock;
        clock.start();
        const Result started = helper.start();
        const Result converted = helper.convert(source, path(QStringLiteral("raport.xls")));
        // Start and convert together must finish within 15 s even though one script sleeps 60 s,
        // so the helper's wait is bounded.
        QVERIFY(clock.elapsed() < 15000);
        for (const Result &r : {started, converted}) {
            QVERIFY(r.failed());
            // Every way of failing is reported under the one message key, and its table text is
            // the fixed sentence compared here.
            QCOMPARE(r.error.key, QStringLiteral("M_FREPORT_NOEXCEL_ERROR"));
            QCOMPARE(MessageTable().text(r.error),
                     QStringLiteral("Błąd! Brak zainstalowanego programu Excel."));
            QVERIFY(!r.error.detail.isEmpty());
        }
        if (script.contains("soffice"))
            QCOMPARE(started.error.detail, QStringLiteral("soffice: not found"));
        QVERIFY(!helper.running());
        // Only the source workbook remains; no output or scratch file is left behind.
        QCOMPARE(files_in(folder.path()), QStringList(QStringLiteral("raport.xlsx")));
    }

    // LibreOffice ending under a running helper: the request in flight is
    // answered with an error, and the next one starts the suite again.
    void suite_lost_under_the_helper()
    {
        const QString source = path(QStringLiteral("raport.xlsx"));
        QVERIFY(make_workbook(source));
        // A first conversion makes sure LibreOffice is running so there are processes to end.
        QVERIFY(suite->convert(source, path(QStringLiteral("raport.xls"))).ok());
        const QList<pid_t> office = processes_of(profile);
        QVERIFY(!office.isEmpty());
        for (const pid_t pid : office)
            ::kill(pid, SIGTERM);
        // Waits up to 15 s until no process names the profile.
        QTRY_VERIFY_WITH_TIMEOUT(processes_of(profile).isEmpty(), 15000);
        // The earlier output is removed so the check below proves the failed request wrote
        // nothing.
        QFile::remove(path(QStringLiteral("raport.xls")));

        const Result lost = suite->convert(source, path(QStringLiteral("raport.xls")));
        QVERIFY(lost.failed());
        QCOMPARE(lost.error.message, QStringLiteral("Błąd zapisu do pliku."));
        QVERIFY(!QFile::exists(path(QStringLiteral("raport.xls"))));
        // The helper itself is still running even though LibreOffice was lost under it.
        QVERIFY(suite->running());

        const Result again = suite->convert(source, path(QStringLiteral("raport.xls")));
        QVERIFY2(again.ok(), qPrintable(again.error.detail));
        QVERIFY(!read_workbook(path(QStringLiteral("raport.xls"))).sheets.isEmpty());
        QCOMPARE(files_in(folder.path()),
                 QStringList({QStringLiteral("raport.xls"), QStringLiteral("raport.xlsx")}));
    }

    // Last: ending the suite leaves no LibreOffice on the profile, and the
    // next request starts it again.
    void stop_ends_the_suite()
    {
        // Depends on the earlier tests having left LibreOffice running on the profile.
        QVERIFY(!processes_of(profile).isEmpty());
        suite->stop();
        QVERIFY(!suite->running());
        QTRY_VERIFY_WITH_TIMEOUT(processes_of(profile).isEmpty(), 10000);

        const QString source = path(QStringLiteral("raport.xlsx"));
        QVERIFY(make_workbook(source));
        const Result r = suite->convert(source, path(QStringLiteral("raport.xls")));
        QVERIFY2(r.ok(), qPrintable(r.error.detail));
        QVERIFY(suite->running());
        // Destroying the suite also ends LibreOffice: within 10 s no process names the profile.
        suite.reset();
        QTRY_VERIFY_WITH_TIMEOUT(processes_of(profile).isEmpty(), 10000);
    }
};

QTEST_GUILESS_MAIN(PeerOffice)
#include "peer_office.moc"
