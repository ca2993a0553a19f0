// The workbooks the report window saves: the list for a spreadsheet, and
// the template reports, driven through its questions and save dialog.
#include "gui/reports/ReportTemplatePage.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/report_data.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"
#include "support/gui/master_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <linux/fs.h>

namespace {

// Tests the workbooks the report window saves: the plain list of weighings for a spreadsheet, and
// the summary and detailed template reports. Each test gets a fresh fixture whose data folder
// holds four December weighings and one template. The window under test is built on that fixture's
// station, dialogs and platform. Scripted dialogs stand in for every question and file chooser:
// tests queue file names and answers before clicking, then check what was shown and what landed on
// disk.
const QString kWriteError = QString::fromUtf8("Błąd zapisu do pliku.");
const QString kNoExcel = QString::fromUtf8("Błąd! Brak zainstalowanego programu Excel.");

// Builds a finished weighing with gross net + 1000 and tare 1000, so its net is exactly the given
// value, then sets the client and material the template filters on.
w_record of_template(const char *doc, const QDateTime &time_out, const char *client,
                     const char *material, double net)
{
    w_record r = finished_weighing(QString::fromLatin1(doc), "PO 1", time_out, net + 1000, 1000);
    r.client_shortname = QString::fromLatin1(client);
    r.material_code = QString::fromLatin1(material);
    return r;
}

// The template "piasek": client ABC, material P1.
QByteArray templates_file()
{
    // Lines are CRLF-joined and tab-separated, as the template reader expects. Records 1, 2 and 4
    // match the template's client and material; record 3's client XYZ does not.
    return crlf({QStringLiteral("@szablon\tpiasek\tpiasek dla ABC\tPiaskownia\t"),
                 QString::fromUtf8("@materiał\tpiasek\tP1\tPiasek\t"),
                 QStringLiteral("@kontrahent\tpiasek\tABC\tAbc\t")});
}

} // namespace

class TestReportWorkbooks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saves_the_list();
    void overwrite_only_when_asked();
    void failed_save_keeps_the_old_file();
    void xls_through_the_office_suite();
    void template_report_refusals_data();
    void template_report_refusals();
    void template_reports();

private:
    // Finds a child of the report window by object name.
    template <typename T> T *get(const char *name) { return child<T>(w_.get(), name); }
    void generate(const char *from, const char *to);
    // Reports are proposed and saved under the station's working directory, in its raporty
    // subfolder.
    QString folder() const { return f_->station.working_directory + QStringLiteral("/raporty"); }

    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ReportWindow> w_;
};

void TestReportWorkbooks::init()
{
    f_ = std::make_unique<MasterFixture>();
    // Nets 500, 700, 900 and 300 give a list total of 2400. ABC weighs 1200 on Dec 1, nothing on
    // Dec 2 and 300 on Dec 3, three weighings in all.
    f_->dir.put(
        "202612.txt",
        record_lines({of_template("1", make_datetime(2026, 12, 1, 7, 0), "ABC", "P1", 500),
                      of_template("2", make_datetime(2026, 12, 1, 9, 0), "ABC", "P1", 700),
                      of_template("3", make_datetime(2026, 12, 2, 9, 0), "XYZ", "P1", 900),
                      of_template("4", make_datetime(2026, 12, 3, 9, 0), "ABC", "P1", 300)}));
    f_->dir.put("szablon.txt", templates_file());
    w_ = std::make_unique<ReportWindow>(f_->station, f_->dialogs, f_->platform);
}

void TestReportWorkbooks::cleanup()
{
    // Every queued file name and answer must have been consumed, so an unasked question fails the
    // test.
    QVERIFY(f_->dialogs.all_answers_used());
    // The window goes first, before the fixture it was built on.
    w_.reset();
    f_.reset();
}

