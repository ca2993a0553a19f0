/*
 * Tests the weighing dialog TFwazenie against a scratch station folder. Each test starts with
 * fresh vat and vehicle files, a Station that points at that folder and reads a fixed clock, and a
 * new dialog. The test then calls prepare with a WeighingRequest in one of its modes before it
 * reads or drives any control. Final weighings also need the open weighing line in plac.txt, which
 * open_final writes first. ScriptedDialogs supplies typed answers and records every error and
 * message, so each test can check both the screen and the files written.
 */
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/weighing/TFwazenie.h"
#include "support/core/scratch_station.h"
#include "support/gui/scripted_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Encodes each line with cp1250_encode and ends it with CRLF, the form the station files are given
// in here.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += cp1250_encode(l) + "\r\n";
    return out;
}

} // namespace

class TestWazenie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void money_values();
    void impurity_percentage();
    void tare_above_first_mass();
    void registration_typing_and_escape();
    void final_keeps_operator_and_type();
    void ok_stores_and_cancel_does_not();
    void lists_in_list_order_and_zero_vat_without_a_vat_file();

private:
    // Aborts the run with qFatal when the name is not found, so a renamed control fails loudly
    // instead of crashing on a null pointer.
    template <typename T> T *child(const char *name)
    {
        T *w = dlg_->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    void open_final(double first, double current);

    std::unique_ptr<ScratchStation> st_;
    Station station_;
    ScriptedDialogs dialogs_;
    // Fixed at 2026-12-12 10:00. The year appears in document numbers such as "dw-17/2026", and
    // the date appears in nast_dok.txt.
    FixedClock clock_{make_datetime(2026, 12, 12, 10, 0, 0)};
    std::unique_ptr<TFwazenie> dlg_;
};

void TestWazenie::init()
{
    st_ = std::make_unique<ScratchStation>();
    // Three rates. Index 2, "zw.", is the one money_values switches to.
    st_->put("vat.txt", crlf({"23", "8", "zw."}));
    // ABC1 is shorter than 7 characters and is left out of the registration list. PKA12345 carries
    // driver Jan, client name Żwirek and client code 1.
    st_->put("pojazdy.txt", crlf({"PKA12345\tJan\tŻwirek\tKalisz\t1\t\tŻW\t",
                                  "PKB99999\tPiotr\t\t\t\t\t\t", "ABC1\tAdam\t\t\t\t\t\t"}));
    // A fresh Station, so a setting changed by one test, such as Typ_korekty_masy, does not reach
    // the next.
    station_ = Station{};
    station_.data = DataFolder::in_working_directory(st_->working_directory());
    station_.clock = &clock_;
    station_.settings.Masa_w_Mg = false;
    dialogs_.clear();
    dlg_ = std::make_unique<TFwazenie>(station_, dialogs_);
}

void TestWazenie::open_final(double first, double current)
{
    // Writes one open weighing for PKA12345 with document dw-1/2026, time in 08:00, operator Ola
    // and the first mass. The request below must name the same document, registration and time in.
    st_->put("plac.txt",
             crlf({"PKA12345\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t" +
                   mass_text(first, 0) + "\t0\t" + mass_text(first, 0) + "\t\t\tOla\t\t23"}));
    WeighingRequest r;
    r.mode = WeighingMode::Final;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = current;
    r.display_text = mass_text(current, 0);
    r.operator_name = "Kasia";
    r.open_weight_doc = "dw-1/2026";
    r.open_registry = "PKA12345";
    r.open_time_in = "2026-12-12, 08:00:00";
    dlg_->prepare(r);
}

void TestWazenie::money_values()
{
    // First mass 21000 and current mass 20000 give a net of 1000.
    open_final(21000, 20000);
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("1000"));
    // At the first rate, 23, gross is 12.4 × 1.23 = 15.252, shown as 15.25. Totals come from the
    // unrounded values: 12400.00 net, 2852.00 VAT and 15252.00 gross.
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "12.4");
    QCOMPARE(child<QLineEdit>("Eprice_gross")->text(), QStringLiteral("15.25"));
    QCOMPARE(text("Ltotal_price_net"), QStringLiteral("12400.00"));
    QCOMPARE(text("Ltotal_vat"), QStringLiteral("2852.00"));
    QCOMPARE(text("Ltotal_price_gross"), QStringLiteral("15252.00"));
    child<QComboBox>("CBvat")->setCurrentIndex(2); // "zw."
    QCOMPARE(text("Ltotal_vat"), QStringLiteral("0.00"));
    QCOMPARE(child<QLineEdit>("Eprice_gross")->text(), QStringLiteral("12.40"));
    // A price that does not read loses its last character and says why.
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "x");
    QCOMPARE(dialogs_.errors(), QStringList{"Cena musi być wartością liczbową!"});
    QCOMPARE(child<QLineEdit>("Eprice_net")->text(), QStringLiteral("12.4"));
}

