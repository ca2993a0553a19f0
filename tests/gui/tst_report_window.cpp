// The weighing report window: its dates and filters, the list it generates,
// and what it makes of the list (the text file, the clipboard, a reprint).
#include "core/bdo/bdo_link.h"
#include "core/mail/mail_outbox.h"
#include "core/mail/mail_queue.h"
#include "core/report/report_text.h"
#include "core/settings/operator_file.h"
#include "core/store/file_io.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/print/PrintPreviewDialog.h"
#include "gui/print/PrintState.h"
#include "gui/print/TicketPrintDialog.h"
#include "gui/reports/DatePickerDialog.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/bdo_standin.h"
#include "support/core/report_data.h"
#include "support/core/test_files.h"
#include "support/gui/master_fixture.h"
#include "support/gui/pdf_text.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The error a reprint gives when no weighing matches the selected row, as with the totals row or a
// weighing gone from its monthly file.
const QString kNotFound = QString::fromUtf8("Błąd! Nie znaleziono raportu ważenia !?!?");

// November and December 2026 of a small yard; the station's day is
// 2026-12-12.
void put_months(const ScratchStation &dir)
{
    // Finished with 32000 in and 12000 out; with the two weighings below, the November-to-December
    // list totals 68000 in (32000 + 11000 + 25000) and 51000 out (12000 + 30000 + 9000).
    w_record sand =
        finished_weighing("dw-1/2026", "PO 11111", make_datetime(2026, 11, 30, 9, 0), 32000, 12000);
    sand.client_name = QString::fromUtf8("Abc-Bud");
    sand.material_name = QString::fromUtf8("żwir płukany");
    sand.total_price_gross = 500;
    w_record gravel =
        finished_weighing("dw-2/2026", "GDA 12345", make_datetime(2026, 12, 1, 7, 0), 11000, 30000);
    gravel.client_name = QString::fromUtf8("Kamieniołom");
    gravel.driver = QString::fromUtf8("Łukasz");
    w_record single =
        single_weighing("dw-3/2026", "PO 33333", make_datetime(2026, 12, 12, 8, 0), 25000, 9000);
    single.client_name = QString::fromUtf8("Abc-Bud");
    // Weighings go to a monthly file named by year and month, so one range can span 202611.txt and
    // 202612.txt.
    dir.put("202611.txt", record_lines({sand}));
    dir.put("202612.txt", record_lines({gravel, single}));
    // The second weighing was weighed in two portions.
    w_record first = gravel;
    first.weight_out = 20000;
    first.material_name = "Piasek";
    w_record second = gravel;
    second.weight_in = 20000;
    second.material_name = QString::fromUtf8("Żwir");
    // The portions are kept in 202612_p.txt beside the month's file.
    dir.put("202612_p.txt", record_lines({first, second}));
    dir.put("vat.txt", "23\r\n");
    dir.put("szablon.txt", "");
    // One client and one material, so each picker has a single row to confirm with OK.
    dir.put("klient.txt", crlf({QString::fromUtf8("Żwirek Sp. z o.o.\tul. Polna 1\tŻW\t\t1\t\t")}));
    dir.put("material.txt",
            crlf({QString::fromUtf8("Żwir płukany\t0\t0\tN\t10.00\t23\t12.30\t1\t1")}));
}

} // namespace

// Each slot builds the window afresh in init, together with the client and material list windows
// it uses as pickers and the print state, preview and ticket dialogs it reprints with.
class TestReportWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void activation_and_dates();
    void calendar_sets_a_date();
    void generates_the_list();
    void date_order_and_unreadable_lines();
    void filter_fields();
    void registration_from_known_vehicles();
    void pickers_fill_the_filters();
    void saves_the_text_report();
    void failed_save_leaves_nothing();
    void saves_the_report_as_pdf();
    void copies_to_the_clipboard();
    void reprints_a_weighing();
    void corrects_a_weighing();
    void resize_rule();
    void list_controls_only_on_the_basic_tab();
    void waste_database_column_and_filter();
    void mail_column_filter_and_resend();
    void waste_database_card_picked();

private:
    // Looks up a child of the report window by its object name.
    template <typename T> T *get(const char *name) { return child<T>(w_.get(), name); }
    // LVreport is the basic page's list; its last row is the totals row when there are weighings.
    QTableView *list() { return get<QTableView>("LVreport"); }
    // Sets both dates through the calendar, as the operator does.
    void set_dates(const QDate &from, const QDate &to);
    // Generating reads the monthly files for the chosen dates and filters into the list.
    void generate() { get<QPushButton>("BBreport_refresh")->click(); }

    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ReportWindow> w_;
    std::unique_ptr<ClientListWindow> clients_;
    std::unique_ptr<MaterialListWindow> materials_;
    std::unique_ptr<PrintState> print_;
    std::unique_ptr<PrintPreviewDialog> preview_;
    std::unique_ptr<TicketPrintDialog> ticket_;
};

void TestReportWindow::init()
{
    f_ = std::make_unique<MasterFixture>();
    put_months(f_->dir);
    // The window and every dialog are built on the same fixture's station, dialogs and platform.
    w_ = std::make_unique<ReportWindow>(f_->station, f_->dialogs, f_->platform);
    clients_ = std::make_unique<ClientListWindow>(f_->station, f_->dialogs, f_->platform);
    materials_ = std::make_unique<MaterialListWindow>(f_->station, f_->dialogs, f_->platform);
    print_ = std::make_unique<PrintState>();
    preview_ =
        std::make_unique<PrintPreviewDialog>(f_->station, f_->dialogs, f_->platform, *print_);
    ticket_ = std::make_unique<TicketPrintDialog>(f_->station, f_->dialogs, *print_);
    // Pickers and reprint parts are handed over before the window is shown; set_reprint's last
    // member is a callable that returns nullptr.
    w_->set_pickers(clients_.get(), materials_.get());
    w_->set_reprint({print_.get(), preview_.get(), ticket_.get(), [] { return nullptr; }});
    QVERIFY(show_active(w_.get()));
}

void TestReportWindow::cleanup()
{
    // The report window goes first, then the ticket and preview dialogs built with *print_, then
    // print_ itself, and the fixture last, since everything was built from its station, dialogs
    // and platform.
    w_.reset();
    ticket_.reset();
    preview_.reset();
    clients_.reset();
    materials_.reset();
    print_.reset();
    f_.reset();
}

