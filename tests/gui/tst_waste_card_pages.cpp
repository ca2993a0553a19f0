// The two waste-card pages of the report window without an office suite:
// what activation lists, the chosen clients across searches and a change of
// month, the checks before a batch, and the next card number set by hand.
#include "gui/reports/RecordCardPage.h"
#include "gui/reports/ReportWindow.h"
#include "gui/reports/TransferCardPage.h"

#include "support/core/report_data.h"
#include "support/core/test_files.h"
#include "support/gui/master_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Builds a finished December 2026 weighing at 9:00 on the given day with masses 9000 and 1000. The
// short name is the code plus "-s", so Z becomes "Z-s". The client list shows it in its second
// column, and the search for "B-S" matches it.
w_record waste(const QString &doc, int day, const QString &client_code, const QString &name,
               const QString &material_code)
{
    w_record r = finished_weighing(doc, "PO 1", make_datetime(2026, 12, day, 9), 9000, 1000);
    r.client_code = client_code;
    r.client_name = name;
    r.client_shortname = client_code + "-s";
    r.material_code = material_code;
    r.material_name = "Gruz";
    return r;
}

// Reads column 0 of the rows in list order. With checked_only it keeps only rows checked in column
// 0, so it reports what the list shows now, after any search filter, and not the page's whole
// choice.
QStringList codes(QTreeWidget *list, bool checked_only = false)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (!checked_only || item->checkState(0) == Qt::Checked)
            out << item->text(0);
    }
    return out;
}

// Flips one row's check state the way a user click would. The tests then read the page's count
// label, which follows this change.
void click_check(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace

class TestWasteCardPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void activation();
    void chosen_clients_survive_searches();
    void refusals_before_a_batch();
    void next_number_by_hand();

private:
    // Looks up a control of the window by its object name through child<T>. Every control below is
    // reached by the names the report pages give them.
    template <typename T> T *get(const char *name) { return child<T>(w_.get(), name); }
    QTreeWidget *clients() { return get<QTreeWidget>("LVreport4_client"); }
    QTreeWidget *materials() { return get<QTreeWidget>("LVreport3_material"); }

    // The fixture supplies the data folder, station, dialogs and platform that the window is built
    // from.
    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ReportWindow> w_;
};

void TestWasteCardPages::init()
{
    // A new fixture for each test, so files and recorded dialogs never carry over from one test to
    // the next.
    f_ = std::make_unique<MasterFixture>();
    // December 2026: clients Z (twice), A and B; a single weighing of S
    // does not count. November: client N only.
    w_record single = single_weighing("dw-9", "PO 9", make_datetime(2026, 12, 3, 9), 9000, 1000);
    // Client S has only a single weighing, and its absence from the December list shows that only
    // finished weighings count.
    single.client_code = "S";
    // Z appears twice with different names and materials. The list must keep the names from its
    // first weighing (dw-1), not "Inna nazwa" from dw-3.
    f_->dir.put(
        "202612.txt",
        record_lines({waste("dw-1", 1, "Z", QString::fromUtf8("Żwirownia"), "17"),
                      waste("dw-2", 2, "A", "Abc", "17"), waste("dw-3", 3, "Z", "Inna nazwa", "20"),
                      waste("dw-4", 4, "B", "bud", "17"), single}));
    // November holds client N only, which the month change in chosen_clients_survive_searches
    // relies on.
    f_->dir.put("202611.txt", record_lines({waste("dw-5", 5, "N", "Nowy", "17")}));
    // The eighth field of each line is what the material list shows as the code. Beton leaves it
    // empty, which the batch check later refuses.
    f_->dir.put("material.txt",
                crlf({QString::fromUtf8("żwir\t0\t0\tN\t1.00\t23\t1.23\tZW\t0"),
                      QString::fromUtf8("Beton\t0\t0\tN\t1.00\t23\t1.23\t\t0"),
                      QString::fromUtf8("asfalt\t0\t0\tN\t1.00\t23\t1.23\tAS\t0")}));
    // The window is built after all files exist, because showing it is what fills the lists.
    w_ = std::make_unique<ReportWindow>(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(w_.get()));
}

void TestWasteCardPages::cleanup()
{
    // The window goes first, in reverse order of creation, since it was built from the fixture's
    // members.
    w_.reset();
    f_.reset();
}

