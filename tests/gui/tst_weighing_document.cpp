/*
 * Exercises WeighingDocumentDialog end to end: init builds a scratch station with CP1250 data
 * files, a fixed clock and scripted message boxes, and constructs a fresh dialog for every test
 * function and data row. Each test calls prepare with a WeighingRequest, then drives the widgets
 * by object name with real key and mouse events and checks labels, fields, the dialog's form() and
 * the files written on accept. ScriptedDialogs is shared state: answers are queued before the
 * action that asks, and its record of texts and errors is checked afterwards. The file_io fault
 * plan makes chosen reads fail, and cleanup always clears it so that one failing test cannot spoil
 * the next.
 */
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/file_io.h"
#include "core/store/texts.h"
#include "gui/app/EscapeGuard.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "gui/weighing/combo_text.h"
#include "support/core/scratch_station.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>

#include <unistd.h>

namespace {

// Encodes each line in CP1250 and ends it with CRLF, so the test files match the encoding and line
// ends the station reads; an empty list gives an empty array.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += cp1250_encode(l) + "\r\n";
    return out;
}

// Makes the next read of `file` fail as the system would, or takes the
// permission to read it; the text of the reason it fails with.
QString make_unreadable(const QString &how, const QString &path)
{
    // With "chmod" every permission bit is cleared, so the open itself fails; the expected reason
    // is then the text for EACCES.
    if (how == QLatin1String("chmod")) {
        QFile::setPermissions(path, QFile::Permissions());
        return file_io::error_text(EACCES);
    }
    // Otherwise the fault plan fails the first counted read call on a file of that name with EIO,
    // and the file's permissions are left alone.
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::ReadCall;
    // The plan matches by bare file name, not by full path.
    plan.file = QFileInfo(path).fileName();
    plan.at_call = 1;
    plan.err = EIO;
    file_io::set_fault_plan(plan);
    return file_io::error_text(EIO);
}