void TestReportWindow::set_dates(const QDate &from, const QDate &to)
{
    // For each calendar button the handler is registered before the click, because the date picker
    // is modal; it selects the date and confirms with OK.
    for (const auto &[button, date] : {std::pair{"SBcalendar_from", from}, {"SBcalendar_to", to}}) {
        when_shown<DatePickerDialog>([date](DatePickerDialog *c) {
            child<QCalendarWidget>(c, "MC")->setSelectedDate(date);
            child<QPushButton>(c, "BBok")->click();
        });
        get<QToolButton>(button)->click();
    }
}

void TestReportWindow::activation_and_dates()
{
    QCOMPARE(w_->windowTitle(), QString::fromUtf8("Raport ważeń zakończonych"));
    // Four pages, the basic report first and chosen.
    QCOMPARE(get<QTabWidget>("PCreport")->count(), 4);
    QCOMPARE(get<QTabWidget>("PCreport")->currentIndex(), 0);
    QCOMPARE(get<QTabWidget>("PCreport")->tabText(0), "Raport podstawowy");
    QVERIFY(!get<QToolButton>("SBedit_last")->isHidden());
    QVERIFY(!get<QPushButton>("BBreport_generate_xls")->isHidden());
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-12-12");
    QCOMPARE(get<QLabel>("Lday_to")->text(), "2026-12-12");
    // The current-month button moves only the start date, to the first of the station's month.
    get<QPushButton>("BBdate_current_month")->click();
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-12-01");
    QCOMPARE(get<QLabel>("Lday_to")->text(), "2026-12-12");

    // Filters, dates and list stay for the next opening; the kind does not.
    get<QComboBox>("CBweight_type")->setCurrentIndex(2);
    get<QLineEdit>("Eklient")->setText("BUD");
    // The kind goes back to 0 before generating and to 2 again before hiding, so the reopening
    // shows it reset to 0 rather than kept.
    get<QComboBox>("CBweight_type")->setCurrentIndex(0);
    generate();
    get<QComboBox>("CBweight_type")->setCurrentIndex(2);
    w_->hide();
    // The clock moves to 2026-12-13 while the window is hidden.
    f_->clock.set(make_datetime(2026, 12, 13, 7, 0, 0));
    QVERIFY(show_active(w_.get()));
    QCOMPARE(get<QComboBox>("CBweight_type")->currentIndex(), 0);
    QCOMPARE(get<QLineEdit>("Eklient")->text(), "BUD");
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-12-01");
    // From 2026-12-01 to 2026-12-12 with client BUD only dw-3 of Abc-Bud is listed: dw-1 is from
    // November and Kamieniołom does not match; the list is still there after reopening.
    QCOMPARE(column(list(), 0), (QStringList{"dw-3/2026", ""}));
    // The today button sets both dates to the clock's new day.
    get<QPushButton>("BBdate_today")->click();
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-12-13");
    QCOMPARE(get<QLabel>("Lday_to")->text(), "2026-12-13");
}

void TestReportWindow::calendar_sets_a_date()
{
    set_dates(QDate(2026, 11, 3), QDate(2026, 11, 20));
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-11-03");
    QCOMPARE(get<QLabel>("Lday_to")->text(), "2026-11-20");
    // Closed without OK, nothing changes; the calendar keeps the last date.
    when_shown<DatePickerDialog>([](DatePickerDialog *c) {
        // Opened from the start button, the calendar shows 2026-11-20, the date chosen last
        // through the end button; rejecting it leaves the label as it was.
        QCOMPARE(child<QCalendarWidget>(c, "MC")->selectedDate(), QDate(2026, 11, 20));
        child<QCalendarWidget>(c, "MC")->setSelectedDate(QDate(2026, 1, 1));
        c->reject();
    });
    get<QToolButton>("SBcalendar_from")->click();
    QCOMPARE(get<QLabel>("Lday_from")->text(), "2026-11-03");
}

void TestReportWindow::generates_the_list()
{
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    QVERIFY(f_->dialogs.errors().isEmpty());
    const QList<QStringList> rows = table_rows(list());
    // Three weighings and the totals row, which from its fourth cell reads RAZEM:, 68000, 51000, 0
    // and 17000, that is 68000 less 51000; the count shows the three weighings only.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(column(list(), 0), (QStringList{"dw-1/2026", "dw-2/2026", "dw-3/2026", ""}));
    QCOMPARE(rows[3].mid(3, 5), (QStringList{"RAZEM:", "68000", "51000", "0", "17000"}));
    QCOMPARE(get<QLabel>("Lcount_lvreport")->text(), "3");
    // A date and time is shown whole, with the cell's margins.
    const int margins =
        2 * (list()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list()) + 1);
    // A cell needs the text's width plus the focus-frame margin and one pixel on each side; a
    // narrower column would cut the date and time.
    for (const ReportColumn c : {ReportColumn::TimeIn, ReportColumn::TimeOut}) {
        const int need = list()->fontMetrics().horizontalAdvance(rows[0][int(c)]) + margins;
        QVERIFY2(need <= list()->columnWidth(int(c)),
                 qPrintable(QStringLiteral("%1 needs %2, has %3")
                                .arg(rows[0][int(c)])
                                .arg(need)
                                .arg(list()->columnWidth(int(c)))));
    }
    // Icons are compared by cacheKey: each weighing row's icon differs from the next one's, and
    // the totals row has none.
    auto icon = [this](int row) {
        return list()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    QVERIFY(!list()->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(icon(0) != icon(1));
    QVERIFY(icon(1) != icon(2));
    QVERIFY(list()->model()->index(3, 0).data(Qt::DecorationRole).isNull());

    // The portions of the second weighing stand in its place.
    get<QCheckBox>("CBshow_weight_middle")->setChecked(true);
    // With portions shown, dw-2 gives way to its two portions, Piasek and Żwir, so four weighing
    // rows are counted.
    generate();
    QCOMPARE(column(list(), 10), (QStringList{"żwir płukany", "Piasek", "Żwir", "", ""}));
    QCOMPARE(get<QLabel>("Lcount_lvreport")->text(), "4");

    // Loadings only, typed in small letters.
    get<QCheckBox>("CBshow_weight_middle")->setChecked(false);
    // Kind index 1 and the driver typed as "łuk" find only dw-2, whose driver is Łukasz, so the
    // driver filter ignores case for Polish letters too.
    get<QComboBox>("CBweight_type")->setCurrentIndex(1);
    type_text(get<QLineEdit>("Ekierowca"), QString::fromUtf8("łuk"));
    generate();
    QCOMPARE(column(list(), 0), (QStringList{"dw-2/2026", ""}));

    // A range without weighings.
    set_dates(QDate(2026, 10, 1), QDate(2026, 10, 31));
    // October has no monthly file: the list shows one placeholder row with its other 16 cells
    // empty, and the count is 0.
    generate();
    QCOMPARE(column(list(), 0), QStringList{"<brak ważeń>"});
    QCOMPARE(table_rows(list())[0].mid(1), QStringList(16));
    QCOMPARE(get<QLabel>("Lcount_lvreport")->text(), "0");
}

void TestReportWindow::date_order_and_unreadable_lines()
{
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    const QList<QStringList> before = table_rows(list());
    // A start after the end is refused and the list stays as it was.
    set_dates(QDate(2026, 12, 2), QDate(2026, 12, 1));
    generate();
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8("Data początkowa musi być wcześniejsza od końcowej!")});
    QCOMPARE(table_rows(list()), before);

    f_->dialogs.clear();
    // "1O000" has a letter O among the digits, so the appended third line cannot be read; the
    // error names the file and the line.
    f_->dir.put("202612.txt", f_->dir.get("202612.txt") +
                                  "PO 1\tdw-9/2026\t\t\t\t\t\t2026-12-05, 09:00:00\t\t"
                                  "1O000\t0\t0\r\n");
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    QCOMPARE(f_->dialogs.errors().size(), 1);
    const QString error = f_->dialogs.errors().first();
    QVERIFY2(error.contains(f_->dir.data_file("202612.txt")) && error.contains("wiersz 3"),
             qPrintable(error));
    // Nothing of a half-read range is shown, printed or saved.
    QCOMPARE(list()->model()->rowCount(), 0);
    // The whole list is dropped, not just the bad line, and saving as text then finds the report
    // empty.
    QCOMPARE(get<QLabel>("Lcount_lvreport")->text(), "0");
    get<QPushButton>("BBreport_generate_txt")->click();
    QCOMPARE(f_->dialogs.errors().last(), "Raport jest pusty!");
}

