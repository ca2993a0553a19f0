// The clients window and its editor on a scratch data folder: the file after
// each add, edit and delete, search, picking, and the editor's checks.
#include "gui/masterdata/ClientEditDialog.h"
#include "gui/masterdata/ClientListWindow.h"

#include "support/gui/master_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Tab-separated client lines. As the edits below show, the fields are name, address, short name,
// NIP, code, a sixth field and phone.
const QString kAlfa = QString::fromUtf8("Alfa\tul. Polna 1\tAL\t123-456-32-18\t1\t222\t62 555");
// gamma has code 7, no NIP and no phone.
const QString kGamma = QString::fromUtf8("gamma\tLeśna 2\tGA\t\t7\t\t");

} // namespace

class TestClientWindow : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a fresh fixture. The window is reset before the fixture because it was built
    // from the fixture's station, dialogs and platform.
    void init();
    void cleanup();
    void add_edit_delete_round_trip();
    void mail_addresses_kept_beside_the_file();
    void duplicates_change_together();
    void changed_elsewhere_leaves_the_file();
    void selection_after_delete();
    void search_from_the_third_character();
    void picking();
    void picking_by_keyboard();
    void editor_checks_in_order();
    void nip_checked_on_ok();
    void copy_print_and_missing_file();

private:
    // The file is written before the window is built because the window reads it when it first
    // opens.
    void open(const QStringList &lines);
    // Column 2 of the list holds the client names.
    QTableView *list() { return child<QTableView>(w_.get(), "LVclient"); }
    QPushButton *button(const char *name) { return child<QPushButton>(w_.get(), name); }
    void select(int row) { list()->selectRow(row); }

    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ClientListWindow> w_;
};

void TestClientWindow::init()
{
    f_ = std::make_unique<MasterFixture>();
}

void TestClientWindow::cleanup()
{
    w_.reset();
    f_.reset();
}

void TestClientWindow::open(const QStringList &lines)
{
    f_->dir.put("klient.txt", crlf(lines));
    w_ = std::make_unique<ClientListWindow>(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(w_.get()));
}

void TestClientWindow::add_edit_delete_round_trip()
{
    // The file order is gamma, Alfa, but the list shows Alfa first. Right after opening, row 0 is
    // selected.
    open({kGamma, kAlfa});
    QCOMPARE(column(list(), 2), (QStringList{"Alfa", "gamma"}));
    QCOMPARE(w_->selected_row(), 0);

    // With codes 1 and 7 in the file, the editor opened by add proposes code 8 and an empty name.
    when_shown<ClientEditDialog>([](ClientEditDialog *e) {
        QCOMPARE(child<QLineEdit>(e, "Eclient_code")->text(), QStringLiteral("8"));
        QCOMPARE(child<QLineEdit>(e, "Eclient_name")->text(), QString());
        type_text(child<QLineEdit>(e, "Eclient_shortname"), "BE");
        type_text(child<QLineEdit>(e, "Eclient_name"), "Beta");
        type_text(child<QLineEdit>(e, "Eclient_address"), QString::fromUtf8("Łąkowa 3"));
        // Ctrl+Enter, named on OK, confirms from any field.
        QVERIFY(child<QPushButton>(e, "BBok")->text().contains("Ctrl+Enter"));
        QTest::keyClick(child<QLineEdit>(e, "Eclient_address"), Qt::Key_Return,
                        Qt::ControlModifier);
    });
    // The new line is appended at the end of the file. Beta is selected at row 1, between Alfa and
    // gamma, and focus returns to the list.
    button("BBadd")->click();
    const QString beta = QString::fromUtf8("Beta\tŁąkowa 3\tBE\t\t8\t\t");
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kGamma, kAlfa, beta}));
    QCOMPARE(w_->selected_row(), 1);
    QVERIFY(focused(list()));

    when_shown<ClientEditDialog>([](ClientEditDialog *e) {
        QCOMPARE(child<QLineEdit>(e, "Eclient_name")->text(), QStringLiteral("Beta"));
        retype(child<QLineEdit>(e, "Eclient_name"), "Beta 2");
        type_text(child<QLineEdit>(e, "Eclient_phone"), "600");
        // Enter in the last field confirms the record.
        QTest::keyClick(child<QLineEdit>(e, "Eclient_phone"), Qt::Key_Return);
    });
    // The edit rewrites Beta's line where it stands, with the phone in the last field.
    button("BBedit")->click();
    const QString beta2 = QString::fromUtf8("Beta 2\tŁąkowa 3\tBE\t\t8\t\t600");
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kGamma, kAlfa, beta2}));
    QCOMPARE(w_->rows()[w_->selected_row()].client.name, QStringLiteral("Beta 2"));

    select(0);
    // With No nothing is deleted. The Yes that follows asks with Alfa's code 1 and removes only
    // its line, and row 0, now Beta 2, stays selected.
    f_->dialogs.answer(Dialogs::Answer::No);
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kGamma, kAlfa, beta2}));
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Czy napewno usunąć kontrahenta: 1 ?"));
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kGamma, beta2}));
    QCOMPARE(w_->selected_row(), 0);
    QVERIFY(f_->dialogs.errors().isEmpty());
}

