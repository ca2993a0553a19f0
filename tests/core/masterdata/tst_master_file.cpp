/*
 * Tests the master-data text files in a scratch folder: parsing and writing client and material
 * lines, replace_lines rewriting or removing every line that matches a record, the next free code,
 * the search filter, adding to material stock, and the error text each failing rewrite step gives.
 * cleanup empties the folder after each test, so every test writes its own file first.
 */
#include "core/masterdata/master_file.h"
#include "core/masterdata/material_stock.h"
#include "core/store/codepage.h"
#include "core/store/text_file.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seven tab-separated fields with Polish letters; the fifth is the client code and the last the
// phone, as the parse checks below read them.
const QString kClientA =
    QStringLiteral("Przedsiębiorstwo Ściółka\tul. Łódzka 5\tŚCIÓŁKA\t1234567890\tK1\t12345\t"
                   "555-01");
const QString kClientB = QStringLiteral("Firma B\tul. Polna 1\tFB\t\tK2\t\t");

} // namespace

class TestMasterFile : public QObject
{
    Q_OBJECT

    ScratchFolder dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void cleanup() { dir.empty(); }

    // A short name of 19 characters is cut to 15 when parsed, and an edit writes the cut form back
    // into the file.
    void client_edit_writes_the_cut_short_name_back()
    {
        const QString long_short = QStringLiteral("ŚCIÓŁKA-ŁÓDŹ-POLSKA"); // 19 characters
        const QString line = QStringLiteral("Ściółka\tŁódź\t%1\t111\tK7\t222\t333").arg(long_short);
        const QString file = path("klient.txt");
        put_bytes(file, lines_bytes({kClientB, line}));

        const client_record target = client_line_parse(line);
        QCOMPARE(target.shortname, long_short.left(15));
        QCOMPARE(target.code, QStringLiteral("K7"));
        QCOMPARE(target.phone, QStringLiteral("333"));

        client_record edited = target;
        edited.phone = QStringLiteral("444");
        // The line is found by the values parsed from the file, so the longer short name on disk
        // still matches the cut one in target.
        const Result changed =
            replace_lines(file, client_match(target), client_line_format(edited));
        QVERIFY(changed.ok());
        QCOMPARE(changed.affected, 1);
        QCOMPARE(file_bytes(file),
                 lines_bytes({kClientB, QStringLiteral("Ściółka\tŁódź\t%1\t111\tK7\t222\t444")
                                            .arg(long_short.left(15))}));
    }

    void duplicate_lines_go_together()
    {
        // Two exact copies of client A are both removed (affected 2), while a line differing only
        // in phone stays, so the phone takes part in matching.
        const QString phone_differs = QString(kClientA).replace("555-01", "555-02");
        const QString file = path("klient.txt");
        put_bytes(file, lines_bytes({kClientA, kClientB, kClientA, phone_differs}));
        const LineMatch client_a = client_match(client_line_parse(kClientA));
        const Result removed = replace_lines(file, client_a, std::nullopt);
        QVERIFY(removed.ok());
        QCOMPARE(removed.affected, 2);
        QCOMPARE(file_bytes(file), lines_bytes({kClientB, phone_differs}));

        // Removed meanwhile by another station: nothing is there to change.
        const Result again = replace_lines(file, client_a, std::nullopt);
        QVERIFY(again.ok());
        QCOMPARE(again.affected, 0);
        QCOMPARE(file_bytes(file), lines_bytes({kClientB, phone_differs}));
        QCOMPARE(replace_lines(path("none.txt"), client_a, std::nullopt).status, Result::Missing);
    }