void TestReportWindow::filter_fields()
{
    QLineEdit *client = get<QLineEdit>("Eklient");
    QLineEdit *registration = get<QLineEdit>("Enr_rej");
    client->setFocus();
    // Typing comes out in capitals with the apostrophe kept; Return moves the focus on without
    // changing the text.
    type_text(client, QString::fromUtf8("żwirek'"));
    QCOMPARE(client->text(), QString::fromUtf8("ŻWIREK'"));
    QTest::keyClick(client, Qt::Key_Return);
    QVERIFY(!focused(client));
    QCOMPARE(client->text(), QString::fromUtf8("ŻWIREK'"));

    registration->setFocus();
    type_text(registration, "gda 12345");
    QCOMPARE(registration->text(), "GDA 12345");
    // Leaving the registration field with Enter shortens "GDA 12345" to "GDA 1234"; in the
    // registration test that value still finds the GDA 12345 weighing.
    QTest::keyClick(registration, Qt::Key_Enter);
    QVERIFY(!focused(registration));
    QCOMPARE(registration->text(), "GDA 1234");
    type_text(get<QLineEdit>("Ekierowca"), "jan");

    // SBdel_driver clears both the registration and the driver but not the client, which
    // SBdel_client clears.
    get<QToolButton>("SBdel_driver")->click();
    QCOMPARE(registration->text(), QString());
    QCOMPARE(get<QLineEdit>("Ekierowca")->text(), QString());
    QCOMPARE(client->text(), QString::fromUtf8("ŻWIREK'"));
    get<QToolButton>("SBdel_client")->click();
    QCOMPARE(client->text(), QString());
}

// The registration filter offers the known vehicles as the weighing
// document does, typed at an operator's pace.
void TestReportWindow::registration_from_known_vehicles()
{
    // Three known vehicles, two of them starting with GDA.
    f_->dir.put("pojazdy.txt", crlf({"GDA 12345\tJan\t\t\t\t\t\t\t", "GDA 99999\tOla\t\t\t\t\t\t\t",
                                     "PO 33333\tEwa\t\t\t\t\t\t\t"}));
    QLineEdit *registration = get<QLineEdit>("Enr_rej");
    registration->setFocus();
    QTRY_VERIFY(registration->hasFocus());
    auto *offered = w_->findChild<QListWidget *>("Enr_rej_list");
    QVERIFY(offered);
    // 40 ms between keys; with a null widget QTest sends each key to the widget that has the
    // focus.
    const int pace = 40;
    QWidget *keyboard = nullptr; // keys go where the focus is
    // "PO" matches only PO 33333, so one entry is offered.
    QTest::keyClicks(nullptr, "po", Qt::NoModifier, pace);
    QCOMPARE(registration->text(), "PO");
    QVERIFY(offered->isVisible());
    QCOMPARE(offered->count(), 1);
    // Left with Tab: the list goes with the field.
    QTest::keyClick(keyboard, Qt::Key_Tab);
    // Tab took the focus away and the offered list hid with it.
    QVERIFY(!registration->hasFocus());
    QVERIFY(!offered->isVisible());

    registration->clear();
    registration->setFocus();
    QTRY_VERIFY(registration->hasFocus());
    // "GD" offers both GDA vehicles; "GDA 1" narrows them to GDA 12345.
    QTest::keyClicks(nullptr, "gd", Qt::NoModifier, pace);
    QCOMPARE(registration->text(), "GD");
    QCOMPARE(offered->count(), 2);
    QTest::keyClicks(nullptr, "a 1", Qt::NoModifier, pace);
    QCOMPARE(registration->text(), "GDA 1");
    QCOMPARE(offered->count(), 1);
    QCOMPARE(offered->item(0)->text(), "GDA 12345");
    // Clicking the entry puts its full text in the field and hides the list.
    QTest::mouseClick(offered->viewport(), Qt::LeftButton, {},
                      offered->visualItemRect(offered->item(0)).center());
    QCOMPARE(registration->text(), "GDA 12345");
    QVERIFY(!offered->isVisible());
    QTest::keyClick(keyboard, Qt::Key_Return); // leaves the field, normalised
    QVERIFY(!registration->hasFocus());
    QCOMPARE(registration->text(), "GDA 1234");

    // The report holds that vehicle's weighings.
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    // From November to December, GDA 12345 is dw-2.
    QCOMPARE(column(list(), 0), (QStringList{"dw-2/2026", ""}));
}

