// What the editors of clients, materials and vehicles accept, in the order
// the operator meets the messages, and the gross price of a material.
#include "core/masterdata/master_forms.h"
#include "core/settings/messages.h"

#include <QtTest>

namespace {

// Expected for every form when the reachable flag is false; it is tested before any field, so even
// an empty code gives this message with focus None.
const QString kUnreachable =
    QString::fromUtf8("Błąd! Brak połączenia z serwerem! Proszę spróbować ponownie za chwilę!");
// Shared by the "0" and "-3" card rows: a negative code gets the same message as zero.
const QString kCardZero = QString::fromUtf8(
    "Kod dla czytnika kart musi być większy od 0 (kod 0 jest zarezerwowany dla pustego pojazdu).");
// Shared by the empty and "1a" card rows: an empty card code is not read as 0, unlike the empty
// masses.
const QString kCardNotNumber = QString::fromUtf8("Kod dla czytnika kart musi być liczbą.");

// A form that check_material accepts with the card reader on; each test changes one field of it,
// so only that field can be the cause of a message.
MaterialForm good_material()
{
    MaterialForm f;
    f.code = "12";
    f.name = "Piasek";
    f.price_net = "10";
    f.vat = "23";
    f.minimum = "100";
    f.stock = "2500";
    f.card_code = "1";
    return f;
}

} // namespace

// QtTest runs each slot named X once per newRow of X_data, and QFETCH reads that row's columns;
// the one MessageTable supplies the texts to every check.
class TestMasterForms : public QObject
{
    Q_OBJECT

