// The "Wybierz" buttons of the weighing document: client (with the client's
// vehicles and drivers), carrier and material, and their refusal while the
// shared folder cannot be reached.
#include "gui/masterdata/ClientListWindow.h"
#include "gui/masterdata/MaterialListWindow.h"
#include "gui/weighing/WeighingDocumentDialog.h"

#include "support/gui/master_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Each test starts from a fresh fixture, built in init and torn down in cleanup, so a client or
// material picked in one test never leaks into the next.
class TestWeighingDocumentPickers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void client_offers_its_vehicles_and_drivers();
    void typed_driver_and_registration_are_kept();
    void cancel_or_no_client_leaves_the_registration();
    void single_weighing_takes_the_tare();
    void material_and_carrier();
    void refused_while_unreachable();

private:
    // Every test weighs 20000 at the same time and counter. The tare and price checks below rely
    // on that mass: 20000 − 7150 = 12850.
    void prepare(WeighingMode mode);
    // Must be called before the click that opens the client list. It selects the row whose first
    // column equals the code, then confirms with BBok.
    void pick_client(const QString &code);
    QLineEdit *edit(const char *name) { return child<QLineEdit>(dlg_.get(), name); }
    QComboBox *combo(const char *name) { return child<QComboBox>(dlg_.get(), name); }
    QPushButton *button(const char *name) { return child<QPushButton>(dlg_.get(), name); }

    std::unique_ptr<MasterFixture> f_;
    std::unique_ptr<ClientListWindow> clients_;
    std::unique_ptr<MaterialListWindow> materials_;
    // The dialog holds raw pointers to clients_ and materials_ through set_pickers, which fixes
    // the order in which cleanup releases them.
    std::unique_ptr<WeighingDocumentDialog> dlg_;
};

void TestWeighingDocumentPickers::init()
{
    f_ = std::make_unique<MasterFixture>();
    // The first rate, 23, is the one a material falls back to when its own rate is not in this
    // list.
    f_->dir.put("vat.txt", crlf({"23", "8", "zw."}));
    // Columns are name, address, short name, NIP, code, REGON, telephone. The assertions in
    // client_offers_its_vehicles_and_drivers read them in that order.
    f_->dir.put(
        "klient.txt",
        crlf({QString::fromUtf8("Żwirek Sp. z o.o.\tul. Kamienna 12\tŻWIREK\t6181234567\tK1\t"
                                "250123456\t62 555 12 34"),
              QStringLiteral("Trans\tul. Polna 7\tTR\t789\tK2\t634\t61 000")}));
    // The fifth column ties a vehicle to a client. K1 owns three vehicles and two distinct drivers
    // (Jan twice). K2 owns only PO 9 with Zenon.
    f_->dir.put("pojazdy.txt",
                crlf({"ABC12345\tJan\tx\tx\tK1\t\t\t\t", "PO 9\tZenon\tx\tx\tK2\t\t\t\t",
                      "AB12345\tPiotr\tx\tx\tK1\t\t\t\t", "ABD 777\tJan\tx\tx\tK1\t\t\t\t",
                      "XYZ 1234\tAnna\t\t\t\t\t\t\t"})); // learned without a client
    // Only ABD 777 has a stored tare, 7150, which single_weighing_takes_the_tare subtracts from
    // the mass.
    f_->dir.put("pojazdy_tara.txt", crlf({"ABD 777\t\t7150\t2026-12-01, 06:00:00"}));
    // Z1 carries rate 8, which is in vat.txt. P1 carries rate 7, which is not, so P1 exercises the
    // fallback.
    f_->dir.put("material.txt",
                crlf({QString::fromUtf8("Złom stalowy\t0\t0\tN\t1150.25\t8\t1242.27\tZ1\t1"),
                      "Piasek\t0\t0\tN\t10.00\t7\t10.70\tP1\t2"}));
    clients_ = std::make_unique<ClientListWindow>(f_->station, f_->dialogs, f_->platform);
    materials_ = std::make_unique<MaterialListWindow>(f_->station, f_->dialogs, f_->platform);
    dlg_ = std::make_unique<WeighingDocumentDialog>(f_->station, f_->dialogs);
    // Both list windows are built on the fixture's station, and the dialog uses them as its
    // "Wybierz" pickers.
    dlg_->set_pickers(clients_.get(), materials_.get());
}

void TestWeighingDocumentPickers::cleanup()
{
    // The dialog goes first because it still points at the two list windows, and the fixture goes
    // last because everything was built from it.
    dlg_.reset();
    materials_.reset();
    clients_.reset();
    f_.reset();
}

