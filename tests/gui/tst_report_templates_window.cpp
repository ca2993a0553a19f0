// The report window's page of template reports and the template editor:
// the list read at each opening, the dates and report kind, the checks of
// OK and their order, searches that keep what was checked, and templates
// added, edited and deleted as the file then holds them.
#include "core/store/file_io.h"
#include "gui/reports/DatePickerDialog.h"
#include "gui/reports/ReportTemplateDialog.h"
#include "gui/reports/ReportTemplatePage.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/test_files.h"
#include "support/gui/master_fixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>

namespace {

// Clients sorted by name without regard to case: Alfa, beta, Delta Bud,
// Gamma Żwirownia (who has no short name).
const QStringList kClients = {
    QString::fromUtf8("Gamma Żwirownia\tul. Polna 1\t\t\t3\t\t"),
    QStringLiteral("beta\tul. Leśna 2\tBETA\t\t2\t\t"),
    QStringLiteral("Delta Bud\t\tDELTA\t\t4\t\t"),
    QStringLiteral("Alfa Sp. z o.o.\t\tALFA\t\t1\t\t"),
};
// Materials sorted by code as text: "" (Bez kodu), 1 (Żwir), 10 (Kamień),
// 2 (Piasek).
const QStringList kMaterials = {
    QStringLiteral("Piasek\t0\t0\tN\t10.00\t23\t12.30\t2\t0"),
    QString::fromUtf8("Żwir\t0\t0\tN\t10.00\t23\t12.30\t1\t0"),
    QStringLiteral("Bez kodu\t0\t0\tN\t10.00\t23\t12.30\t\t0"),
    QString::fromUtf8("Kamień\t0\t0\tN\t10.00\t23\t12.30\t10\t0"),
};
// A template stored before: material 99 is no longer in material.txt.
const QStringList kOld = {
    QStringLiteral("@szablon\tStary\topis\tH1\tH2"),
    QString::fromUtf8("@materiał\tStary\t1\tŻwir\t"),
    QString::fromUtf8("@materiał\tStary\t99\tUsunięty\t"),
    QStringLiteral("@kontrahent\tStary\tBETA\tbeta\t"),
};

// Returns column 0's text for every row in the model's current order: a client's short name or a
// material's code, with an empty string for a row that has none, such as Gamma Żwirownia or Bez
// kodu. Rows left out by the editor's search are not in the model, so the result also shows what a
// search kept.
QStringList keys(QTableView *view)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString();
    return out;
}

// Collects the column-0 text of the rows whose check state is Qt::Checked, in list order, so a
// comparison tells which rows are checked whatever order they were clicked in.
QStringList checked(QTableView *view)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex i = view->model()->index(r, 0);
        if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            out << i.data().toString();
    }
    return out;
}

// Clicks a row's checkbox as the operator does (through the model, as the
// view's delegate does).
void check(QTableView *view, const QString &key)
{
    // indexOf gives -1 for a key that is not shown, for example one filtered out by a search, and
    // the check then fails naming that key; the empty key finds the one row that has no key.
    const int row = int(keys(view).indexOf(key));
    QVERIFY2(row >= 0, qPrintable(key));
    QAbstractItemModel *m = view->model();
    const QModelIndex i = m->index(row, 0);
    // A row the model does not mark as user-checkable fails here instead of having setData ignored
    // without notice.
    QVERIFY(i.flags() & Qt::ItemIsUserCheckable);
    // Reads the current state and writes its opposite, so a second call with the same key unchecks
    // the row again.
    const bool on = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m->setData(i, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QString selected_key(QTableView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().data().toString();
}

} // namespace

// Each slot starts from init, which writes klient.txt, material.txt and szablon.txt and opens the
// window on its template page, and ends in cleanup, so no slot sees what another changed.
class TestReportTemplatesWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void page_on_activation();
    void ok_checks_data();
    void ok_checks();
    void search_keeps_the_checks();
    void add_edit_delete();
    void failed_save_is_told();
    void missing_files_are_warned();

private:
    // Looks up a child of the window by its object name, failing through the child helper when
    // there is none of that type.
    template <typename T> T *get(const char *name) { return child<T>(w_.get(), name); }
    // The template list: column 0 holds a template's name and column 1 its description, the field
    // after the name in its @szablon line.
    QTreeWidget *templates() { return get<QTreeWidget>("LVreport2_layout"); }
    QStringList template_names();
    // The raw bytes of szablon.txt, so comparisons also cover the encoding and the line ends.
    QByteArray file() const { return f_->dir.get("szablon.txt"); }
    // Hiding and showing again is an activation, after which the window reads szablon.txt again.
    void reopen();

    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ReportWindow> w_;
};