// Undoes either form of make_unreadable: it drops the fault plan and restores owner read and
// write, so a later prepare reads the file normally.
void make_readable(const QString &path)
{
    file_io::clear_fault_plan();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Slots ending in _data supply rows for the slot of the same name; init runs before each row and
// cleanup after it, so every row gets a new station and a new dialog.
class TestWeighingDocument : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // A test that fails before calling make_readable returns early and would leave reads failing;
    // clearing the plan here keeps that from reaching later tests.
    void cleanup() { file_io::clear_fault_plan(); }
    void money_values();
    void impurity_percentage();
    void letters_in_number_fields_refused_data();
    void letters_in_number_fields_refused();
    void tare_above_first_mass();
    void registration_typed_data();
    void registration_typed();
    void a_plate_read_starts_the_registration();
    void escape_asks_only_after_typing_data();
    void escape_asks_only_after_typing();
    void final_keeps_operator_and_type();
    void ok_stores_and_cancel_does_not();
    void ok_has_a_key();
    void lists_in_list_order_and_zero_vat_without_a_vat_file();
    void unreadable_vat_file_opens_no_document_data();
    void unreadable_vat_file_opens_no_document();
    void unreadable_word_list_is_told_data();
    void unreadable_word_list_is_told();
    void change_weight_and_time_data();
    void change_weight_and_time();
    void memorised_mass_added_once();
    void finished_mass_changes_stock_only_on_ok();
    void material_table_offered_in_final_weighing();

private:
    // Looks a control up by object name and stops the whole run with qFatal if it is absent, so a
    // renamed widget fails loudly instead of crashing on null.
    template <typename T> T *child(const char *name)
    {
        T *w = dlg_->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    // Writes one open weighing to plac.txt and prepares the dialog to close it at the current
    // mass; the mode defaults to Final.
    void open_final(double first, double current, WeighingMode mode = WeighingMode::Final);

    std::unique_ptr<ScratchStation> st_;
    Station station_;
    ScriptedDialogs dialogs_;
    // Both the wall clock and the monotonic clock are frozen at 2026-12-12 10:00, so document
    // numbers end in /2026 and change notes read "2026-12-12, 10:00".
    FixedClock clock_{make_datetime(2026, 12, 12, 10, 0, 0)};
    // Created last in init, after station_ is filled in, because the dialog is built from station_
    // and the tests change station_ afterwards and expect the dialog to see it.
    std::unique_ptr<WeighingDocumentDialog> dlg_;
};

void TestWeighingDocument::init()
{
    st_ = std::make_unique<ScratchStation>();
    // The third VAT entry, "zw.", sits at index 2, which money_values selects. Two registrations
    // begin with PK, so typing "pk" lists two and "pka" lists one.
    st_->put("vat.txt", crlf({"23", "8", "zw."}));
    st_->put("pojazdy.txt", crlf({"PKA12345\tJan\tŻwirek\tKalisz\t1\t\tŻW\t",
                                  "PKB99999\tPiotr\t\t\t\t\t\t", "ABC1\tAdam\t\t\t\t\t\t"}));
    station_ = Station{};
    station_.data = DataFolder::in_working_directory(st_->working_directory());
    station_.clock = &clock_;
    station_.monotonic = &clock_;
    // With this setting off, masses are compared as plain whole numbers such as "1000".
    station_.settings.Masa_w_Mg = false;
    dialogs_.clear();
    dlg_ = std::make_unique<WeighingDocumentDialog>(station_, dialogs_);
}

void TestWeighingDocument::open_final(double first, double current, WeighingMode mode)
{
    // Tab fields, counted from 0: registration, document number, driver, time in at 7, first mass
    // at 9 and 11, 0 at 10, operator at 14, VAT rate at 16. r.open below names the same document,
    // registration and time in, so prepare finds this line.
    st_->put("plac.txt",
             crlf({"PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t" +
                   mass_text(first, 0) + "\t0\t" + mass_text(first, 0) + "\t\t\tOla\t\t23"}));
    WeighingRequest r;
    r.mode = mode;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = current;
    r.display_text = mass_text(current, 0);
    // This operator differs from the one in the file; final_keeps_operator_and_type checks that
    // the file's operator wins.
    r.operator_name = "Kasia";
    r.open.weight_doc = "dw-1/2026";
    r.open.registry = "PKA12345";
    r.open.time_in = "2026-12-12, 08:00:00";
    dlg_->prepare(r);
}

void TestWeighingDocument::money_values()
{
    // Net is 21000 - 20000 = 1000. A net price of 12.4 at 23% gives a gross price of 15.252, shown
    // as 15.25. The totals come from the unrounded prices: 12400.00 net, 2852.00 VAT, 15252.00
    // gross.
    open_final(21000, 20000);
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("1000"));
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "12.4");
    QCOMPARE(child<QLineEdit>("Eprice_gross")->text(), QStringLiteral("15.25"));
    QCOMPARE(text("Ltotal_price_net"), QStringLiteral("12400.00"));
    QCOMPARE(text("Ltotal_vat"), QStringLiteral("2852.00"));
    QCOMPARE(text("Ltotal_price_gross"), QStringLiteral("15252.00"));
    // Choosing the exempt entry makes the VAT 0, so the gross price falls back to the net price,
    // 12.40.
    child<QComboBox>("CBvat")->setCurrentIndex(2); // "zw."
    QCOMPARE(text("Ltotal_vat"), QStringLiteral("0.00"));
    QCOMPARE(child<QLineEdit>("Eprice_gross")->text(), QStringLiteral("12.40"));
    // A price that does not read loses its last character and says why.
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "x");
    QCOMPARE(dialogs_.errors(), QStringList{"Cena musi być wartością liczbową!"});
    QCOMPARE(child<QLineEdit>("Eprice_net")->text(), QStringLiteral("12.4"));
}

void TestWeighingDocument::impurity_percentage()
{
    // Set before open_final so that prepare already uses the percentage correction, which disables
    // the direct packaging-mass field.
    station_.settings.Typ_korekty_masy = 1;
    open_final(20000, 5000);
    QVERIFY(!child<QLineEdit>("Eweight_dirty")->isEnabled());
    QTest::keyClicks(child<QLineEdit>("Eweight_dirty_prc"), "2");
    // 20000 - 5000 = 15000 net, and 2% of that is 300, leaving 14700. The second mass is lower
    // than the first, so the type is unloading.
    QCOMPARE(child<QLineEdit>("Eweight_dirty")->text(), QStringLiteral("300"));
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("14700"));
    QCOMPARE(text("Lweight_type"), QStringLiteral("przyjęcie (rozładunek)"));
}

void TestWeighingDocument::letters_in_number_fields_refused_data()
{
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString mass = QString::fromUtf8("Masa opakowania musi być wartością liczbową!");
    // The two packaging-mass rows share one message and differ only in mode; the price row checks
    // that each field names itself in its message.
    QTest::newRow("initial: packaging mass") << false << "Eweight_dirty" << mass;
    QTest::newRow("final: packaging mass") << true << "Eweight_dirty" << mass;
    QTest::newRow("initial: price")
        << false << "Eprice_net" << QString::fromUtf8("Cena musi być wartością liczbową!");
}

