// `waga report`, run as the real program: its text is the report window's
// saved file, its CSV is for machines, and bad input ends with one line on
// stderr and a non-zero exit code. It needs no display.
#include "core/report/report_cli.h"
#include "core/settings/translation.h"
#include "gui/app/interface_translation.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/report_data.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"
#include "support/gui/master_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace {

// Outcome of one child process run. code stays -1 when the process timed out or did not exit
// normally.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the binary found under WAGA_BINARY_DIR, with "report" placed before the arguments. It
// waits up to 60 s; on timeout it kills the process and returns a default Run, so a hang fails any
// code comparison.
Run run_waga(const QString &working_directory, const QStringList &arguments,
             QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setWorkingDirectory(working_directory);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga",
            QStringList{"report"} + arguments);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash maps to -1 so that it cannot pass for one of the report exit codes.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Two months and their portions; client and driver names with Polish
// letters and an apostrophe.
void put_data(const ScratchStation &dir)
{
    QList<w_record> november, december;
    for (int i = 0; i < 40; ++i) {
        // The month alternates with i % 2, so even i fall in November and odd i in December, 20 of
        // each. For i=0 the time is 2026-11-01 06:00.
        const QDateTime t = make_datetime(2026, 11 + i % 2, 1 + i % 28, 6 + i % 12, i % 60);
        w_record r = finished_weighing(QStringLiteral("dw-%1/2026").arg(i + 1),
                                       QStringLiteral("PO %1").arg(10000 + i % 7), t,
                                       i % 3 ? 32000.25 + i : 11000, i % 3 ? 12000 : 30000.5);
        // Abc-Bud goes only to even i, so all 20 of its weighings are in November. The CSV test's
        // count of 20 rests on this.
        r.client_name = QString::fromUtf8(i % 2 ? "Żwirek i O'Neill Sp. z o.o." : "Abc-Bud");
        r.material_name = QString::fromUtf8(i % 4 ? "żwir płukany" : "Piasek");
        r.driver = QString::fromUtf8(i % 5 ? "Łukasz Żółkiewski" : "Jan Nowak");
        r.price_gross = 46.74;
        // For i=0 the net is 19000.5, and 19000.5 / 1000 * 46.74 = 888.083, which the CSV shows as
        // 888.08.
        r.total_price_gross = r.weight_net / 1000 * 46.74;
        r.weight_dirty = i % 4 ? w_record::kNone : 20;
        (t.date().month() == 11 ? november : december) << r;
    }
    dir.put("202611.txt", record_lines(november, 2));
    dir.put("202612.txt", record_lines(december, 2));
    // Two copies of the first December weighing, differing in weight_out, weight_in and material,
    // are written as the portions file 202612_p.txt.
    w_record a = december.first(), b = december.first();
    a.weight_out = 20000;
    b.weight_in = 20000;
    b.material_name = QString::fromUtf8("Żwir");
    dir.put("202612_p.txt", record_lines({a, b}, 2));
    // Two decimal places here match record_lines(..., 2) and the station setting in init(), so the
    // window and the command format numbers alike.
    dir.put("konfig.ini", "Ilosc_miejsc_dziesietnych=2\r\n");
}

// Drops the second line, which the tests treat as the generation time and which differs between
// runs. Splitting on '\n' leaves each '\r' in place on both sides; a single-line text is returned
// whole.
QList<QByteArray> lines_but_the_time(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() > 1)
        lines.removeAt(1);
    return lines;
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void matches_the_window_file_data();
    void matches_the_window_file();
    void writes_stdout_and_csv();
    void speaks_the_station_language();
    void refuses_bad_input_data();
    void refuses_bad_input();
    void needs_no_display();

private:
    // Rebuilt by init() before every test function, so a change such as renaming the data folder
    // cannot leak into the next test.
    std::unique_ptr<MasterFixture> f_;
};

void TestReportCommand::init()
{
    f_ = std::make_unique<MasterFixture>();
    put_data(f_->dir);
    f_->station.settings.Ilosc_miejsc_dziesietnych = 2;
}