void TestReportTemplatesWindow::init()
{
    // The files are written before the window is built, since the window reads the lists when it
    // is shown.
    f_ = std::make_unique<MasterFixture>();
    f_->dir.put("klient.txt", crlf(kClients));
    f_->dir.put("material.txt", crlf(kMaterials));
    f_->dir.put("szablon.txt", crlf(kOld));
    w_ = std::make_unique<ReportWindow>(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(w_.get()));
    // Index 1 is the template page; it is chosen after showing, because an opening returns to page
    // 0.
    get<QTabWidget>("PCreport")->setCurrentIndex(1);
}

void TestReportTemplatesWindow::cleanup()
{
    // The fault plan is cleared first so a test that failed while a plan was set cannot make the
    // next test's file operations fail; the window goes before the fixture whose station, dialogs
    // and platform it was built with.
    file_io::clear_fault_plan();
    w_.reset();
    f_.reset();
}

QStringList TestReportTemplatesWindow::template_names()
{
    QStringList out;
    // Top-level items in the order the list shows them, which is by name without regard to case.
    for (int i = 0; i < templates()->topLevelItemCount(); ++i)
        out << templates()->topLevelItem(i)->text(0);
    return out;
}

void TestReportTemplatesWindow::reopen()
{
    w_->hide();
    QVERIFY(show_active(w_.get()));
}

void TestReportTemplatesWindow::page_on_activation()
{
    QTabWidget *pages = get<QTabWidget>("PCreport");
    QCOMPARE(pages->tabText(1), "Raport wg. szablonu");
    QCOMPARE(pages->widget(1)->objectName(), "TSreport_adv");
    ReportTemplatePage &page = w_->template_page();
    // No message at the first opening, because szablon.txt exists.
    QVERIFY(f_->dialogs.texts().isEmpty());
    QCOMPARE(template_names(), QStringList{"Stary"});
    QCOMPARE(page.selected_template(), "Stary");
    QCOMPARE(templates()->toolTip(), "Kliknij dwukrotnie aby edytować szablon");
    // Both dates start at the station's day, 2026-12-12.
    QCOMPARE(get<QLabel>("Lday_from2")->text(), "2026-12-12");
    QCOMPARE(page.from(), QDate(2026, 12, 12));
    QCOMPARE(page.to(), QDate(2026, 12, 12));

    // The current-month button moves only the start date, to the first of the month.
    get<QPushButton>("BBdate_current_month2")->click();
    QCOMPARE(page.from(), QDate(2026, 12, 1));
    QCOMPARE(page.to(), QDate(2026, 12, 12));
    // The handler is registered before the click that opens the calendar, because the dialog is
    // modal and the click returns only after it closes.
    when_shown<DatePickerDialog>([](DatePickerDialog *c) {
        child<QCalendarWidget>(c, "MC")->setSelectedDate(QDate(2026, 11, 20));
        child<QPushButton>(c, "BBok")->click();
    });
    get<QToolButton>("SBcalendar_to2")->click();
    QCOMPARE(get<QLabel>("Lday_to2")->text(), "2026-11-20");

    // The kind starts at 0, and the RBreport2_detailed radio button turns it to 1.
    QCOMPARE(page.report_kind(), 0);
    get<QRadioButton>("RBreport2_detailed")->click();
    QCOMPARE(page.report_kind(), 1);
    // The spy is attached before the click; generating emits generate_requested once.
    QSignalSpy generate(&page, &ReportTemplatePage::generate_requested);
    get<QPushButton>("BBreport2_generate")->click();
    QCOMPARE(generate.count(), 1);
    // What the window then asks and writes is tested with the workbooks.
    f_->dialogs.clear();

    // The next opening reads the file again and keeps the dates; the first
    // page comes first. Templates sort by name without regard to case.
    f_->dir.put("szablon.txt", crlf({"@szablon\tzeta\tZ\t\t", "@szablon\tAlfa\tA\t\t",
                                     "@inne\tbeta\tnie szablon"}));
    // The "@inne" line is no template and is skipped; of Alfa and zeta, Alfa sorts first without
    // regard to case and is chosen, while the end date picked before, 2026-11-20, survives the
    // reopening.
    reopen();
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(template_names(), (QStringList{"Alfa", "zeta"}));
    QCOMPARE(templates()->topLevelItem(0)->text(1), "A");
    QCOMPARE(page.selected_template(), "Alfa");
    QCOMPARE(get<QLabel>("Lday_to2")->text(), "2026-11-20");

    // Without the file: the warning, an empty list, no template chosen.
    QFile::remove(f_->dir.data_file("szablon.txt"));
    reopen();
    // The missing file gives this one warning and leaves the list empty.
    QCOMPARE(f_->dialogs.texts(), QStringList{"Nie znaleziono pliku z szablonami!"});
    QVERIFY(template_names().isEmpty());
    QCOMPARE(page.selected_template(), QString());
    f_->dialogs.clear();
    // With no template chosen, edit and delete give the same error, recorded once for each click
    // in order.
    get<QPushButton>("BBedit_layout")->click();
    get<QPushButton>("BBdelete_layout")->click();
    QCOMPARE(f_->dialogs.errors(),
             (QStringList{"Nie wskazano szablonu!", "Nie wskazano szablonu!"}));
}

