#include "core/settings/messages.h"
#include "core/store/store_error.h"
#include "core/store/text_file.h"

#include <QtTest>

// Problems found below the message table (the store layer) reach the
// operator in the table's words, so a translation covers them too.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void store_problems_are_worded_by_the_table()
    {
        MessageTable table;
        QVERIFY(MessageTable::keys().contains(QStringLiteral("M_STORE_DATA_BUSY")));
        const StoreError busy = StoreError::keyed("M_STORE_DATA_BUSY", {": PC2 (proces 7)"});
        QCOMPARE(table.text(busy), busy.text()); // the built-in text is the store's own
        QVERIFY(busy.text().startsWith(
            QStringLiteral("Folder danych jest zajęty przez inne stanowisko: PC2 (proces 7).")));

        table.set(QStringLiteral("M_STORE_DATA_BUSY"), QStringLiteral("Datenordner belegt%1."));
        QCOMPARE(table.text(busy), QStringLiteral("Datenordner belegt: PC2 (proces 7)."));
        table.set(QStringLiteral("M_STORE_WRITE_FAILED"), QStringLiteral("Schreibfehler%1!"));
        QCOMPARE(table.text(write_error("/d/plac.txt", "ENOSPC", 2)),
                 QStringLiteral("Schreibfehler (2)!"));
    }

    void every_key_once()
    {
        // A translation file lists the keys in this order; a key twice would
        // be offered twice and translated once.
        const QStringList keys = MessageTable::keys();
        QStringList seen;
        for (const QString &key : keys) {
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen << key;
        }
    }

    void a_line_keeps_its_place_and_unkeyed_text()
    {
        MessageTable table;
        StoreError line = StoreError::at_line("/d/202612.txt", 7, QStringLiteral("nieczytelny"));
        QCOMPARE(table.text(line), QStringLiteral("Plik „/d/202612.txt”, wiersz 7: nieczytelny"));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