void TestReportWindow::pickers_fill_the_filters()
{
    when_shown<ClientListWindow>([](ClientListWindow *c) {
        // Each picker opens in Pick mode; OK takes its only row, and the chosen name comes into
        // the filter in capitals.
        QCOMPARE(c->mode(), MasterListWindow::Mode::Pick);
        child<QPushButton>(c, "BBok")->click();
    });
    get<QPushButton>("BBclient")->click();
    QCOMPARE(get<QLineEdit>("Eklient")->text(), QString::fromUtf8("ŻWIREK SP. Z O.O."));
    when_shown<MaterialListWindow>([](MaterialListWindow *m) {
        QCOMPARE(m->mode(), MasterListWindow::Mode::Pick);
        // Cancel leaves the material filter empty.
        child<QPushButton>(m, "BBcancel")->click();
    });
    get<QPushButton>("BBmaterial")->click();
    QCOMPARE(get<QLineEdit>("Ematerial")->text(), QString());
    when_shown<MaterialListWindow>(
        [](MaterialListWindow *m) { child<QPushButton>(m, "BBok")->click(); });
    get<QPushButton>("BBmaterial")->click();
    QCOMPARE(get<QLineEdit>("Ematerial")->text(), QString::fromUtf8("ŻWIR PŁUKANY"));

    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    get<QLineEdit>("Eklient")->clear();
    // With the client filter cleared, the material filter alone keeps dw-1, whose "żwir płukany"
    // matches "ŻWIR PŁUKANY" without regard to case.
    generate();
    QCOMPARE(column(list(), 0), (QStringList{"dw-1/2026", ""}));
}

void TestReportWindow::saves_the_text_report()
{
    // Before anything is generated the report is empty and saving refuses.
    get<QPushButton>("BBreport_generate_txt")->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{"Raport jest pusty!"});

    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    get<QLineEdit>("Eklient")->setText("BUD");
    generate();
    // The fields change after the generation; the file tells what was listed.
    get<QLineEdit>("Eklient")->setText("INNY");
    const QString folder = f_->station.working_directory + "/raporty";
    // The name is given without an extension; the window saves it as grudzień.txt and reports the
    // full path.
    f_->dialogs.answer_file(folder + "/grudzień");
    get<QPushButton>("BBreport_generate_txt")->click();
    const QString path = folder + QString::fromUtf8("/grudzień.txt");
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);
    const QByteArray bytes = file_bytes(path);
    // The file matches report_file_bytes for the window's report, words and the clock's time, and
    // holds the CP1250 line "Koniec raportu.".
    QCOMPARE(bytes, report_file_bytes(w_->report(), w_->words(), f_->clock.now()));
    // The file shows BUD, the filter the list was generated with, not INNY typed afterwards.
    QVERIFY(bytes.contains("Kontrahent:: BUD\r\n"));
    QVERIFY(bytes.contains(cp1250_encode(QString::fromUtf8("Koniec raportu.\r\n"))));

    // Saved again onto it: replaced, and nobody asked, not even the chooser.
    f_->dialogs.clear();
    // Saved onto the same path: two dialogs are shown, the chooser, not set to ask about
    // overwriting, and the saved message, and the file holds the same bytes.
    f_->dialogs.answer_file(path);
    get<QPushButton>("BBreport_generate_txt")->click();
    QCOMPARE(f_->dialogs.shown().size(), 2);
    QVERIFY(!f_->dialogs.shown().first().chooser_asks_overwrite);
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);
    QCOMPARE(file_bytes(path), bytes);
}

void TestReportWindow::failed_save_leaves_nothing()
{
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    const QString folder = f_->station.working_directory + "/raporty";
    QDir().mkpath(folder);
    const QString path = folder + "/raport.txt";
    // An older report at the chosen path, to show that a failed save keeps it.
    put_bytes(path, "the report of yesterday\r\n");
    f_->dialogs.answer_file(path);
    // The first write call fails with ENOSPC.
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::WriteCall;
    plan.at_call = 1;
    plan.err = ENOSPC;
    file_io::set_fault_plan(plan);
    get<QPushButton>("BBreport_generate_txt")->click();
    file_io::clear_fault_plan();
    QCOMPARE(f_->dialogs.errors().size(), 1);
    QVERIFY2(f_->dialogs.errors().first().contains(path), qPrintable(f_->dialogs.errors().first()));
    // The old report is intact and no other file, hidden ones included, is left in the folder.
    QCOMPARE(file_bytes(path), QByteArray("the report of yesterday\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"raport.txt"});

    // Named like a monthly file in the data folder, it would replace a month.
    const QByteArray november = f_->dir.get("202611.txt");
    // A path in the data folder named like a monthly file is refused, and 202611.txt stays byte
    // for byte.
    f_->dialogs.answer_file(f_->dir.data_file("202611.txt"));
    get<QPushButton>("BBreport_generate_txt")->click();
    QCOMPARE(f_->dialogs.errors().size(), 2);
    QVERIFY(f_->dialogs.errors().last().startsWith(
        QString::fromUtf8("Raport nie może być zapisany w folderze danych")));
    QCOMPARE(f_->dir.get("202611.txt"), november);
}

void TestReportWindow::saves_the_report_as_pdf()
{
    // Before anything is generated the PDF save refuses the empty report.
    get<QPushButton>("BBreport_generate_pdf")->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{"Raport jest pusty!"});

    w_record gravel =
        finished_weighing("dw-9/2026", "PO 99999", make_datetime(2026, 12, 5, 9, 0), 31000, 11000);
    gravel.client_name = QString::fromUtf8("Żwirownia Łącka");
    gravel.material_name = QString::fromUtf8("żwir");
    // December's file is replaced by this one weighing.
    f_->dir.put("202612.txt", record_lines({gravel}));
    set_dates(QDate(2026, 12, 1), QDate(2026, 12, 31));
    generate();
    f_->dialogs.clear();
    const QString folder = f_->station.working_directory + "/raporty";
    // Named without ".pdf", the file gets it.
    f_->dialogs.answer_file(folder + QString::fromUtf8("/grudzień"));
    // The chooser opens at "raport ważeń.pdf" in the reports folder and asks about overwriting
    // itself; the name typed without ".pdf" has it appended.
    get<QPushButton>("BBreport_generate_pdf")->click();
    const QString path = folder + QString::fromUtf8("/grudzień.pdf");
    QCOMPARE(f_->dialogs.shown().size(), 2);
    const ScriptedDialogs::Shown chooser = f_->dialogs.shown().first();
    QCOMPARE(chooser.caption, QString::fromUtf8("Zapisz wydruk raportu do pliku PDF"));
    QCOMPARE(chooser.path, folder + QString::fromUtf8("/raport ważeń.pdf"));
    QVERIFY(chooser.chooser_asks_overwrite);
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Raport zapisano do pliku: ") + path);

    // The PDF's text holds the title, the document, the client and material with Polish letters,
    // and the closing line.
    const QString text = pdf_text(path);
    for (const char *expected :
         {"Raport ważeń", "dw-9/2026", "Żwirownia Łącka", "żwir", "Koniec raportu."})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(expected + text));
    // The landscape page of the printed report.
    const QSizeF page = pdf_page_size(path);
    // The page is wider than tall, the landscape page.
    QVERIFY2(page.width() > page.height(), qPrintable(QString::number(page.width())));

    // The name typed again without ".pdf": the chooser asked nothing about
    // the file of the completed name, so the window asks before replacing it.
    put_bytes(path, "the report of yesterday");
    const QString question =
        QString::fromUtf8("Plik %1 już istnieje.\rCzy chcesz go zastąpić?").arg(path);
    // With a file at the completed name, No leaves its old bytes after two dialogs, the chooser
    // and the question, and Yes writes the report and adds the saved message as a third.
    for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
        f_->dialogs.clear();
        f_->dialogs.answer_file(folder + QString::fromUtf8("/grudzień"));
        f_->dialogs.answer(answer);
        get<QPushButton>("BBreport_generate_pdf")->click();
        // The second text recorded is the window's own question.
        QCOMPARE(f_->dialogs.texts().value(1), question);
        QCOMPARE(f_->dialogs.shown().size(), answer == Dialogs::Answer::No ? 2 : 3);
        QCOMPARE(file_bytes(path) == "the report of yesterday", answer == Dialogs::Answer::No);
    }
    QVERIFY(pdf_text(path).contains(QString::fromUtf8("Żwirownia Łącka")));
    QVERIFY(f_->dialogs.all_answers_used());
}