void TestWazenie::impurity_percentage()
{
    station_.settings.Typ_korekty_masy = 1;
    // 20000 − 5000 = 15000 net. With Typ_korekty_masy 1 only the percentage is editable, and 2% of
    // 15000 is 300, leaving 14700.
    open_final(20000, 5000);
    QVERIFY(!child<QLineEdit>("Eweight_dirty")->isEnabled());
    QTest::keyClicks(child<QLineEdit>("Eweight_dirty_prc"), "2");
    QCOMPARE(child<QLineEdit>("Eweight_dirty")->text(), QStringLiteral("300"));
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("14700"));
    QCOMPARE(text("Lweight_type"), QStringLiteral("przyjęcie (rozładunek)"));
}

void TestWazenie::tare_above_first_mass()
{
    WeighingRequest r;
    r.mode = WeighingMode::Single;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 1000;
    r.document_counter = 17;
    // Single mode numbers the document from document_counter and the clock's year.
    dlg_->prepare(r);
    QCOMPARE(child<QLineEdit>("Eweight_doc")->text(), QStringLiteral("dw-17/2026"));
    dialogs_.answer_input("1200");
    // A typed tare of 1200 above the current mass of 1000 gives a net of 1000 − 1200 = −200.
    child<QPushButton>("BBtare")->click();
    QCOMPARE(text("Lmasaout2"), QStringLiteral("1200"));
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("-200"));
    QTest::keyClicks(child<QLineEdit>("Eprice_net"), "1");
    QCOMPARE(text("Lmasanetto2"), QStringLiteral("200"));
    dialogs_.answer_input("abc");
    // A tare that does not read is refused, and the previous 1200 stays.
    child<QPushButton>("BBtare")->click();
    QCOMPARE(dialogs_.errors(), QStringList{"Błędna wartość!"});
    QCOMPARE(text("Lmasaout2"), QStringLiteral("1200"));
}

void TestWazenie::registration_typing_and_escape()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    dlg_->show();
    dlg_->prepare(r);
    auto *reg = child<QComboBox>("CBregistry");
    // Registrations shorter than 7 characters are not offered.
    QCOMPARE(reg->count(), 2);
    // Typed text is turned to capitals, and the list narrows to matching registrations.
    QTest::keyClicks(reg->lineEdit(), "pka");
    QCOMPARE(reg->currentText(), QStringLiteral("PKA"));
    QCOMPARE(reg->count(), 1);
    QCOMPARE(reg->itemText(0), QStringLiteral("PKA12345"));
    // Escape clears the text and brings back the full list.
    QTest::keyClick(reg->lineEdit(), Qt::Key_Escape);
    QCOMPARE(reg->currentText(), QString());
    QCOMPARE(reg->count(), 2);
    // Leaving the field looks the vehicle up: driver and client follow.
    QTest::keyClicks(reg->lineEdit(), "pka12345");
    QTest::keyClick(reg->lineEdit(), Qt::Key_Return);
    QCOMPARE(child<QComboBox>("CBkierowca")->currentText(), QStringLiteral("Jan"));
    QCOMPARE(child<QLineEdit>("Eclient_name")->text(), QString::fromUtf8("Żwirek"));
    QCOMPARE(child<QLineEdit>("Eclient_code")->text(), QStringLiteral("1"));
}

void TestWazenie::final_keeps_operator_and_type()
{
    // Operator and time in come from plac.txt, not from the request (Kasia). With equal masses the
    // type shows "-".
    open_final(14200, 14200);
    QCOMPARE(text("Loperator"), QStringLiteral("Ola"));
    QCOMPARE(text("Lweight_type"), QStringLiteral("-"));
    QCOMPARE(text("Ltimein"), QStringLiteral("2026-12-12, 08:00:00"));
    QCOMPARE(text("Ltimeout"), QStringLiteral("2026-12-12, 10:00:00"));
    QCOMPARE(dlg_->form().operator_name, QStringLiteral("Ola"));
}

void TestWazenie::ok_stores_and_cancel_does_not()
{
    WeighingRequest r;
    r.mode = WeighingMode::Initial;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 30000;
    // The request's counter and the station's counter are set to the same 5.
    r.document_counter = station_.document_counter.next = 5;
    dlg_->prepare(r);
    dlg_->reject();
    QCOMPARE(dlg_->result(), int(QDialog::Rejected));
    QCOMPARE(st_->get("plac.txt"), QByteArray());
    dlg_->prepare(r);
    // The registration is stored in capitals together with the reserved number, as dw-5/2026.
    child<QComboBox>("CBregistry")->setEditText("wx 1");
    dlg_->accept();
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    QVERIFY(st_->get("plac.txt").startsWith("WX 1\tdw-5/2026\t"));
    // The number was taken on OK: the next document carries 6.
    QCOMPARE(st_->get("nast_dok.txt"), QByteArray("6\r\n2026-12-12\r\n"));
}

void TestWazenie::lists_in_list_order_and_zero_vat_without_a_vat_file()
{
    // Without the vat file the combo falls back to a single "0" entry.
    QFile::remove(st_->data_file("vat.txt"));
    // The box list sorts without regard to case.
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
    // section(16, 16) is the seventeenth tab field, where the VAT rate is stored, as in
    // open_final's line.
    QCOMPARE(QString::fromLatin1(st_->get("plac.txt")).section('\t', 16, 16), QStringLiteral("0"));
}

QTEST_MAIN(TestWazenie)
#include "tst_wazenie.moc"