    void material_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("observed");
        QTest::addColumn<qint64>("card");
        // T marks the material as observed; the last field is the card code.
        QTest::newRow("as written") << "Piasek\t10\t250.5\tT\t12.50\t23\t15.38\tM1\t7" << true
                                    << 250.5 << true << qint64(7);
        // Decimal commas parse as numbers, and N gives not observed.
        QTest::newRow("commas") << "Piasek\t10\t250,5\tN\t12,50\tzw.\t12,50\tM1\t7" << true << 250.5
                                << false << qint64(7);
        // Only a capital T counts as observed.
        QTest::newRow("small t is no")
            << "Piasek\t10\t0\tt\t0\t23\t0\tM1\t1" << true << 0.0 << false << qint64(1);
        // A stock that is not a number makes the parse fail with a problem text, while name,
        // observed and card are still filled.
        QTest::newRow("stock not a number")
            << "Piasek\t10\tdużo\tT\t0\t23\t0\tM1\t1" << false << 0.0 << true << qint64(1);
        // A line with only a name fails, leaving the numbers at zero.
        QTest::newRow("short line") << "Piasek" << false << 0.0 << false << qint64(0);
    }
    void material_lines()
    {
        QFETCH(QString, line);
        QFETCH(bool, numbers);
        QFETCH(double, stock);
        QFETCH(bool, observed);
        QFETCH(qint64, card);
        m_record m;
        QString problem;
        QCOMPARE(material_line_parse(line, &m, &problem), numbers);
        QCOMPARE(problem.isEmpty(), numbers);
        QCOMPARE(m.name, QStringLiteral("Piasek"));
        QCOMPARE(m.stock, stock);
        QCOMPARE(m.observed, observed);
        QCOMPARE(m.card_code, card);
    }

    void material_line_format()
    {
        m_record m;
        m.name = QStringLiteral("Żwir płukany");
        m.min_stock = 1000;
        m.stock = -25.456;
        m.observed = true;
        m.price_net = 12.5;
        m.vat = QStringLiteral("23");
        m.price_gross = 15.375;
        m.code = QStringLiteral("M-0123456789ABCDEF");
        m.card_code = 42;
        // With 2 decimals the stock -25.456 is written -25.46 and the minimum 1000.00; the
        // 18-character code is cut to 15.
        QCOMPARE(::material_line_format(m, 2),
                 QStringLiteral("Żwir płukany\t1000.00\t-25.46\tT\t12.50\t23\t15.38\t"
                                "M-0123456789ABC\t42"));
        m_record back;
        // With 3 decimals the stock reads back exactly, and the code comes back in its
        // 15-character form.
        QVERIFY(material_line_parse(::material_line_format(m, 3), &back));
        QCOMPARE(back.code, m.code.left(15));
        QCOMPARE(back.stock, -25.456);
    }

    // The first two lines are written differently (10 and 10,0, 250.5 and 250,50, 7 and 07) but
    // are equal as numbers, so both go; the third differs in VAT and stays.
    void materials_compare_numbers_as_numbers()
    {
        const QString file = path("material.txt");
        put_bytes(file, lines_bytes({"Piasek\t10\t250.5\tT\t12.50\t23\t15.38\tM1\t7",
                                     "Piasek\t10,0\t250,50\tT\t12.5\t23\t15.380\tM1\t07",
                                     "Piasek\t10\t250.5\tT\t12.50\t8\t15.38\tM1\t7"}));
        m_record target;
        QVERIFY(material_line_parse("Piasek\t10\t250.5\tT\t12.50\t23\t15.38\tM1\t7", &target));
        const Result removed = replace_lines(file, material_match(target), std::nullopt);
        QVERIFY(removed.ok());
        QCOMPARE(removed.affected, 2);
        QCOMPARE(file_bytes(file), lines_bytes({"Piasek\t10\t250.5\tT\t12.50\t8\t15.38\tM1\t7"}));
    }

    // The next code is one above the greatest code made only of digits; lines with other codes are
    // skipped.
    void next_code_data()
    {
        QTest::addColumn<QStringList>("codes"); // field 8 of each line; null: no file
        QTest::addColumn<qint64>("next");
        // "A12" is skipped and "0009" counts as 9, so the result is 9 + 1 = 10.
        QTest::newRow("digits and others") << QStringList{"1", "7", "A12", "0009"} << qint64(10);
        QTest::newRow("no file") << QStringList() << qint64(1);
        QTest::newRow("empty file") << QStringList{} << qint64(1);
        QTest::newRow("blanks and signs ignored")
            << QStringList{" 5", "-3", "+4", "6 ", ""} << qint64(1);
        // An 11-digit code counts as 0, so the greatest is 3 and the result 4.
        QTest::newRow("too long counts 0") << QStringList{"3", "99999999999"} << qint64(4);
        // The result is 64-bit, so one past the greatest 32-bit code does not wrap.
        QTest::newRow("greatest 32-bit code") << QStringList{"2147483647"} << qint64(2147483648);
        QTest::newRow("order does not matter") << QStringList{"12", "3", "11"} << qint64(13);
    }
    void next_code()
    {
        QFETCH(QStringList, codes);
        QFETCH(qint64, next);
        const QString file = path("material.txt");
        // "no file" and "empty file" both have no codes; only the data tag tells them apart, and
        // for "no file" nothing is written.
        if (!QByteArray(QTest::currentDataTag()).startsWith("no file")) {
            QStringList lines;
            for (const QString &code : codes)
                lines.append(QStringLiteral("Materiał\t0\t0\tN\t0\t23\t0\t%1\t1").arg(code));
            put_bytes(file, lines_bytes(lines));
        }
        QCOMPARE(master_next_code(file, 8), next);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("match");
        QTest::newRow("no filter") << "" << true;
        QTest::newRow("capitals find small Polish letters") << "ŁÓDŹ" << true;
        QTest::newRow("any field") << "ŹRÓDLANA 5" << true;
        QTest::newRow("plain letters find Polish ones") << "LODZ" << true;
        QTest::newRow("marks typed or not, mixed") << "ZRÓDLANA" << true;
        QTest::newRow("other words are still not found") << "KRAKÓW" << false;
        QTest::newRow("across a tab") << "ŁÓDŹ\tK" << true;
    }
    // The searched line holds lower-case "łódź"; matching ignores case and Polish marks, runs over
    // the whole line, tab included, and an empty filter matches anything.
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, match);
        QCOMPARE(master_filter_match(QStringLiteral("Firma\tul. Źródlana 5, łódź\tK1"), filter),
                 match);
    }

    // Every row starts from the same five lines: two Piasek lines with 100 and "20,0", Piasek
    // płukany with 5, and two Żwir lines, the first with a stock that is not a number.
    void stock_add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("bad_line"); // 0: success
        const QString piasek = QStringLiteral("Piasek\t0\t%1\tN\t1.00\t23\t1.23\tM1\t1");
        const QString plukany = QStringLiteral("Piasek płukany\t0\t5\tN\t1.00\t23\t1.23\tM2\t2");
        const QString zwir = QStringLiteral("Żwir\t0\tdużo\tN\t1.00\t23\t1.23\tM3\t3");
        const QString zwir2 = QStringLiteral("Żwir\t0\t7\tN\t1.00\t23\t1.23\tM3\t3");
        // Each line of the exact name gets the amount: 100 + 14900 = 15000 and 20 + 14900 = 14920,
        // written with 0 decimals; Piasek płukany is another name and is untouched.
        QTest::newRow("every line of the name")
            << "Piasek" << 14900.0 << 0
            << QStringList{piasek.arg("15000"), plukany, piasek.arg("14920"), zwir, zwir2} << 0;
        QTest::newRow("a loading takes off")
            << "Piasek" << -14900.0 << 0
            << QStringList{piasek.arg("-14800"), plukany, piasek.arg("-14880"), zwir, zwir2} << 0;
        // With 3 decimals 5 + 0.125 is written 5.125, and lines of other names keep their text,
        // "20,0" included.
        QTest::newRow("mass decimals")
            << "Piasek płukany" << 0.125 << 3
            << QStringList{piasek.arg("100"), QString(plukany).replace("\t5\t", "\t5.125\t"),
                           piasek.arg("20,0"), zwir, zwir2}
            << 0;
        // Names are compared with their case, so "piasek" changes nothing, and that still counts
        // as done.
        QTest::newRow("unknown name")
            << "piasek" << 1.0 << 0
            << QStringList{piasek.arg("100"), plukany, piasek.arg("20,0"), zwir, zwir2} << 0;
        // The readable line of the name is left too: a retry must not add twice.
        QTest::newRow("stock not a number stops the whole change")
            << "Żwir" << 1.0 << 0
            << QStringList{piasek.arg("100"), plukany, piasek.arg("20,0"), zwir, zwir2} << 4;
    }
    void stock_add()
    {
        QFETCH(QString, name);
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QStringList, after);
        QFETCH(int, bad_line);
        const QString file = path("material.txt");
        put_bytes(file, lines_bytes({"Piasek\t0\t100\tN\t1.00\t23\t1.23\tM1\t1",
                                     "Piasek płukany\t0\t5\tN\t1.00\t23\t1.23\tM2\t2",
                                     "Piasek\t0\t20,0\tN\t1.00\t23\t1.23\tM1\t1",
                                     "Żwir\t0\tdużo\tN\t1.00\t23\t1.23\tM3\t3",
                                     "Żwir\t0\t7\tN\t1.00\t23\t1.23\tM3\t3"}));
        // The Żwir row expects the fourth line, whose stock is "dużo", to stop the whole change,
        // leaving the file byte for byte as it was.
        const Result added = material_stock_add(file, name, amount, decimals);
        QCOMPARE(added.status, bad_line ? Result::Failed : Result::Done);
        const StoreError &error = added.error;
        // The error's line number counts from 1, and its text names the file.
        QCOMPARE(error.line, bad_line);
        if (bad_line)
            QVERIFY2(error.text().contains(file), qPrintable(error.text()));
        QCOMPARE(file_bytes(file), lines_bytes(after));
    }

    // Adding to a missing file reports Missing and does not create the file.
    void stock_add_to_a_missing_file_writes_nothing()
    {
        QCOMPARE(material_stock_add(path("material.txt"), "Piasek", 1, 0).status, Result::Missing);
        QVERIFY(!QFile::exists(path("material.txt")));
    }

    // Each row expects the text write_error_text gives for that row's argument, for an edit or a
    // stock change failing either at the scratch file or at the rename.
    void failed_rewrites_report_their_step_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("lock_folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit, no scratch file") << false << true << write_error_text();
        QTest::newRow("edit, rename fails") << false << false << write_error_text(2);
        QTest::newRow("stock, no scratch file") << true << true << write_error_text(3);
        QTest::newRow("stock, rename fails") << true << false << write_error_text(4);
    }
    void failed_rewrites_report_their_step()
    {
        QFETCH(bool, stock);
        QFETCH(bool, lock_folder);
        QFETCH(QString, message);
        const QString file = path("material.txt");
        const QByteArray content = lines_bytes(
            {"Piasek\t0\t100\tN\t1.00\t23\t1.23\tM1\t1", "Żwir\t0\t5\tN\t0\t23\t0\tM3\t3"});
        put_bytes(file, content);
        StoreError error;
        {
            // Locking the folder as immutable stops the scratch file being created; making the
            // file append-only lets the scratch file be written but makes the rename fail.
            FileAttribute lock(lock_folder ? dir.path() : file,
                               lock_folder ? FS_IMMUTABLE_FL : FS_APPEND_FL);
            // Where the inode attribute cannot be set, the test is skipped rather than failed.
            if (!lock.ok)
                QSKIP("inode attributes are not available here");
            const Result changed = stock ? material_stock_add(file, "Piasek", 5, 0)
                                         : replace_lines(file, stock_match("Piasek"), std::nullopt);
            QVERIFY(changed.failed());
            error = changed.error;
        }
        QCOMPARE(error.text(), message);
        // After either failure the file keeps its old bytes.
        QCOMPARE(file_bytes(file), content);
        // Hidden files are listed too, so a scratch file left behind would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"material.txt"});
    }
};

QTEST_GUILESS_MAIN(TestMasterFile)
#include "tst_master_file.moc"
