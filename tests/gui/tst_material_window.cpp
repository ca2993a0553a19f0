// The materials window and its editor on a scratch data folder: the file
// after each change, the gross price, the checks, the stock's state, search
// and copy, and picking.
#include "gui/masterdata/MaterialEditDialog.h"
#include "gui/masterdata/MaterialListWindow.h"

#include "support/gui/master_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Fields run name, minimum, stock, flag, net price, VAT, gross price, material code and card code.
// Against the minimum of 100, the three stocks lie below it (-5), at it (100) and above it (101),
// the three cases the state icons test reads.
const QString kPiasek = QStringLiteral("Piasek\t100\t-5\tT\t10.00\t23\t12.30\t1\t1");
// At "zw." the gross price equals the net price.
const QString kZwir = QString::fromUtf8("żwir\t100\t100\tN\t5.50\tzw.\t5.50\t7\t2");
// At VAT 8, a net of 1.00 gives a gross of 1.08.
const QString kGlina = QStringLiteral("Glina\t100\t101\tN\t1.00\t8\t1.08\t3\t3");

} // namespace

class TestMaterialWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void add_with_gross_price();
    void edit_keeps_what_the_fields_cannot_hold();
    void card_code_without_a_card_reader_does_not_block_ok();
    void duplicates_and_delete();
    void editor_checks_in_order();
    void state_icons_search_and_copy();
    void vat_list_and_picking();

private:
    // The default rate list puts "zw." at index 2, which add_with_gross_price selects by index.
    void open(const QStringList &lines, const QStringList &vat = {"23", "8", "zw."});
    QTableView *list() { return child<QTableView>(w_.get(), "LVmaterial"); }
    QPushButton *button(const char *name) { return child<QPushButton>(w_.get(), name); }

    // Made afresh for each test in init; cleanup destroys the window before the fixture whose
    // station and dialogs it was built with.
    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<MaterialListWindow> w_;
};

void TestMaterialWindow::init()
{
    f_ = std::make_unique<MasterFixture>();
}

void TestMaterialWindow::cleanup()
{
    w_.reset();
    f_.reset();
}

void TestMaterialWindow::open(const QStringList &lines, const QStringList &vat)
{
    // Both files are written before the window is constructed, because construction reads the rate
    // list; a missing vat.txt gives a warning at once, as vat_list_and_picking shows.
    f_->dir.put("vat.txt", crlf(vat));
    f_->dir.put("material.txt", crlf(lines));
    w_ = std::make_unique<MaterialListWindow>(f_->station, f_->dialogs, f_->platform);
    QVERIFY(show_active(w_.get()));
}

