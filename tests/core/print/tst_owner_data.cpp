// The owner's texts from the data folder.
#include "core/print/owner_data.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestOwnerData : public QObject
{
    Q_OBJECT
private slots:
    void read_from_data_folder_data();
    void read_from_data_folder();
    void shipped_example_is_complete();
};

// Each row pairs the raw bytes of the owner file with the five texts that loading it should give,
// in the order company, two address lines, place and REGON number.
void TestOwnerData::read_from_data_folder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("five lines, Windows-1250")
        << QByteArray("Kamienio\xB3om\r\nul. \xAFwirowa 1\r\n62-800 Kalisz\r\nKalisz\r\n123\r\n")
        << QStringList{"Kamieniołom", "ul. Żwirowa 1", "62-800 Kalisz", "Kalisz", "123"};
    // Spaces around a text are trimmed, an empty line still takes its slot, and the lines the file
    // lacks after the third come back empty.
    QTest::newRow("short file, blanks trimmed") << QByteArray("  Firma  \r\n\r\nul. Boczna\r\n")
                                                << QStringList{"Firma", "", "ul. Boczna", "", ""};
    // An empty byte array means no file is written at all, and loading must still succeed with
    // five empty texts.
    QTest::newRow("no file") << QByteArray() << QStringList{"", "", "", "", ""};
}

void TestOwnerData::read_from_data_folder()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    // The "dane" subfolder is made in the temporary working directory before a DataFolder is
    // resolved there, so the owner file has a folder to go into.
    QDir(dir.path()).mkdir("dane");
    const DataFolder data = DataFolder::in_working_directory(dir.path());
    if (!file.isEmpty())
        put_bytes(owner_data_path(data), file);
    // Every field starts as "x", so the comparison proves that loading overwrites each one, even
    // with an empty text when the file has no such line.
    OwnerData owner{"x", "x", "x", "x", "x"};
    // A missing file is not an error: loading still reports ok.
    QVERIFY(load_owner_data(data, &owner).ok());
    QFETCH(QStringList, texts);
    QCOMPARE((QStringList{owner.company, owner.address1, owner.address2, owner.place, owner.regon}),
             texts);
}

void TestOwnerData::shipped_example_is_complete()
{
    // Reads the example data kept in the source tree, so WAGA_SOURCE_DIR must be set in the test
    // environment.
    const DataFolder data =
        DataFolder::in_working_directory(qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data");
    OwnerData owner;
    QVERIFY(load_owner_data(data, &owner).ok());
    QCOMPARE(owner.company, QString::fromUtf8("Kamieniołom Przykładowy Sp. z o.o."));
    QVERIFY(!owner.address1.isEmpty() && !owner.address2.isEmpty() && !owner.place.isEmpty() &&
            !owner.regon.isEmpty());
    // The shipped file must also end its last line with CRLF.
    QVERIFY(file_bytes(owner_data_path(data)).endsWith("\r\n"));
}

QTEST_GUILESS_MAIN(TestOwnerData)
#include "tst_owner_data.moc"
