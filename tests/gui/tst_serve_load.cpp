// `waga serve` on a site's year and beside working stations, run as the
// real program: its lists and totals are those of `waga report`, and while
// stations write it answers every request with a whole state of the folder.
#include "support/core/generated_weighing.h"
#include "support/core/scratch_station.h"
#include "support/core/serve_process.h"

#include <QJsonArray>
#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Splits the report text into lines, collapses each line's runs of whitespace and returns the
// words after the first "RAZEM:" label. If no line starts with that label, it returns an empty
// list, and the size check in year_equals_report then fails.
QList<QByteArray> report_totals(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "RAZEM:")
            return words.mid(1);
    }
    return {};
}

QString stress_program()
{
    // If WAGA_BINARY_DIR is unset, the path becomes "/tests/waga_stress", and the isExecutable
    // check at the start of answers_while_stations_write stops the test.
    return qEnvironmentVariable("WAGA_BINARY_DIR") + "/tests/waga_stress";
}

} // namespace

class ServeLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void year_equals_report_data();
    void year_equals_report();
    void answers_while_stations_write();

private:
    // The station and server are created on the first data row and kept for all later rows, so the
    // year is generated and the server started only once per run.
    std::unique_ptr<ScratchStation> year_;
    std::unique_ptr<ServeProcess> year_server_;
};

// Each row pairs a query string for the server with report options that express the same filter.
// The client and driver query values are the percent-encoded UTF-8 of the option text, so both
// sides must decode to the same value, trailing space included.
void ServeLoadTest::year_equals_report_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QStringList>("options");
    const QStringList year = {"from=2025-01-01", "to=2025-12-31"};
    const QStringList year_options = {"--from", "2025-01-01", "--to", "2025-12-31"};
    QTest::newRow("the year") << year << year_options;
    QTest::newRow("a quarter across months")
        << QStringList{"from=2025-02-14", "to=2025-05-13"}
        << QStringList{"--from", "2025-02-14", "--to", "2025-05-13"};
    QTest::newRow("client") << year + QStringList{"client=us%C5%82ug%20transportowych%2015%20"}
                            << year_options +
                                   QStringList{"--client",
                                               QString::fromUtf8("usług transportowych 15 ")};
    QTest::newRow("material, unloading")
        << year + QStringList{"material=nr%207", "kind=unloading"}
        << year_options + QStringList{"--material", "nr 7", "--kind", "unloading"};
    QTest::newRow("registration, loading")
        << year + QStringList{"registration=kr10042", "kind=loading"}
        << year_options + QStringList{"--registration", "kr10042", "--kind", "loading"};
    QTest::newRow("driver") << year + QStringList{"driver=%C5%BC%C3%B3%C5%82kiewski%2019"}
                            << year_options +
                                   QStringList{"--driver", QString::fromUtf8("żółkiewski 19")};
}

// A year of 120,000 weighings: every filter gives the report's rows (the
// CSV byte for byte, one request) and its totals row.
void ServeLoadTest::year_equals_report()
{
    QFETCH(QStringList, query);
    QFETCH(QStringList, options);
    if (!year_) {
        year_ = std::make_unique<ScratchStation>();
        // Written before any data or server exists, so the server and every `waga report` call
        // read the same settings.
        year_->put("konfig.ini", "Ilosc_miejsc_dziesietnych=0\r\n");
        QVERIFY(write_generated_year(DataFolder{year_->data_dir()}, 2025, 10000));
        year_server_ = std::make_unique<ServeProcess>();
        QVERIFY2(year_server_->start(year_->working_directory(), {"--rate", "10000"}),
                 year_server_->output().constData());
    }
    // For the first row this gives "?from=2025-01-01&to=2025-12-31".
    const QString q = "?" + query.join('&');
    int code = -1;
    const QByteArray csv =
        waga_report(year_->working_directory(), options + QStringList{"--format", "csv"}, &code);
    QCOMPARE(code, 0);
    const HttpAnswer api_csv = year_server_->get("/api/v1/weighings.csv" + q);
    QCOMPARE(api_csv.status, 200);
    QVERIFY(api_csv.body == csv); // tens of megabytes: no dump of them on a failure

    const QByteArray text = waga_report(year_->working_directory(), options, &code);
    QCOMPARE(code, 0);
    // limit=10 keeps the JSON body small, while total_count and totals still cover every matching
    // weighing.
    const QJsonObject body = year_server_->get("/api/v1/weighings" + q + "&limit=10").json();
    // The CSV has one header line plus one newline-ended line per weighing. For example, 3 rows
    // end in 4 newlines, giving a count of 3.
    QCOMPARE(body.value("total_count").toInt(), int(csv.count('\n')) - 1);
    // Guards against a filter that matches nothing, where both sides would agree trivially.
    QVERIFY(body.value("total_count").toInt() > 0);
    const QJsonObject t = body.value("totals").toObject();
    const QList<QByteArray> printed = report_totals(text);
    QCOMPARE(printed.size(), 5);
    // Masses are compared as integers, and the gross value with two decimals, to match the printed
    // totals word for word.
    const QList<QByteArray> served = {
        QByteArray::number(t.value("first_mass").toInteger()),
        QByteArray::number(t.value("second_mass").toInteger()),
        QByteArray::number(t.value("packaging_mass").toInteger()),
        QByteArray::number(t.value("net_mass").toInteger()),
        QByteArray::number(t.value("gross_value").toDouble(), 'f', 2),
    };
    QCOMPARE(served, printed);
}