void TestWeighingDocumentPickers::prepare(WeighingMode mode)
{
    WeighingRequest r;
    r.mode = mode;
    r.weighing_time = "2026-12-12, 10:00:00";
    r.current_weight = 20000;
    r.document_counter = 3;
    dlg_->prepare(r);
}

void TestWeighingDocumentPickers::pick_client(const QString &code)
{
    when_shown<ClientListWindow>([code](ClientListWindow *w) {
        auto *list = child<QTableView>(w, "LVclient");
        list->selectRow(int(column(list, 0).indexOf(code)));
        child<QPushButton>(w, "BBok")->click();
    });
}

void TestWeighingDocumentPickers::client_offers_its_vehicles_and_drivers()
{
    prepare(WeighingMode::Initial);
    QVERIFY(button("BBclient")->isVisibleTo(dlg_.get()));
    pick_client("K1");
    button("BBclient")->click();
    QCOMPARE(edit("Eclient_code")->text(), QStringLiteral("K1"));
    QCOMPARE(edit("Eclient_shortname")->text(), QString::fromUtf8("ŻWIREK"));
    QCOMPARE(edit("Eclient_name")->text(), QString::fromUtf8("Żwirek Sp. z o.o."));
    QCOMPARE(edit("Eclient_address")->text(), QStringLiteral("ul. Kamienna 12"));
    // NIP and REGON from their own columns, never the telephone.
    QCOMPARE(edit("Eclient_nip")->text(), QStringLiteral("6181234567"));
    QCOMPARE(edit("Eclient_regon")->text(), QStringLiteral("250123456"));

    QComboBox *reg = combo("CBregistry");
    QStringList offered;
    for (int i = 0; i < reg->count(); ++i)
        offered << reg->itemText(i);
    // The file's "AB12345" and "ABC12345" are expected back as "AB 12345" and "ABC 12345", sorted.
    // XYZ 1234 (no client) and PO 9 (K2) are not offered.
    QCOMPARE(offered, (QStringList{"AB 12345", "ABC 12345", "ABD 777"}));
    QCOMPARE(reg->currentText(), QStringLiteral("ABD 777"));
    QComboBox *drivers = combo("CBkierowca");
    // Jan, listed on two K1 vehicles, is offered once, so there are two drivers with Piotr first.
    QCOMPARE(drivers->count(), 2);
    QCOMPARE(drivers->itemText(0), QStringLiteral("Piotr"));
    QCOMPARE(drivers->currentText(), QStringLiteral("Jan"));
    // Picking a client must not raise any message through the fixture's dialogs.
    QVERIFY(f_->dialogs.texts().isEmpty());
}

void TestWeighingDocumentPickers::typed_driver_and_registration_are_kept()
{
    prepare(WeighingMode::Initial);
    combo("CBkierowca")->setEditText("Ola");
    pick_client("K1");
    button("BBclient")->click();
    QCOMPARE(combo("CBkierowca")->currentText(), QStringLiteral("Ola"));
    // The typed "Ola" stays current and K1's two drivers are added beside it, giving three
    // entries.
    QCOMPARE(combo("CBkierowca")->count(), 3);

    // With a registration typed, the list of registrations is left alone.
    prepare(WeighingMode::Initial);
    combo("CBregistry")->setEditText("PZ 1");
    // Counted before picking K2, so the comparison below proves that no K2 vehicle was added.
    const int known = combo("CBregistry")->count();
    pick_client("K2");
    button("BBclient")->click();
    QCOMPARE(edit("Eclient_code")->text(), QStringLiteral("K2"));
    QCOMPARE(combo("CBregistry")->currentText(), QStringLiteral("PZ 1"));
    QCOMPARE(combo("CBregistry")->count(), known);
}

void TestWeighingDocumentPickers::cancel_or_no_client_leaves_the_registration()
{
    prepare(WeighingMode::Initial);
    when_shown<ClientListWindow>(
        [](ClientListWindow *w) { child<QPushButton>(w, "BBcancel")->click(); });
    button("BBclient")->click();
    QCOMPARE(combo("CBregistry")->currentText(), QString());
    // With nothing chosen and no client code, the dialog stays as prepared.
    QCOMPARE(edit("Eclient_code")->text(), QString());

    // Cancelled, but a client code is there: its vehicles are offered all the same.
    edit("Eclient_code")->setText("K2");
    when_shown<ClientListWindow>(
        [](ClientListWindow *w) { child<QPushButton>(w, "BBcancel")->click(); });
    button("BBclient")->click();
    // PO 9 and Zenon are K2's only vehicle and driver, taken from the typed code even though the
    // list was cancelled.
    QCOMPARE(combo("CBregistry")->currentText(), QStringLiteral("PO 9"));
    QCOMPARE(combo("CBkierowca")->currentText(), QStringLiteral("Zenon"));
}