void TestReportTemplatesWindow::ok_checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("clients");
    QTest::addColumn<QStringList>("materials");
    QTest::addColumn<QString>("error"); // empty: stored
    QTest::addColumn<QString>("focus"); // the control that then has the focus
    QTest::addColumn<QString>("row");   // the row selected in it, for a list

    const QString empty = QString::fromUtf8("Błąd! Nazwa szablonu nie może być pusta.");
    const QString special =
        QString::fromUtf8("Błąd! Nazwa szablonu nie może zawiera znaków specjalnych.");
    const QString no_shortname = QString::fromUtf8(
        "Błąd! Nie można zaznaczyć kontrahenta nie posiadającego skrótu.\rOdznacz kontrahenta "
        "i wprowadź mu kod w bazie kontrahentów.");
    const QString no_code = QString::fromUtf8(
        "Błąd! Nie można zaznaczyć materiału nie posiadającego kodu.\rOdznacz materiał i "
        "wprowadź mu kod w bazie materiałów.");
    const QString no_client = QString::fromUtf8("Błąd! Szablon nie zawiera żadnego kontrahenta.");
    const QString no_material = QString::fromUtf8("Błąd! Szablon nie zawiera żadnego materiału.");
    const QStringList one_client{"ALFA"};
    const QStringList one_material{"1"};

    // The lists are empty too, yet the name's message is the one shown, so the name is checked
    // before the lists.
    QTest::newRow("empty name, nothing chosen: the name first")
        << "" << QStringList() << QStringList() << empty << "Ename"
        << "";
    // A name of spaces only counts as empty, just as the empty name does.
    QTest::newRow("spaces only") << "   " << one_client << one_material << empty << "Ename"
                                 << "";
    QTest::newRow("question mark at the end")
        << "Raport?" << one_client << one_material << special << "Ename"
        << "";
    // The apostrophe is refused before the empty lists are looked at.
    QTest::newRow("apostrophe") << "Raport 'A'" << QStringList() << QStringList() << special
                                << "Ename"
                                << "";
    // The empty client key is Gamma Żwirownia, who has no short name, and the empty material code
    // is Bez kodu; the client's message comes first, the focus goes to the client list and the
    // offending row, key "", is selected.
    QTest::newRow("client without short name before material without code")
        << "R" << QStringList{"ALFA", ""} << QStringList{""} << no_shortname << "LVclient"
        << "";
    // Piasek, code 2, passes; Bez kodu, key "", is the row selected in the material list.
    QTest::newRow("material without code")
        << "R" << one_client << QStringList{"2", ""} << no_code << "LVmaterial"
        << "";
    // An empty focus column means the focus is not checked for these rows.
    QTest::newRow("no client before no material")
        << "R" << QStringList() << QStringList() << no_client << ""
        << "";
    QTest::newRow("no material") << "R" << one_client << QStringList() << no_material << ""
                                 << "";
    // The one row that saves: a slash passes the special-character check.
    QTest::newRow("a slash is no special character")
        << "Drogi/2026" << one_client << one_material << ""
        << ""
        << "";
}