// A letter is refused as it is typed, with the field's own message, and
// never reaches the stored line as 0.
void TestWeighingDocument::letters_in_number_fields_refused()
{
    QFETCH(bool, final);
    QFETCH(QString, field);
    QFETCH(QString, message);
    // The final branch goes through open_final; the initial branch needs no open weighing in
    // plac.txt.
    if (final) {
        open_final(21000, 20000);
    } else {
        WeighingRequest r;
        r.mode = WeighingMode::Initial;
        r.weighing_time = "2026-12-12, 10:00:00";
        r.current_weight = 30000;
        dlg_->prepare(r);
    }
    auto *edit = child<QLineEdit>(qPrintable(field));
    // Cleared first so that any value prepare placed in the field does not take part in the typed
    // text.
    edit->clear();
    QTest::keyClicks(edit, "12");
    QTest::keyClicks(edit, "a");
    QTest::keyClicks(edit, ",5");
    // The letter is dropped as it is typed while the comma is kept, giving "12,5" and exactly one
    // error message.
    QCOMPARE(edit->text(), QStringLiteral("12,5"));
    QCOMPARE(dialogs_.errors(), QStringList{message});
}

void TestWeighingDocument::tare_above_first_mass()
{
    WeighingRequest r;
    r.mode = WeighingMode::Single;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 1000;
    // With this counter and the clock's year, the document number is proposed as dw-17/2026.
    r.document_counter = 17;
    dlg_->prepare(r);
    QCOMPARE(child<QLineEdit>("Eweight_doc")->text(), QStringLiteral("dw-17/2026"));
    // The tare prompt is answered before the click because the click asks at once and returns only
    // after the answer.
    dialogs_.answer_input("1200");
    child<QPushButton>("BBtare")->click();
    QCOMPARE(text("Lmasaout2"), QStringLiteral("1200"));
    // A tare of 1200 above the 1000 weighed first shows -200 at once; the price edit below
    // triggers a recalculation after which 200 is expected.
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("-200"));
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "1");
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("200"));
    // An unreadable tare gives one error and keeps the previous second mass of 1200.
    dialogs_.answer_input("abc");
    child<QPushButton>("BBtare")->click();
    QCOMPARE(dialogs_.errors(), QStringList{"Błędna wartość!"});
    QCOMPARE(text("Lmasaout2"), QStringLiteral("1200"));
}

void TestWeighingDocument::registration_typed_data()
{
    // Each row names one way of leaving the registration field after it has been narrowed to a
    // single match.
    QTest::addColumn<QString>("leave");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("click on another field") << "click";
    QTest::newRow("Down and Enter in the list") << "down";
    QTest::newRow("click on the list's line") << "line";
}

// A camera's read is only a proposal: the operator types over it.
void TestWeighingDocument::a_plate_read_starts_the_registration()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    // A plate read with a space in it, offered as the starting registration.
    r.plate_read = QStringLiteral("PO 55K1");
    // The window is shown and made active before prepare so that focus can be checked; QTRY_VERIFY
    // waits for the focus events to arrive.
    dlg_->show();
    QApplication::setActiveWindow(dlg_.get());
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
    QVERIFY(dlg_->prepare(r));
    auto *reg = child<QComboBox>("CBregistry");
    QCOMPARE(reg->currentText(), QStringLiteral("PO 55K1"));
    QVERIFY(reg->isEnabled());
    QTRY_VERIFY(reg->lineEdit()->hasFocus());
    // Typing replaces the proposal entirely and is stored in upper case, without the space from
    // the camera's read.
    QTest::keyClicks(nullptr, "po55k7");
    QCOMPARE(reg->currentText(), QStringLiteral("PO55K7"));
}