void TestMaterialWindow::add_with_gross_price()
{
    open({kPiasek, kGlina});
    // Registered before the add button is pressed, so it runs on the editor that the click opens.
    when_shown<MaterialEditDialog>([](MaterialEditDialog *e) {
        // The existing codes are 1 and 3, so the proposed 4 follows the highest code rather than
        // the count of materials.
        QCOMPARE(child<QLineEdit>(e, "Ematerial_code")->text(), QStringLiteral("4"));
        // A new material starts with the first rate in the list.
        QCOMPARE(child<QComboBox>(e, "CBvat")->currentText(), QStringLiteral("23"));
        QCOMPARE(child<QLineEdit>(e, "Ecard_code")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(e, "Eprice_net")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QLineEdit>(e, "Eprice_gross")->text(), QStringLiteral("0.00"));
        QVERIFY(!child<QCheckBox>(e, "CBmaterial_obs")->isChecked());
        type_text(child<QLineEdit>(e, "Ematerial_name"), QString::fromUtf8("Piasek płukany"));
        auto *net = child<QLineEdit>(e, "Eprice_net");
        auto *gross = child<QLineEdit>(e, "Eprice_gross");
        // A comma is accepted; 10.5 × 1.23 = 12.915, which shows as 12.92.
        retype(net, "10,5");
        QCOMPARE(gross->text(), QStringLiteral("12.92"));
        child<QComboBox>(e, "CBvat")->setCurrentIndex(2); // "zw."
        // With "zw." the gross equals the net.
        QCOMPARE(gross->text(), QStringLiteral("10.50"));
        child<QComboBox>(e, "CBvat")->setCurrentIndex(0);
        QCOMPARE(gross->text(), QStringLiteral("12.92"));
        // Emptied while typing, the price counts as 0 and becomes 0.00 on leaving.
        retype(net, "");
        QCOMPARE(net->text(), QString());
        QCOMPARE(gross->text(), QStringLiteral("0.00"));
        // Moving focus away reformats the emptied price as 0.00.
        child<QLineEdit>(e, "Emin")->setFocus();
        QCOMPARE(net->text(), QStringLiteral("0.00"));
        retype(net, "10");
        child<QLineEdit>(e, "Emin")->setFocus();
        QCOMPARE(net->text(), QStringLiteral("10.00"));
        // When checked, this flag is stored as T.
        child<QCheckBox>(e, "CBmaterial_obs")->setChecked(true);
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBadd")->click();
    // Appended after the existing lines, with minimum and stock 0, a gross of 10.00 × 1.23 =
    // 12.30, code 4 and card code 1.
    const QString added = QString::fromUtf8("Piasek płukany\t0\t0\tT\t10.00\t23\t12.30\t4\t1");
    QCOMPARE(f_->dir.get("material.txt"), crlf({kPiasek, kGlina, added}));
    // The new material becomes the selected row.
    QCOMPARE(w_->rows()[w_->selected_row()].material.name, QString::fromUtf8("Piasek płukany"));
    // No message of any kind was shown along the way.
    QVERIFY(f_->dialogs.texts().isEmpty());
}

void TestMaterialWindow::edit_keeps_what_the_fields_cannot_hold()
{
    // A stock of 1234.5 t and a price of seven characters: more than the
    // fields let the operator type, and nothing of it may be lost.
    const QString big = QString::fromUtf8("Węgiel\t0\t1234567.5\tN\t1150.25\t23\t1414.81\t5\t1");
    // With one decimal, the minimum of 0 is written back as 0.0 below, while the prices keep two
    // decimals.
    f_->station.settings.Ilosc_miejsc_dziesietnych = 1;
    open({big});
    when_shown<MaterialEditDialog>([](MaterialEditDialog *e) {
        // The editor shows the stored values in full, even where they are longer than the fields
        // let the operator type.
        QCOMPARE(child<QLineEdit>(e, "Estock")->text(), QStringLiteral("1234567.5"));
        QCOMPARE(child<QLineEdit>(e, "Eprice_net")->text(), QStringLiteral("1150.25"));
        QCOMPARE(child<QLineEdit>(e, "Eprice_gross")->text(), QStringLiteral("1414.81"));
        QTest::keyClicks(child<QLineEdit>(e, "Ematerial_name"), " kamienny");
        child<QPushButton>(e, "BBok")->click();
    });
    // The only row is the selected one.
    button("BBedit")->click();
    QCOMPARE(f_->dir.get("material.txt"),
             crlf({QString::fromUtf8(
                 "Węgiel kamienny\t0.0\t1234567.5\tN\t1150.25\t23\t1414.81\t5\t1")}));
}

void TestMaterialWindow::card_code_without_a_card_reader_does_not_block_ok()
{
    // A station without a card reader hides the card code; a material
    // stored with code 0 must still be editable, and keeps its code.
    const QString zero = QString::fromUtf8("Żwir\t0\t10\tN\t8.00\t23\t9.84\t2\t0");
    open({zero});
    // Hidden after construction and before the editor opens.
    w_->set_card_reader_shown(false);
    when_shown<MaterialEditDialog>([](MaterialEditDialog *e) {
        QVERIFY(!child<QWidget>(e, "Pcard")->isVisible());
        // Only the price changes: 9 × 1.23 = 11.07 gross, and the hidden card code 0 is written
        // back unchanged.
        retype(child<QLineEdit>(e, "Eprice_net"), "9");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    // On failure, the message lists every dialog text joined by "|".
    QVERIFY2(f_->dialogs.texts().isEmpty(), qPrintable(f_->dialogs.texts().join('|')));
    QCOMPARE(f_->dir.get("material.txt"),
             crlf({QString::fromUtf8("Żwir\t0\t10\tN\t9.00\t23\t11.07\t2\t0")}));
}

void TestMaterialWindow::duplicates_and_delete()
{
    open({kPiasek, kZwir, kPiasek, kGlina});
    // The list is sorted by the name in column 3, while the file keeps its own order, duplicates
    // included.
    QCOMPARE(column(list(), 3),
             (QStringList{"Glina", "Piasek", "Piasek", QString::fromUtf8("żwir")}));
    // Row 1 is the first of the two identical Piasek lines.
    list()->selectRow(1);
    when_shown<MaterialEditDialog>([](MaterialEditDialog *e) {
        QCOMPARE(child<QLineEdit>(e, "Emin")->text(), QStringLiteral("100"));
        retype(child<QLineEdit>(e, "Emin"), "50");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    // Both identical lines change, since nothing tells them apart, and the selection stays on row
    // 1.
    const QString changed = QString(kPiasek).replace("\t100\t", "\t50\t");
    QCOMPARE(f_->dir.get("material.txt"), crlf({changed, kZwir, changed, kGlina}));
    QCOMPARE(w_->selected_row(), 1);

    // The queued Yes answers the confirmation that the delete asks for.
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    // The confirmation names the material by its code.
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Czy napewno usunąć materiał: 1 ?"));
    // Every line equal to the selected one is removed; row 1 of the remaining list is żwir.
    QCOMPARE(f_->dir.get("material.txt"), crlf({kZwir, kGlina}));
    QCOMPARE(w_->selected_row(), 1);

    // Renamed at another station meanwhile: nothing is deleted.
    const QByteArray elsewhere = crlf({QString(kZwir).replace("wir", "wir 2-8"), kGlina});
    f_->dir.put("material.txt", elsewhere);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("material.txt"), elsewhere);
    QVERIFY(f_->dialogs.texts().last().startsWith(QString::fromUtf8("Wskazany materiał")));
}

void TestMaterialWindow::editor_checks_in_order()
{
    open({kPiasek});
    // With the folder unreachable, the first OK fails before any field is checked.
    f_->station.folder_reachable = false;
    QStringList focus_after;
    when_shown<MaterialEditDialog>([this, &focus_after](MaterialEditDialog *e) {
        auto *ok = child<QPushButton>(e, "BBok");
        auto press = [&] {
            ok->click();
            // Records the widget that has focus after each refusal; mid(1) below drops the first
            // entry, which comes from the connection error.
            focus_after << e->focusWidget()->objectName();
        };
        child<QLineEdit>(e, "Ematerial_code")->clear();
        press();
        f_->station.folder_reachable = true;
        // From here on, each press meets exactly one bad field, which is fixed before the next
        // press, so the expected errors follow the editor's order of checks.
        press();
        child<QLineEdit>(e, "Ematerial_code")->setText("9");
        press();
        // A new material's name starts empty, which is what caused the name error on the previous
        // press.
        child<QLineEdit>(e, "Ematerial_name")->setText("Glina");
        child<QLineEdit>(e, "Emin")->setText("abc");
        press();
        child<QLineEdit>(e, "Emin")->clear();
        child<QLineEdit>(e, "Estock")->setText("1.2.3");
        press();
        // A minimum left empty is taken as 0 and written into the field; the emptied stock raises
        // no error on the next press either.
        QCOMPARE(child<QLineEdit>(e, "Emin")->text(), QStringLiteral("0"));
        child<QLineEdit>(e, "Estock")->clear();
        // A letter in place of a digit makes the price unreadable.
        child<QLineEdit>(e, "Eprice_net")->setText("1O");
        press();
        child<QLineEdit>(e, "Eprice_net")->setText("1");
        // Card code 0 is refused with its own message; an empty card code is refused as not a
        // number, unlike the empty minimum and stock.
        child<QLineEdit>(e, "Ecard_code")->setText("0");
        press();
        child<QLineEdit>(e, "Ecard_code")->clear();
        press();
        // Every refusal kept the editor open.
        QVERIFY(e->isVisible());
        // The help button shows its text as the last dialog.
        child<QToolButton>(e, "SBhelp")->click();
        child<QPushButton>(e, "BBcancel")->click();
    });
    button("BBadd")->click();
    QCOMPARE(f_->dialogs.errors(),
             (QStringList{
                 "Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!",
                 "Kod materiału nie może być pusty!", "Nazwa materiału nie może być pusta!",
                 "Poziom minimalny w magazynie musi być wartością liczbową!",
                 "Stan magazynu musi być wartością liczbową!", "Cena musi być wartością liczbową!",
                 "Kod dla czytnika kart musi być większy od 0 (kod 0 jest zarezerwowany "
                 "dla pustego pojazdu).",
                 "Kod dla czytnika kart musi być liczbą."}));
    QCOMPARE(focus_after.mid(1), (QStringList{"Ematerial_code", "Ematerial_name", "Emin", "Estock",
                                              "Eprice_net", "Ecard_code", "Ecard_code"}));
    QCOMPARE(
        f_->dialogs.texts().last(),
        QString::fromUtf8("Masa minimalna oznacza granicę poziomu ostrzegawczego w magazynie:\r"
                          "jeśli stan magazynu jest mniejszy od masy minimalnej to "
                          "wyświetlane jest ostrzeżenie."));
    // Cancelled, so the file is unchanged.
    QCOMPARE(f_->dir.get("material.txt"), crlf({kPiasek}));
}

void TestMaterialWindow::state_icons_search_and_copy()
{
    // The separator shows only in the copied text; the table keeps a dot.
    f_->station.decimal_separator = QLatin1Char(',');
    open({kPiasek, kZwir, kGlina});
    const QAbstractItemModel *m = list()->model();
    // The state icon sits in column 0 as decoration.
    auto has_icon = [m](int row) { return !m->index(row, 0).data(Qt::DecorationRole).isNull(); };
    QCOMPARE(column(list(), 3), (QStringList{"Glina", "Piasek", QString::fromUtf8("żwir")}));
    // Glina, above its minimum, has no icon; Piasek (below) and żwir (at the minimum) have two
    // different icons.
    QVERIFY(!has_icon(0));
    QVERIFY(has_icon(1));
    QVERIFY(has_icon(2));
    auto icon_key = [m](int row) {
        return qvariant_cast<QIcon>(m->index(row, 0).data(Qt::DecorationRole)).cacheKey();
    };
    QVERIFY(icon_key(1) != icon_key(2));
    QCOMPARE(table_rows(list())[1],
             (QStringList{"", "T", "1", "Piasek", "10.00", "23", "12.30", "100", "-5", "1"}));

    auto *search = child<QLineEdit>(w_.get(), "Esearch_mat");
    // Two letters leave all three rows; the third letter narrows the list to one row, and the
    // field shows its text in upper case.
    type_text(search, QString::fromUtf8("żw"));
    QCOMPARE(w_->row_count(), 3);
    type_text(search, "i");
    QCOMPARE(search->text(), QString::fromUtf8("ŻWI"));
    QCOMPARE(w_->row_count(), 1);
    // The label is shown while a search filters the list.
    QVERIFY(!child<QLabel>(w_.get(), "Lsearch_enable")->isHidden());
    // Only the visible rows are copied, under a header line, with CRLF line ends and the comma
    // separator in the prices.
    child<QToolButton>(w_.get(), "SBcopy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromUtf8("Info\tObserw.\tKod\tNazwa materiału\tCena netto\tVAT\tCena brutto\t"
                               "Norma\tMagazyn\tKod czytn.\r\n <n \tN\t7\tżwir\t5,50\tzw.\t5,50\t"
                               "100\t100\t2\r\n"));
    // Back at two letters, all rows return and the label is hidden again.
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(w_->row_count(), 3);
    QVERIFY(child<QLabel>(w_.get(), "Lsearch_enable")->isHidden());

    // Showing the window again reads the file again and clears the search.
    type_text(search, "gli");
    // Changed on disk while the window is shown; hiding and showing the window again reloads the
    // file.
    f_->dir.put("material.txt", crlf({kZwir}));
    w_->hide();
    w_->show();
    QCOMPARE(search->text(), QString());
    QCOMPARE(w_->row_count(), 1);
}

void TestMaterialWindow::vat_list_and_picking()
{
    // An empty rate file gives a single rate "0" and no warning.
    open({kPiasek, kZwir}, {});
    auto *vat = child<QComboBox>(&w_->editor(), "CBvat");
    QCOMPARE(vat->count(), 1);
    QCOMPARE(vat->itemText(0), QStringLiteral("0"));
    QVERIFY(f_->dialogs.texts().isEmpty());

    // A missing rate file, unlike an empty one, gives a warning as soon as a window is
    // constructed; this second window is never shown.
    QFile::remove(f_->dir.data_file("vat.txt"));
    MaterialListWindow without_vat(f_->station, f_->dialogs, f_->platform);
    QCOMPARE(f_->dialogs.shown().first().kind, Dialogs::Kind::Warning);
    QCOMPARE(f_->dialogs.texts().first(),
             QString::fromUtf8("Nie znaleziono pliku ze stawkami VAT!"));

    w_->hide();
    // pick shows the window, which lists Piasek and then żwir, so selecting row 1 picks żwir.
    when_shown<MaterialListWindow>([this](MaterialListWindow *w) {
        // In picking mode, the list carries a hint about double-clicking.
        QCOMPARE(list()->toolTip(), QString::fromUtf8("Kliknij dwukrotnie aby wybrać materiał"));
        list()->selectRow(1);
        child<QPushButton>(w, "BBok")->click();
    });
    // pick returns true on OK and keeps the chosen material's code and rate.
    QVERIFY(w_->pick());
    QCOMPARE(w_->picked().code, QStringLiteral("7"));
    QCOMPARE(w_->picked().vat, QStringLiteral("zw."));
    when_shown<MaterialListWindow>(
        [](MaterialListWindow *w) { child<QPushButton>(w, "BBcancel")->click(); });
    // Cancel makes pick return false.
    QVERIFY(!w_->pick());
}

QTEST_MAIN(TestMaterialWindow)
#include "tst_material_window.moc"
