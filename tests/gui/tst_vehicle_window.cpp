// The vehicles window and its editor on a scratch data folder: the file
// after each change, the client picked for a vehicle, the stored tares and
// the card controls.
#include "gui/app/EscapeGuard.h"
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/VehicleEditDialog.h"
#include "gui/masterdata/VehicleListWindow.h"

#include "support/gui/master_fixture.h"

#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

namespace {

// Nine tab-separated fields; the checks below read the first as registration, the second as
// driver, the fifth as client code and the ninth as card. kKowalskiOther shares registration and
// driver with kKowalski but has client K4, so it is a row of its own.
const QString kKowalski = QString::fromUtf8("PKA 123\tJan\tŻwirek\tKalisz\tK1\t618\tŻW\t250\t");
const QString kKowalskiOther = QString::fromUtf8("PKA 123\tJan\tBąk\tWrześnia\tK4\t\tBK\t\t77");
const QString kNowak = QStringLiteral("PO 555\tAdam\tNowak\tPoznan\tK2\t\tNO\t\t");

} // namespace

class TestVehicleWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void add_with_a_picked_client();
    void escape_asks_only_after_typing();
    void edit_and_delete_exact_lines();
    void tares_copy_and_print_question();
    void card_controls();

private:
    void open(const QStringList &lines);
    QTableView *list() { return child<QTableView>(w_.get(), "LVcar"); }
    QPushButton *button(const char *name) { return child<QPushButton>(w_.get(), name); }

    // Reset in cleanup in the reverse order of creation: the vehicles window keeps a plain pointer
    // to the client window, and both use the fixture's station and dialogs.
    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ClientListWindow> clients_;
    std::unique_ptr<VehicleListWindow> w_;
};

void TestVehicleWindow::init()
{
    f_ = std::make_unique<MasterFixture>();
    // Bąk i Syn comes first, so it is row 0 of the client list; its fourth field is empty and its
    // seventh holds a telephone. Żwirek is the client of kKowalski.
    f_->dir.put("klient.txt",
                crlf({QString::fromUtf8("Bąk i Syn\tul. Polna 7, Września\tBĄK\t\tK4\t634\t61 437"),
                      QString::fromUtf8("Żwirek\tKalisz\tŻW\t618\tK1\t250\t")}));
    clients_ = std::make_unique<ClientListWindow>(f_->station, f_->dialogs, f_->platform);
}

void TestVehicleWindow::cleanup()
{
    w_.reset();
    clients_.reset();
    f_.reset();
}

// The file is written before the window is built, so the window loads exactly these lines.
void TestVehicleWindow::open(const QStringList &lines)
{
    f_->dir.put("pojazdy.txt", crlf(lines));
    w_ = std::make_unique<VehicleListWindow>(f_->station, f_->dialogs, f_->platform);
    w_->set_client_picker(clients_.get());
    QVERIFY(show_active(w_.get()));
}