// Keys go where the window sends them (nullptr), as a keyboard's would: a
// list that took the keyboard would take them too.
void TestWeighingDocument::registration_typed()
{
    QFETCH(QString, leave);
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    dlg_->show();
    QApplication::setActiveWindow(dlg_.get());
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
    QVERIFY(dlg_->prepare(r));
    auto *reg = child<QComboBox>("CBregistry");
    auto *driver = child<QComboBox>("CBkierowca");
    reg->lineEdit()->setFocus();
    QTRY_VERIFY(reg->lineEdit()->hasFocus());
    auto *list = dlg_->findChild<QListWidget *>("CBregistry_list");
    // Keys are sent with a gap between them so that a popup list has time to appear between
    // keystrokes, as it would for a real operator.
    const int pace = 40; // a brisk operator's keys, milliseconds apart

    QTest::keyClicks(nullptr, "pk", Qt::NoModifier, pace);
    QCOMPARE(reg->currentText(), QStringLiteral("PK"));
    // The popup list is looked up without child() because it may not exist until typing starts; it
    // must then be visible while focus stays in the line edit.
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->count(), 2);
    QTest::keyClicks(nullptr, "a", Qt::NoModifier, pace);
    QCOMPARE(reg->currentText(), QStringLiteral("PKA"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("PKA12345"));
    QVERIFY(reg->lineEdit()->hasFocus());

    // A typed null QWidget pointer selects the QWidget overload of keyClick, which a bare nullptr
    // would leave ambiguous, and delivers the key to the window's focus widget.
    QWidget *keyboard = nullptr;
    if (leave == "down") {
        QTest::keyClick(keyboard, Qt::Key_Down);
        QTest::keyClick(keyboard, Qt::Key_Return);
    } else if (leave == "line") {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    } else {
        // The other three ways finish typing the full registration, then leave with Tab, Enter, or
        // a click on the driver field.
        QTest::keyClicks(nullptr, "12345", Qt::NoModifier, pace);
        if (leave == "tab")
            QTest::keyClick(keyboard, Qt::Key_Tab);
        else if (leave == "enter")
            QTest::keyClick(keyboard, Qt::Key_Return);
        else
            QTest::mouseClick(driver->lineEdit(), Qt::LeftButton);
    }
    // Whichever way was used, the registration is complete, the list is hidden, and the vehicle
    // file's driver, client name and client code have been filled in.
    QCOMPARE(reg->currentText(), QStringLiteral("PKA12345"));
    QVERIFY(!list->isVisible());
    QCOMPARE(driver->currentText(), QStringLiteral("Jan"));
    QCOMPARE(child<QLineEdit>("Eclient_name")->text(), QString::fromUtf8("Żwirek"));
    QCOMPARE(child<QLineEdit>("Eclient_code")->text(), QStringLiteral("1"));

    // Recognised once: the driver the operator then chose stays when the
    // registration is entered and left again unchanged.
    set_combo_text(driver, "Ola");
    reg->lineEdit()->setFocus();
    QTRY_VERIFY(reg->lineEdit()->hasFocus());
    // Leaving the field with its text unchanged must not fill in the vehicle's data again, so the
    // driver chosen by hand stays.
    QTest::keyClick(keyboard, Qt::Key_Tab);
    QVERIFY(!reg->lineEdit()->hasFocus());
    QCOMPARE(driver->currentText(), QStringLiteral("Ola"));
}

void TestWeighingDocument::escape_asks_only_after_typing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("discard"); // the answer, when asked
    QTest::addColumn<bool>("closes");
    // With nothing typed, Escape closes without asking; otherwise the queued answer decides
    // whether the typed data is thrown away.
    QTest::newRow("nothing typed") << "CBregistry"
                                   << "" << false << true;
    QTest::newRow("registration typed, kept") << "CBregistry"
                                              << "wx" << false << false;
    QTest::newRow("client typed, kept") << "Eclient_name"
                                        << "Nowak" << false << false;
    QTest::newRow("client typed, thrown away") << "Eclient_name"
                                               << "Nowak" << true << true;
}

void TestWeighingDocument::escape_asks_only_after_typing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, discard);
    QFETCH(bool, closes);
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    dlg_->show();
    QApplication::setActiveWindow(dlg_.get());
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
    QVERIFY(dlg_->prepare(r));
    // The registration is typed into its combo's line edit; the static_cast gives both branches of
    // the conditional the same QWidget pointer type.
    QWidget *edit = field == "CBregistry"
                        ? child<QComboBox>("CBregistry")->lineEdit()
                        : static_cast<QWidget *>(child<QLineEdit>(qPrintable(field)));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(nullptr, typed);
    // An answer is queued only when a question is expected; all_answers_used then shows that the
    // question was asked in exactly those rows.
    if (!typed.isEmpty())
        dialogs_.answer(discard ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    // The key goes to whatever the window sends it to, so a focused popup or field would get
    // Escape first, just as it would from a real keyboard.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
    QCOMPARE(dialogs_.texts().contains(EscapeGuard::question()), !typed.isEmpty());
    // Escape and then Enter, a slip easily made, keeps the typed document.
    for (const ScriptedDialogs::Shown &shown : dialogs_.shown())
        if (shown.text == EscapeGuard::question())
            QCOMPARE(shown.default_answer, Dialogs::Answer::No);
    QVERIFY(dialogs_.all_answers_used());
    QCOMPARE(dlg_->isVisible(), !closes);
}

