// An I/O module on Modbus TCP for the lane's tests: a real server the lane
// module talks to, whose inputs the test sets and whose coils it watches.
//   waga_modbus_server <port>
// Lines on stdin: "in <address> <0|1>" sets a discrete input, "unplug" drops
// the connection and stops listening (the module's cable pulled), "plug"
// listens again, "quit" ends. On stdout: "ready" once listening, "plugged"
// after "plug", and "coils <b0><b1>..." (8 coils) after every write.
#include <QCoreApplication>
#include <QModbusTcpServer>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int port = QByteArray(argv[1]).toInt();
    QModbusTcpServer server;
    QModbusDataUnitMap map;
    map.insert(QModbusDataUnit::Coils, {QModbusDataUnit::Coils, 0, 8});
    map.insert(QModbusDataUnit::DiscreteInputs, {QModbusDataUnit::DiscreteInputs, 0, 8});
    server.setMap(map);
    server.setServerAddress(1);
    server.setConnectionParameter(QModbusDevice::NetworkAddressParameter,
                                  QStringLiteral("127.0.0.1"));
    server.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QObject::connect(&server, &QModbusServer::dataWritten, &server,
                     [&server](QModbusDataUnit::RegisterType table, int, int) {
                         if (table != QModbusDataUnit::Coils)
                             return;
                         QByteArray line = "coils ";
                         for (int i = 0; i < 8; ++i) {
                             quint16 v = 0;
                             server.data(QModbusDataUnit::Coils, quint16(i), &v);
                             line += v ? '1' : '0';
                         }
                         say(line);
                     });
    if (!server.connectDevice()) {
        say("error " + server.errorString().toUtf8());
        return 1;
    }
    say("ready");

    QByteArray pending;
    QSocketNotifier in(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&in, &QSocketNotifier::activated, &app, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(nl).trimmed().split(' ');
            pending.remove(0, nl + 1);
            if (words.value(0) == "in" && words.size() == 3)
                server.setData(QModbusDataUnit::DiscreteInputs, quint16(words[1].toInt()),
                               quint16(words[2].toInt()));
            else if (words.value(0) == "unplug")
                server.disconnectDevice();
            else if (words.value(0) == "plug")
                say(server.connectDevice() ? "plugged" : "error " + server.errorString().toUtf8());
            else if (words.value(0) == "quit")
                app.quit();
        }
    });
    return app.exec();
}