void TestVehicleWindow::add_with_a_picked_client()
{
    open({kNowak});
    // when_shown queues this handler for the next editor to appear, so it is set before the BBadd
    // click that opens the modal editor.
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        auto *reg = child<QLineEdit>(e, "Eregistry");
        QVERIFY(focused(reg));
        QCOMPARE(reg->text(), QString());
        // Capitals as the keys come, at an operator's pace, before the
        // field is left; Polish letters as typed.
        QTest::keyClicks(reg, "pz", Qt::NoModifier, 40);
        type_text(reg, QString::fromUtf8("ą"));
        QTest::keyClicks(reg, " 4711a", Qt::NoModifier, 40);
        // Typed letters come out as capitals, so pz gives PZ and 4711a gives 4711A, while the ą
        // entered through type_text stays lower case.
        QCOMPARE(reg->text(), QString::fromUtf8("PZą 4711A"));
        QVERIFY(reg->hasFocus());
        QTest::keyClick(reg, Qt::Key_Return); // leaves the field
        QCOMPARE(reg->text(), QString::fromUtf8("PZą 4711A"));
        type_text(child<QLineEdit>(e, "Edriver"), QString::fromUtf8("Łukasz"));
        // Handles the client list that BBclient below opens: row 0 is picked and its OK copies
        // that client into the editor.
        when_shown<ClientListWindow>([](ClientListWindow *c) {
            c->findChild<QTableView *>("LVclient")->selectRow(0); // Bąk i Syn
            child<QPushButton>(c, "BBok")->click();
        });
        child<QPushButton>(e, "BBclient")->click();
        // The client's telephone is no NIP: the NIP stays empty.
        QCOMPARE(child<QLineEdit>(e, "Eclient_nip")->text(), QString());
        // The REGON comes from the client's sixth field, 634.
        QCOMPARE(child<QLineEdit>(e, "Eclient_regon")->text(), QStringLiteral("634"));
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBadd")->click();
    const QString added =
        QString::fromUtf8("PZą 4711A\tŁukasz\tBąk i Syn\tul. Polna 7, Września\tK4\t\tBĄK\t634\t");
    // The new vehicle is appended after the existing line, in nine-field order with CRLF endings,
    // and becomes the selected row.
    QCOMPARE(f_->dir.get("pojazdy.txt"), crlf({kNowak, added}));
    QCOMPARE(w_->rows()[w_->selected_row()].line, added);
    QVERIFY(f_->dialogs.texts().isEmpty());

    // The editor's checks, in order; nothing is written while they fail.
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        auto *ok = child<QPushButton>(e, "BBok");
        ok->click();
        QVERIFY(focused(child<QLineEdit>(e, "Eregistry")));
        child<QLineEdit>(e, "Eregistry")->setText("X");
        ok->click();
        QVERIFY(focused(child<QLineEdit>(e, "Edriver")));
        child<QLineEdit>(e, "Edriver")->setText("Y");
        ok->click();
        QVERIFY(focused(child<QLineEdit>(e, "Eclient_code")));
        child<QPushButton>(e, "BBcancel")->click();
    });
    button("BBadd")->click();
    // One message per failed press, in the order the checks ran; the file is the same as after the
    // add.
    QCOMPARE(f_->dialogs.errors(), (QStringList{"Numer rejestracyjny nie może być pusty!",
                                                "Nazwisko kierowcy nie może być puste!",
                                                "Nazwa kontrahenta nie może być pusta!"}));
    QCOMPARE(f_->dir.get("pojazdy.txt"), crlf({kNowak, added}));
}