void TestWeighingDocument::final_keeps_operator_and_type()
{
    // Equal first and current masses give no load or unload type, shown as "-".
    open_final(14200, 14200);
    QCOMPARE(text("Loperator"), QStringLiteral("Ola"));
    QCOMPARE(text("Lweight_type"), QStringLiteral("-"));
    QCOMPARE(text("Ltimein"), QStringLiteral("2026-12-12, 08:00:00"));
    QCOMPARE(text("Ltimeout"), QStringLiteral("2026-12-12, 10:00:00"));
    // The stored form carries the operator from the open weighing's line, not the request's.
    QCOMPARE(dlg_->form().operator_name, QStringLiteral("Ola"));
}

void TestWeighingDocument::ok_stores_and_cancel_does_not()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    // The same number is set as the station's next counter and as the request's counter, so the
    // value written back after accept can be checked.
    r.document_counter = station_.document_counter.next = 5;
    dlg_->prepare(r);
    dlg_->reject();
    QCOMPARE(dlg_->result(), int(QDialog::Rejected));
    // A rejected document writes nothing, and plac.txt stays empty.
    QCOMPARE(st_->get("plac.txt"), QByteArray());
    dlg_->prepare(r);
    child<QComboBox>("CBregistry")->setEditText("wx 1");
    dlg_->accept();
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    // The registration is stored in upper case at the start of the line, followed by the document
    // number built from counter 5.
    QVERIFY(st_->get("plac.txt").startsWith("WX 1\tdw-5/2026\t"));
    // The number was taken on OK: the next document carries 6.
    QCOMPARE(st_->get("nast_dok.txt"), QByteArray("6\r\n2026-12-12\r\n"));
}

// Enter only moves on between fields; Ctrl+Enter, named on the button, is OK.
void TestWeighingDocument::ok_has_a_key()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    r.document_counter = station_.document_counter.next = 5;
    dlg_->show();
    QApplication::setActiveWindow(dlg_.get());
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
    QVERIFY(dlg_->prepare(r));
    // The button's caption has to name the shortcut.
    QVERIFY(child<QPushButton>("BBok")->text().contains("Ctrl+Enter"));
    auto *driver = child<QComboBox>("CBkierowca");
    driver->lineEdit()->setFocus();
    QTest::keyClicks(driver->lineEdit(), "Jan");
    // Return with Control, sent to the driver field, accepts at once, whereas plain Enter only
    // moves focus on.
    QTest::keyClick(driver->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    QVERIFY(!dlg_->isVisible());
    QVERIFY(st_->get("plac.txt").contains("\tJan\t"));
}

void TestWeighingDocument::lists_in_list_order_and_zero_vat_without_a_vat_file()
{
    // With no VAT file, the rate list holds a single 0, and that 0 is what gets stored.
    QFile::remove(st_->data_file("vat.txt"));
    st_->put("opakowanie.txt", crlf({"skrzynia", "Worek", "big bag", "Beczka"}));
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    dlg_->prepare(r);
    QStringList boxes;
    for (int i = 0; i < child<QComboBox>("CBbox")->count(); ++i)
        boxes << child<QComboBox>("CBbox")->itemText(i);
    // Lower-case entries among the capitals, not after Z.
    QCOMPARE(boxes, (QStringList{"Beczka", "big bag", "skrzynia", "Worek"}));
    QCOMPARE(child<QComboBox>("CBvat")->count(), 1);
    QCOMPARE(child<QComboBox>("CBvat")->currentText(), QStringLiteral("0"));
    dlg_->accept();
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    // Tab field 16 of the stored line holds the VAT rate.
    QCOMPARE(QString::fromLatin1(st_->get("plac.txt")).section('\t', 16, 16), QStringLiteral("0"));
}

void TestWeighingDocument::unreadable_vat_file_opens_no_document_data()
{
    // Each mode is run with both ways of making the VAT file unreadable.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("how");
    QTest::newRow("final weighing, its read fails") << int(WeighingMode::Final) << "fault";
    QTest::newRow("final weighing, no permission") << int(WeighingMode::Final) << "chmod";
    QTest::newRow("first weighing, its read fails") << int(WeighingMode::Initial) << "fault";
    QTest::newRow("first weighing, no permission") << int(WeighingMode::Initial) << "chmod";
}