// Fields are typed into the client, material, registration and driver edits in that order. kind is
// the combo index matching --kind (1 loading, 2 unloading), entries is the checkbox matching
// --entries, and listed is the row count the window must show.
void TestReportCommand::matches_the_window_file_data()
{
    // The window's fields as typed, the command's arguments.
    QTest::addColumn<QStringList>("fields"); // client, material, registration, driver
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("listed");
    // QStringList(4) gives four empty fields, so no filter is applied.
    QTest::newRow("everything") << QStringList(4) << 0 << false << QStringList() << 27;
    QTest::newRow("Polish letters and an apostrophe")
        << QStringList{"o'neill", "żwir", "", "łukasz"} << 0 << false
        << QStringList{"--client", "o'neill", "--material", "żwir", "--driver", "łukasz"} << 16;
    QTest::newRow("registration and unloadings")
        << QStringList{"", "", "po10003", ""} << 2 << false
        << QStringList{"--registration", "po10003", "--kind", "unloading"} << 2;
    QTest::newRow("portions of loadings")
        << QStringList(4) << 1 << true << QStringList{"--kind", "loading", "--entries"} << 9;
    QTest::newRow("nothing passes")
        << QStringList{"nikt", "", "", ""} << 0 << false << QStringList{"--client=nikt"} << 0;
}

