/*
 * Drives the material-splitting dialog on a scratch data folder with two materials, A and B,
 * replacing its material picker and its mass prompts with scripted answers, so each test only
 * clicks buttons and reads labels, table cells and the stored rows. init builds a fresh station,
 * clock and dialog before every test and prepares the dialog for a net of 15000. add sets the next
 * pick and queues the prompt's answer before pressing the add button, since that one click uses
 * both. The tests cover the running sums, the refusals reported as errors, and that the mass
 * priced and stored equals the mass shown after rounding.
 */
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/weighing/MaterialTableDialog.h"
#include "support/core/scratch_station.h"
#include "support/gui/scripted_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The table that splits one weighing's net among several materials.
class TestMaterialTableWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void split_net_among_materials();
    void typed_mass_is_taken_as_shown_data();
    void typed_mass_is_taken_as_shown();
    void refusals_data();
    void refusals();

private:
    QString label(const char *name) { return dlg_->findChild<QLabel *>(name)->text(); }
    void click(const char *name) { dlg_->findChild<QPushButton *>(name)->click(); }
    void select(int row) { dlg_->findChild<QTableWidget *>("LVmaterial")->selectRow(row); }
    // The next pick chooses this material.
    void add(const QString &name, const QString &mass_answer);

    // Recreated by every init, so each test starts from the same two-line material file.
    std::unique_ptr<ScratchStation> st_;
    Station station_;
    ScriptedDialogs dialogs_;
    // One fixed instant serves as both the wall clock and the monotonic clock; init points both at
    // it.
    FixedClock clock_{make_datetime(2026, 12, 12, 10, 0, 0)};
    std::unique_ptr<MaterialTableDialog> dlg_;
    // Empty makes the picker report no choice, the same as a cancelled pick.
    QString next_pick_;
};

void TestMaterialTableWindow::init()
{
    st_ = std::make_unique<ScratchStation>();
    // Fields run name, minimum, stock, flag, net unit price, VAT, gross price, material code and
    // card code. A costs 10.00 net a unit and B 20.00, both at VAT 23, which the price sums below
    // rely on.
    st_->put("material.txt", cp1250_encode("A\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"
                                           "B\t0\t0\tT\t20.00\t23\t24.60\t2\t0\r\n"));
    station_ = Station{};
    station_.data = DataFolder::in_working_directory(st_->working_directory());
    station_.clock = &clock_;
    station_.monotonic = &clock_;
    // The expected texts, such as "15000" for the missing mass, assume this setting is off.
    station_.settings.Masa_w_Mg = false;
    dialogs_.clear();
    dlg_ = std::make_unique<MaterialTableDialog>(station_, dialogs_);
    // Replaces the material list: it fills the record with the queued name and that name's code in
    // the file, 1 for A and 2 for any other name.
    dlg_->set_picker([this](m_record *m) {
        if (next_pick_.isEmpty())
            return false;
        m->name = next_pick_;
        m->code = next_pick_ == "A" ? "1" : "2";
        return true;
    });
    // No rows and a net of 15000, so the whole net starts as missing.
    dlg_->prepare({}, 15000);
}

void TestMaterialTableWindow::add(const QString &name, const QString &mass_answer)
{
    next_pick_ = name;
    // A null string cancels the prompt; any other string, even an empty one, is typed as the
    // answer.
    if (mass_answer.isNull())
        dialogs_.cancel_input();
    else
        dialogs_.answer_input(mass_answer);
    // The click asks the picker first and then the mass prompt, so both answers must be set before
    // it.
    click("BBadd");
}

void TestMaterialTableWindow::split_net_among_materials()
{
    QCOMPARE(label("Lmissing"), QStringLiteral("15000"));
    add("A", "8000");
    add("B", "6000");
    // Each added material opens one prompt that names it in brackets.
    QCOMPARE(dialogs_.texts(), QStringList({QString::fromUtf8("Podaj masę materiału [A]"),
                                            QString::fromUtf8("Podaj masę materiału [B]")}));
    // 8000 + 6000 = 14000 of 15000, so 1000 is missing.
    QCOMPARE(label("Lsum_mass"), QStringLiteral("14000"));
    QCOMPARE(label("Lmissing"), QStringLiteral("1000"));
    // OK is refused with an error while the missing mass is not 0, and the dialog stays
    // unaccepted.
    click("BBok");
    QCOMPARE(dialogs_.errors(),
             QStringList{QString::fromUtf8("Brakująca masa jest różna od zera!")});
    QCOMPARE(dlg_->result(), int(QDialog::Rejected));

    // The added row is the selected one: the missing mass goes to B.
    click("BBfill");
    // B grows from 6000 to 7000, so the missing mass reaches 0.
    QCOMPARE(label("Lmissing"), QStringLiteral("0"));
    // A at 8000 × 10.00 = 80000 plus B at 7000 × 20.00 = 140000 gives 220000.00 net; 23% of that
    // is 50600.00 VAT, and together they make 270600.00 gross.
    QCOMPARE(label("Lsum_net"), QStringLiteral("220000.00"));
    QCOMPARE(label("Lsum_vat"), QStringLiteral("50600.00"));
    QCOMPARE(label("Lsum_gross"), QStringLiteral("270600.00"));
    auto *t = dlg_->findChild<QTableWidget *>("LVmaterial");
    // Column 2 holds the row's mass and column 3 its net value.
    QCOMPARE(t->item(1, 2)->text(), QStringLiteral("7000"));
    QCOMPARE(t->item(1, 3)->text(), QStringLiteral("140000.00"));

    // Cleared so that only the error from the change below is compared.
    dialogs_.clear();
    select(0);
    // An unreadable mass is refused, and the row keeps its previous mass.
    dialogs_.answer_input("x");
    click("BBchange");
    QCOMPARE(dialogs_.errors(), QStringList{QString::fromUtf8("Podano nieprawidłową wartość")});
    QCOMPARE(t->item(0, 2)->text(), QStringLiteral("8000")); // left as it was

    // Accepted directly now that the sums close; the stored rows carry the filled mass and the
    // unit price.
    dlg_->accept();
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    QCOMPARE(dlg_->rows().size(), 2);
    QCOMPARE(dlg_->rows()[1].mass, 7000.0);
    QCOMPARE(dlg_->rows()[1].price_net, 20.0);
}