// A rate the list could not offer would be stored as the list's first: the
// open weighing's 23 as 0.
void TestWeighingDocument::unreadable_vat_file_opens_no_document()
{
    QFETCH(int, mode);
    QFETCH(QString, how);
    // The effective user id 0 can read a file with no permission bits set, so the chmod rows would
    // not fail there.
    if (how == "chmod" && geteuid() == 0)
        QSKIP("root reads a file of mode 000; the rows of the failing read cover it");
    const QByteArray open = crlf({"PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t"
                                  "21000\t0\t21000\t\t\tOla\t\t23"});
    st_->put("plac.txt", open);
    WeighingRequest r;
    r.mode = WeighingMode(mode);
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 20000;
    r.operator_name = "Kasia";
    r.open = {"dw-1/2026", "PKA12345", "2026-12-12, 08:00:00"};
    const QString vat = st_->data_file("vat.txt");
    const QString reason = make_unreadable(how, vat);
    // The count of file calls is taken right after prepare and before make_readable clears the
    // plan.
    const bool opened = dlg_->prepare(r);
    const int reads = file_io::calls_counted();
    make_readable(vat);
    // For the fault rows, a count of at least one shows that the failure really came from the
    // planned read.
    if (how == "fault")
        QVERIFY(reads >= 1);
    QVERIFY(!opened);
    QCOMPARE(dialogs_.errors().size(), 1);
    const QString said = dialogs_.errors().constFirst();
    QVERIFY2(said.contains(vat) && said.contains(reason), qPrintable(said));
    // A refused document leaves plac.txt as it was and creates neither the month file nor the
    // counter file.
    QCOMPARE(st_->get("plac.txt"), open);
    QVERIFY(!QFile::exists(st_->data_file("202612.txt")));
    QVERIFY(!QFile::exists(st_->data_file("nast_dok.txt")));

    // Readable again, the document offers the file's rates and keeps the
    // weighing's own.
    dialogs_.clear();
    // Prepared again with the file readable, the dialog opens without errors and offers all three
    // rates; a final weighing keeps its own 23.
    QVERIFY(dlg_->prepare(r));
    QCOMPARE(dialogs_.errors(), QStringList());
    QCOMPARE(child<QComboBox>("CBvat")->count(), 3);
    if (WeighingMode(mode) == WeighingMode::Final)
        QCOMPARE(child<QComboBox>("CBvat")->currentText(), QStringLiteral("23"));
}

void TestWeighingDocument::unreadable_word_list_is_told_data()
{
    // Each list file is paired with the combo box it fills.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("box");
    QTest::newRow("packaging") << "opakowanie.txt"
                               << "CBbox";
    QTest::newRow("places") << "miasto.txt"
                            << "CBcity";
    QTest::newRow("remarks") << "info.txt"
                             << "CBinfo";
}

// The field stays free to type in, but an empty list is not passed off as
// the file's.
void TestWeighingDocument::unreadable_word_list_is_told()
{
    QFETCH(QString, file);
    QFETCH(QString, box);
    st_->put(file, crlf({"Beczka", "Worek"}));
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    const QString path = st_->data_file(file);
    const QString reason = make_unreadable("fault", path);
    // Unlike the VAT file, a failing list file still lets the document open, with one error naming
    // the path and the reason.
    QVERIFY(dlg_->prepare(r));
    QVERIFY(file_io::calls_counted() >= 1);
    make_readable(path);
    QCOMPARE(dialogs_.errors().size(), 1);
    const QString said = dialogs_.errors().constFirst();
    QVERIFY2(said.contains(path) && said.contains(reason), qPrintable(said));
    // The box is left empty rather than filled with a list that was never read; the second prepare
    // fills it with the file's two entries.
    QCOMPARE(child<QComboBox>(qPrintable(box))->count(), 0);
    dialogs_.clear();
    QVERIFY(dlg_->prepare(r));
    QCOMPARE(child<QComboBox>(qPrintable(box))->count(), 2);
}