void TestReportCommand::matches_the_window_file()
{
    QFETCH(QStringList, fields);
    QFETCH(int, kind);
    QFETCH(bool, entries);
    QFETCH(QStringList, arguments);
    QFETCH(int, listed);

    ReportWindow w(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(&w));
    // The dates are written straight onto the day labels. The command gets the same range,
    // 2026-11-15 to 2026-12-31.
    child<QLabel>(&w, "Lday_from")->setText("2026-11-15");
    child<QLabel>(&w, "Lday_to")->setText("2026-12-31");
    const char *edits[] = {"Eklient", "Ematerial", "Enr_rej", "Ekierowca"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *edit = child<QLineEdit>(&w, edits[i]);
        edit->setFocus();
        type_text(edit, fields[i]);
        // Return is pressed after each field so the window takes the typed value.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    child<QComboBox>(&w, "CBweight_type")->setCurrentIndex(kind);
    child<QCheckBox>(&w, "CBshow_weight_middle")->setChecked(entries);
    child<QPushButton>(&w, "BBreport_refresh")->click();
    QCOMPARE(int(w.report().rows.size()), listed);
    const QString window_file = f_->dir.working_directory() + "/raporty/okno.txt";
    // Queues the path that the window's save dialog will return, so the save goes to a known file.
    f_->dialogs.answer_file(window_file);
    child<QPushButton>(&w, "BBreport_generate_txt")->click();
    QVERIFY2(f_->dialogs.errors().isEmpty(), qPrintable(f_->dialogs.errors().join('\n')));

    const Run r =
        run_waga(f_->dir.working_directory(),
                 QStringList{"--from", "2026-11-15", "--to", "2026-12-31", "--output", "cron.txt"} +
                     arguments);
    QCOMPARE(r.code, kReportDone);
    QCOMPARE(r.err, QByteArray());
    const QByteArray window = file_bytes(window_file);
    const QByteArray command = file_bytes(f_->dir.working_directory() + "/cron.txt");
    // The size check stops two empty files from comparing equal.
    QVERIFY(window.size() > 500);
    QCOMPARE(lines_but_the_time(command), lines_but_the_time(window));
}

void TestReportCommand::writes_stdout_and_csv()
{
    const QString work = f_->dir.working_directory();
    const QStringList range{"--from", "2026-11-01", "--to", "2026-12-31", "--client", "bud"};
    const Run to_file = run_waga(work, range + QStringList{"--output", "a.txt"});
    const Run to_stdout = run_waga(work, range);
    QCOMPARE(to_file.code, 0);
    QCOMPARE(to_stdout.code, 0);
    QCOMPARE(lines_but_the_time(to_stdout.out), lines_but_the_time(file_bytes(work + "/a.txt")));

    // Another data folder, named from the working directory.
    QVERIFY(QDir(work).rename("dane", "archiwum"));
    const Run csv = run_waga(work, range + QStringList{"--format", "csv", "--data", "archiwum"});
    QCOMPARE(csv.code, 0);
    // Splitting on CRLF yields 22 pieces: the header, the 20 Abc-Bud weighings, and the empty
    // piece after the final CRLF.
    const QStringList lines = QString::fromUtf8(csv.out).split("\r\n");
    QCOMPARE(lines.first(), "Nr dok.,Nr rej.,Ważenie pocz.,Ważenie końc.,Masa1,Masa2,Opak.,"
                            "Netto,Kontrahent,Kod mat.,Materiał,Cena b,Wartość b,Kierowca,"
                            "Uwagi,Naz. opak.,Korekta masy");
    QCOMPARE(lines.size(), 22); // the header, 20 weighings of Abc-Bud, the end
    // Row for i=0: Jan Nowak because i % 5 == 0, Piasek and a weight_dirty of 20.00 because i % 4
    // == 0, and the 11000 / 30000.5 weights because i % 3 == 0.
    QCOMPARE(lines[1], "dw-1/2026,PO 10000,\"2026-11-01, 05:20:00\",\"2026-11-01, 06:00:00\","
                       "11000.00,30000.50,20.00,19000.50,Abc-Bud,,Piasek,46.74,888.08,Jan Nowak,"
                       ",,");

    // The workbook of the window's list, totals included.
    const Run xlsx = run_waga(
        work, range + QStringList{"--format", "xlsx", "--data", "archiwum", "--output", "r.xlsx"});
    QCOMPARE(xlsx.code, 0);
    const Workbook book = read_workbook(work + "/r.xlsx");
    QVERIFY2(book.ok(), qPrintable(book.error));
    const WorkbookSheet &sheet = book.sheets.value(0);
    // Row 1 is the header, rows 2 to 21 are the weighings, and row 22 holds the totals, with
    // "RAZEM:" in column 4. Column numbers are 1-based, so column 8 is Netto as in the CSV.
    QCOMPARE(sheet.last_row(), 22);
    QCOMPARE(sheet.at(1, 8), QVariant("Netto"));
    QCOMPARE(sheet.at(2, 1), QVariant("dw-1/2026"));
    QCOMPARE(sheet.at(2, 6), QVariant(30000.5));
    QCOMPARE(sheet.cell(2, 6).number_format, QStringLiteral("0.00"));
    QCOMPARE(sheet.at(22, 4), QVariant("RAZEM:"));
}

void TestReportCommand::speaks_the_station_language()
{
    // The interface file renames the window's list columns and the client label, and the message
    // file renames the title. The window applies them through translate_window and
    // translate_messages; the command must produce the same texts on its own.
    f_->dir.put("tr_i_de.ini", crlf({"[Freport]", "LVreport.Columns[0]=Schein-Nr.",
                                     "LVreport.Columns[7]=Nettomasse", "Lclient=Kunde:"}));
    f_->dir.put("tr_m_de.ini",
                crlf({"[Freport]", "M_FREPORT_TITLE=\"Abgeschlossene Wägungen vom: \""}));
    ReportWindow w(f_->station, f_->dialogs, f_->platform);
    translate_window(&w, "Freport", InterfaceTexts::read(f_->station.data));
    translate_messages(f_->station.messages, f_->station.data);
    QVERIFY(show_active(&w));
    child<QLabel>(&w, "Lday_from")->setText("2026-11-01");
    child<QLabel>(&w, "Lday_to")->setText("2026-12-31");
    QLineEdit *client = child<QLineEdit>(&w, "Eklient");
    client->setFocus();
    type_text(client, "bud");
    QTest::keyClick(client, Qt::Key_Return);
    child<QPushButton>(&w, "BBreport_refresh")->click();
    const QString window_file = f_->dir.working_directory() + "/okno.txt";
    f_->dialogs.answer_file(window_file);
    child<QPushButton>(&w, "BBreport_generate_txt")->click();

    const QString work = f_->dir.working_directory();
    const QStringList range{"--from", "2026-11-01", "--to", "2026-12-31", "--client", "bud"};
    const Run text = run_waga(work, range);
    QCOMPARE(text.code, kReportDone);
    // The text output is compared in cp1250, so the title is encoded the same way.
    QVERIFY(text.out.contains(cp1250_encode(QString::fromUtf8("Abgeschlossene Wägungen vom: "))));
    // The translated label is followed by ": " and the client filter in capitals.
    QVERIFY(text.out.contains("Kunde:: BUD"));
    QCOMPARE(lines_but_the_time(text.out), lines_but_the_time(file_bytes(window_file)));
    const Run csv = run_waga(work, range + QStringList{"--format", "csv"});
    QCOMPARE(csv.code, kReportDone);
    // CSV headers take the translated list column names; an untranslated column such as "Nr rej."
    // keeps its Polish name.
    QVERIFY2(csv.out.startsWith("Schein-Nr.,Nr rej.,"), csv.out.left(80).constData());
    QVERIFY(csv.out.left(200).contains(",Nettomasse,"));
}

// kReportBadUsage covers argument errors, and kReportFailed covers errors met while running.
// message is a fragment that stderr must contain.
void TestReportCommand::refuses_bad_input_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList range{"--from", "2026-11-01", "--to", "2026-12-31"};
    QTest::newRow("dates in the wrong order")
        << QStringList{"--from", "2026-12-31", "--to", "2026-11-01"} << kReportBadUsage
        << "Data początkowa musi być wcześniejsza od końcowej!";
    QTest::newRow("no such day") << QStringList{"--from", "2026-02-30", "--to", "2026-03-01"}
                                 << kReportBadUsage << "2026-02-30";
    QTest::newRow("day first") << QStringList{"--from", "01.11.2026", "--to", "2026-12-31"}
                               << kReportBadUsage << "01.11.2026";
    QTest::newRow("no range") << QStringList{"--client", "x"} << kReportBadUsage << "--from";
    QTest::newRow("unknown option")
        << range + QStringList{"--klient", "x"} << kReportBadUsage << "--klient";
    QTest::newRow("missing value")
        << range + QStringList{"--client"} << kReportBadUsage << "--client";
    QTest::newRow("unknown kind") << range + QStringList{"--kind", "both"} << kReportBadUsage
                                  << "both";
    QTest::newRow("unknown format")
        << range + QStringList{"--format", "ods"} << kReportBadUsage << "ods";
    QTest::newRow("workbook to standard output")
        << range + QStringList{"--format", "xlsx"} << kReportBadUsage << "--output";
    QTest::newRow("unwritable workbook")
        << range + QStringList{"--format", "xlsx", "--output", "nie/ma/r.xlsx"} << kReportFailed
        << "r.xlsx";
    // Writing the output over a month file in the data folder is refused, with a message pointing
    // at the data folder.
    QTest::newRow("workbook over a month of data")
        << range + QStringList{"--format", "xlsx", "--output", "dane/202611.txt"} << kReportFailed
        << "folderze danych";
    QTest::newRow("no data folder")
        << range + QStringList{"--data", "brak"} << kReportFailed << "brak";
    QTest::newRow("output over a month of data")
        << range + QStringList{"--output", "dane/202611.txt"} << kReportFailed << "folderze danych";
    QTest::newRow("unwritable output")
        << range + QStringList{"--output", "nie/ma/takiego/folderu.txt"} << kReportFailed
        << "folderu.txt";
}