void TestWasteCardPages::activation()
{
    auto *tabs = get<QTabWidget>("PCreport");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QVERIFY(titles.contains("Karty przekazania odpadu"));
    QVERIFY(titles.contains("Karty ewidencji odpadu"));
    // Both pages start at year 2026, and the transfer page starts at month 12, the month that
    // holds the December records.
    QCOMPARE(get<QSpinBox>("SEreport3_year")->value(), 2026);
    QCOMPARE(get<QSpinBox>("SEreport4_year")->value(), 2026);
    QCOMPARE(get<QSpinBox>("SEreport4_month")->value(), 12);

    // Materials by name without regard to case; clients by name, each once
    // with the names of its first weighing.
    QCOMPARE(codes(materials()), (QStringList{"AS", "", "ZW"}));
    // Clients sort by name: Abc, bud, Żwirownia.
    QCOMPARE(codes(clients()), (QStringList{"A", "B", "Z"}));
    // Row 2 is Z: the short name comes from waste() and the full name from dw-1.
    QCOMPARE(clients()->topLevelItem(2)->text(1), "Z-s");
    QCOMPARE(clients()->topLevelItem(2)->text(2), QString::fromUtf8("Żwirownia"));

    // Check all takes the first row's opposite, and the count follows.
    get<QToolButton>("SBreport3_check_all_material")->click();
    // The first row starts unchecked, so the first click checks all three.
    QCOMPARE(codes(materials(), true).size(), 3);
    QCOMPARE(get<QLabel>("Lreport3_count")->text(), "3");
    // Unchecking asfalt drops the count to 2. The next check-all sees row 0 unchecked and checks
    // everything again, so the button follows the first row instead of toggling the whole list.
    click_check(materials(), 0);
    QCOMPARE(get<QLabel>("Lreport3_count")->text(), "2");
    get<QToolButton>("SBreport3_check_all_material")->click();
    QCOMPARE(get<QLabel>("Lreport3_count")->text(), "3");

    // A new opening of the window forgets the choice and the month.
    click_check(clients(), 0);
    // After the switch to November, row 0 is N. The click below leaves a checked client in place
    // before the window is hidden.
    get<QSpinBox>("SEreport4_month")->setValue(11);
    click_check(clients(), 0);
    // Hiding and showing again runs activation anew.
    w_->hide();
    QVERIFY(show_active(w_.get()));
    QCOMPARE(get<QSpinBox>("SEreport4_month")->value(), 12);
    QVERIFY(w_->transfer_cards().chosen().isEmpty());
    QCOMPARE(codes(clients(), true), QStringList{});
    QCOMPARE(codes(materials(), true), QStringList{});
    QVERIFY(f_->dialogs.errors().isEmpty());
}

void TestWasteCardPages::chosen_clients_survive_searches()
{
    auto *search = get<QLineEdit>("Ereport4_search_cli");
    auto *note = get<QLabel>("Lreport4_search_on");
    click_check(clients(), 0); // A
    // Two letters are not enough for a search: the list stays whole and the note stays hidden.
    retype(search, QString::fromUtf8("żw"));
    QCOMPARE(codes(clients()), (QStringList{"A", "B", "Z"})); // two letters: no search yet
    QVERIFY(note->isHidden());
    // Three letters match Żwirownia without regard to case, and the note appears.
    retype(search, QString::fromUtf8("żwi"));
    QCOMPARE(codes(clients()), QStringList{"Z"});
    QVERIFY(!note->isHidden());
    // Check-all acts only on the filtered list. The count shows the checked rows that are listed
    // (Z only), even though A stays chosen.
    get<QToolButton>("SBreport4_check_all_client")->click();
    QCOMPARE(get<QLabel>("Lreport4_count")->text(), "1");
    // Matches the short name "B-s" regardless of case.
    retype(search, "B-S"); // the short name, in capitals
    QCOMPARE(codes(clients()), QStringList{"B"});
    // Clearing the search shows both A and Z still checked, so the choice outlived both searches.
    retype(search, "");
    QCOMPARE(codes(clients(), true), (QStringList{"A", "Z"}));
    QCOMPARE(get<QLabel>("Lreport4_count")->text(), "2");

    // Unchecking all removes only the listed codes.
    retype(search, "abc");
    get<QToolButton>("SBreport4_check_all_client")->click();
    retype(search, "");
    QCOMPARE(codes(clients(), true), QStringList{"Z"});

    // Another month empties the choice and the search.
    retype(search, "nowy");
    get<QSpinBox>("SEreport4_month")->setValue(11);
    QCOMPARE(search->text(), "");
    QCOMPARE(codes(clients()), QStringList{"N"});
    QVERIFY(w_->transfer_cards().chosen().isEmpty());
}