void TestReportWorkbooks::generate(const char *from, const char *to)
{
    // Sets the date range through the labels the window reads, then generates the list.
    get<QLabel>("Lday_from")->setText(QString::fromLatin1(from));
    get<QLabel>("Lday_to")->setText(QString::fromLatin1(to));
    w_->generate();
}

void TestReportWorkbooks::saves_the_list()
{
    auto *button = get<QPushButton>("BBreport_generate_xls");
    QVERIFY(!button->isHidden());
    QCOMPARE(button->toolTip(), QString::fromUtf8("Zapisz tabelę raportu do pliku Excel"));
    // Before any generation the table is empty, so the click only reports an error.
    button->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{"Raport jest pusty!"});

    f_->station.settings.Wersja_excel = 1;
    generate("2026-12-01", "2026-12-31");
    // Drops the error shown above so the next checks start from an empty record.
    f_->dialogs.clear();
    // Cancelled, nothing is written.
    button->click();
    // No file answer is queued, so the chooser is cancelled. The proposed name and filter can
    // still be read from the single dialog shown.
    const ScriptedDialogs::Shown asked = f_->dialogs.shown().value(0);
    QCOMPARE(asked.path, folder() + QString::fromUtf8("/raport ważeń.xlsx"));
    QCOMPARE(asked.filter, QStringLiteral("*.xlsx (*.xlsx)"));
    QCOMPARE(f_->dialogs.shown().size(), 1);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The answer lacks an extension, and the window appends .xlsx to it.
    f_->dialogs.answer_file(folder() + QString::fromUtf8("/grudzień"));
    button->click();
    const QString path = folder() + QString::fromUtf8("/grudzień.xlsx");
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);
    const Workbook book = read_workbook(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    const WorkbookSheet &s = book.sheets.value(0);
    // One header row, four weighings in rows 2 to 5 and the total row 6, whose column 8 holds 500
    // + 700 + 900 + 300 = 2400.
    QCOMPARE(s.last_row(), 6);
    QCOMPARE(s.at(2, 1), QVariant(QStringLiteral("1")));
    QCOMPARE(s.at(6, 4), QVariant(QStringLiteral("RAZEM:")));
    QCOMPARE(s.at(6, 8), QVariant(2400.0));
}

void TestReportWorkbooks::overwrite_only_when_asked()
{
    f_->station.settings.Wersja_excel = 1;
    generate("2026-12-01", "2026-12-31");
    QDir().mkpath(folder());
    const QString path = folder() + QStringLiteral("/raport.xlsx");
    put_bytes(path, "yesterday");

    f_->dialogs.answer_file(path);
    f_->dialogs.answer(Dialogs::Answer::No);
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(f_->dialogs.shown().last().text,
             QString::fromUtf8("Plik docelowy już istnieje, czy nadpisać go?"));
    // The one question: the chooser before it asked none.
    const auto &shown = f_->dialogs.shown();
    // The second-last entry is the file chooser and the last is the window's own question. Only
    // the window asks about overwriting, so No leaves the old bytes in place.
    QVERIFY(!shown[shown.size() - 2].chooser_asks_overwrite);
    QCOMPARE(shown[shown.size() - 2].caption, QStringLiteral("Zapisz raport do pliku Excel"));
    QCOMPARE(file_bytes(path), QByteArray("yesterday"));

    f_->dialogs.answer_file(path);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);
    QVERIFY(read_workbook(path).ok());
    // After the overwrite, no temporary or hidden files remain beside the workbook.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"raport.xlsx"});
}