void TestReportWindow::copies_to_the_clipboard()
{
    QList<w_record> many;
    // 1200 weighings a minute apart from 06:01 on 2026-10-01, each 30000.5 in and 12000 out.
    for (int i = 1; i <= 1200; ++i)
        many << finished_weighing(QStringLiteral("d%1").arg(i), "PO 1",
                                  make_datetime(2026, 10, 1, 6, 0).addSecs(60 * i), 30000.5, 12000);
    f_->dir.put("202610.txt", record_lines(many, 1));
    // One decimal place and a comma separator, so 30000.5 is copied as "30000,5".
    f_->station.settings.Ilosc_miejsc_dziesietnych = 1;
    f_->station.decimal_separator = QLatin1Char(',');
    set_dates(QDate(2026, 10, 1), QDate(2026, 10, 31));
    generate();
    // The first line holds the captions and the split leaves an empty string after the last CRLF;
    // both are dropped.
    auto copied_rows = [] {
        QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
        lines.removeFirst(); // the captions
        lines.removeLast();  // after the last line end
        return lines;
    };
    // 1200 weighings and the totals row make 1201 rows, more than the clipboard's 1000.
    const QString warning =
        QString::fromUtf8("Rozmiar tabeli (1201 wierszy) jest więszy niż pojemność schowka (1000 "
                          "wierszy).\rDo schowka zostanie skopiowany tylko fragment tabeli, "
                          "począwszy od wskazanego wiersza.");

    QGuiApplication::clipboard()->setText("before");
    // 1202 is past the last row, 1201: the window says "Błędna wartość!" and the clipboard keeps
    // "before".
    f_->dialogs.answer_input("1202");
    get<QPushButton>("BBreport_copy")->click();
    QCOMPARE(f_->dialogs.texts(),
             (QStringList{warning, "Podaj numer pierwszego kopiowanego wiersza:",
                          QString::fromUtf8("Błędna wartość!")}));
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");

    f_->dialogs.clear();
    // Starting at 1100 copies rows 1100 to 1201, 102 lines of 101 weighings and the totals, whose
    // in column is 1200 × 30000.5 = 36000600.0.
    f_->dialogs.answer_input("1100");
    get<QPushButton>("BBreport_copy")->click();
    QCOMPARE(f_->dialogs.texts().last(), "Raport skopiowano do schowka.");
    QStringList rows = copied_rows();
    QCOMPARE(rows.size(), 102);
    QCOMPARE(rows.first().section('\t', 0, 0), "d1100");
    QCOMPARE(rows.first().section('\t', 4, 4), "30000,5");
    QCOMPARE(rows.last().section('\t', 3, 4), "RAZEM:\t36000600,0");

    // Cancelling the question copies from the first row, up to the limit of 1000 rows.
    f_->dialogs.cancel_input();
    get<QPushButton>("BBreport_copy")->click();
    rows = copied_rows();
    QCOMPARE(rows.size(), 1000);
    QCOMPARE(rows.first().section('\t', 0, 0), "d1");
    QVERIFY(f_->dialogs.all_answers_used());
}