void TestWasteCardPages::refusals_before_a_batch()
{
    // The %1 takes the full path of the missing form file.
    const QString no_form = QString::fromUtf8("Błąd! Brak pliku ze wzorem raportu \"%1\".");
    // No form file exists yet, so each page reports its own, the record page first.
    get<QPushButton>("BBreport3_generate")->click();
    get<QPushButton>("BBreport4_generate")->click();
    QCOMPARE(f_->dialogs.errors(),
             (QStringList{no_form.arg(f_->dir.data_file("WZOR_karty_ewidencji_odpadu.xls")),
                          no_form.arg(f_->dir.data_file("WZOR_karty_przekazania_odpadu.xls"))}));
    // Content of "form" is enough to get past the form check, as the different errors below show.
    f_->dir.put("WZOR_karty_ewidencji_odpadu.xls", "form");
    f_->dir.put("WZOR_karty_przekazania_odpadu.xls", "form");
    f_->dialogs.clear();

    // Nothing is checked, which gives the first error.
    get<QPushButton>("BBreport3_generate")->click();
    // Rows are asfalt, Beton and żwir. Checking Beton and żwir triggers the missing-code refusal,
    // and Beton becomes the current row so the user sees which material it is.
    click_check(materials(), 1); // Beton, without a code
    click_check(materials(), 2);
    get<QPushButton>("BBreport3_generate")->click();
    QCOMPARE(materials()->currentItem(), materials()->topLevelItem(1));
    // No client is checked, which gives the third error.
    get<QPushButton>("BBreport4_generate")->click();
    QCOMPARE(f_->dialogs.errors(),
             (QStringList{QString::fromUtf8("Błąd! Nie zaznaczono żadnego materiału."),
                          QString::fromUtf8("Błąd! Nie można zaznaczyć materiału nie "
                                            "posiadającego kodu.\rOdznacz materiał lub wprowadź "
                                            "mu kod w bazie materiałów."),
                          QString::fromUtf8("Błąd! Nie zaznaczono żadnego kontrahenta.")}));

    // A cancelled choice of the folder writes nothing and says nothing more.
    click_check(materials(), 1);
    // This unchecks Beton and checks client A, so both pages pass their checks and reach the
    // folder prompt.
    click_check(clients(), 0);
    f_->dialogs.clear();
    get<QPushButton>("BBreport3_generate")->click();
    get<QPushButton>("BBreport4_generate")->click();
    QCOMPARE(f_->dialogs.texts(), (QStringList{QString::fromUtf8("Wskaż katalog docelowy:"),
                                               QString::fromUtf8("Wskaż katalog docelowy:")}));
    // The number file for 2026 is not created when the folder choice is cancelled.
    QVERIFY(!QFile::exists(f_->dir.data_file("2026_kpo_num.txt")));
}

void TestWasteCardPages::next_number_by_hand()
{
    const QString unchanged = QString::fromUtf8("Numer następnej karty nie został zmieniony.");
    auto *set_num = get<QToolButton>("SBreport4_set_num");
    // There is no current client yet, so the page refuses before asking anything.
    set_num->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{"Nie wskazano kontrahenta!"});

    // Z has lines with 11 and 12 in the first field, and A has one with 12.
    f_->dir.put("2026_kpo_num.txt", lines_bytes({"11\tZ\t17\t4", "12\tZ\t17\t5", "12\tA\t17\t1"}));
    clients()->setCurrentItem(clients()->topLevelItem(2)); // Z
    f_->dialogs.clear();
    // Answering No stops after the confirmation: only one dialog is shown.
    f_->dialogs.answer(Dialogs::Answer::No);
    set_num->click();
    QCOMPARE(f_->dialogs.shown().size(), 1);
    QVERIFY(f_->dialogs.texts().first().startsWith(
        QString::fromUtf8("Wybrano zmianę numeru następnej karty dla kontrahenta o kodzie [Z].\r\r"
                          "Powyższa operacja")));
    QVERIFY(f_->dialogs.texts().first().endsWith(
        QString::fromUtf8("za ten sam miesiąc.\r\rCzy napewno kontynuować operację?")));

    f_->dialogs.clear();
    f_->dialogs.answer(Dialogs::Answer::Yes);
    // After Yes, a cancelled number input leaves the file alone and says so last.
    f_->dialogs.cancel_input();
    set_num->click();
    QCOMPARE(f_->dialogs.shown()[1].caption, "Zmiana numeru");
    QCOMPARE(f_->dialogs.shown()[1].text, QString::fromUtf8("Podaj numer następnej karty:"));
    QCOMPARE(f_->dialogs.texts().last(), unchanged);

    f_->dialogs.answer(Dialogs::Answer::Yes);
    // The letter O in "1O" fails to read as a number. The file stays byte for byte as it was.
    f_->dialogs.answer_input("1O");
    set_num->click();
    QCOMPARE(f_->dialogs.errors().last(), QString::fromUtf8("Błędna wartość!"));
    QCOMPARE(f_->dir.get("2026_kpo_num.txt"),
             lines_bytes({"11\tZ\t17\t4", "12\tZ\t17\t5", "12\tA\t17\t1"}));

    f_->dialogs.answer(Dialogs::Answer::Yes);
    f_->dialogs.answer_input("10");
    // Z's line with 12 in the first field gives way to a new line at the end, while Z's line with
    // 11 and A's line stay. The typed 10 is stored as 9.
    set_num->click();
    QCOMPARE(f_->dir.get("2026_kpo_num.txt"),
             lines_bytes({"11\tZ\t17\t4", "12\tA\t17\t1", "12\tZ\tzmiana_num\t9"}));
    // Every scripted answer was used, so no prompt went unasked.
    QVERIFY(f_->dialogs.all_answers_used());
}

QTEST_MAIN(TestWasteCardPages)
#include "tst_waste_card_pages.moc"