void TestVehicleWindow::edit_and_delete_exact_lines()
{
    const QString short_line = QStringLiteral("AB 1\tEwa"); // written by hand, two fields
    open({kKowalski, kNowak, kKowalski, kKowalskiOther, short_line});
    // The list orders rows by registration, not by file order, and shows the two-field line like
    // any other.
    QCOMPARE(column(list(), 0), (QStringList{"AB 1", "PKA 123", "PKA 123", "PKA 123", "PO 555"}));

    // A line of fewer than nine fields is found and replaced like any other.
    list()->selectRow(0);
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        QCOMPARE(child<QLineEdit>(e, "Edriver")->text(), QStringLiteral("Ewa"));
        QTest::keyClicks(child<QLineEdit>(e, "Ecard"), "55");
        child<QLineEdit>(e, "Eclient_code")->setText("K9");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    // The two-field line is rewritten in place with all nine fields: the typed client code fifth,
    // the card ninth, the rest empty.
    const QString mended = QStringLiteral("AB 1\tEwa\t\t\tK9\t\t\t\t55");
    QCOMPARE(f_->dir.get("pojazdy.txt"),
             crlf({kKowalski, kNowak, kKowalski, kKowalskiOther, mended}));

    // Two identical lines change together; the same vehicle with another
    // client is another row and stays.
    const int row = int(column(list(), 2).indexOf("K1"));
    // Column 2 holds the client code, so the first K1 row is one of the two identical kKowalski
    // lines.
    list()->selectRow(row);
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        retype(child<QLineEdit>(e, "Edriver"), "Jan Kowalski");
        child<QPushButton>(e, "BBok")->click();
    });
    button("BBedit")->click();
    // Both copies of kKowalski change and the edited one stays selected; kKowalskiOther, with
    // client K4, is untouched.
    const QString renamed = QString(kKowalski).replace("\tJan\t", "\tJan Kowalski\t");
    QCOMPARE(f_->dir.get("pojazdy.txt"), crlf({renamed, kNowak, renamed, kKowalskiOther, mended}));
    QCOMPARE(w_->rows()[w_->selected_row()].line, renamed);

    // A No is queued before the press; the question names registration, driver and client code,
    // and nothing is deleted.
    f_->dialogs.answer(Dialogs::Answer::No);
    button("BBdelete")->click();
    QCOMPARE(f_->dialogs.texts().last(),
             QString::fromUtf8("Czy napewno usunąć pojazd: PKA 123 / Jan Kowalski / K1 ?"));
    // Selects kKowalskiOther by its client code K4; with Yes only that line goes.
    list()->selectRow(int(column(list(), 2).indexOf("K4")));
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("pojazdy.txt"), crlf({renamed, kNowak, renamed, mended}));
    QVERIFY(f_->dialogs.errors().isEmpty());

    // Deleted at another station meanwhile: the file stays as it is.
    const QByteArray elsewhere = crlf({kNowak});
    // The file now holds only kNowak while the list still shows the old rows, so row 0, the mended
    // line, is no longer in it; the delete writes nothing, tells the operator, and the list is
    // reloaded to the one row left.
    f_->dir.put("pojazdy.txt", elsewhere);
    list()->selectRow(0);
    f_->dialogs.answer(Dialogs::Answer::Yes);
    button("BBdelete")->click();
    QCOMPARE(f_->dir.get("pojazdy.txt"), elsewhere);
    QVERIFY(f_->dialogs.texts().last().startsWith("Wskazany pojazd"));
    QCOMPARE(w_->row_count(), 1);
}

void TestVehicleWindow::tares_copy_and_print_question()
{
    // One decimal place: PO 555's tare of 7300.25 shows as 7300.3, and the first row shows 0.0.
    f_->station.settings.Ilosc_miejsc_dziesietnych = 1;
    f_->dir.put("pojazdy_tara.txt",
                crlf({"PKA 123\tPKA 99\t14200\t2026-11-30, 07:42:10", "PO 555\t\t\t",
                      "PO 555\t\t7300.25\t2026-12-01, 06:00:00"}));
    open({kKowalski, kNowak});
    QCOMPARE(column(list(), 8), (QStringList{"0.0", "7300.3"}));
    QCOMPARE(column(list(), 9), (QStringList{"", ""}));
    QCOMPARE(list()->model()->index(0, 8).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));

    child<QToolButton>(w_.get(), "SBcopy")->click();
    // Copied rows end in CRLF, giving four pieces with the second vehicle third; its cells follow
    // the list's columns, not the file's fields, and its tare is already rounded.
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[2], QStringLiteral("PO 555\tAdam\tK2\tNO\tNowak\tPoznan\t\t\t7300.3\t\t"));

    f_->dialogs.answer(Dialogs::Answer::No);
    // With No answered, the texts list holds only the question.
    child<QToolButton>(w_.get(), "SBprint")->click();
    QCOMPARE(f_->dialogs.texts(), QStringList{"Czy napewno drukować tabelę pojazdów?"});

    // The window reads the file again when shown; with the file gone it says so and shows no rows.
    QFile::remove(f_->dir.data_file("pojazdy.txt"));
    w_->hide();
    w_->show();
    QCOMPARE(f_->dialogs.texts().last(), QString::fromUtf8("Nie znaleziono pliku z pojazdami!"));
    QCOMPARE(w_->row_count(), 0);
}