void TestWeighingDocument::change_weight_and_time_data()
{
    QTest::addColumn<int>("mode");
    // Answers are given in prompt order (mass, then date, then time), and an empty string cancels
    // that prompt.
    QTest::addColumn<QStringList>("answers"); // "" cancels the prompt
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("noted");
    const int fin = int(WeighingMode::Final);
    const QString loading = QString::fromUtf8("wydanie (załadunek)");
    const QString unloading = QString::fromUtf8("przyjęcie (rozładunek)");
    const QString t = "2026-12-12, 10:00:00";
    // The first mass is 10000 and the current 8000. A second mass of 25000 above the first means
    // loading, and each successful mass change writes the update note.
    QTest::newRow("mass up: loading") << fin << QStringList{"25000", "", ""} << 3 << ""
                                      << "25000" << loading << t << true;
    QTest::newRow("mass equal: no type") << fin << QStringList{"10000", "", ""} << 3 << ""
                                         << "10000"
                                         << "-" << t << true;
    QTest::newRow("intermediate as final")
        << int(WeighingMode::Intermediate) << QStringList{"25000", "", ""} << 3 << ""
        << "25000" << loading << t << true;
    // An unreadable mass stops the sequence after the first prompt and leaves 8000, which is below
    // 10000, so the type stays unloading.
    QTest::newRow("unreadable mass ends it")
        << fin << QStringList{"12,5x"} << 1 << QString::fromUtf8("Błędna wartość!") << "8000"
        << unloading << t << false;
    // Only the time out changes here; a date and time change alone writes no update note.
    QTest::newRow("cancelled mass, date and time")
        << fin << QStringList{"", "2026-12-11", "09:15:00"} << 3 << ""
        << "8000" << unloading << "2026-12-11, 09:15:00" << false;
    // An invalid month ends the sequence with a date error before the time is asked, so only two
    // prompts are shown.
    QTest::newRow("month 13 skips the time")
        << fin << QStringList{"", "2011-13-01"} << 2 << QString::fromUtf8("Błędny format daty!")
        << "8000" << unloading << t << false;
    // A time with single digits is refused, after all three prompts have been shown.
    QTest::newRow("time 7:5:3") << fin << QStringList{"", "", "7:5:3"} << 3
                                << QString::fromUtf8("Błędny format godziny!") << "8000"
                                << unloading << t << false;
}

void TestWeighingDocument::change_weight_and_time()
{
    QFETCH(int, mode);
    QFETCH(QStringList, answers);
    QFETCH(int, prompts);
    QFETCH(QString, error);
    QFETCH(QString, second);
    QFETCH(QString, type);
    QFETCH(QString, timeout);
    QFETCH(bool, noted);
    // The update note names the station's operator, so it is set before the dialog is prepared.
    station_.operator_name = "ADMINISTRATOR";
    open_final(10000, 8000, WeighingMode(mode));
    for (const QString &a : answers) {
        if (a.isEmpty())
            dialogs_.cancel_input();
        else
            dialogs_.answer_input(a);
    }
    child<QPushButton>("BBchange_weight")->click();
    QVERIFY(dialogs_.all_answers_used());
    // texts() records both prompts and errors, so one is subtracted when an error is expected.
    QCOMPARE(dialogs_.texts().size() - (error.isEmpty() ? 0 : 1), prompts);
    QCOMPARE(dialogs_.errors(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(text("Lmasaout2"), second);
    QCOMPARE(text("Lweight_type"), type);
    QCOMPARE(text("Ltimeout"), timeout);
    QCOMPARE(text("Lupdate_info"),
             noted ? QStringLiteral("2026-12-12, 10:00, ADMINISTRATOR") : QString());
    QCOMPARE(dlg_->form().time_out, timeout);
}

void TestWeighingDocument::memorised_mass_added_once()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 12000;
    r.display_text = "12000";
    dlg_->prepare(r);
    // The right to change masses by hand does not cover adding the memory.
    dlg_->set_mass_change_allowed(false);
    auto usable = [this](const char *name) {
        QWidget *b = child<QPushButton>(name);
        return b->isVisibleTo(dlg_.get()) && b->isEnabled();
    };
    QVERIFY(!usable("BBchange_weight"));
    QVERIFY(usable("BBchange_weight_memo"));
    // The memorised mass is set only after prepare, so it is read when the button is clicked.
    station_.memorised_mass = 2500;
    dialogs_.answer(Dialogs::Answer::Yes);
    child<QPushButton>("BBchange_weight_memo")->click();
    QCOMPARE(dialogs_.texts(),
             QStringList{QString::fromUtf8("Czy napewno dodać masę zapisaną w pamięci: 2500 ?")});
    // 12000 + 2500 = 14500 goes into the first mass. The memory is then reset to 0, and no update
    // note is written.
    QCOMPARE(text("Lmasain2"), QStringLiteral("14500"));
    QCOMPARE(station_.memorised_mass, 0.0);
    QCOMPARE(text("Lupdate_info"), QString());
    dialogs_.clear();
    // The second click finds the memory empty, reports it, and leaves the mass unchanged, so the
    // mass is added only once.
    child<QPushButton>("BBchange_weight_memo")->click();
    QCOMPARE(dialogs_.texts(),
             QStringList{QString::fromUtf8("Błąd! Brak masy zapisanej w pamięci.")});
    QCOMPARE(text("Lmasain2"), QStringLiteral("14500"));
}

void TestWeighingDocument::finished_mass_changes_stock_only_on_ok()
{
    // The material's stock, field 2, starts at 1000. The month file holds a finished weighing of
    // 20000 in, 5000 out, 15000 net.
    st_->put("material.txt", crlf({"Złom\t0\t1000\tT\t1.00\t23\t1.23\t1\t0"}));
    const QByteArray month = crlf({"A\tdw-1/2026\t\t\tZłom\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
                                   "07:30:00\t20000\t5000\t15000"});
    st_->put("202612.txt", month);
    station_.operator_name = "ADMINISTRATOR";
    WeighingRequest r;
    r.mode = WeighingMode::EditFinished;
    r.finished.weight_doc = "dw-1/2026";
    r.finished.registry = "A";
    r.finished.time_in = "2026-12-12, 07:00:00";
    r.finished.time_out = "2026-12-12, 07:30:00";
    r.current_weight = 5000;
    QVERIFY(dlg_->prepare(r));
    // Editing a finished weighing offers separate buttons for the first and second mass instead of
    // the single change button.
    QVERIFY(child<QWidget>("BBchange_weight_in")->isVisibleTo(dlg_.get()));
    QVERIFY(!child<QWidget>("BBchange_weight")->isVisibleTo(dlg_.get()));
    dialogs_.answer_input("20500");
    child<QAbstractButton>("BBchange_weight_in")->click();
    QCOMPARE(text("Lmasain2"), QStringLiteral("20500"));
    // 20500 - 5000 = 15500 net.
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("15500"));
    QCOMPARE(text("Lupdate_info"), QStringLiteral("2026-12-12, 10:00, ADMINISTRATOR"));
    // Cancelled: the weighing and the stock stay as they were, together.
    dlg_->reject();
    QCOMPARE(st_->get("material.txt"), crlf({"Złom\t0\t1000\tT\t1.00\t23\t1.23\t1\t0"}));
    QCOMPARE(st_->get("202612.txt"), month);

    // Prepared again from the unchanged files, with the second mass lowered to 4800 this time.
    QVERIFY(dlg_->prepare(r));
    dialogs_.answer_input("4800");
    child<QAbstractButton>("BBchange_weight_out")->click();
    QCOMPARE(text("Lmasaout2"), QStringLiteral("4800"));
    dlg_->accept();
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    // The net grows from 15000 to 15200, so the stock rises by the same 200, from 1000 to 1200;
    // the rejected edit above adds nothing.
    QCOMPARE(st_->get("material.txt"), crlf({"Złom\t0\t1200\tT\t1.00\t23\t1.23\t1\t0"}));
    QVERIFY(st_->get("202612.txt").contains("\t20000\t4800\t15200\t"));
}