void TestWeighingDocumentPickers::single_weighing_takes_the_tare()
{
    // Set before prepare so the single weighing looks up the stored tare of the chosen
    // registration.
    f_->station.settings.Automatyczna_tara_pojazdu = true;
    prepare(WeighingMode::Single);
    pick_client("K1");
    button("BBclient")->click();
    QCOMPARE(combo("CBregistry")->currentText(), QStringLiteral("ABD 777"));
    QCOMPARE(child<QLabel>(dlg_.get(), "Lmasaout2")->text(), QStringLiteral("7150"));
    // Net is the prepared mass minus the stored tare: 20000 − 7150 = 12850.
    QCOMPARE(child<QLabel>(dlg_.get(), "Lmasanetto2")->text(), QStringLiteral("12850"));
}

void TestWeighingDocumentPickers::material_and_carrier()
{
    prepare(WeighingMode::Single);
    when_shown<MaterialListWindow>([](MaterialListWindow *w) {
        auto *list = child<QTableView>(w, "LVmaterial");
        // The material list is searched by its third column, which holds the material code.
        list->selectRow(int(column(list, 2).indexOf("Z1")));
        child<QPushButton>(w, "BBok")->click();
    });
    button("BBmaterial")->click();
    QCOMPARE(edit("Ematerial_code")->text(), QStringLiteral("Z1"));
    QCOMPARE(edit("Ematerial_name")->text(), QString::fromUtf8("Złom stalowy"));
    QCOMPARE(edit("Eprice_net")->text(), QStringLiteral("1150.25"));
    QCOMPARE(combo("CBvat")->currentText(), QStringLiteral("8"));
    QCOMPARE(edit("Eprice_gross")->text(), QStringLiteral("1242.27"));
    // Mass 20000 against a tare of 0: net 20000 at 1150.25.
    QCOMPARE(child<QLabel>(dlg_.get(), "Ltotal_price_net")->text(), QStringLiteral("23005000.00"));

    // A rate the list does not hold gives the list's first rate.
    when_shown<MaterialListWindow>([](MaterialListWindow *w) {
        auto *list = child<QTableView>(w, "LVmaterial");
        list->selectRow(int(column(list, 2).indexOf("P1")));
        child<QPushButton>(w, "BBok")->click();
    });
    button("BBmaterial")->click();
    // Rate 7 is missing from vat.txt, so the first rate, 23, is used. Gross becomes 10.00 × 1.23 =
    // 12.30.
    QCOMPARE(combo("CBvat")->currentText(), QStringLiteral("23"));
    QCOMPARE(edit("Eprice_gross")->text(), QStringLiteral("12.30"));

    // The same client list serves as the carrier picker. K2's row fills the transport fields while
    // the client code stays empty.
    pick_client("K2");
    button("BBtransport")->click();
    QCOMPARE(edit("Etransport_name")->text(), QStringLiteral("Trans"));
    QCOMPARE(edit("Etransport_address")->text(), QStringLiteral("ul. Polna 7"));
    QCOMPARE(edit("Etransport_nip")->text(), QStringLiteral("789"));
    QCOMPARE(edit("Etransport_regon")->text(), QStringLiteral("634"));
    QCOMPARE(edit("Eclient_code")->text(), QString());
}

void TestWeighingDocumentPickers::refused_while_unreachable()
{
    prepare(WeighingMode::Initial);
    // Cleared after prepare, so only the picker buttons meet the unreachable folder.
    f_->station.folder_reachable = false;
    bool opened = false;
    for (const char *name : {"BBclient", "BBmaterial", "BBtransport"}) {
        // A picker that opened anyway is closed again so the test can end.
        QTimer::singleShot(0, [&opened] {
            // Runs from the zero-delay timer inside any modal loop a picker might open. It records
            // that the picker opened and closes it so the click can return.
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        button(name)->click();
        // Lets the queued timer fire even when no picker opened, so it cannot run during the next
        // button's click.
        QCoreApplication::processEvents();
    }
    QVERIFY(!opened);
    const QString refusal =
        QString::fromUtf8("Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!");
    // Each of the three buttons shows the refusal once, and none of them opens its picker.
    QCOMPARE(f_->dialogs.errors(), (QStringList{refusal, refusal, refusal}));
    QCOMPARE(edit("Eclient_code")->text(), QString());
}

QTEST_MAIN(TestWeighingDocumentPickers)
#include "tst_weighing_document_pickers.moc"