void TestReportTemplatesWindow::ok_checks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, clients);
    QFETCH(QStringList, materials);
    QFETCH(QString, error);
    QFETCH(QString, focus);
    QFETCH(QString, row);
    // The file's bytes before the editor opens, to show afterwards that a refused OK wrote nothing
    // and a saved one only appended.
    const QByteArray before = file();

    bool stayed_open = false;
    // Registered before BBadd_layout is clicked, since the editor is modal.
    when_shown<ReportTemplateDialog>([&](ReportTemplateDialog *e) {
        QCOMPARE(e->windowTitle(), "Edycja szablonu raportu");
        QVERIFY(focused(child<QLineEdit>(e, "Ename")));
        type_text(child<QLineEdit>(e, "Ename"), name);
        for (const QString &c : clients)
            check(child<QTableView>(e, "LVclient"), c);
        for (const QString &m : materials)
            check(child<QTableView>(e, "LVmaterial"), m);
        child<QPushButton>(e, "BBok")->click();
        // Read right after OK: on success the editor has closed, on an error it stays open.
        stayed_open = e->isVisible();
        if (!focus.isEmpty()) {
            QWidget *w = e->findChild<QWidget *>(focus);
            QVERIFY(w);
            QVERIFY2(focused(w), qPrintable(e->focusWidget() ? e->focusWidget()->objectName()
                                                             : QStringLiteral("<none>")));
            if (auto *view = qobject_cast<QTableView *>(w))
                QCOMPARE(selected_key(view), row);
        }
        // Closing with Cancel ends the modal editor so that the add click returns.
        if (stayed_open)
            child<QPushButton>(e, "BBcancel")->click();
    });
    get<QPushButton>("BBadd_layout")->click();

    if (error.isEmpty()) {
        QVERIFY(!stayed_open);
        QVERIFY(f_->dialogs.texts().isEmpty());
        // A saved template becomes the chosen one, and the file keeps all its old bytes in front,
        // with the new header line, encoded in CP1250, after them.
        QCOMPARE(w_->template_page().selected_template(), name);
        QVERIFY(file().startsWith(before));
        QVERIFY(file().contains(cp1250_encode("@szablon\t" + name + "\t")));
    } else {
        // Refused: exactly the one expected message, and szablon.txt byte for byte as before.
        QVERIFY(stayed_open);
        QCOMPARE(f_->dialogs.texts(), QStringList{error});
        QCOMPARE(file(), before);
    }
}