void TestReportWorkbooks::failed_save_keeps_the_old_file()
{
    f_->station.settings.Wersja_excel = 1;
    generate("2026-12-01", "2026-12-31");
    QDir().mkpath(folder());
    const QString path = folder() + QStringLiteral("/raport.xlsx");
    put_bytes(path, "yesterday");
    // Nothing can be created in the folder: the new workbook cannot be made.
    FileAttribute locked(folder(), FS_IMMUTABLE_FL);
    if (!locked.ok)
        QSKIP("the file system does not take the attribute");
    f_->dialogs.answer_file(path);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(f_->dialogs.errors().size(), 1);
    // The error text is the write error, a carriage return, then the chosen path.
    QVERIFY2(f_->dialogs.errors().first().startsWith(kWriteError + QLatin1Char('\r') + path),
             qPrintable(f_->dialogs.errors().first()));
    QCOMPARE(file_bytes(path), QByteArray("yesterday"));

    // Named like a monthly file in the data folder, it would replace a month.
    const QByteArray december = f_->dir.get("202612.txt");
    // Choosing a monthly data file as the target is refused with its own error. No overwrite
    // answer is queued, so the refusal comes before any question about overwriting.
    f_->dialogs.answer_file(f_->dir.data_file("202612.txt"));
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(f_->dialogs.errors().size(), 2);
    QVERIFY(f_->dialogs.errors().last().startsWith(
        QString::fromUtf8("Raport nie może być zapisany w folderze danych")));
    QCOMPARE(f_->dir.get("202612.txt"), december);
}

void TestReportWorkbooks::xls_through_the_office_suite()
{
    // No office suite where the window looks for one.
    qputenv("WAGA_OFFICE_HELPER", "/nonexistent/waga-office");
    generate("2026-12-01", "2026-12-31");
    const QString path = folder() + QString::fromUtf8("/raport ważeń.xls");
    f_->dialogs.answer_file(path);
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(f_->dialogs.shown().first().path, path);
    QCOMPARE(f_->dialogs.shown().first().filter, QStringLiteral("*.xls (*.xls)"));
    QCOMPARE(f_->dialogs.errors(), QStringList{kNoExcel});
    QVERIFY(!QFile::exists(path));

    // The suite gets a complete new workbook and the name chosen.
    QString converted;
    // The converter is handed the freshly written list as source and checks it is complete, six
    // rows as in saves_the_list, before writing the target name.
    w_->set_workbook_converter([&](const QString &source, const QString &target) {
        converted = target;
        const Workbook book = read_workbook(source);
        if (!book.ok() || book.sheets.value(0).last_row() != 6)
            return Result::failed(StoreError::of_file(source, "not the list"));
        put_bytes(target, "converted");
        return Result::done();
    });
    f_->dialogs.clear();
    f_->dialogs.answer_file(path);
    get<QPushButton>("BBreport_generate_xls")->click();
    QCOMPARE(converted, path);
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);
    // Only the converted .xls is left; the source workbook does not remain in the folder.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromUtf8("raport ważeń.xls")});
}

void TestReportWorkbooks::template_report_refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("message");
    // Each row gives the template name, the date range, whether a save dialog appears first, and
    // the message expected last.
    QTest::newRow("end before start")
        << "piasek" << QDate(2026, 12, 2) << QDate(2026, 12, 1) << false
        << "Data początkowa musi być wcześniejsza od końcowej!";
    // Oct 1 to Dec 9 spans 70 days counted inclusively, above the 62-day limit.
    QTest::newRow("70 days") << "piasek" << QDate(2026, 10, 1) << QDate(2026, 12, 9) << false
                             << "Raport może być wygenerowany za okres maksymalnie za 62 dni.";
    QTest::newRow("no template") << "" << QDate(2026, 12, 1) << QDate(2026, 12, 9) << false
                                 << "Nie wskazano szablonu!";
    // The range passes the checks but November has no data, so the save dialog comes first and the
    // message follows it.
    QTest::newRow("nothing collected") << "piasek" << QDate(2026, 11, 1) << QDate(2026, 11, 30)
                                       << true << "Brak ważeń spełniających kryteria.";
}

