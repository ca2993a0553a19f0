// An I/O module on Modbus TCP for the lane's tests: a real server the lane
// module talks to, whose inputs the test sets and whose coils it watches.
//   waga_modbus_server <port>
// Lines on stdin: "in <address> <0|1>" sets a discrete input, "unplug" drops
// the connection and stops listening (the module's cable pulled), "plug"
// listens again, "answer unit <n>" answers from now on as unit <n> whatever
// was asked (a gateway passing on another module's answers), "answer stale"
// with the transaction before the one asked, "answer garbage" with a header
// whose length no frame has, "answer right" as asked again, "quit" ends. On
// stdout: "ready" once listening, "plugged" after "plug", "answering" after
// "answer ...", and "coils <b0><b1>..." (8 coils) after every write.
//
// Qt's Modbus server answers; the test's client reaches it through a relay
// here that forges the answers' headers when told to, so the requests are
// read, and the answers built, by another implementation than the lane's.
#include <QCoreApplication>
#include <QModbusTcpServer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

enum class Answer
{
    Right,
    Unit,
    Stale,
    Garbage,
};

// How the relay passes the server's answers on.
struct Forgery
{
    Answer answer = Answer::Right;
    quint8 unit = 0;

    QByteArray apply(QByteArray frame) const
    {
        switch (answer) {
        case Answer::Right:
            break;
        case Answer::Unit:
            frame[6] = char(unit);
            break;
        case Answer::Stale: {
            const quint16 asked = quint16((quint8(frame[0]) << 8) | quint8(frame[1]));
            frame[0] = char(quint16(asked - 1) >> 8);
            frame[1] = char(quint16(asked - 1) & 0xFF);
            break;
        }
        case Answer::Garbage:
            frame[4] = frame[5] = '\0';
            break;
        }
        return frame;
    }
};

// One client's connection, relayed to the server.
void relay(QTcpSocket *client, quint16 server_port, const Forgery &forgery)
{
    auto *server = new QTcpSocket(client);
    auto *answers = new QByteArray;
    QObject::connect(client, &QObject::destroyed, [answers] { delete answers; });
    server->connectToHost(QHostAddress::LocalHost, server_port);
    QObject::connect(client, &QTcpSocket::readyRead, server,
                     [client, server] { server->write(client->readAll()); });
    QObject::connect(server, &QTcpSocket::readyRead, client, [client, server, answers, &forgery] {
        answers->append(server->readAll());
        while (answers->size() >= 6) {
            const int size = 6 + ((quint8(answers->at(4)) << 8) | quint8(answers->at(5)));
            if (answers->size() < size)
                break;
            client->write(forgery.apply(answers->left(size)));
            answers->remove(0, size);
        }
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->abort(); });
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
    server.setConnectionParameter(QModbusDevice::NetworkPortParameter, 0);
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
    // Qt's server listens on a port of its own choosing; its listener is
    // its child.
    const QTcpServer *inner = server.findChild<QTcpServer *>();
    if (!inner) {
        say("error no listener");
        return 1;
    }
    const quint16 server_port = inner->serverPort();

    Forgery forgery;
    QTcpServer front;
    QObject::connect(&front, &QTcpServer::newConnection, &front, [&] {
        while (QTcpSocket *client = front.nextPendingConnection()) {
            client->setParent(&front);
            relay(client, server_port, forgery);
        }
    });
    auto listen = [&] { return front.listen(QHostAddress::LocalHost, quint16(port)); };
    if (!listen()) {
        say("error " + front.errorString().toUtf8());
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
            else if (words.value(0) == "unplug") {
                front.close();
                for (QTcpSocket *client :
                     front.findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly))
                    client->abort();
            } else if (words.value(0) == "plug")
                say(listen() ? "plugged" : "error " + front.errorString().toUtf8());
            else if (words.value(0) == "answer" && words.size() >= 2) {
                if (words[1] == "unit" && words.size() == 3) {
                    forgery.answer = Answer::Unit;
                    forgery.unit = quint8(words[2].toInt());
                } else if (words[1] == "stale")
                    forgery.answer = Answer::Stale;
                else if (words[1] == "garbage")
                    forgery.answer = Answer::Garbage;
                else
                    forgery.answer = Answer::Right;
                say("answering");
            } else if (words.value(0) == "quit")
                app.quit();
        }
    });
    return app.exec();
}