void TestReportWindow::corrects_a_weighing()
{
    // The edit of finished weighings is the administrator's unless the
    // settings give it to everybody.
    f_->station.operator_name = kAdministrator;
    QList<WeighingRequest> opened;
    // The editor callable records each request and returns true.
    w_->set_editor([&opened](const WeighingRequest &r) {
        opened.append(r);
        return true;
    });
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    // Finds a weighing's row in the report by its document number, or -1.
    auto row_of = [this](const char *doc) {
        const QList<ReportRow> &rows = w_->report().rows;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].weight_doc == doc)
                return i;
        return -1;
    };
    QToolButton *correct = get<QToolButton>("SBedit_last");

    // The totals row is no weighing.
    list()->selectRow(w_->report().list_rows() - 1);
    // The row selected just before, list_rows() - 1, is the totals row.
    f_->dialogs.clear();
    correct->click();
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8("Nie wybrano żadnego ważenia zakończonego.\rWskaż "
                                           "najpierw ważenie zakończone z listy.")});

    // dw-2 is refused because it was weighed in two portions.
    list()->selectRow(row_of("dw-2/2026")); // weighed in two portions
    f_->dialogs.clear();
    correct->click();
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8("Nie można edytować ważenia wielokrotnego.")});

    const int single = row_of("dw-3/2026");
    list()->selectRow(single);
    f_->dialogs.clear();
    // No leaves the editor unopened; Yes opens it once in EditFinished mode with the record, its
    // exit time as text and its exit weight as the current weight.
    f_->dialogs.answer(Dialogs::Answer::No);
    correct->click();
    QVERIFY(opened.isEmpty());
    f_->dialogs.answer(Dialogs::Answer::Yes);
    correct->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].mode, WeighingMode::EditFinished);
    QCOMPARE(opened[0].finished.weight_doc, QStringLiteral("dw-3/2026"));
    QCOMPARE(opened[0].finished.time_out, datetime_text(w_->report().rows[single].time_out));
    QCOMPARE(opened[0].current_weight, w_->report().rows[single].weight_out);
    // The list is generated again with the same row chosen.
    QCOMPARE(list()->selectionModel()->selectedRows().value(0).row(), single);
}

void TestReportWindow::reprints_a_weighing()
{
    Settings &s = f_->station.settings;
    // With both print settings at 0 the window asks about each printer; at 3 it asks nothing.
    s.Drukowanie_dok_wazenia = 0;
    s.Drukowanie_dok_wazenia_lumo = 0;
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    get<QCheckBox>("CBshow_weight_middle")->setChecked(true);
    generate();
    QPushButton *reprint = get<QPushButton>("BBprint_weight_doc");

    reprint->click();
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8("Nie zaznaczono żadnego dokumentu wagowego.\rNajpierw "
                                           "zaznacz odpowiednie ważenie (wiersz w tabeli "
                                           "raportu).")});

    // The axle data of the weighing printed before must not come along.
    print_->print.axles.count = 3;
    // With portions shown the rows are dw-1, dw-2's two portions, dw-3 and the totals, so row 2 is
    // dw-2's second portion and row 4 the totals; the axle count of 3 set before must not reach
    // the reprint.
    list()->selectRow(2); // the second portion of dw-2/2026
    f_->dialogs.clear();
    f_->dialogs.answer(Dialogs::Answer::Yes);
    // The preview shows the whole weighing, both entries, with weight_type 1 and no axles; its OK
    // is hidden and Back closes it.
    when_shown<PrintPreviewDialog>([this](PrintPreviewDialog *p) {
        QVERIFY(child<QPushButton>(p, "BBok")->isHidden());
        QCOMPARE(print_->print.record.weight_doc, "dw-2/2026");
        QCOMPARE(print_->print.record.weight_type, 1);
        QCOMPARE(print_->print.entry_count(), 2);
        QCOMPARE(print_->print.axles.count, 0);
        child<QPushButton>(p, "BBback")->click();
    });
    reprint->click();
    // Back from the preview: no ticket is offered.
    QCOMPARE(f_->dialogs.texts(),
             QStringList{QString::fromUtf8("Czy wydrukować dokument ważenia na drukarce A4?")});

    f_->dialogs.clear();
    // No to A4 and Yes to thermal opens the ticket dialog, whose OK is hidden too.
    f_->dialogs.answer(Dialogs::Answer::No);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    when_shown<TicketPrintDialog>([](TicketPrintDialog *t) {
        QVERIFY(child<QPushButton>(t, "BBok")->isHidden());
        child<QPushButton>(t, "BBback")->click();
    });
    reprint->click();
    QCOMPARE(f_->dialogs.texts(),
             (QStringList{QString::fromUtf8("Czy wydrukować dokument ważenia na drukarce A4?"),
                          QString::fromUtf8("Czy wydrukować dokument ważenia na drukarce "
                                            "termicznej?")}));

    // Never asked when the settings say never.
    s.Drukowanie_dok_wazenia = 3;
    s.Drukowanie_dok_wazenia_lumo = 3;
    f_->dialogs.clear();
    reprint->click();
    QCOMPARE(f_->dialogs.texts(), QStringList());

    // The totals row, and a weighing deleted meanwhile on another station.
    list()->selectRow(4);
    reprint->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{kNotFound});
    // Emptying 202611.txt makes dw-1's row, still in the list, find nothing.
    f_->dir.put("202611.txt", QByteArray());
    list()->selectRow(0);
    reprint->click();
    QCOMPARE(f_->dialogs.errors(), (QStringList{kNotFound, kNotFound}));
    QVERIFY(f_->dialogs.all_answers_used());
}

void TestReportWindow::resize_rule()
{
    // At each size the list is 24 px narrower and 252 px lower than the window, and OK sits at x =
    // (width - 783) / 2 + 331, y = height - 69; at 1000 × 700 that is a 976 × 448 list and OK at
    // (439, 631), 217 / 2 rounding down to 108.
    for (const QSize size : {QSize(783, 480), QSize(1000, 700), QSize(1280, 900)}) {
        w_->resize(size);
        // qWait(0) lets the resize's layout events run before measuring.
        QTest::qWait(0);
        QCOMPARE(list()->size(), QSize(size.width() - 24, size.height() - 252));
        QCOMPARE(get<QPushButton>("BBok")->pos(),
                 QPoint((size.width() - 783) / 2 + 331, size.height() - 69));
        // The list stays inside its page and clear of the filters.
        QWidget *page = list()->parentWidget();
        QVERIFY(page->rect().contains(list()->geometry()));
        QVERIFY(get<QWidget>("Pa_filters")->geometry().bottom() < list()->geometry().top());
        const QRect count = get<QLabel>("Lcount_lvreport")->geometry();
        // The count's left edge lies 11 px past the right() edge of its caption Lcount_lvreport0.
        QCOMPARE(count.left(), get<QLabel>("Lcount_lvreport0")->geometry().right() + 11);
        // Every output of the list shows whole above it.
        QWidget *filters = get<QWidget>("Pa_filters");
        for (const char *name : {"BBreport_print", "BBreport_copy", "BBreport_generate_txt",
                                 "BBreport_generate_pdf", "BBreport_generate_xls"}) {
            QPushButton *b = get<QPushButton>(name);
            // Each button's rectangle is mapped into Pa_filters, which must hold it whole, and it
            // must be at least as tall as its minimum size hint.
            const QRect r(b->mapTo(filters, QPoint(0, 0)), b->size());
            QVERIFY2(filters->rect().contains(r) && b->height() >= b->minimumSizeHint().height(),
                     name);
        }
    }
}