// Stations store weighings in a shared folder while the server is asked
// again and again: every answer is a whole state (all lines readable, no
// weighing twice), and at the end the server's list is the report's.
void ServeLoadTest::answers_while_stations_write()
{
    QVERIFY2(QFileInfo(stress_program()).isExecutable(), "build the target waga_stress");
    QTemporaryDir dir;
    QProcess prepare;
    prepare.start(stress_program(), {"prepare", dir.path()});
    // `prepare` must finish within 30 seconds with exit code 0 before the config is written into
    // its dane folder.
    QVERIFY(prepare.waitForFinished(30000) && prepare.exitCode() == 0);
    QFile config(dir.filePath("dane/konfig.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("Ilosc_miejsc_dziesietnych=0\r\n");
    config.close();

    ServeProcess server;
    // The server starts before any station, so it sees the folder change under it from the first
    // request.
    QVERIFY2(server.start(dir.path(), {"--rate", "10000"}), server.output().constData());
    const int stations = 3;
    const int seconds = 8;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int s = 1; s <= stations; ++s) {
        auto p = std::make_unique<QProcess>();
        // Output is merged so that readAll after a failure shows both stdout and stderr of the
        // station.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(stress_program(),
                 {"run", dir.path(), QString::number(s), QString::number(seconds)});
        running.push_back(std::move(p));
    }
    const QDate today = QDate::currentDate();
    // The range reaches one day past today, so weighings dated today stay inside it.
    const QString range =
        QStringLiteral("from=%1&to=%2")
            .arg(today.addDays(-40).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate));
    int asked = 0;
    int most = 0;
    const auto all_ended = [&running] {
        return std::all_of(running.begin(), running.end(),
                           [](const auto &p) { return p->state() == QProcess::NotRunning; });
    };
    // Polls the server until every station process has exited; each round checks one list and one
    // yard answer.
    while (!all_ended()) {
        const HttpAnswer list = server.get("/api/v1/weighings?" + range + "&limit=1000");
        QCOMPARE(list.status, 200);
        const QJsonArray rows = list.json().value("weighings").toArray();
        QSet<QString> numbers, registrations;
        for (const QJsonValue &v : rows) {
            const QJsonObject row = v.toObject();
            // A number seen twice in one answer means the server read a state mixing old and new
            // lines.
            QVERIFY2(!numbers.contains(row.value("number").toString()),
                     qPrintable(row.value("number").toString()));
            numbers.insert(row.value("number").toString());
            registrations.insert(row.value("registration").toString());
        }
        // The check holds only if each weighing number in the listed rows carries its own
        // registration, so that equal set sizes are expected.
        QCOMPARE(registrations.size(), numbers.size());
        most = std::max(most, int(rows.size()));
        // The yard answer is only required to succeed.
        const HttpAnswer yard = server.get("/api/v1/yard?limit=1000");
        QCOMPARE(yard.status, 200);
        ++asked;
        // With no event loop running, the short wait lets each QProcess update its state. Without
        // it, all_ended could keep seeing running processes.
        for (auto &p : running)
            p->waitForFinished(1);
    }
    for (auto &p : running) {
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // On failure, prints the station's merged output.
        QVERIFY2(p->exitCode() == 0, p->readAll().constData());
    }
    qInfo("%d rounds asked while the stations wrote; up to %d finished weighings listed", asked,
          most);
    // Fails if the stations ended before a single round was asked.
    QVERIFY(asked > 0);

    int code = -1;
    const QByteArray csv = waga_report(dir.path(),
                                       {"--from", today.addDays(-40).toString(Qt::ISODate), "--to",
                                        today.addDays(1).toString(Qt::ISODate), "--format", "csv"},
                                       &code);
    QCOMPARE(code, 0);
    // Once writing has stopped, the server's CSV for the same range must equal the report's CSV
    // byte for byte.
    QCOMPARE(server.get("/api/v1/weighings.csv?" + range).body, csv);
}

// Runs the test with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ServeLoadTest)
#include "tst_serve_load.moc"