void TestReportCommand::refuses_bad_input()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QByteArray november = f_->dir.get("202611.txt");
    const Run r = run_waga(f_->dir.working_directory(), arguments);
    QCOMPARE(r.code, code);
    // The November file is compared byte for byte, because several rows aim their output at
    // dane/202611.txt.
    QCOMPARE(f_->dir.get("202611.txt"), november);
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromUtf8(r.err);
    // stderr must be exactly one line, starting with the command's prefix, and stdout must stay
    // empty.
    QVERIFY2(err.startsWith("waga report: ") && err.endsWith('\n') && err.count('\n') == 1,
             qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
}

void TestReportCommand::needs_no_display()
{
    // A month that cannot be read: the error names the file and the line,
    // and no output file is left behind.
    f_->dir.put("202612.txt", f_->dir.get("202612.txt") + "PO 1\tdw-99\t\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The xcb platform is forced while DISPLAY and WAYLAND_DISPLAY are removed, so any attempt to
    // open a display would fail the run.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const QString work = f_->dir.working_directory();
    Run r =
        run_waga(work, {"--from", "2026-12-01", "--to", "2026-12-31", "--output", "x.txt"}, env);
    QCOMPARE(r.code, kReportFailed);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(f_->dir.data_file("202612.txt")) && err.contains("wiersz 21"),
             qPrintable(err));
    QVERIFY(!QFile::exists(work + "/x.txt"));

    // November alone never reads the broken December file, so this run must succeed.
    r = run_waga(work, {"--from", "2026-11-01", "--to", "2026-11-30"}, env);
    QCOMPARE(r.code, kReportDone);
    QVERIFY(r.out.endsWith("Koniec raportu.\r\n"));

    r = run_waga(work, {"--help"}, env);
    QCOMPARE(r.code, kReportDone);
    for (const char *option : {"--from", "--to", "--client", "--material", "--registration",
                               "--driver", "--kind", "--entries", "--format", "--output", "--data"})
        QVERIFY2(r.out.contains(option), option);
}

QTEST_MAIN(TestReportCommand)
#include "tst_report_command.moc"