// The count and the pictures button speak of the basic report's list; the
// other pages have none.
void TestReportWindow::list_controls_only_on_the_basic_tab()
{
    auto *tabs = get<QTabWidget>("PCreport");
    QVERIFY(tabs->count() >= 4);
    // Tabs are clicked from the last to the first through the tab bar, as the operator does; the
    // basic page is known by its widget TSreport_basic.
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        QCOMPARE(tabs->currentIndex(), i);
        const bool basic = tabs->currentWidget() == get<QWidget>("TSreport_basic");
        for (const char *name : {"Lcount_lvreport0", "Lcount_lvreport", "BBpictures"})
            QVERIFY2(get<QWidget>(name)->isVisible() == basic,
                     qPrintable(tabs->tabText(i) + ": " + name));
    }
}

// With the waste database, each weighing's card and what became of its
// confirmation show in a column of their own and filter the list; without
// it the list is as it always was.
void TestReportWindow::waste_database_column_and_filter()
{
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    // Without a waste-database link there is no extra column and no CBbdo filter.
    QCOMPARE(list()->model()->columnCount(), kReportColumns);
    QVERIFY(!w_->findChild<QComboBox *>("CBbdo"));

    // Each results line holds a time, the weighing's document, the card id, its number, the state
    // and a reason; wysłane shows as potwierdzona and odrzucone as odrzucona with the reason.
    f_->dir.put("bdo_kpo_waga1_wyniki.txt",
                crlf({QString::fromUtf8("2026-12-01T08:00:00\tdw-2/2026\tk2\tKPOK/2\twysłane\t"),
                      QString::fromUtf8("2026-12-12T09:00:00\tdw-3/2026\tk3\tKPOK/3\todrzucone\t"
                                        "Karta nie ma statusu")}));
    // A link with an empty first argument already gives the column, read from the results file of
    // station waga1 in the data folder.
    BdoLink link({}, f_->station.data.dir, "waga1");
    w_->set_bdo(&link);
    generate();
    QCOMPARE(column(list(), kReportColumns),
             (QStringList{"", "KPOK/2 potwierdzona",
                          QString::fromUtf8("KPOK/3 odrzucona: Karta nie ma statusu"), ""}));
    auto *filter = get<QComboBox>("CBbdo");
    // The filter's entries in order show every weighing, dw-2 with its confirmed card, dw-3 with
    // its refused one, and dw-1 with none.
    const QList<QStringList> shown{{"dw-1/2026", "dw-2/2026", "dw-3/2026", ""},
                                   {"dw-2/2026", ""},
                                   {"dw-3/2026", ""},
                                   {"dw-1/2026", ""}};
    for (int i = 0; i < filter->count(); ++i) {
        filter->setCurrentIndex(i);
        generate();
        QCOMPARE(column(list(), 0), shown[i]);
    }
}

// A site that mails its clients' documents: each weighing's latest mail
// shows in a column of its own and filters the list, and "Wyślij ponownie"
// queues the selected weighing's document again once the operator agrees,
// and wakes the sender; a site that mails nothing keeps its list as it was.
void TestReportWindow::mail_column_filter_and_resend()
{
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    MailQueue queue(f_->station, "waga1");
    int woken = 0;
    // The callable counts how often the window wakes the sender.
    w_->set_mail(&queue, [&] { ++woken; });
    generate();
    // With nothing in the outbox the list has no mail column and no CBmail filter.
    QCOMPARE(list()->model()->columnCount(), kReportColumns);
    QVERIFY(!w_->findChild<QComboBox *>("CBmail"));

    // The weighings as their operations queued them, in the list's order.
    QList<w_record> records;
    // The weighings are read back from both monthly files, dw-1, dw-2 and dw-3, and each gets one
    // outbox item with its id, document and weighing key.
    for (const char *month : {"202611.txt", "202612.txt"}) {
        QStringList lines;
        QVERIFY(read_lines(f_->dir.data_file(month), &lines).ok());
        for (const QString &line : std::as_const(lines)) {
            w_record r;
            QVERIFY(parse_record(line, &r));
            records << r;
        }
    }
    QCOMPARE(records.size(), 3);
    const MailOutbox outbox(f_->station.data.dir, "waga1");
    QStringList ids;
    for (const w_record &r : std::as_const(records)) {
        MailItem item{mail_id("waga1", r),
                      false,
                      r.weight_doc,
                      mail_weighing_key(r.weight_doc, r.time_in),
                      "1",
                      {"biuro@abc-bud.example"},
                      format_record(r, 0)};
        QVERIFY(outbox.append(item).ok());
        ids << item.id;
    }
    const QDateTime at = make_datetime(2026, 12, 12, 9, 30);
    // dw-1 is marked sent, dw-2 refused, and dw-3 is left waiting.
    QVERIFY(outbox.mark(ids[0], MailState::Sent, at, "250 OK").ok());
    QVERIFY(outbox.mark(ids[1], MailState::Refused, at, "550 Skrzynka nie istnieje").ok());
    // A new window is built and linked to the queue again; with the items present it shows the
    // mail column.
    w_ = std::make_unique<ReportWindow>(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(w_.get()));
    w_->set_mail(&queue, [&] { ++woken; });
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    QCOMPARE(column(list(), kReportColumns),
             (QStringList{QString::fromUtf8("wysłany 2026-12-12 09:30:00"),
                          QString::fromUtf8("odrzucony: 550 Skrzynka nie istnieje"),
                          QString::fromUtf8("czeka"), ""}));
    auto *filter = get<QComboBox>("CBmail");
    // The filter's entries show all, waiting dw-3, sent dw-1, refused dw-2, and two that no
    // weighing here matches.
    const QList<QStringList> shown{{"dw-1/2026", "dw-2/2026", "dw-3/2026", ""},
                                   {"dw-3/2026", ""},
                                   {"dw-1/2026", ""},
                                   {"dw-2/2026", ""},
                                   {QString::fromUtf8("<brak ważeń>")},
                                   {QString::fromUtf8("<brak ważeń>")}};
    for (int i = 0; i < filter->count(); ++i) {
        filter->setCurrentIndex(i);
        generate();
        QCOMPARE(column(list(), 0), shown[i]);
    }
    filter->setCurrentIndex(0);
    generate();

    auto *resend = get<QPushButton>("BBmail_resend");
    QVERIFY(resend->isVisible() && resend->isEnabled());
    list()->selectRow(1);
    // With No the outbox keeps its three items; with Yes a fourth is appended for dw-2 with the
    // same record as its first item, the sender is woken once and the row shows waiting again.
    f_->dialogs.answer(Dialogs::Answer::No);
    resend->click();
    QList<MailItem> items;
    QVERIFY(outbox.read(&items).ok());
    QCOMPARE(items.size(), 3);
    list()->selectRow(1);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    resend->click();
    QVERIFY(outbox.read(&items).ok());
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.last().document, QStringLiteral("dw-2/2026"));
    QCOMPARE(items.last().record, items[1].record);
    QCOMPARE(woken, 1);
    QCOMPARE(column(list(), kReportColumns)[1], QString::fromUtf8("czeka"));
}

