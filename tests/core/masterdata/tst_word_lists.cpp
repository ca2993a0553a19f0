/*
 * Exercises the dictionary files, which hold one entry per line, and the VAT rate list, each in a
 * scratch folder emptied after tests. Results are compared both as returned lists and as the raw
 * bytes on disk, so the CRLF line endings and the single-byte encoding are fixed by these tests.
 */
#include "core/masterdata/word_lists.h"
#include "core/store/codepage.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestWordLists : public QObject
{
    Q_OBJECT

    ScratchFolder dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void cleanup() { dir.empty(); }

    void dictionary_add_and_remove()
    {
        const QString file = path("opakowanie.txt");
        QStringList loaded;
        // A missing file gives Result::Missing rather than a failure, and removing from it does
        // not create it.
        QCOMPARE(dictionary_load(file, &loaded).status, Result::Missing);
        QVERIFY(loaded.isEmpty());
        QVERIFY(dictionary_remove(file, "paleta").ok());
        QVERIFY(!QFile::exists(file));

        // An empty entry is not written, so no file appears.
        QVERIFY(dictionary_add(file, QString()).ok());
        QVERIFY(!QFile::exists(file));
        QVERIFY(dictionary_add(file, QStringLiteral("paleta")).ok());
        QVERIFY(dictionary_add(file, QStringLiteral("skrzynia żółta")).ok());
        // A repeated "paleta" is not added again, but "Paleta" is, because entries are compared
        // with case.
        QVERIFY(dictionary_add(file, QStringLiteral("paleta")).ok());
        QVERIFY(dictionary_add(file, QStringLiteral("Paleta")).ok());
        // CR and LF inside an entry each become a space, giving "big  bag", so one entry can never
        // split into two lines.
        QVERIFY(dictionary_add(file, QStringLiteral("big\r\nbag")).ok());
        QCOMPARE(file_bytes(file), QByteArray("paleta\r\nskrzynia \xbf\xf3\xb3ta\r\nPaleta\r\n"
                                              "big  bag\r\n"));

        // Loading skips the empty line but keeps "paleta\tstara" whole, tab included.
        put_bytes(file, file_bytes(file) + "\r\npaleta\tstara\r\n");
        QVERIFY(dictionary_load(file, &loaded).ok());
        QCOMPARE(loaded,
                 (QStringList{"paleta", "skrzynia żółta", "Paleta", "big  bag", "paleta\tstara"}));
        // Removing "paleta" also drops "paleta\tstara", since only the text before a tab is
        // compared. It keeps "Paleta" and the empty line.
        QVERIFY(dictionary_remove(file, QStringLiteral("paleta")).ok());
        QCOMPARE(file_bytes(file), QByteArray("skrzynia \xbf\xf3\xb3ta\r\nPaleta\r\nbig  bag\r\n"
                                              "\r\n"));
    }

    void vat_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QString>("fallback");
        // A rate is the text before a tab, and empty lines are skipped. The default is the first
        // line, "23"; when the first line is empty or the file is missing, the fallback is "zw.".
        QTest::newRow("rates") << QByteArray("23\r\n8\tobniżona\r\n\r\nzw.\r\n")
                               << QStringList{"23", "8", "zw."} << "23";
        QTest::newRow("first line empty") << QByteArray("\r\n23\r\n") << QStringList{"23"} << "zw.";
        QTest::newRow("missing file") << QByteArray("<missing>") << QStringList{} << "zw.";
    }
    void vat()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rates);
        QFETCH(QString, fallback);
        const QString file = path("vat.txt");
        if (content != "<missing>")
            put_bytes(file, content);
        QStringList read;
        // A missing file gives Missing here, yet vat_default still succeeds with the fallback.
        QCOMPARE(vat_rates(file, &read).status,
                 content == "<missing>" ? Result::Missing : Result::Done);
        QCOMPARE(read, rates);
        QString rate;
        QVERIFY(vat_default(file, &rate).ok());
        QCOMPARE(rate, fallback);
    }
};

QTEST_GUILESS_MAIN(TestWordLists)
#include "tst_word_lists.moc"