void TestMaterialTableWindow::typed_mass_is_taken_as_shown_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("net"); // at 10.00 a unit
    QTest::addColumn<QString>("missing");
    // With 0 decimals, 8000.4 rounds down to 8000 and is priced at 80000.00, leaving 15000 − 8000
    // = 7000.
    QTest::newRow("no decimals") << 0 << "8000.4"
                                 << "8000"
                                 << "80000.00"
                                 << "7000";
    // A half rounds up: 8001, priced at 80010.00, leaving 6999.
    QTest::newRow("half up") << 0 << "8000.5"
                             << "8001"
                             << "80010.00"
                             << "6999";
    // A comma is read as the decimal point; 8000.46 to one decimal is 8000.5, priced at 80005.00,
    // leaving 6999.5.
    QTest::newRow("one decimal") << 1 << "8000,46"
                                 << "8000.5"
                                 << "80005.00"
                                 << "6999.5";
}

// What the row shows is what is priced, summed and stored: 8000.4 shown as
// 8000 must not price 80004.00 nor leave 0.4 missing that shows as 0.
void TestMaterialTableWindow::typed_mass_is_taken_as_shown()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    station_.settings.Ilosc_miejsc_dziesietnych = decimals;
    // Prepared again after the setting changes, so the dialog starts without rows under the new
    // number of decimals.
    dlg_->prepare({}, 15000);
    add("A", typed);
    auto *t = dlg_->findChild<QTableWidget *>("LVmaterial");
    QTEST(t->item(0, 2)->text(), "shown");
    QTEST(t->item(0, 3)->text(), "net");
    QTEST(label("Lmissing"), "missing");
    // The stored mass, formatted with the same decimals, reads exactly as the cell does.
    QCOMPARE(mass_text(dlg_->rows()[0].mass, decimals), t->item(0, 2)->text());
    QCOMPARE(dlg_->rows()[0].total_net, t->item(0, 3)->text().toDouble());

    // The same for a changed mass.
    dialogs_.answer_input(typed);
    click("BBchange");
    QTEST(t->item(0, 3)->text(), "net");
}

void TestMaterialTableWindow::refusals_data()
{
    QTest::addColumn<QString>("mass"); // of the one material added; null: prompt cancelled
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");
    // A single material covering the whole net is still refused on OK.
    QTest::newRow("one material") << "15000"
                                  << "BBok"
                                  << QString::fromUtf8(
                                         "Ekran służy do wprowadzania 2 lub więcej materiałów!")
                                  << 1;
    // The space makes the text unreadable: an error is shown, and a row is added with mass 0.
    QTest::newRow("unreadable mass counts as 0")
        << "15 000"
        << "" << QString::fromUtf8("Podano nieprawidłową wartość") << 1;
    // Cancelling the prompt adds no row and shows no error.
    QTest::newRow("cancelled mass adds nothing") << QString() << ""
                                                 << "" << 0;
    // With no row added, there is nothing selected to delete or fill.
    QTest::newRow("delete without a row")
        << QString() << "BBdelete" << QString::fromUtf8("Nie wybrano żadnego materiału!") << 0;
    QTest::newRow("fill without a row")
        << QString() << "BBfill" << QString::fromUtf8("Nie wybrano żadnego materiału!") << 0;
}

void TestMaterialTableWindow::refusals()
{
    QFETCH(QString, mass);
    QFETCH(QString, button);
    QFETCH(QString, error);
    QFETCH(int, rows);
    add("A", mass);
    // An empty button name means the test ends after adding.
    if (!button.isEmpty())
        click(button.toLatin1().constData());
    QCOMPARE(dialogs_.errors(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(dlg_->rows().size(), rows);
    // Only the unreadable-mass case matches here: its mass of 0 leaves all 15000 missing.
    if (rows == 1 && mass != "15000")
        QCOMPARE(label("Lmissing"), QStringLiteral("15000"));
    // None of the cases closes the dialog as accepted.
    QVERIFY(dlg_->result() != QDialog::Accepted);
}

QTEST_MAIN(TestMaterialTableWindow)
#include "tst_material_table_window.moc"