// A client's e-mail addresses and its wish for the weighing documents live in
// klient_email.txt under its code: the client file keeps its format, a wrong
// address is refused where it was typed, and the next edit shows them again.
void TestClientWindow::mail_addresses_kept_beside_the_file()
{
    open({kGamma, kAlfa});
    // The client file is kept to show that the mail edit leaves it byte for byte.
    const QByteArray clients = f_->dir.get("klient.txt");
    select(0); // Alfa, code 1
    // A malformed address is refused on OK: an error is recorded, the editor stays open and the
    // e-mail field takes focus. Two addresses separated by a comma are then accepted.
    when_shown<ClientEditDialog>([this](ClientEditDialog *e) {
        type_text(child<QLineEdit>(e, "Eclient_email"), "biuro@alfa");
        child<QCheckBox>(e, "CBclient_send_documents")->click();
        child<QPushButton>(e, "BBok")->click();
        QCOMPARE(f_->dialogs.errors().last(),
                 QString::fromUtf8("Nieprawidłowy adres e-mail: biuro@alfa"));
        QVERIFY(e->isVisible());
        QVERIFY(focused(child<QLineEdit>(e, "Eclient_email")));
        retype(child<QLineEdit>(e, "Eclient_email"), "biuro@alfa.pl, ksiegowa@alfa.pl");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    QCOMPARE(f_->dir.get("klient.txt"), clients);
    // One line per client: its code, the addresses joined by ";" with no spaces, and 1 for the
    // checked box. The editor shows them again joined by "; ".
    QCOMPARE(f_->dir.get("klient_email.txt"), crlf({"1\tbiuro@alfa.pl;ksiegowa@alfa.pl\t1"}));

    select(0);
    when_shown<ClientEditDialog>([](ClientEditDialog *e) {
        QCOMPARE(child<QLineEdit>(e, "Eclient_email")->text(),
                 QStringLiteral("biuro@alfa.pl; ksiegowa@alfa.pl"));
        QVERIFY(child<QCheckBox>(e, "CBclient_send_documents")->isChecked());
        // The code changes: the addresses go with it.
        retype(child<QLineEdit>(e, "Eclient_code"), "11");
        child<QCheckBox>(e, "CBclient_send_documents")->click();
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    QCOMPARE(f_->dir.get("klient_email.txt"), crlf({"11\tbiuro@alfa.pl;ksiegowa@alfa.pl\t0"}));
}

void TestClientWindow::duplicates_change_together()
{
    // This line differs from kAlfa only in the phone, so it is a different client with the same
    // name.
    const QString other_phone = QString(kAlfa).replace("62 555", "62 556");
    open({kAlfa, kGamma, kAlfa, other_phone});
    select(0);
    when_shown<ClientEditDialog>([](ClientEditDialog *e) {
        retype(child<QLineEdit>(e, "Eclient_address"), "Nowa 1");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    const QString moved = QString(kAlfa).replace("ul. Polna 1", "Nowa 1");
    // Both identical Alfa lines take the new address. The line with the other phone is left as it
    // was.
    QCOMPARE(f_->dir.get("klient.txt"), crlf({moved, kGamma, moved, other_phone}));

    // The same name twice: the new row is the first of that name.
    QCOMPARE(column(list(), 2).count("Alfa"), 3);
    // Three rows are named Alfa, and after the edit the selection is the first of them.
    QCOMPARE(w_->selected_row(), 0);

    f_->dialogs.answer(Dialogs::Answer::Yes);
    // The delete removes both identical lines and keeps the one with the other phone.
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kGamma, other_phone}));
}

void TestClientWindow::changed_elsewhere_leaves_the_file()
{
    open({kAlfa, kGamma});
    // Renamed at another station before the edit begins: no editor.
    const QByteArray renamed = crlf({QString(kAlfa).replace("Alfa", "Alfa S.A."), kGamma});
    // The file changes under the open window. Edit finds no line equal to the selected row, warns
    // instead of opening the editor, and leaves the file while the list is read again.
    f_->dir.put("klient.txt", renamed);
    button("BBedit")->click();
    QCOMPARE(f_->dialogs.shown().last().kind, Dialogs::Kind::Warning);
    QVERIFY(f_->dialogs.texts().last().startsWith("Wskazany kontrahent"));
    QCOMPARE(f_->dir.get("klient.txt"), renamed);
    QCOMPARE(column(list(), 2), (QStringList{"Alfa S.A.", "gamma"}));

    // Changed while the editor is open: the operator's change is not
    // written over it, and the operator is told.
    select(1);
    // gamma's line gains "999" while the editor is open. On OK the stored line no longer matches,
    // so the edit is not written.
    const QByteArray meanwhile = crlf({kAlfa, QString(kGamma).append("999")});
    when_shown<ClientEditDialog>([this, meanwhile](ClientEditDialog *e) {
        f_->dir.put("klient.txt", meanwhile);
        retype(child<QLineEdit>(e, "Eclient_address"), "Nowa");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    QCOMPARE(f_->dir.get("klient.txt"), meanwhile);
    QVERIFY(f_->dialogs.texts().last().startsWith("Wskazany kontrahent"));

    f_->dialogs.answer(Dialogs::Answer::Yes);
    select(1);
    // The selected row is gone from the file, so the delete writes nothing and records no error.
    f_->dir.put("klient.txt", crlf({kAlfa}));
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kAlfa}));
    QVERIFY(f_->dialogs.errors().isEmpty());
}

void TestClientWindow::selection_after_delete()
{
    // The list is sorted as Alfa, Beta, gamma, so row 2 is gamma.
    open({kAlfa, kGamma, "Beta\t\tBE\t\t2\t\t"});
    select(2);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(column(list(), 2), (QStringList{"Alfa", "Beta"}));
    QCOMPARE(w_->selected_row(), 1); // the old position is past the end
    select(0);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(w_->selected_row(), 0);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    // After the last delete the file is empty and nothing is selected. Delete and Edit then give
    // their own "nothing chosen" errors.
    QCOMPARE(f_->dir.get("klient.txt"), QByteArray());
    QCOMPARE(w_->row_count(), 0);
    QCOMPARE(w_->selected_row(), -1);
    button("BBdelete")->click();
    QCOMPARE(f_->dialogs.errors(), QStringList{"Nie wybrano żadnego kontrahenta!"});
    button("BBedit")->click();
    QCOMPARE(f_->dialogs.errors().last(), QString::fromUtf8("Nie wskazano kontrahenta!"));
}

void TestClientWindow::search_from_the_third_character()
{
    open({kAlfa, kGamma, QString::fromUtf8("Delta\tŁódź, ul. Alfowa\tDE\t\t3\t\t")});
    auto *search = child<QLineEdit>(w_.get(), "Esearch_client");
    auto *on = child<QLabel>(w_.get(), "Lsearch_client_enable");
    QVERIFY(focused(search));
    // Typed letters become capitals. Two characters do not filter yet, and the indicator stays
    // hidden.
    type_text(search, "al");
    QCOMPARE(search->text(), QStringLiteral("AL"));
    QCOMPARE(w_->row_count(), 3);
    QVERIFY(on->isHidden());
    // The third character starts the filter. "ALF" matches Alfa by name and Delta by its address
    // "Alfowa".
    type_text(search, "f");
    QCOMPARE(column(list(), 2), (QStringList{"Alfa", "Delta"}));
    QVERIFY(!on->isHidden());
    QCOMPARE(w_->selected_row(), 0);
    // The search reads the file again: a client added elsewhere shows.
    f_->dir.put("klient.txt", crlf({kAlfa, kGamma, "Alfred\t\tAF\t\t9\t\t"}));
    // "ALFO" matches nothing in the file as rewritten. Going back to "ALF" finds Alfa and Alfred,
    // and "AL" shows all three lines.
    type_text(search, "o");
    QCOMPARE(column(list(), 2), QStringList{});
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(column(list(), 2), (QStringList{"Alfa", "Alfred"}));
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(w_->row_count(), 3);
    QVERIFY(on->isHidden());

    // Showing the window again after a search brings the whole list back.
    type_text(search, "fr");
    QCOMPARE(w_->row_count(), 1);
    // Hiding and showing the window clears the search and lists the whole file again.
    w_->hide();
    w_->show();
    QCOMPARE(search->text(), QString());
    QVERIFY(on->isHidden());
    QCOMPARE(w_->row_count(), 3);
}

void TestClientWindow::picking()
{
    open({kAlfa, kGamma});
    w_->hide();
    // In picking mode Close is hidden and the list carries a tooltip. OK on row 1 picks gamma,
    // code 7.
    when_shown<ClientListWindow>([this](ClientListWindow *w) {
        QVERIFY(child<QPushButton>(w, "BBclose")->isHidden());
        QCOMPARE(list()->toolTip(), QString::fromUtf8("Kliknij dwukrotnie aby wybrać klienta"));
        list()->selectRow(1);
        child<QPushButton>(w, "BBok")->click();
    });
    QVERIFY(w_->pick());
    QCOMPARE(w_->picked().code, QStringLiteral("7"));

    // The emptied file is not read until a search or a change. OK with no selection records an
    // error and keeps the window open, and a double-click on Alfa's name cell picks it.
    f_->dir.put("klient.txt", QByteArray());
    when_shown<ClientListWindow>([this](ClientListWindow *w) {
        // The list read before stays until a search or a change reads it again.
        QCOMPARE(w_->row_count(), 2);
        list()->clearSelection();
        child<QPushButton>(w, "BBok")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(f_->dialogs.errors(), QStringList{"Nie wybrano żadnego kontrahenta!"});
        const QRect cell = list()->visualRect(list()->model()->index(0, 2));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    });
    QVERIFY(w_->pick());
    QCOMPARE(w_->picked().name, QStringLiteral("Alfa"));

    // Managing: only "Zamknij" ends it, Escape does not.
    when_shown<ClientListWindow>([](ClientListWindow *w) {
        QVERIFY(child<QPushButton>(w, "BBok")->isHidden());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        child<QPushButton>(w, "BBclose")->click();
    });
    w_->browse();
}

// Typed without Polish marks, the search still finds "Leśna"; Enter in
// the search field picks the highlighted row, Tab goes on to the list.
void TestClientWindow::picking_by_keyboard()
{
    open({kAlfa, kGamma});
    w_->hide();
    bool tab_to_list = false;
    // Tab leaves the search for the list. "lesna" finds gamma through its address "Leśna 2", and
    // Return picks that single row.
    when_shown<ClientListWindow>([this, &tab_to_list](ClientListWindow *w) {
        auto *search = child<QLineEdit>(w, "Esearch_client");
        QVERIFY(focused(search));
        QTest::keyClick(search, Qt::Key_Tab);
        tab_to_list = focused(list());
        search->setFocus();
        type_text(search, "lesna");
        QCOMPARE(w_->row_count(), 1);
        QTest::keyClick(search, Qt::Key_Return);
    });
    QVERIFY(w_->pick());
    QVERIFY(tab_to_list);
    QCOMPARE(w_->picked().code, QStringLiteral("7"));
}

void TestClientWindow::editor_checks_in_order()
{
    open({kAlfa});
    // With the folder marked unreachable, the first OK fails on the connection before any field is
    // checked.
    f_->station.folder_reachable = false;
    when_shown<ClientEditDialog>([this](ClientEditDialog *e) {
        auto *code = child<QLineEdit>(e, "Eclient_code");
        auto *ok = child<QPushButton>(e, "BBok");
        // The code field has focus first, and Return in it moves on to the short name.
        QVERIFY(focused(code));
        // Enter moves on rather than pressing OK.
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(focused(child<QLineEdit>(e, "Eclient_shortname")));
        code->clear();
        // Each OK stops at the first failing check and focuses that field. The order is
        // connection, code, short name, name, and the editor stays open throughout.
        ok->click();
        f_->station.folder_reachable = true;
        ok->click();
        QVERIFY(focused(code));
        code->setText("K");
        ok->click();
        QVERIFY(focused(child<QLineEdit>(e, "Eclient_shortname")));
        child<QLineEdit>(e, "Eclient_shortname")->setText("S");
        ok->click();
        QVERIFY(focused(child<QLineEdit>(e, "Eclient_name")));
        QVERIFY(e->isVisible());
        child<QPushButton>(e, "BBcancel")->click();
    });
    button("BBadd")->click();
    QCOMPARE(f_->dialogs.errors(),
             (QStringList{"Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!",
                          "Kod kontrahenta nie może być pusty!",
                          "Nazwa sktócona kontrahenta nie może być pusta!",
                          "Nazwa kontrahenta nie może być pusta!"}));
    // Cancel leaves the file exactly as opened.
    QCOMPARE(f_->dir.get("klient.txt"), crlf({kAlfa}));
}

// A NIP that is no NIP is refused; one whose check digit disagrees is
// stored only when the operator says so.
void TestClientWindow::nip_checked_on_ok()
{
    open({kAlfa});
    bool refused = false, kept = false;
    when_shown<ClientEditDialog>([this, &refused, &kept](ClientEditDialog *e) {
        type_text(child<QLineEdit>(e, "Eclient_shortname"), "BE");
        type_text(child<QLineEdit>(e, "Eclient_name"), "Beta");
        auto *nip = child<QLineEdit>(e, "Eclient_nip");
        // A letter in place of a digit is refused outright. The editor stays open with focus on
        // the NIP.
        type_text(nip, "123-456-32-1B");
        child<QPushButton>(e, "BBok")->click();
        refused = e->isVisible() && focused(nip);
        // This NIP differs from Alfa's valid one only in the last digit. It is asked about rather
        // than refused, No keeps the editor open on the NIP, and Yes stores it.
        retype(nip, "123-456-32-19");
        f_->dialogs.answer(Dialogs::Answer::No);
        child<QPushButton>(e, "BBok")->click();
        kept = e->isVisible() && focused(nip);
        f_->dialogs.answer(Dialogs::Answer::Yes);
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBadd")->click();
    QVERIFY(refused);
    QVERIFY(kept);
    // Only the format refusal is an error. The question about the digit is answered, not logged as
    // an error.
    QCOMPARE(f_->dialogs.errors(),
             QStringList{
                 QString::fromUtf8("NIP musi mieć 10 cyfr (mogą je dzielić kreski lub spacje)!")});
    QVERIFY(f_->dialogs.all_answers_used());
    QVERIFY(f_->dir.get("klient.txt").contains("Beta\t\tBE\t123-456-32-19\t"));
}

void TestClientWindow::copy_print_and_missing_file()
{
    open({kAlfa, kGamma});
    // Three characters filter the list to gamma, found through its address "Leśna".
    type_text(child<QLineEdit>(w_.get(), "Esearch_client"), QString::fromUtf8("leś"));
    child<QToolButton>(w_.get(), "SBcopy")->click();
    // Copy puts a header and only the listed rows on the clipboard, with fields separated by tabs
    // and rows ended by CRLF.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromUtf8("Kod\tSkrót\tNazwa kontrahenta\tAdres kontrahenta\tTel./fax\tNIP\t"
                               "Regon\r\n7\tGA\tgamma\tLeśna 2\t\t\t\r\n"));
    // Printing asks first, and the No answer prints nothing.
    f_->dialogs.answer(Dialogs::Answer::No);
    child<QToolButton>(w_.get(), "SBprint")->click();
    QCOMPARE(f_->dialogs.texts(), QStringList{"Czy napewno drukować tabelę kontrahentów?"});
    QVERIFY(f_->dialogs.all_answers_used());

    // The file is read when the window first opens, and missed there.
    QFile::remove(f_->dir.data_file("klient.txt"));
    w_ = std::make_unique<ClientListWindow>(f_->station, f_->dialogs, f_->platform);
    const qsizetype before = f_->dialogs.shown().size();
    QVERIFY(show_active(w_.get()));
    QCOMPARE(f_->dialogs.shown().size(), before + 1);
    QCOMPARE(f_->dialogs.shown().last().kind, Dialogs::Kind::Warning);
    QCOMPARE(f_->dialogs.texts().last(),
             QString::fromUtf8("Nie znaleziono pliku z kontrahentami!"));
    QCOMPARE(w_->row_count(), 0);
}

QTEST_MAIN(TestClientWindow)
#include "tst_client_window.moc"