// "Karta BDO…" as the operator meets it: usable on a weighing of waste
// received, its dialog lists the cards awaiting receipt with the weighing's
// own chosen, and the card picked there is confirmed and becomes the
// weighing's card in the list. A weighing no card can belong to is refused
// in plain words, without the dialog.
void TestReportWindow::waste_database_card_picked()
{
    // dw-1 brings waste 20 03 01 in, 32000 in and 12000 out; dw-2 has the same code but 11000 in
    // and 30000 out, goods issued.
    w_record waste =
        finished_weighing("dw-1/2026", "PO 11111", make_datetime(2026, 11, 30, 9, 0), 32000, 12000);
    waste.client_name = QString::fromUtf8("Abc-Bud");
    waste.material_code = "20 03 01";
    w_record issued =
        finished_weighing("dw-2/2026", "GDA 12345", make_datetime(2026, 12, 1, 7, 0), 11000, 30000);
    issued.material_code = "20 03 01";
    f_->dir.put("202611.txt", record_lines({waste}));
    f_->dir.put("202612.txt", record_lines({issued}));
    // Without the portions file dw-2 is a single row.
    QFile::remove(f_->dir.data_file("202612_p.txt"));
    // The weighing's card so far, refused.
    f_->dir.put("bdo_kpo_waga1_wyniki.txt",
                crlf({QString::fromUtf8("2026-11-30T09:10:00\tdw-1/2026\tk9\tKPOK/k9/2026\t"
                                        "odrzucone\tKarta nie ma statusu")}));
    const QDate day(2026, 11, 30);
    QTemporaryDir server;
    // The BdoStandIn server offers two cards for 2026-11-30 with the same waste code: k1 for
    // Abc-Bud and PO 11111, dw-1's client and vehicle, and k2 for another client.
    BdoStandIn standin(server.path(),
                       {standin_card("k1", "Abc-Bud", "PO 11111", "20 03 01", day),
                        as_kpo(standin_card("k2", "Inny", "PO 22222", "20 03 01", day))});
    QVERIFY(standin.start());
    BdoLink link({standin.root(), BdoStandIn::client_id(), "eup-1", BdoStandIn::client_secret()},
                 f_->station.data.dir, "waga1");
    QVERIFY(link.start());
    w_->set_bdo(&link);
    set_dates(QDate(2026, 11, 1), QDate(2026, 12, 31));
    generate();
    QCOMPARE(column(list(), 0), (QStringList{"dw-1/2026", "dw-2/2026", ""}));
    QCOMPARE(column(list(), kReportColumns)[0],
             QString::fromUtf8("KPOK/k9/2026 odrzucona: Karta nie ma statusu"));
    auto *button = get<QPushButton>("BBbdo_card");

    list()->selectRow(0);
    QVERIFY(button->isVisible() && button->isEnabled());
    QStringList listed;
    QString chosen;
    bool asked = false;
    // The card dialog is modal, so the checks run from a zero-time timer that fires inside its
    // event loop; it waits up to 30 s for the box to fill with at least three entries, skipping
    // the one with empty data.
    QTimer::singleShot(0, [&] {
        QWidget *ask = QApplication::activeModalWidget();
        QVERIFY(ask && ask->objectName() == QStringLiteral("TFbdo_card"));
        asked = true;
        auto *box = ask->findChild<QComboBox *>("CBbdo_card");
        QVERIFY(box);
        QTRY_VERIFY_WITH_TIMEOUT(box->isEnabled() && box->count() >= 3, 30000);
        chosen = box->currentData().toString();
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemData(i).toString().isEmpty())
                listed << box->itemData(i).toString();
        QVERIFY(box->isVisible());
        box->setCurrentIndex(box->findData("k1"));
        ask->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    button->click();
    QVERIFY(asked);
    QCOMPARE(chosen, QStringLiteral("k1"));
    // k1, matching the weighing, was preselected, and both cards were listed.
    QCOMPARE(listed, (QStringList{"k1", "k2"}));
    QTRY_COMPARE_WITH_TIMEOUT(standin.log("confirm").size(), 1, 30000);
    QCOMPARE(standin.log("confirm").first().value("id").toString(), QStringLiteral("k1"));
    // The confirmation carries mass 20.0, dw-1's net 32000 - 12000 = 20000 kg in tonnes.
    QCOMPARE(standin.log("confirm").first().value("mass").toDouble(), 20.0);
    // Once the outbox counts one sent, the regenerated list shows k1's card confirmed in place of
    // the refused one.
    QTRY_COMPARE(link.outbox().counts().sent, 1);
    generate();
    QCOMPARE(column(list(), kReportColumns)[0], QStringLiteral("KPOK/k1/2026 potwierdzona"));

    // Goods the site issued: said why, no dialog, nothing queued.
    list()->selectRow(1);
    f_->dialogs.clear();
    bool opened = false;
    // This timer rejects a card dialog if one opens, so the click cannot hang; it must not open.
    QTimer::singleShot(0, [&] {
        if (QWidget *ask = QApplication::activeModalWidget();
            ask && ask->objectName() == QStringLiteral("TFbdo_card")) {
            opened = true;
            static_cast<QDialog *>(ask)->reject();
        }
    });
    button->click();
    QVERIFY(!opened);
    QCOMPARE(f_->dialogs.errors(),
             QStringList{QString::fromUtf8("To ważenie wydało towar z placu: w BDO potwierdza się "
                                           "kartą przekazania tylko przyjęcie odpadów")});
    // Nothing is queued for the issued weighing.
    QCOMPARE(link.outbox().counts().waiting, 0);
}

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