void TestReportWorkbooks::template_report_refusals()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, dialog);
    QFETCH(QString, message);
    if (dialog)
        f_->dialogs.answer_file(folder() + QStringLiteral("/r.xlsx"));
    w_->generate_template_report(name, from, to, 0);
    QCOMPARE(f_->dialogs.texts().last(), message);
    // Refusals show only the message, while an empty collection shows the chooser and then the
    // message. In neither case is a file written.
    QCOMPARE(f_->dialogs.shown().size(), dialog ? 2 : 1);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestReportWorkbooks::template_reports()
{
    f_->station.settings.Wersja_excel = 1;
    const QDate from(2026, 12, 1), to(2026, 12, 31);
    // Cancelled in the save dialog, which proposed the report's name.
    w_->generate_template_report("piasek", from, to, 0);
    QCOMPARE(f_->dialogs.shown().value(0).path,
             folder() + QStringLiteral("/zbio_piasek_2026-12-01__2026-12-31.xlsx"));
    QCOMPARE(f_->dialogs.shown().size(), 1);

    const QString summary = folder() + QStringLiteral("/zbio.xlsx");
    f_->dialogs.answer_file(summary);
    w_->generate_template_report("piasek", from, to, 0);
    QCOMPARE(f_->dialogs.texts().last(),
             QStringLiteral("Raport zbiorczy został zapisany.\rIlość ważeń: 3"));
    const Workbook one = read_workbook(summary);
    QVERIFY2(one.ok(), qPrintable(one.error));
    QCOMPARE(one.sheets.value(0).name, QStringLiteral("Raport_zbiorczy"));
    // Per-day rows: Dec 1 totals 500 + 700 = 1200 and Dec 3 totals 300. Dec 2 has only XYZ's
    // weighing and does not count.
    QCOMPARE(one.sheets.value(0).at(9, 2), QVariant(1200.0));
    QCOMPARE(one.sheets.value(0).at(10, 2), QVariant(300.0));

    // The detailed one from the template page's button.
    f_->dialogs.clear();
    auto *page = w_->findChild<ReportTemplatePage *>();
    QVERIFY(page);
    // The page's template list is filled explicitly before an item can be selected.
    page->load_templates();
    auto *list = child<QTreeWidget>(page, "LVreport2_layout");
    QCOMPARE(list->topLevelItemCount(), 1);
    list->topLevelItem(0)->setSelected(true);
    child<QLabel>(page, "Lday_from2")->setText("2026-12-01");
    child<QLabel>(page, "Lday_to2")->setText("2026-12-31");
    child<QRadioButton>(page, "RBreport2_detailed")->setChecked(true);
    const QString detailed = folder() + QStringLiteral("/szcz.xlsx");
    f_->dialogs.answer_file(detailed);
    child<QPushButton>(page, "BBreport2_generate")->click();
    QCOMPARE(f_->dialogs.shown().value(0).path,
             folder() + QStringLiteral("/szcz_piasek_2026-12-01__2026-12-31.xlsx"));
    QCOMPARE(f_->dialogs.texts().last(),
             QString::fromUtf8("Raport szczegółowy został zapisany.\rIlość ważeń: 3"));
    const Workbook days = read_workbook(detailed);
    QVERIFY2(days.ok(), qPrintable(days.error));
    QCOMPARE(days.sheets.size(), 2);
    // Two sheets, with the second named after Dec 3, the last day with matching weighings.
    QCOMPARE(days.sheets[1].name, QStringLiteral("2026-12-03"));

    // Without the templates' file nothing is collected.
    QFile::remove(f_->dir.data_file("szablon.txt"));
    f_->dialogs.answer_file(detailed);
    // The detailed file already exists, so Yes answers the overwrite question. Both answers are
    // used before the missing templates file is reported.
    f_->dialogs.answer(Dialogs::Answer::Yes);
    w_->generate_template_report("piasek", from, to, 1);
    QCOMPARE(f_->dialogs.errors().last(), QString::fromUtf8("Nie znaleziono pliku z szablonami!"));
}

QTEST_MAIN(TestReportWorkbooks)
#include "tst_report_workbooks.moc"
