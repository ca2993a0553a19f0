// The clipboard texts and the table printouts of the clients, materials and
// vehicles windows.
#include "core/masterdata/master_copy.h"
#include "core/masterdata/master_tables.h"
#include "core/store/texts.h"

#include <QtTest>

namespace {

// Builds a row the way the list reader does: parse the line, work out the stock state, keep the
// line.
MaterialRow material(const QString &line)
{
    MaterialRow r;
    material_line_parse(line, &r.material);
    r.state = stock_state(r.material);
    r.line = line;
    return r;
}

ClientRow client(const QString &line)
{
    return {client_line_parse(line), line};
}

// Renders the printout to text; the fixed time makes the report date line predictable.
QStringList printed(const TableDescription &table, const QList<QStringList> &rows)
{
    QStringList out;
    for (const PrintoutLine &l : table_printout(table, rows, make_datetime(2026, 12, 12, 10, 0, 5)))
        out << printout_line_text(l);
    return out;
}

} // namespace

class TestMasterTexts : public QObject
{
    Q_OBJECT

    MessageTable messages;

private slots:
    // The separator changes only the decimal mark, in prices, masses and a rate such as 5,5; "zw."
    // stays as it is. The Info column is " <0 " below zero, " <n " at the minimum, and blank
    // otherwise.
    void material_copy_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("expected");
        const QString head =
            QString::fromUtf8("Info\tObserw.\tKod\tNazwa materiału\tCena netto\tVAT\t"
                              "Cena brutto\tNorma\tMagazyn\tKod czytn.\r\n");
        QTest::newRow("comma") << QChar(',')
                               << head + " <0 \tT\tP1\tPiasek\t10,00\t23\t12,30\t0,0\t-5,0\t7\r\n" +
                                      " <n \tN\tZ2\tŻwir\t5,50\tzw.\t5,50\t100,0\t100,0\t1\r\n" +
                                      "    \tN\tK3\tkruszywo\t1,25\t5,5\t1,25\t100,0\t101,0\t3\r\n";
        QTest::newRow("point") << QChar('.')
                               << head + " <0 \tT\tP1\tPiasek\t10.00\t23\t12.30\t0.0\t-5.0\t7\r\n" +
                                      " <n \tN\tZ2\tŻwir\t5.50\tzw.\t5.50\t100.0\t100.0\t1\r\n" +
                                      "    \tN\tK3\tkruszywo\t1.25\t5.5\t1.25\t100.0\t101.0\t3\r\n";
    }
    void material_copy()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, expected);
        const QList<MaterialRow> rows = {
            material("Piasek\t0\t-5\tT\t10\t23\t12.3\tP1\t7"),
            material(QString::fromUtf8("Żwir\t100\t100\tN\t5.5\tzw.\t5.5\tZ2\t1")),
            material("kruszywo\t100\t101\tN\t1.25\t5,5\t1.25\tK3\t3"),
        };
        QCOMPARE(materials_clipboard_text(rows, 1, separator), expected);
    }

    void client_and_vehicle_copies()
    {
        // From name, address, short name, NIP, code, REGON and phone, the copy writes code, short
        // name, name, address, phone, NIP and REGON.
        const QList<ClientRow> clients = {
            client(QString::fromUtf8("Żwirownia\tul. Długa 1\tŻW\t123\t4\t567\t62 555")),
        };
        QCOMPARE(clients_clipboard_text(clients),
                 QString::fromUtf8("Kod\tSkrót\tNazwa kontrahenta\tAdres kontrahenta\tTel./fax\t"
                                   "NIP\tRegon\r\n4\tŻW\tŻwirownia\tul. Długa 1\t62 555\t123\t567"
                                   "\r\n"));
        // The row is made of the stored line, the tare text and the tare time; the copy writes the
        // tare text exactly as given.
        VehicleRow v{QString::fromUtf8("PO 1\tJan\tŻwirownia\tDługa\t4\t123\tŻW\t567\tK9"),
                     "7000.5", "2026-01-01, 08:00:00"};
        QCOMPARE(vehicles_clipboard_text({v}),
                 QString::fromUtf8("Nr rej.\tKierowca\tKod kontrah.\tSkrót kontrah.\tKontrahent\t"
                                   "Adres kontrahenta\tNIP kontrahenta\tREGON kontrahenta\tTara\t"
                                   "Czas tarowania\tKarta czytnika\r\n") +
                     QString::fromUtf8("PO 1\tJan\t4\tŻW\tŻwirownia\tDługa\t123\t567\t7000.5\t"
                                       "2026-01-01, 08:00:00\tK9\r\n"));
        // An empty list still gives the header line.
        QCOMPARE(clients_clipboard_text({}).count("\r\n"), 1);
    }

    void clients_printout()
    {
        const TableDescription t = clients_table(messages);
        QCOMPARE(t.question, QString::fromUtf8("Czy napewno drukować tabelę kontrahentów?"));
        QCOMPARE(t.job_title, QString::fromUtf8("Baza kontrahentów "));
        QCOMPARE(t.font_size, 7);
        QVERIFY(!t.landscape);
        const QList<ClientRow> rows = {
            client(QString::fromUtf8("Przedsiębiorstwo Budowlane Żwirek Sp. z o.o. z Kalisza\t"
                                     "ul. Kamienna 12, 62-800 Kalisz\tŻWIREK-KALISZ-1234\t"
                                     "6181234567\t12345678\t250123456\t62 555")),
            client("B\tA\tS\t\t2\t\t"),
        };
        const QStringList lines = printed(t, clients_table_rows(rows));
        const QString m(5, ' ');
        QCOMPARE(lines[4], m + QString::fromUtf8("Baza kontrahentów"));
        QCOMPARE(lines[5],
                 m + QString::fromUtf8("Data sporządzenia raportu: 2026/12/12, 10:00.05"));
        QCOMPARE(lines[7], m + QString::fromUtf8(" Lp.  Kod    Skrót     Nazwa kontrahenta      "
                                                 "               Adres                             "
                                                 "    NIP           Regon        "));
        // Every cell cut to its width: the short name keeps 10 characters.
        QCOMPARE(lines[9],
                 m + QString::fromUtf8("   1  1234567ŻWIREK-KALPrzedsiębiorstwo Budowlane "
                                       "Żwirek Sp. ul. Kamienna 12, 62-800 Kalisz        "
                                       "6181234567    250123456    "));
        // Empty cells are padded to their widths: the name and address 38 characters each, the NIP
        // 14 and the REGON 13; the phone is not printed.
        QCOMPARE(lines[10], m + "   2  2      S         B" + QString(37, ' ') + "A" +
                                QString(37 + 14 + 13, ' '));
        QCOMPARE(lines[12], m + QStringLiteral("Koniec raportu."));
    }

    void materials_printout()
    {
        const TableDescription t = materials_table(messages);
        QCOMPARE(t.question, QString::fromUtf8("Czy napewno drukować tabelę materiałów?"));
        QCOMPARE(t.job_title, QString::fromUtf8("Baza materiałów "));
        QCOMPARE(t.page_title, QString::fromUtf8("Baza materiałów"));
        QCOMPARE(t.font_size, 8);
        const QList<MaterialRow> rows = {
            material("Piasek\t0\t-5\tT\t10\t23\t12.3\tKOD-BARDZO-DLUGI\t7"),
            material(
                QString::fromUtf8("Żwir płukany frakcji 8-16 mm z dostawą na budowę\t100\t100\t"
                                  "N\t1234567.5\tzw.\t1234567.5\tZ2\t1")),
            material("Glina\t0\t5\tN\t1\t8\t1.08\tG\t1"),
        };
        // The 0 prints the masses with no decimals, as "-5" and "100".
        const QStringList lines = printed(t, materials_table_rows(rows, 0));
        const QString m(5, ' ');
        QCOMPARE(lines[7], m + QString::fromUtf8(" Lp.  Info Obs. Kod       Nazwa materiału        "
                                                 "                 Cena netto  VAT Cena brutto     "
                                                 "Norma   Magazyn"));
        // The code is cut to 10 characters, "KOD-BARDZO", and the name is padded after it.
        QCOMPARE(lines[9], m + QString::fromUtf8("   1   <0   T   KOD-BARDZOPiasek                 "
                                                 "                      10.00   23       12.30     "
                                                 "    0        -5"));
        // The name is not cut: a long one pushes the rest of the line.
        QCOMPARE(lines[10], m + QString::fromUtf8("   2   <n   N   Z2        Żwir płukany frakcji "
                                                  "8-16 mm z dostawą na budowę  1234567.50  zw.  "
                                                  "1234567.50       100       100"));
        // Glina has stock 5 above minimum 0, so its Info cell is blank.
        QCOMPARE(lines[11].left(m.size() + 16), m + "   3        N   ");
    }

    void vehicles_printout()
    {
        const TableDescription t = vehicles_table(messages);
        QCOMPARE(t.question, QString::fromUtf8("Czy napewno drukować tabelę pojazdów?"));
        QCOMPARE(t.job_title, QString::fromUtf8("Baza pojazdów "));
        QCOMPARE(t.font_size, 7);
        // The row is built from the stored line, the tare text and the tare time.
        const VehicleRow v{QString::fromUtf8("PKA 123456\tJan Kowalski-Wiśniewski z Kalisza\t"
                                             "Przedsiębiorstwo Budowlane Żwirek Sp. z o.o.\t"
                                             "Adres\t1\tNIP\tŻWIREK\tREGON\tK"),
                           "14200.0", "2026-11-30, 07:42:10"};
        const QStringList lines = printed(t, vehicles_table_rows({v}));
        const QString m(5, ' ');
        QCOMPARE(lines[7],
                 m + QString::fromUtf8(" Lp.  Nr rej.  Kierowca              Kod kontrah. "
                                       "Skrót kontrah.  Nazwa kontrahenta                 "
                                       "      Tara Czas tarowania      "));
        // The registry is cut to 9 characters, "PKA 12345"; the driver and the name are cut to
        // their columns; the code "1" is padded to 13; the card is not printed.
        QCOMPARE(lines[9],
                 m + QString::fromUtf8("   1  PKA 12345Jan Kowalski-Wiśniewsk1            "
                                       "ŻWIREK          Przedsiębiorstwo Budowlane Żwirek "
                                       "Sp 14200.0 2026-11-30, 07:42:10"));
    }
};

// The test runs without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestMasterTexts)
#include "tst_master_texts.moc"