void TestReportTemplatesWindow::search_keeps_the_checks()
{
    when_shown<ReportTemplateDialog>([](ReportTemplateDialog *e) {
        auto *list = child<QTableView>(e, "LVclient");
        auto *search = child<QLineEdit>(e, "Esearch_cli");
        auto *note = child<QLabel>(e, "Lsearch_cli_enable");
        auto *count = child<QLabel>(e, "Lcount_lvclient");
        // Clients in name order without regard to case, Alfa, beta, Delta Bud and Gamma Żwirownia,
        // whose key is empty; the first row is selected at opening.
        const QStringList all{"ALFA", "BETA", "DELTA", ""};
        QCOMPARE(keys(list), all);
        QCOMPARE(selected_key(list), "ALFA");
        check(list, "ALFA");
        // Lcount_lvclient counts the checked clients.
        QCOMPARE(count->text(), "1");

        // Two characters do not search, a third does; typed in capitals.
        search->setFocus();
        type_text(search, "de");
        QCOMPARE(search->text(), "DE");
        QCOMPARE(keys(list), all);
        QVERIFY(note->isHidden());
        type_text(search, "l");
        QCOMPARE(keys(list), QStringList{"DELTA"});
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QString::fromUtf8("<wyszukiwanie włączone>"));

        // The space key checks the selected row.
        list->setFocus();
        QCOMPARE(selected_key(list), "DELTA");
        // The filtered list keeps only DELTA, which is selected, and the space key checks it,
        // making two checked.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(count->text(), "2");

        // Back to two characters: every row again, both still checked.
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Backspace);
        QCOMPARE(keys(list), all);
        QVERIFY(note->isHidden());
        // Checks made before and during the search both survive the filter being lifted.
        QCOMPARE(checked(list), (QStringList{"ALFA", "DELTA"}));

        // The whole line is searched, Polish capitals included: the
        // street of beta, the name of Gamma.
        retype(search, QString::fromUtf8("leś"));
        // "leś" matches beta's street, ul. Leśna 2, so the address is searched too, and "żwi"
        // matches Gamma's name; the field shows capitals for Polish letters as well.
        QCOMPARE(keys(list), QStringList{"BETA"});
        retype(search, QString::fromUtf8("żwi"));
        QCOMPARE(search->text(), QString::fromUtf8("ŻWI"));
        QCOMPARE(keys(list), QStringList{""});
        // Back to two characters every row returns, with the checks unchanged.
        QTest::keyClick(search, Qt::Key_Backspace);
        QCOMPARE(checked(list), (QStringList{"ALFA", "DELTA"}));

        // Enter in a text field moves on and does not confirm.
        auto *name = child<QLineEdit>(e, "Ename");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(e->isVisible());
        QVERIFY(focused(child<QLineEdit>(e, "Eheader1")));
        child<QPushButton>(e, "BBcancel")->click();
    });
    get<QPushButton>("BBadd_layout")->click();
    // Cancel wrote nothing to szablon.txt.
    QCOMPARE(file(), crlf(kOld));
}