    MessageTable messages;

private slots:
    // field names the form field the slot overwrites, reachable is passed to check_material, and
    // message and focus are what the check must return; the rows follow the order in which the
    // checks run.
    void material_checks_in_order_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("folder first") << "code"
                                      << "" << false << kUnreachable << int(MaterialField::None);
        QTest::newRow("no code") << "code"
                                 << "" << true
                                 << QString::fromUtf8("Kod materiału nie może być pusty!")
                                 << int(MaterialField::Code);
        QTest::newRow("no name") << "name"
                                 << "" << true
                                 << QString::fromUtf8("Nazwa materiału nie może być pusta!")
                                 << int(MaterialField::Name);
        // The slot writes this value to both minimum and stock, so "sto" must be reported for
        // minimum, which is checked first.
        QTest::newRow("minimum") << "minimum"
                                 << "sto" << true
                                 << QString::fromUtf8("Poziom minimalny w magazynie musi być "
                                                      "wartością liczbową!")
                                 << int(MaterialField::Minimum);
        QTest::newRow("stock") << "stock"
                               << "1.2.3" << true
                               << QString::fromUtf8("Stan magazynu musi być wartością liczbową!")
                               << int(MaterialField::Stock);
        QTest::newRow("price") << "price"
                               << "10zł" << true
                               << QString::fromUtf8("Cena musi być wartością liczbową!")
                               << int(MaterialField::PriceNet);
        // A price is no good below zero, and the operator is told so.
        QTest::newRow("negative price")
            << "price"
            << "-5" << true << QString::fromUtf8("Cena nie może być ujemna.")
            << int(MaterialField::PriceNet);
        // An empty price is refused as not numeric, while empty masses pass as 0 (the last row).
        QTest::newRow("empty price")
            << "price"
            << "" << true << QString::fromUtf8("Cena musi być wartością liczbową!")
            << int(MaterialField::PriceNet);
        QTest::newRow("empty card") << "card"
                                    << "" << true << kCardNotNumber << int(MaterialField::CardCode);
        QTest::newRow("card with letter")
            << "card"
            << "1a" << true << kCardNotNumber << int(MaterialField::CardCode);
        QTest::newRow("card zero") << "card"
                                   << "0" << true << kCardZero << int(MaterialField::CardCode);
        QTest::newRow("card negative") << "card"
                                       << "-3" << true << kCardZero << int(MaterialField::CardCode);
        // Minimum and stock both empty; the slot restores card and price for rows expecting no
        // message, so nothing else can fail.
        QTest::newRow("empty masses are 0") << "minimum"
                                            << "" << true << QString() << int(MaterialField::None);
    }
    void material_checks_in_order()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        QFETCH(int, focus);
        MaterialForm f = good_material();
        // minimum also sets stock, so the empty-minimum row leaves both masses empty.
        if (field == "code")
            f.code = value;
        else if (field == "name")
            f.name = value;
        else if (field == "minimum")
            f.minimum = f.stock = value;
        else if (field == "stock")
            f.stock = value;
        else if (field == "price")
            f.price_net = value;
        else if (field == "card")
            f.card_code = value;
        // Every later field is wrong too: only the first failure may show.
        if (field != "card") {
            // With the card reader on, card "0" is refused, and price "x" is not numeric; a check
            // running out of order would show one of these messages instead of the expected one.
            // Price rows keep their own value and spoil only the card.
            f.card_code = "0";
            if (field != "price")
                f.price_net = "x";
        }
        // A row expecting acceptance needs valid card and price again, or the spoiled values would
        // bring a message; the comma operator does both in one statement.
        if (message.isEmpty())
            f.card_code = "1", f.price_net = "10";
        // The true turns the card code check on; 3 is the same argument that gives the
        // three-decimal masses in accepted_material_is_rewritten.
        const MaterialCheck c = check_material(f, reachable, true, 3, messages);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.focus), focus);
    }

    // The demo folder has no card reader and its materials carry code 0.
    void card_code_is_not_checked_without_a_card_reader()
    {
        MaterialForm f = good_material();
        f.card_code = "0";
        // With the card reader flag false, code 0 passes and is stored as the number 0; the same
        // form with the flag true is refused.
        const MaterialCheck c = check_material(f, true, false, 3, messages);
        QVERIFY2(c.message.isEmpty(), qPrintable(c.message));
        QCOMPARE(c.material.card_code, 0);
        QVERIFY(!check_material(f, true, true, 3, messages).message.isEmpty());
    }

    // c.form holds the rewritten texts and c.material the numbers. A comma is read as a decimal
    // point, so "10,5" becomes "10.50" (two decimals) and "-12,25" becomes "-12.250" (three). An
    // empty minimum becomes "0.000", a negative stock is accepted, and "0009" loses its leading
    // zeros. The gross is 10.5 × 1.23 = 12.915, given as 12.92.
    void accepted_material_is_rewritten()
    {
        MaterialForm f = good_material();
        f.price_net = "10,5";
        f.minimum = "";
        f.stock = "-12,25";
        f.card_code = "0009";
        f.observed = true;
        const MaterialCheck c = check_material(f, true, true, 3, messages);
        QVERIFY(c.message.isEmpty());
        QCOMPARE(c.form.price_net, QStringLiteral("10.50"));
        QCOMPARE(c.form.minimum, QStringLiteral("0.000"));
        QCOMPARE(c.form.stock, QStringLiteral("-12.250"));
        QCOMPARE(c.form.card_code, QStringLiteral("9"));
        QCOMPARE(c.material.card_code, 9);
        QCOMPARE(c.material.price_gross, 12.92);
        QCOMPARE(c.material.stock, -12.25);
        QVERIFY(c.material.observed);
        // The stored line is name, minimum, stock, observed flag, net, VAT, gross, code and card
        // code, separated by tabs.
        QCOMPARE(material_line_format(c.material, 3),
                 QStringLiteral("Piasek\t0.000\t-12.250\tT\t10.50\t23\t12.92\t12\t9"));
    }

    // ok says a gross price was worked out; text is that price with two decimals, and refusal is
    // the message given when it was not.
    void gross_price_data()
    {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("refusal");
        // 10.00 × 1.23 = 12.30; the exempt rate "zw." leaves the gross equal to the net.
        QTest::newRow("23") << "10.00"
                            << "23" << true << "12.30"
                            << "";
        QTest::newRow("exempt") << "10.00"
                                << "zw." << true << "10.00"
                                << "";
        QTest::newRow("comma typed") << "10,00"
                                     << "23" << true << "12.30"
                                     << "";
        // The row expects the rate written with a point to give a gross equal to the net, and no
        // refusal.
        QTest::newRow("rate with a point") << "10"
                                           << "5.5" << true << "10.00"
                                           << "";
        // An empty net counts as 0 and is accepted.
        QTest::newRow("empty net") << ""
                                   << "8" << true << "0.00"
                                   << "";
        // A refused price has an empty text, so the field shows no stale gross.
        QTest::newRow("not a number")
            << "10x"
            << "23" << false << "" << QString::fromUtf8("Cena musi być wartością liczbową!");
        QTest::newRow("below zero")
            << "-5"
            << "23" << false << "" << QString::fromUtf8("Cena nie może być ujemna.");
        // The sign typed first is no price yet, and no mistake yet either.
        QTest::newRow("sign alone") << "-"
                                    << "23" << false << ""
                                    << "";
    }
    void gross_price()
    {
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(bool, ok);
        QFETCH(QString, gross);
        QFETCH(QString, refusal);
        // The :: prefix reaches the free function, which the slot's own name gross_price would
        // otherwise hide.
        const GrossPrice g = ::gross_price(net, vat, messages);
        QCOMPARE(g.ok, ok);
        QCOMPARE(g.text, gross);
        QCOMPARE(g.refusal, refusal);
    }

    // Dashes, spaces and a PL prefix are ignored before counting digits; a DE prefix with nine
    // digits is expected to be Valid.
    void nip_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<int>("check");
        QTest::newRow("none") << "" << int(NipCheck::Empty);
        QTest::newRow("digits") << "1234563218" << int(NipCheck::Valid);
        QTest::newRow("with dashes") << "123-456-32-18" << int(NipCheck::Valid);
        QTest::newRow("with PL and spaces") << "PL 123 456 32 18" << int(NipCheck::Valid);
        QTest::newRow("another country's") << "DE123456789" << int(NipCheck::Valid);
        // The first nine digits 123456321, weighted and summed, give 118, and 118 mod 11 is 8, so
        // only a last digit of 8 is accepted.
        QTest::newRow("check digit") << "1234563219" << int(NipCheck::WrongCheckDigit);
        // 123456789: the weighted sum leaves 10, which no digit can match.
        QTest::newRow("no check digit possible") << "1234567890" << int(NipCheck::WrongCheckDigit);
        // A letter or a wrong number of digits gives NotDigits, without any check digit test.
        QTest::newRow("a letter") << "12345a3218" << int(NipCheck::NotDigits);
        QTest::newRow("nine digits") << "123456321" << int(NipCheck::NotDigits);
        QTest::newRow("eleven digits") << "12345632180" << int(NipCheck::NotDigits);
    }
    void nip()
    {
        QFETCH(QString, nip);
        QFETCH(int, check);
        // The enum is compared as an int so QCOMPARE can print both values when they differ.
        QCOMPARE(int(check_nip(nip)), check);
    }

    // Each record copies the one before and adds one field, so each row fails at exactly the next
    // check in the order.
    void client_checks_in_order_data()
    {
        QTest::addColumn<client_record>("client");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        const client_record empty;
        client_record code_only;
        code_only.code = "7";
        client_record no_name = code_only;
        no_name.shortname = "AB";
        client_record whole = no_name;
        whole.name = "Firma";
        client_record bad_nip = whole;
        bad_nip.nip = "12-34";
        client_record doubtful_nip = whole;
        doubtful_nip.nip = "1234563219";
        QTest::newRow("folder first") << empty << false << kUnreachable << int(ClientField::None);
        QTest::newRow("code") << empty << true
                              << QString::fromUtf8("Kod kontrahenta nie może być pusty!")
                              << int(ClientField::Code);
        QTest::newRow("short name, as the message was written")
            << code_only << true
            << QString::fromUtf8("Nazwa sktócona kontrahenta nie może być pusta!")
            << int(ClientField::Shortname);
        QTest::newRow("name") << no_name << true
                              << QString::fromUtf8("Nazwa kontrahenta nie może być pusta!")
                              << int(ClientField::Name);
        // "12-34" keeps only four digits and is refused with the ten-digit message.
        QTest::newRow("NIP of too few digits")
            << bad_nip << true
            << QString::fromUtf8("NIP musi mieć 10 cyfr (mogą je dzielić kreski lub spacje)!")
            << int(ClientField::Nip);
        // A wrong check digit gives no message but still moves focus to the NIP field; that focus
        // alone sets it apart from the accepted record, whose focus is None.
        QTest::newRow("NIP's check digit: a question")
            << doubtful_nip << true << QString() << int(ClientField::Nip);
        QTest::newRow("accepted") << whole << true << QString() << int(ClientField::None);
    }
    void client_checks_in_order()
    {
        QFETCH(client_record, client);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        QFETCH(int, focus);
        const ClientCheck c = check_client(client, reachable, messages);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.focus), focus);
    }

    // Registry, then driver, then client are checked in turn; a client name without a code is
    // refused with focus on the code.
    void vehicle_checks_and_line()
    {
        VehicleForm v;
        QCOMPARE(check_vehicle(v, messages).message,
                 QString::fromUtf8("Numer rejestracyjny nie może być pusty!"));
        v.registry = "PO 1";
        QCOMPARE(int(check_vehicle(v, messages).focus), int(VehicleField::Driver));
        QCOMPARE(check_vehicle(v, messages).message,
                 QString::fromUtf8("Nazwisko kierowcy nie może być puste!"));
        v.driver = "Jan";
        v.client_name = "Firma"; // a name without a code is no client
        QCOMPARE(check_vehicle(v, messages).message,
                 QString::fromUtf8("Nazwa kontrahenta nie może być pusta!"));
        QCOMPARE(int(check_vehicle(v, messages).focus), int(VehicleField::ClientCode));
        v.client_code = "K1";
        QVERIFY(check_vehicle(v, messages).message.isEmpty());
        v.card = "0412";
        // The line has nine tab-separated fields: registry, driver, client name, address, client
        // code, three empty fields, then the card; "0412" keeps its leading zero as text.
        const QString line = vehicle_line(v);
        QCOMPARE(line, QStringLiteral("PO 1\tJan\tFirma\t\tK1\t\t\t\t0412"));
        // Parsing the line back must give a form equal to the one written.
        QCOMPARE(vehicle_form(line), v);
        // Capitals are made of Polish letters too, and digits and spaces are kept.
        QCOMPARE(registration_capitals(QString::fromUtf8("pka 12ąb")),
                 QString::fromUtf8("PKA 12ąB"));
    }
};

// The test runs without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestMasterForms)
#include "tst_master_forms.moc"
