/*
 * Checks that net_settings_load reads the server and client settings from konfig_net.txt and falls
 * back to defaults for anything it cannot use: a missing file, a key outside its section, a port
 * that is not a number, or unreadable bytes.
 */
#include "core/settings/net_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestNetSettings : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void missing_file();
};

void TestNetSettings::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("server_dir");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("client2");
    QTest::newRow("backslash appended")
        << QByteArray("[Server]\r\nserver_dir=\\\\nas\\waga\r\nserver_port=3000\r\n")
        << "\\\\nas\\waga\\" << 3000 << "192.168.1.1";
    // Section and key names match without regard to case, spaces around the equals sign are
    // skipped and quotes are removed. A server folder already ending in a backslash gets no second
    // one.
    QTest::newRow("backslash kept")
        << QByteArray("[server]\r\nSERVER_DIR = "
                      "\"\\\\nas\\waga\\\"\r\n[Client]\r\nclient_address2=10.0.0.7\r\n")
        << "\\\\nas\\waga\\" << 2222 << "10.0.0.7";
    QTest::newRow("key outside its section")
        << QByteArray("server_port=9\r\n") << "\\\\serwer\\waga\\" << 2222 << "192.168.1.1";
    QTest::newRow("port not a number") << QByteArray("[Server]\r\nserver_port=abc\r\n")
                                       << "\\\\serwer\\waga\\" << 2222 << "192.168.1.1";
    // The explicit length of 11 keeps the bytes after the embedded zero byte, which a plain C
    // string would cut off.
    QTest::newRow("garbage") << QByteArray("\x00\xff[[[\r\n=\r\n\x01", 11) << "\\\\serwer\\waga\\"
                             << 2222 << "192.168.1.1";
}

void TestNetSettings::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, server_dir);
    QFETCH(int, port);
    QFETCH(QString, client2);
    QTemporaryDir dir;
    QFile f(dir.filePath("konfig_net.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const NetSettings s = net_settings_load(f.fileName());
    QCOMPARE(s.server_dir, server_dir);
    QCOMPARE(s.server_port, port);
    QCOMPARE(s.client_address2, client2);
    // file_present is set whenever the file exists, even when nothing in it was usable.
    QVERIFY(s.file_present);
}

void TestNetSettings::missing_file()
{
    QTemporaryDir dir;
    const NetSettings s = net_settings_load(dir.filePath("konfig_net.txt"));
    QVERIFY(!s.file_present);
    QCOMPARE(s.server_port, 2222);
    QCOMPARE(s.server_address, s.client_address1);
}

QTEST_GUILESS_MAIN(TestNetSettings)
#include "tst_net_settings.moc"