void TestReportTemplatesWindow::add_edit_delete()
{
    // Edit by a double click: the stored texts and choice, the name fixed;
    // material 99, gone from material.txt, is dropped on saving.
    when_shown<ReportTemplateDialog>([](ReportTemplateDialog *e) {
        // The stored header fills the fields; the name cannot be changed and the focus starts at
        // the description.
        auto *name = child<QLineEdit>(e, "Ename");
        QCOMPARE(name->text(), "Stary");
        QVERIFY(!name->isEnabled());
        QVERIFY(focused(child<QLineEdit>(e, "Edesc")));
        QCOMPARE(child<QLineEdit>(e, "Edesc")->text(), "opis");
        QCOMPARE(child<QLineEdit>(e, "Eheader1")->text(), "H1");
        QCOMPARE(child<QLineEdit>(e, "Eheader2")->text(), "H2");
        // Only material 1 is checked, because material 99 has no row in the list.
        QCOMPARE(checked(child<QTableView>(e, "LVclient")), QStringList{"BETA"});
        QCOMPARE(checked(child<QTableView>(e, "LVmaterial")), QStringList{"1"});
        QCOMPARE(child<QLabel>(e, "Lcount_lvmaterial")->text(), "1");
        // Piasek, code 2, is checked in addition before OK.
        check(child<QTableView>(e, "LVmaterial"), "2");
        child<QPushButton>(e, "BBok")->click();
    });
    QTreeWidget *list = templates();
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // A double click follows a first click on the same row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // The double click opens the editor for the first template, Stary.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Stary rewritten: material 99 is dropped, the materials follow the list's order by code as
    // text, so 1 comes before 2, and the header line is unchanged.
    const QStringList stary = {
        QStringLiteral("@szablon\tStary\topis\tH1\tH2"),
        QString::fromUtf8("@materiał\tStary\t1\tŻwir\t"),
        QString::fromUtf8("@materiał\tStary\t2\tPiasek\t"),
        QStringLiteral("@kontrahent\tStary\tBETA\tbeta\t"),
    };
    // lines_bytes builds the whole expected file, so the template's lines are compared in place
    // and in order.
    QCOMPARE(file(), lines_bytes(stary));

    // Add: lines in the order of the lists, whatever order they were
    // checked in.
    when_shown<ReportTemplateDialog>([](ReportTemplateDialog *e) {
        auto *name = child<QLineEdit>(e, "Ename");
        QVERIFY(name->isEnabled());
        QCOMPARE(name->text(), QString());
        QCOMPARE(child<QLineEdit>(e, "Edesc")->text(), QString());
        QVERIFY(checked(child<QTableView>(e, "LVmaterial")).isEmpty());
        type_text(name, QString::fromUtf8("Nowy"));
        type_text(child<QLineEdit>(e, "Eheader1"), QString::fromUtf8("Żwirownia"));
        type_text(child<QLineEdit>(e, "Edesc"), "dostawy");
        // Clients are checked DELTA then ALFA and materials 2 then 10, yet the file lists ALFA
        // before DELTA and 10 before 2, the lists' own order, with the names taken from klient.txt
        // and material.txt.
        check(child<QTableView>(e, "LVclient"), "DELTA");
        check(child<QTableView>(e, "LVclient"), "ALFA");
        check(child<QTableView>(e, "LVmaterial"), "2");
        check(child<QTableView>(e, "LVmaterial"), "10");
        child<QPushButton>(e, "BBok")->click();
    });
    get<QPushButton>("BBadd_layout")->click();
    // After the tag a header holds name, description and the two header lines, so Eheader1's text
    // is fourth and the empty Eheader2 last.
    const QStringList nowy = {
        QString::fromUtf8("@szablon\tNowy\tdostawy\tŻwirownia\t"),
        QString::fromUtf8("@materiał\tNowy\t10\tKamień\t"),
        QString::fromUtf8("@materiał\tNowy\t2\tPiasek\t"),
        QStringLiteral("@kontrahent\tNowy\tALFA\tAlfa Sp. z o.o.\t"),
        QStringLiteral("@kontrahent\tNowy\tDELTA\tDelta Bud\t"),
    };
    // The new template is appended after Stary's lines, shows first in the list since Nowy sorts
    // before Stary, and is chosen.
    QCOMPARE(file(), lines_bytes(stary + nowy));
    QCOMPARE(template_names(), (QStringList{"Nowy", "Stary"}));
    QCOMPARE(w_->template_page().selected_template(), "Nowy");
    QVERIFY(f_->dialogs.texts().isEmpty());

    // Delete: No keeps it; Yes removes it and the first one is chosen.
    const QString question = QString::fromUtf8("Czy napewno usunąć szablon raportu: Nowy ?");
    // Answers are queued before the clicks that ask: No leaves the file alone, Yes removes Nowy's
    // lines; both questions name the chosen template.
    f_->dialogs.answer(Dialogs::Answer::No);
    get<QPushButton>("BBdelete_layout")->click();
    QCOMPARE(file(), lines_bytes(stary + nowy));
    f_->dialogs.answer(Dialogs::Answer::Yes);
    get<QPushButton>("BBdelete_layout")->click();
    QCOMPARE(f_->dialogs.texts(), (QStringList{question, question}));
    QCOMPARE(file(), lines_bytes(stary));
    QCOMPARE(template_names(), QStringList{"Stary"});
    // After a deletion the first template in the list is chosen.
    QCOMPARE(w_->template_page().selected_template(), "Stary");

    // The only template: the file stays, empty.
    f_->dialogs.answer(Dialogs::Answer::Yes);
    get<QPushButton>("BBdelete_layout")->click();
    // Deleting the last template leaves szablon.txt in place with no bytes; every queued answer
    // was used and no error was shown.
    QCOMPARE(file(), QByteArray());
    QVERIFY(template_names().isEmpty());
    QVERIFY(f_->dialogs.all_answers_used());
    QVERIFY(f_->dialogs.errors().isEmpty());
}