void TestWeighingDocument::material_table_offered_in_final_weighing()
{
    // An intermediate weighing does not offer the material table; the same open weighing closed as
    // final does.
    open_final(30000, 15000, WeighingMode::Intermediate);
    QVERIFY(!child<QPushButton>("BBmaterial_multi")->isVisibleTo(dlg_.get()));
    open_final(30000, 15000);
    QVERIFY(child<QPushButton>("BBmaterial_multi")->isVisibleTo(dlg_.get()));
    QVERIFY(!child<QLabel>("Lmaterial_multi")->isVisibleTo(dlg_.get()));
    // The table opens for the document's net; cancelled, one material stays.
    QString missing;
    // The click below runs the table as a modal dialog and blocks until it closes, so its
    // inspection is queued to run once that modal loop is running.
    QTimer::singleShot(0, [&missing] {
        QWidget *table = QApplication::activeModalWidget();
        QVERIFY(table);
        QCOMPARE(table->objectName(), QStringLiteral("TFmaterial_multi"));
        missing = table->findChild<QLabel *>("Lmissing")->text();
        table->findChild<QPushButton *>("BBcancel")->click();
    });
    child<QPushButton>("BBmaterial_multi")->click();
    // The table starts with the whole net of 30000 - 15000 = 15000 unassigned.
    QCOMPARE(missing, QStringLiteral("15000"));
    QVERIFY(child<QLineEdit>("Ematerial_name")->isVisibleTo(dlg_.get()));
    // After cancelling, the single-material name field remains and no table is stored in the form.
    QVERIFY(dlg_->form().material_table.isEmpty());
}

// Creates the QApplication and runs every slot. The moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestWeighingDocument)
#include "tst_weighing_document.moc"