void TestVehicleWindow::card_controls()
{
    open({kNowak});
    auto *toggle = child<QToolButton>(w_.get(), "SBsearch_card");
    // Hiding the card reader hides the search toggle and collapses the card column to zero width;
    // showing it gives the column 190 pixels.
    w_->set_card_reader_shown(false);
    QVERIFY(toggle->isHidden());
    QCOMPARE(list()->columnWidth(10), 0);
    w_->set_card_reader_shown(true);
    QVERIFY(!toggle->isHidden());
    QCOMPARE(list()->columnWidth(10), 190);

    // The search toggle tells the operator to present a card; this is the first and only text so
    // far.
    toggle->click();
    QCOMPARE(f_->dialogs.texts(), QStringList{"Naciśnij OK i zbliż kartę do czytnika, aby wyszukać "
                                              "pojazd który jest do niej przypisany."});
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        // The editor's read toggle starts released and, when pressed, shows its own card message,
        // checked once the editor is cancelled.
        auto *read = child<QToolButton>(e, "SBread_card");
        QVERIFY(!read->isChecked());
        read->click();
        child<QPushButton>(e, "BBcancel")->click();
    });
    button("BBedit")->click();
    QCOMPARE(f_->dialogs.texts().last(),
             QString::fromUtf8("Naciśnij OK i zbliż kartę do czytnika, aby ją odczytać."));
    // Showing the window again releases the search toggle.
    w_->hide();
    w_->show();
    QVERIFY(!toggle->isChecked());
    // An editor opened again starts with its toggle released.
    when_shown<VehicleEditDialog>([](VehicleEditDialog *e) {
        QVERIFY(!child<QToolButton>(e, "SBread_card")->isChecked());
        child<QPushButton>(e, "BBcancel")->click();
    });
    button("BBadd")->click();
}

QTEST_MAIN(TestVehicleWindow)
// Escape closes an untouched editor at once; typed work is thrown away
// only when the operator says so.
void TestVehicleWindow::escape_asks_only_after_typing()
{
    open({kNowak});
    bool closed = false;
    // An untouched editor closes on Escape without any question, as the empty texts list then
    // shows.
    when_shown<VehicleEditDialog>([&closed](VehicleEditDialog *e) {
        QTest::keyClick(child<QLineEdit>(e, "Eregistry"), Qt::Key_Escape);
        closed = !e->isVisible();
    });
    button("BBadd")->click();
    QVERIFY(closed);
    QVERIFY(f_->dialogs.texts().isEmpty());

    bool kept = false;
    // this is captured for the fixture's dialogs, whose answers are queued just before each
    // Escape: No keeps the editor and its text, shown as WX 1, and Yes closes it.
    when_shown<VehicleEditDialog>([this, &kept, &closed](VehicleEditDialog *e) {
        auto *reg = child<QLineEdit>(e, "Eregistry");
        type_text(reg, "wx 1");
        f_->dialogs.answer(Dialogs::Answer::No);
        QTest::keyClick(reg, Qt::Key_Escape);
        kept = e->isVisible() && reg->text() == "WX 1";
        f_->dialogs.answer(Dialogs::Answer::Yes);
        QTest::keyClick(reg, Qt::Key_Escape);
        closed = !e->isVisible();
    });
    button("BBadd")->click();
    QVERIFY(kept);
    QVERIFY(closed);
    // The question is asked once per Escape after typing, and the file keeps only kNowak.
    QCOMPARE(f_->dialogs.texts(), QStringList(2, EscapeGuard::question()));
    QCOMPARE(f_->dir.get("pojazdy.txt"), crlf({kNowak}));
}

#include "tst_vehicle_window.moc"