void TestReportTemplatesWindow::failed_save_is_told()
{
    // The new content cannot take the file's place: the editor says so and
    // stays open with the choice, and the file is as it was.
    when_shown<ReportTemplateDialog>([this](ReportTemplateDialog *e) {
        type_text(child<QLineEdit>(e, "Ename"), "Nowy");
        check(child<QTableView>(e, "LVclient"), "ALFA");
        check(child<QTableView>(e, "LVmaterial"), "1");
        // The plan makes the first rename call fail with EROFS; it is set only after the typing
        // and checks, right before OK, so that only the save meets it, and cleared at once so
        // Cancel and the later checks run normally.
        file_io::FaultPlan plan;
        plan.kind = file_io::FaultPlan::Fail;
        plan.at_call = 1;
        plan.only = file_io::FaultPlan::RenameCall;
        plan.err = EROFS;
        file_io::set_fault_plan(plan);
        child<QPushButton>(e, "BBok")->click();
        file_io::clear_fault_plan();
        QVERIFY(e->isVisible());
        QCOMPARE(f_->dialogs.errors(),
                 QStringList{QString::fromUtf8("Błąd zapisu do pliku (3)! Dysk zabezpieczony "
                                               "przed zapisem lub brak wolnego miejsca")});
        // The editor still holds the client that was checked.
        QCOMPARE(checked(child<QTableView>(e, "LVclient")), QStringList{"ALFA"});
        child<QPushButton>(e, "BBcancel")->click();
    });
    get<QPushButton>("BBadd_layout")->click();
    // The file and the template list are unchanged.
    QCOMPARE(file(), crlf(kOld));
    QCOMPARE(template_names(), QStringList{"Stary"});
}

void TestReportTemplatesWindow::missing_files_are_warned()
{
    // The files went after the list was read: the editor warns of each and
    // leaves its lists empty; nothing can then be chosen, so OK refuses.
    for (const char *name : {"material.txt", "klient.txt", "szablon.txt"})
        QVERIFY(QFile::remove(f_->dir.data_file(QString::fromLatin1(name))));
    when_shown<ReportTemplateDialog>([](ReportTemplateDialog *e) {
        // Both lists are empty because their files are gone, while the description still comes
        // from the template list read when the window opened.
        QCOMPARE(child<QTableView>(e, "LVclient")->model()->rowCount(), 0);
        QCOMPARE(child<QTableView>(e, "LVmaterial")->model()->rowCount(), 0);
        QCOMPARE(child<QLineEdit>(e, "Edesc")->text(), "opis");
        child<QPushButton>(e, "BBcancel")->click();
    });
    get<QPushButton>("BBedit_layout")->click();
    // The warnings come in this order: materials, clients, templates.
    QCOMPARE(f_->dialogs.texts(),
             (QStringList{QString::fromUtf8("Nie znaleziono pliku z materiałami!"),
                          "Nie znaleziono pliku z kontrahentami!",
                          "Nie znaleziono pliku z szablonami!"}));

    // Deleting from a file that is gone says so and creates nothing.
    f_->dialogs.clear();
    f_->dialogs.answer(Dialogs::Answer::Yes);
    // Deleting with Yes reports the missing file, and szablon.txt is not created again.
    get<QPushButton>("BBdelete_layout")->click();
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8(
                 "Plik z szablonami nie istnieje !?!?!? Błąd systemu lub uszkodzony dysk?!?!?")});
    QVERIFY(!QFile::exists(f_->dir.data_file("szablon.txt")));
}

QTEST_MAIN(TestReportTemplatesWindow)
#include "tst_report_templates_window.moc"
