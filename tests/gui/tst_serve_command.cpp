// `waga serve` run as the real program and asked over HTTP: what it refuses
// and how, and that its lists are the report's and the folder's.
#include "core/devices/weighing_pictures.h"
#include "core/mail/mail_outbox.h"
#include "core/store/data_folder.h"
#include "core/webhooks/webhook_state.h"

#include "support/core/report_data.h"
#include "support/core/scratch_station.h"
#include "support/core/serve_process.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// Two months of weighings (both kinds, singles, Polish letters), the
// portions of one visit, a vehicle on the yard and a picture.
void put_data(const ScratchStation &dir)
{
    // 40 weighings. i % 2 picks the month, and day, hour and minute follow from i. For example, i
    // = 3 gives dw-4/2026 on 4 December at 9:03, the weighing that picture_links_stay_inside and
    // times_carry_their_offset look for. i % 3 decides the kind: in 32000.25 + i and out 12000, or
    // in 11000 and out 30000.5.
    QList<w_record> november, december;
    for (int i = 0; i < 40; ++i) {
        const QDateTime t = make_datetime(2026, 11 + i % 2, 1 + i % 28, 6 + i % 12, i % 60);
        // Registrations cycle through seven values, PO 10000 to PO 10006. i % 7 == 3 holds for i =
        // 3, 10, 17, 24, 31 and 38, hence the count of 6 for "po 10003".
        w_record r = finished_weighing(QStringLiteral("dw-%1/2026").arg(i + 1),
                                       QStringLiteral("PO %1").arg(10000 + i % 7), t,
                                       i % 3 ? 32000.25 + i : 11000, i % 3 ? 12000 : 30000.5);
        // For i = 4, 13, 22 and 31 the entry time equals the exit time, giving the single
        // weighings.
        if (i % 9 == 4)
            r.time_in = r.time_out;
        // Odd i gives the long client name (20 rows), i % 4 != 0 gives "żwir płukany" (30 rows)
        // and i % 5 != 0 gives the first driver (32 rows). These are the counts the filter rows
        // expect.
        r.client_name = QString::fromUtf8(i % 2 ? "Żwirek i O'Neill, Sp. z o.o." : "Abc-Bud");
        r.material_name = QString::fromUtf8(i % 4 ? "żwir płukany" : "Piasek");
        r.driver = QString::fromUtf8(i % 5 ? "Łukasz Żółkiewski" : "Jan Nowak");
        r.price_gross = 46.74;
        // The value is the net mass in tonnes times the unit price.
        r.total_price_gross = r.weight_net / 1000 * 46.74;
        // Only rows with i % 4 == 0 carry a packaging mass of 20.
        r.weight_dirty = i % 4 ? w_record::kNone : 20;
        (t.date().month() == 11 ? november : december) << r;
    }
    dir.put("202611.txt", record_lines(november, 2));
    dir.put("202612.txt", record_lines(december, 2));
    // Two portions of December's first weighing (i = 1, dw-2/2026), meeting at 20000. The second
    // is "Żwir", which one_weighing expects as entry 1.
    w_record a = december.first(), b = december.first();
    a.weight_out = 20000;
    b.weight_in = 20000;
    b.material_name = QString::fromUtf8("Żwir");
    dir.put("202612_p.txt", record_lines({a, b}, 2));
    // This weighing's first time is moved into time_in and time_out is cleared, so it has no
    // second time and stands on the yard.
    w_record open =
        finished_weighing("dw-99/2026", "GD 77777", make_datetime(2026, 12, 30, 8), 15000, 0);
    open.time_in = open.time_out;
    open.time_out = QDateTime();
    open.client_name = QStringLiteral("Abc-Bud");
    dir.put("plac.txt", record_lines({open}, 2));
    // Two decimals, which is why the yard CSV shows 15000.00.
    dir.put("konfig.ini", "Ilosc_miejsc_dziesietnych=2\r\n");
    // One tab-separated client. The lists test expects its code K1, its short name ABC and its tax
    // id from this line.
    dir.put("klient.txt", "Abc-Bud\tul. Polna 1\tABC\t1234567890\tK1\t\t\r\n");
    const QString picture =
        picture_path(DataFolder{dir.data_dir()}, december.first().time_out,
                     december.first().weight_doc, PictureStage::Second, QStringLiteral("brama"));
    // The pictures folder may not exist yet, so it is created before writing.
    QDir().mkpath(QFileInfo(picture).path());
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These exact bytes are compared with the body the server returns for the picture.
    file.write("\xff\xd8picture\xff\xd9");
}

// The numbers of the text report's totals row, after "RAZEM:".
QList<double> report_totals(const QByteArray &text)
{
    // simplified() collapses each run of blanks, so the words split on single blanks.
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "RAZEM:") {
            QList<double> numbers;
            for (qsizetype i = 1; i < words.size(); ++i)
                numbers << words[i].toDouble();
            return numbers;
        }
    }
    // No totals row, as for a range with no weighings, gives an empty list.
    return {};
}

} // namespace

class ServeCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void tokens_file_refused_data();
    void tokens_file_refused();
    void tokens_file_lines_data();
    void tokens_file_lines();
    void too_many_requests();
    void tls_data();
    void tls();
    void tls_files_refused_data();
    void tls_files_refused();
    void weighings_equal_report_data();
    void weighings_equal_report();
    void pages_make_the_list();
    void one_weighing();
    void lists();
    void filters_as_clients_send_them_data();
    void filters_as_clients_send_them();
    void picture_links_stay_inside_data();
    void picture_links_stay_inside();
    void longest_range_served();
    void times_carry_their_offset();
    void changed_since_data();
    void changed_since();
    void webhook_states();

private:
    // One station and server are shared by the tests that need no options of their own. Tests with
    // other options start their own.
    ScratchStation station_;
    ServeProcess server_;
};

void ServeCommandTest::initTestCase()
{
    // The site's zone, for the offsets of the times (the server inherits it).
    qputenv("TZ", "Europe/Warsaw");
    put_data(station_);
    // The test asks faster than a client may; the limit has a case of its own.
    QVERIFY2(server_.start(station_.working_directory(), {"--rate", "10000"}),
             server_.output().constData());
}

// Every refusal is a 4xx with a JSON error that says what was wrong.
void ServeCommandTest::refused_data()
{
    // Each row gives a path, a token (empty: none), the expected status and a fragment the error
    // text must contain.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("names");
    const QByteArray good = ServeProcess::kToken;
    QTest::newRow("no token") << "/api/v1/weighings" << QByteArray() << 401 << "token";
    QTest::newRow("wrong token") << "/api/v1/weighings" << QByteArray("k3Jx9-test-token-0123456780")
                                 << 401 << "token";
    // Without a token even an unknown path is 401, not 404, and so is a CSV path.
    QTest::newRow("no token, no such path") << "/api/v1/nothing" << QByteArray() << 401 << "token";
    QTest::newRow("no token, csv") << "/api/v1/clients.csv" << QByteArray() << 401 << "token";
    QTest::newRow("month 13") << "/api/v1/weighings?from=2026-13-01" << good << 400 << "'from'";
    QTest::newRow("date as words") << "/api/v1/weighings?to=yesterday" << good << 400 << "'to'";
    QTest::newRow("range backwards")
        << "/api/v1/weighings?from=2026-12-02&to=2026-12-01" << good << 400 << "'from'";
    QTest::newRow("kind") << "/api/v1/weighings?kind=sideways" << good << 400 << "'kind'";
    QTest::newRow("limit 0") << "/api/v1/weighings?limit=0" << good << 400 << "'limit'";
    QTest::newRow("offset negative") << "/api/v1/clients?offset=-1" << good << 400 << "'offset'";
    QTest::newRow("misspelt filter") << "/api/v1/weighings?cilent=ABC" << good << 400 << "'cilent'";
    // A parameter given twice is refused, even one the server knows.
    QTest::newRow("twice") << "/api/v1/weighings?client=A&client=B" << good << 400 << "'client'";
    QTest::newRow("format") << "/api/v1/yard?format=xml" << good << 400 << "'format'";
    QTest::newRow("not an id") << "/api/v1/weighings/@@@" << good << 400 << "id";
    QTest::newRow("no such path") << "/api/v1/nothing" << good << 404 << "no such";
    // One request reads a bounded number of months, and says the bound.
    QTest::newRow("the whole calendar")
        << "/api/v1/weighings?from=0001-01-01&to=9999-12-31" << good << 400 << "at most 120 months";
    // December 2016 through December 2026 is 1 + 120 = 121 months, one over. longest_range_served
    // shows that 120 is accepted.
    QTest::newRow("121 months") << "/api/v1/weighings.csv?from=2016-12-01&to=2026-12-31" << good
                                << 400 << "at most 120 months";
}

void ServeCommandTest::refused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    QFETCH(QString, names);
    const HttpAnswer a = server_.get(path, token);
    QCOMPARE(a.status, status);
    // The content type is checked for every row, so refusals answer in JSON whatever the route.
    QCOMPARE(a.content_type, QByteArray("application/json"));
    const QString error = a.json().value("error").toString();
    QVERIFY2(error.contains(names), qPrintable(error));
}

// A tokens file others may read is refused as ssh refuses such a key, and
// so is one without a token fit to use.
void ServeCommandTest::tokens_file_refused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("names");
    // Read and write for the owner only, the rights every row starts from.
    const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
    QTest::newRow("readable by all")
        << QByteArray("k3Jx9-test-token-0123456789\n")
        << int(owner | QFile::ReadGroup | QFile::ReadOther) << "chmod 600";
    QTest::newRow("readable by group") << QByteArray("k3Jx9-test-token-0123456789\n")
                                       << int(owner | QFile::ReadGroup) << "chmod 600";
    QTest::newRow("writable by others") << QByteArray("k3Jx9-test-token-0123456789\n")
                                        << int(owner | QFile::WriteOther) << "chmod 600";
    // Rows refused for their content rather than their rights. Each gives a fragment of the
    // message the server prints on exit.
    QTest::newRow("no token") << QByteArray("# none yet\n\n") << owner << "klucza";
    QTest::newRow("short token") << QByteArray("abc123 office\n") << owner << "krótszy";
    QTest::newRow("token with a control character")
        << QByteArray("k3Jx9-test-token-0123456789\x01 office\n") << owner << "nagłówku";
    QTest::newRow("token with a letter no header carries")
        << QByteArray("k3Jx9-test-tokeń-0123456789 office\n") << owner << "nagłówku";
}

// The token ends at the first blank or tab; the name after any run of them
// is the name, blanks and all.
void ServeCommandTest::tokens_file_lines_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray token = ServeProcess::kToken;
    QTest::newRow("tab") << token + "\tbiuro\n";
    QTest::newRow("several blanks") << token + "    biuro\n";
    QTest::newRow("blanks and tabs") << token + " \t biuro\n";
    QTest::newRow("tab, a name with blanks") << token + "\tJan Kowalski\n";
    // The CR of a CR LF line end is not taken into the token.
    QTest::newRow("CR LF, no name") << token + "\r\n";
}

void ServeCommandTest::tokens_file_lines()
{
    QFETCH(QByteArray, line);
    ScratchStation station;
    const QString path = QDir(station.working_directory()).filePath("tokens");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A comment line comes first, so the token line follows it.
    file.write("# the office\n" + line);
    file.close();
    // Owner-only rights, so the file passes the check that tokens_file_refused covers.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ServeProcess server;
    QVERIFY2(server.start_with(station.working_directory(), {"--tokens", path}),
             server.output().constData());
    // 200 shows the line's token was read and accepted.
    QCOMPARE(server.get("/api/v1/clients").status, 200);
}

void ServeCommandTest::tokens_file_refused()
{
    QFETCH(QByteArray, content);
    QFETCH(int, permissions);
    QFETCH(QString, names);
    ScratchStation station;
    const QString path = QDir(station.working_directory()).filePath("tokens");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The permissions come from the row, so each case can fail the rights check or not.
    QVERIFY(file.setPermissions(QFile::Permissions(permissions)));
    ServeProcess server;
    // The server must refuse to start, exit with code 1 and name the problem in its output.
    QVERIFY(!server.start_with(station.working_directory(), {"--tokens", path}));
    QCOMPARE(server.process().exitCode(), 1);
    const QString said = QString::fromUtf8(server.output());
    QVERIFY2(said.contains(names), qPrintable(said));
}

// A client past its rate is told to wait; the count is its own.
void ServeCommandTest::too_many_requests()
{
    // A station and server of its own with a rate of 1. The shared server's allowance is neither
    // used up nor relevant here.
    ScratchStation station;
    put_data(station);
    ServeProcess server;
    QVERIFY2(server.start(station.working_directory(), {"--rate", "1"}),
             server.output().constData());
    QCOMPARE(server.get("/api/v1/clients").status, 200);
    bool refused = false;
    // The bucket allows a burst of twice the rate, and an answer's time is
    // charged too (a slow machine's answer may cost two): within a few more
    // at once, one is past it.
    for (int i = 0; i < 4 && !refused; ++i) {
        const HttpAnswer a = server.get("/api/v1/clients");
        if (a.status == 429) {
            refused = true;
            // Retry-After says how many whole seconds to wait, at least one.
            QVERIFY(a.retry_after.toInt() >= 1);
            QVERIFY(!a.json().value("error").toString().isEmpty());
        }
    }
    QVERIFY(refused);
}

namespace {

// A key (of `algorithm`) and a certificate of it, made for the run; the
// key's file for its owner alone.
bool make_certificate(const QString &dir, const QStringList &algorithm, const QString &name)
{
    const QString key = QDir(dir).filePath(name + ".key");
    QProcess openssl;
    openssl.start("openssl", QStringList{"req", "-x509"} + algorithm +
                                 QStringList{"-nodes", "-keyout", key, "-out",
                                             QDir(dir).filePath(name + ".crt"), "-days", "1",
                                             "-subj", "/CN=127.0.0.1"});
    // False if openssl does not finish within 60 s, fails, or the key's rights cannot be set to
    // owner-only.
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0 &&
           QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// With a certificate and key the server speaks HTTPS only, with a key of
// each kind a site may have.
void ServeCommandTest::tls_data()
{
    QTest::addColumn<QStringList>("algorithm");
    QTest::newRow("RSA") << QStringList{"-newkey", "rsa:2048"};
    QTest::newRow("EC") << QStringList{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
    QTest::newRow("Ed25519") << QStringList{"-newkey", "ed25519"};
}

void ServeCommandTest::tls()
{
    QFETCH(QStringList, algorithm);
    ScratchStation station;
    put_data(station);
    const QDir dir(station.working_directory());
    QVERIFY(make_certificate(dir.path(), algorithm, "site"));
    ServeProcess server;
    QVERIFY2(server.start(dir.path(),
                          {"--cert", dir.filePath("site.crt"), "--key", dir.filePath("site.key")}),
             server.output().constData());
    // With a certificate and key given, the server reports https as its scheme.
    QCOMPARE(server.scheme(), QStringLiteral("https"));
    const HttpAnswer a = server.get("/api/v1/clients");
    QCOMPARE(a.status, 200);
    // The one client of klient.txt, read over TLS.
    QCOMPARE(a.json().value("total_count").toInt(), 1);
    // A token that is not accepted is still refused with 401 over TLS.
    QCOMPARE(server.get("/api/v1/clients", "k3Jx9-test-token-0123456780").status, 401);
}

// A certificate and key that could not serve are refused at the start,
// with what is wrong, not at a client's first handshake.
void ServeCommandTest::tls_files_refused_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("names");
    const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
    // Each row names the certificate and key file to pass, the rights set on that key file and the
    // expected message fragment.
    QTest::newRow("key of another certificate")
        << "site.crt"
        << "other.key" << owner << "nie należy do certyfikatu";
    QTest::newRow("key readable by group")
        << "site.crt"
        << "site.key" << int(owner | QFile::ReadGroup) << "chmod 600";
    QTest::newRow("key readable by all")
        << "site.crt"
        << "site.key" << int(owner | QFile::ReadOther) << "chmod 600";
    QTest::newRow("key with a pass phrase") << "site.crt"
                                            << "locked.key" << owner << "bez hasła";
    QTest::newRow("certificate as key") << "site.crt"
                                        << "site.crt" << owner << "klucza";
    QTest::newRow("key as certificate") << "site.key"
                                        << "site.key" << owner << "certyfikatu";
}

void ServeCommandTest::tls_files_refused()
{
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(int, permissions);
    QFETCH(QString, names);
    ScratchStation station;
    put_data(station);
    const QDir dir(station.working_directory());
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
    QVERIFY(make_certificate(dir.path(), ec, "site"));
    QVERIFY(make_certificate(dir.path(), ec, "other"));
    QProcess openssl;
    // locked.key is site.key re-encrypted with AES-256 under a pass phrase, for the "key with a
    // pass phrase" row.
    openssl.start("openssl", {"pkey", "-in", dir.filePath("site.key"), "-out",
                              dir.filePath("locked.key"), "-aes256", "-passout", "pass:sekret"});
    QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    // Rights are set on whichever file the row passes as the key. For "certificate as key" that is
    // site.crt.
    QVERIFY(QFile::setPermissions(dir.filePath(key), QFile::Permissions(permissions)));
    ServeProcess server;
    QVERIFY(!server.start(dir.path(), {"--cert", dir.filePath(cert), "--key", dir.filePath(key)}));
    QCOMPARE(server.process().exitCode(), 1);
    const QString said = QString::fromUtf8(server.output());
    QVERIFY2(said.contains(names), qPrintable(said));
}

void ServeCommandTest::weighings_equal_report_data()
{
    // Each row asks the API and `waga report` the same question, once as query parameters and once
    // as options.
    QTest::addColumn<QStringList>("query");   // the API's parameters
    QTest::addColumn<QStringList>("options"); // the same for waga report
    QTest::newRow("both months") << QStringList{"from=2026-11-01", "to=2026-12-31"}
                                 << QStringList{"--from", "2026-11-01", "--to", "2026-12-31"};
    QTest::newRow("a few days") << QStringList{"from=2026-11-03", "to=2026-12-05"}
                                << QStringList{"--from", "2026-11-03", "--to", "2026-12-05"};
    QTest::newRow("client in lower case")
        << QStringList{"from=2026-11-01", "to=2026-12-31", "client=%C5%BCwirek"}
        << QStringList{"--from",     "2026-11-01", "--to",
                       "2026-12-31", "--client",   QString::fromUtf8("żwirek")};
    QTest::newRow("material, loading")
        << QStringList{"from=2026-11-01", "to=2026-12-31", "material=piasek", "kind=loading"}
        << QStringList{"--from",     "2026-11-01", "--to",   "2026-12-31",
                       "--material", "piasek",     "--kind", "loading"};
    QTest::newRow("registration typed loosely, unloading")
        << QStringList{"from=2026-11-01", "to=2026-12-31", "registration=po10003", "kind=unloading"}
        << QStringList{"--from",         "2026-11-01", "--to",   "2026-12-31",
                       "--registration", "po10003",    "--kind", "unloading"};
    QTest::newRow("driver") << QStringList{"from=2026-11-01", "to=2026-12-31", "driver=nowak"}
                            << QStringList{"--from",     "2026-11-01", "--to",
                                           "2026-12-31", "--driver",   "nowak"};
    // Given alone, "to" asks for that one day, matched by the report with the same date on both
    // ends.
    QTest::newRow("one day given alone")
        << QStringList{"to=2026-12-05"}
        << QStringList{"--from", "2026-12-05", "--to", "2026-12-05"};
    // A month with no file gives an empty list in both.
    QTest::newRow("nothing") << QStringList{"from=2025-01-01", "to=2025-01-31"}
                             << QStringList{"--from", "2025-01-01", "--to", "2025-01-31"};
}

// The list is the report's, row for row, and the totals its totals row.
void ServeCommandTest::weighings_equal_report()
{
    QFETCH(QStringList, query);
    QFETCH(QStringList, options);
    const QString q = "?" + query.join('&');
    int code = -1;
    // The report in CSV, with its exit code written through the pointer.
    const QByteArray csv =
        waga_report(station_.working_directory(), options + QStringList{"--format", "csv"}, &code);
    QCOMPARE(code, 0);
    const HttpAnswer api_csv = server_.get("/api/v1/weighings.csv" + q);
    QCOMPARE(api_csv.status, 200);
    QCOMPARE(api_csv.body, csv);
    // The format parameter gives the same bytes as the .csv path.
    QCOMPARE(server_.get("/api/v1/weighings" + q + "&format=csv").body, csv);

    const QByteArray text = waga_report(station_.working_directory(), options, &code);
    QCOMPARE(code, 0);
    // A limit of 1000 is above the 40 weighings, so one page holds the whole list.
    const HttpAnswer a = server_.get("/api/v1/weighings" + q + "&limit=1000");
    QCOMPARE(a.status, 200);
    const QJsonObject body = a.json();
    // The CSV has one header line, so its data rows are its line ends minus one.
    QCOMPARE(body.value("total_count").toInt(), int(csv.count('\n')) - 1);
    QCOMPARE(body.value("weighings").toArray().size(), body.value("total_count").toInt());
    const QJsonObject totals = body.value("totals").toObject();
    const QList<double> printed = report_totals(text);
    // With no rows, the text report prints no totals row, so there is nothing to compare.
    if (body.value("total_count").toInt() == 0) {
        QVERIFY(printed.isEmpty());
        return;
    }
    // Masa1, Masa2, Opak., Netto, Wartość b.
    QCOMPARE(printed.size(), 5);
    // The five totals follow the report's column order, as the comment above lists them.
    QCOMPARE(totals.value("first_mass").toDouble(), printed[0]);
    QCOMPARE(totals.value("second_mass").toDouble(), printed[1]);
    QCOMPARE(totals.value("packaging_mass").toDouble(), printed[2]);
    QCOMPARE(totals.value("net_mass").toDouble(), printed[3]);
    QCOMPARE(totals.value("gross_value").toDouble(), printed[4]);
}

// Pages of the list, one after the other, are the whole list in its order.
void ServeCommandTest::pages_make_the_list()
{
    // Pages of 7 at offsets 0, 7, …, 56 cover 63 positions, more than the 40 rows. The pages past
    // the end add nothing.
    const QString range = "/api/v1/weighings?from=2026-11-01&to=2026-12-31";
    const QJsonObject whole = server_.get(range + "&limit=1000").json();
    QJsonArray joined;
    for (int offset = 0; offset < 60; offset += 7) {
        const QJsonObject page =
            server_.get(range + QStringLiteral("&limit=7&offset=%1").arg(offset)).json();
        // Every page carries the total count and totals of the whole list, not of the page.
        QCOMPARE(page.value("total_count"), whole.value("total_count"));
        QCOMPARE(page.value("totals"), whole.value("totals"));
        for (const QJsonValue &row : page.value("weighings").toArray())
            joined.append(row);
    }
    QCOMPARE(joined, whole.value("weighings").toArray());
}

// A weighing's id leads to the whole record, its portions, its pictures
// (and only its own) and its journal status.
void ServeCommandTest::one_weighing()
{
    const QJsonArray rows =
        server_.get("/api/v1/weighings?from=2026-12-01&to=2026-12-31&limit=1000")
            .json()
            .value("weighings")
            .toArray();
    QJsonObject first;
    for (const QJsonValue &v : rows) {
        // dw-2/2026 is i = 1 of put_data, the first December weighing, which has portions and a
        // picture.
        if (v.toObject().value("number").toString() == "dw-2/2026")
            first = v.toObject();
    }
    QVERIFY(!first.isEmpty());
    const QString id = first.value("id").toString();
    const HttpAnswer a = server_.get("/api/v1/weighings/" + id);
    QCOMPARE(a.status, 200);
    const QJsonObject w = a.json();
    QCOMPARE(w.value("number").toString(), QStringLiteral("dw-2/2026"));
    QCOMPARE(w.value("net_mass"), first.value("net_mass"));
    QCOMPARE(w.value("client").toObject().value("name").toString(),
             QString::fromUtf8("Żwirek i O'Neill, Sp. z o.o."));
    const QJsonArray entries = w.value("entries").toArray();
    // The two portions written to 202612_p.txt.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].toObject().value("material").toObject().value("name").toString(),
             QString::fromUtf8("Żwir"));

    const QJsonArray pictures = w.value("pictures").toArray();
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(
        server_.get("/api/v1/weighings/" + id + "/pictures").json().value("pictures").toArray(),
        pictures);
    const HttpAnswer picture = server_.get(pictures[0].toObject().value("url").toString());
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.content_type, QByteArray("image/jpeg"));
    QCOMPARE(picture.body, QByteArray("\xff\xd8picture\xff\xd9"));
    // Neither an encoded path out of the folder nor a data file's bare name is served as a
    // picture.
    for (const QString &other :
         {QStringLiteral("..%2F..%2Fkonfig.ini"), QStringLiteral("konfig.ini")})
        QCOMPARE(server_.get("/api/v1/weighings/" + id + "/pictures/" + other).status, 404);

    // No mail queued for it: null. Then a refused one: its state and the
    // server's words, read afresh at the next request.
    QVERIFY(w.contains("mail"));
    QVERIFY(w.value("mail").isNull());
    const QDateTime first_time =
        QDateTime::fromString(w.value("first_time").toString(), Qt::ISODate);
    // A queued mail for this weighing, keyed by its number and first time, then marked refused.
    // The server is not restarted, so the next answer shows that it reads the outbox again.
    const MailOutbox outbox(station_.data_dir(), "waga1");
    QVERIFY(outbox
                .append({"waga1-1",
                         false,
                         "dw-2/2026",
                         mail_weighing_key("dw-2/2026", first_time),
                         "ABC",
                         {"biuro@abc.example"},
                         "rekord"})
                .ok());
    QVERIFY(outbox.mark("waga1-1", MailState::Refused, first_time, "550 Brak skrzynki").ok());
    const QJsonObject mail = server_.get("/api/v1/weighings/" + id).json().value("mail").toObject();
    QCOMPARE(mail.value("state").toString(), QStringLiteral("refused"));
    QCOMPARE(mail.value("words").toString(), QStringLiteral("550 Brak skrzynki"));
    QCOMPARE(mail.value("to").toArray(), QJsonArray{"biuro@abc.example"});

    const QJsonObject journal = server_.get("/api/v1/weighings/" + id + "/journal").json();
    // The journal answer carries the same check code as the weighing.
    QCOMPARE(journal.value("check_code").toString(), w.value("check_code").toString());
    // Written by hand, never journalled.
    QCOMPARE(journal.value("status").toString(), QStringLiteral("unjournalled"));

    // A weighing of a month that does not hold it.
    const QString forged = QString::fromLatin1(
        QStringLiteral("2026-10-01, 10:00:00\x1f"
                       "dw-2/2026\x1fPO 10001\x1f"
                       "2026-10-01, 09:20:00")
            .toUtf8()
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QCOMPARE(server_.get("/api/v1/weighings/" + forged).status, 404);
}

// The yard and the master lists, as JSON pages and as CSV.
void ServeCommandTest::lists()
{
    const QJsonObject yard = server_.get("/api/v1/yard").json();
    // Only the open weighing from plac.txt is on the yard.
    QCOMPARE(yard.value("total_count").toInt(), 1);
    const QJsonObject open = yard.value("weighings").toArray().at(0).toObject();
    QCOMPARE(open.value("registration").toString(), QStringLiteral("GD 77777"));
    QCOMPARE(open.value("kind").toString(), QStringLiteral("open"));
    QCOMPARE(open.value("first_mass").toDouble(), 15000.0);
    QVERIFY(open.value("second_time").isNull());
    const QByteArray yard_csv = server_.get("/api/v1/yard.csv").body;
    QVERIFY(yard_csv.startsWith("number,registration,first_time,first_mass,"));
    // The mass has the two decimals set in konfig.ini.
    QVERIFY(yard_csv.contains("dw-99/2026,GD 77777,2026-12-30T08:00:00,15000.00,Abc-Bud"));

    const QJsonObject clients = server_.get("/api/v1/clients").json();
    QCOMPARE(clients.value("total_count").toInt(), 1);
    const QJsonObject client = clients.value("clients").toArray().at(0).toObject();
    QCOMPARE(client.value("code").toString(), QStringLiteral("K1"));
    QCOMPARE(client.value("tax_id").toString(), QStringLiteral("1234567890"));
    // The CSV has a fixed header and CR LF line ends. Fields absent from klient.txt are empty.
    QCOMPARE(server_.get("/api/v1/clients.csv").body,
             QByteArray("code,name,short_name,address,phone,tax_id,regon\r\n"
                        "K1,Abc-Bud,ABC,ul. Polna 1,,1234567890,\r\n"));
    // For materials and vehicles, both the .csv suffix and format=csv give the same body.
    for (const QString name : {"materials", "vehicles"}) {
        const HttpAnswer a = server_.get("/api/v1/" + name);
        QCOMPARE(a.status, 200);
        QVERIFY(a.json().contains(name));
        QCOMPARE(server_.get("/api/v1/" + name + ".csv").body,
                 server_.get("/api/v1/" + name + "?format=csv").body);
    }
}

// What URL libraries send ("+" for a blank, %2B for a "+") finds what the
// report window finds for the typed text: regardless of case and diacritics.
void ServeCommandTest::filters_as_clients_send_them_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    const QString both = "/api/v1/weighings?from=2026-11-01&to=2026-12-31&";
    // "+" in a query means a blank. 30, 20, 32 and 6 are the counts derived in put_data.
    QTest::newRow("material, + for the blank") << both + "material=%C5%BCwir+p%C5%82ukany" << 30;
    QTest::newRow("material, %20 for the blank")
        << both + "material=%C5%BCwir%20p%C5%82ukany" << 30;
    // Capitals without diacritics still match "żwir płukany".
    QTest::newRow("material, capitals without marks") << both + "material=ZWIR+PLUKANY" << 30;
    QTest::newRow("client, + for the blank") << both + "client=%C5%BBWIREK+i+o'neill" << 20;
    QTest::newRow("driver, marks and blank") << both + "driver=lukasz+%C5%BC%C3%B3%C5%82" << 32;
    // %2B decodes to a literal "+", so the material text does not match.
    QTest::newRow("a + is %2B, not a blank") << both + "material=%C5%BCwir%2Bp%C5%82ukany" << 0;
    QTest::newRow("registration") << both + "registration=po+10003" << 6;
    QTest::newRow("clients, lower case") << "/api/v1/clients?search=abc-bud" << 1;
    QTest::newRow("clients, + for the blank") << "/api/v1/clients?search=POLNA+1" << 1;
    QTest::newRow("clients, no such") << "/api/v1/clients?search=polna+2" << 0;
    QTest::newRow("yard, + for the blank") << "/api/v1/yard?search=gd+77777" << 1;
}

void ServeCommandTest::filters_as_clients_send_them()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    const HttpAnswer a = server_.get(path);
    QCOMPARE(a.status, 200);
    QCOMPARE(a.json().value("total_count").toInt(), count);
}

// A picture's name that is a link is followed only while it stays in the
// pictures folder: the route never reads a file of the station's elsewhere.
void ServeCommandTest::picture_links_stay_inside_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("target"); // what the link names
    QTest::addColumn<int>("status");
    // A file in the working directory, outside the data folder.
    const QString secret = station_.working_directory() + "/secret.jpg";
    QTest::newRow("out, by its whole path") << "out1" << secret << 404;
    QTest::newRow("out, by ../") << "out2"
                                 << "../../../secret.jpg" << 404;
    QTest::newRow("to the data folder") << "out3"
                                        << "../../konfig.ini" << 404;
    // A relative link to the other picture of the same weighing, in the same folder.
    QTest::newRow("to a picture inside") << "in"
                                         << "dw-4-2026_second_plain.jpg" << 200;
}

void ServeCommandTest::picture_links_stay_inside()
{
    QFETCH(QString, camera);
    QFETCH(QString, target);
    QFETCH(int, status);
    const QString working = station_.working_directory();
    QFile secret(working + "/secret.jpg");
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("\xff\xd8secret\xff\xd9");
    secret.close();
    const DataFolder data{station_.data_dir()};
    const QDateTime out = make_datetime(2026, 12, 4, 9, 3);
    // The time matches put_data's i = 3 weighing, so this picture belongs to dw-4/2026.
    const QString plain = picture_path(data, out, "dw-4/2026", PictureStage::Second, "plain");
    QDir().mkpath(QFileInfo(plain).path());
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8inside\xff\xd9");
    file.close();
    const QString link = picture_path(data, out, "dw-4/2026", PictureStage::Second, camera);
    // QFile::link fails if the link already exists, so one left by another row is removed first.
    QFile::remove(link);
    // A relative target is resolved from the link's own folder.
    QVERIFY(QFile::link(target, link));

    QString id;
    for (const QJsonValue &v : server_.get("/api/v1/weighings?from=2026-12-04&limit=1000")
                                   .json()
                                   .value("weighings")
                                   .toArray()) {
        if (v.toObject().value("number").toString() == "dw-4/2026")
            id = v.toObject().value("id").toString();
    }
    QVERIFY(!id.isEmpty());
    const HttpAnswer a =
        server_.get("/api/v1/weighings/" + id + "/pictures/" + QFileInfo(link).fileName());
    QCOMPARE(a.status, status);
    if (status == 200)
        QCOMPARE(a.body, QByteArray("\xff\xd8inside\xff\xd9"));
    else
        QVERIFY(!a.body.contains("secret") && !a.body.contains("Ilosc"));
}

// The bound is on the range asked, not on the files: the longest range is
// answered whatever months it holds.
void ServeCommandTest::longest_range_served()
{
    // January 2017 to December 2026 is exactly 120 months, so it is served with all 40 weighings.
    const HttpAnswer a = server_.get("/api/v1/weighings?from=2017-01-01&to=2026-12-31");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.json().value("total_count").toInt(), 40);
}

// Every time in JSON is RFC 3339 with the site zone's offset at that time.
void ServeCommandTest::times_carry_their_offset()
{
    const QJsonObject open = server_.get("/api/v1/yard").json().value("weighings")[0].toObject();
    // 08:00 on 30 December in Europe/Warsaw is UTC+01:00.
    QCOMPARE(open.value("first_time").toString(), QStringLiteral("2026-12-30T08:00:00+01:00"));
    const QJsonArray rows = server_.get("/api/v1/weighings?from=2026-12-04&to=2026-12-04")
                                .json()["weighings"]
                                .toArray();
    QVERIFY(!rows.isEmpty());
    const QJsonObject row = rows[0].toObject();
    // The i = 3 weighing from put_data, and the offset matches the one given in its full record.
    QCOMPARE(row.value("second_time").toString(), QStringLiteral("2026-12-04T09:03:00+01:00"));
    const QJsonObject whole = server_.get("/api/v1/weighings/" + row.value("id").toString()).json();
    QCOMPARE(whole.value("second_time"), row.value("second_time"));
    // CSV keeps the wall clock as a spreadsheet reads it.
    QVERIFY(server_.get("/api/v1/yard.csv").body.contains(",2026-12-30T08:00:00,"));
}

// A client that keeps an answer's ETag asks again with If-None-Match: 304
// without a body while nothing it would read changed, the new answer once
// the file changed.
void ServeCommandTest::changed_since_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("line"); // appended to the file; empty: its first line again
    QTest::newRow("weighings page") << "/api/v1/weighings?from=2026-12-01&to=2026-12-31&limit=5"
                                    << "202612.txt" << QByteArray();
    QTest::newRow("weighings csv") << "/api/v1/weighings.csv?from=2026-12-01&to=2026-12-31"
                                   << "202612.txt" << QByteArray();
    QTest::newRow("yard") << "/api/v1/yard"
                          << "plac.txt" << QByteArray();
    QTest::newRow("clients") << "/api/v1/clients"
                             << "klient.txt"
                             << QByteArray("Bcd-Trans\tul. Lesna 2\tBCD\t\tK2\t\t\r\n");
}

void ServeCommandTest::changed_since()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QByteArray, line);
    // The first answer must carry an ETag for the later requests to send back.
    const HttpAnswer first = server_.get(path);
    QCOMPARE(first.status, 200);
    QVERIFY(!first.etag.isEmpty());
    // A matching If-None-Match gives 304 with an empty body and the same ETag.
    const HttpAnswer same = server_.get_with(path, {{"If-None-Match", first.etag}});
    QCOMPARE(same.status, 304);
    QCOMPARE(same.body, QByteArray());
    QCOMPARE(same.etag, first.etag);
    // An ETag that does not match gets the full answer.
    const HttpAnswer other = server_.get_with(path, {{"If-None-Match", "\"0123\""}});
    QCOMPARE(other.status, 200);
    QCOMPARE(other.body, first.body);

    QFile f(station_.data_file(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Either the row's line or a copy of the file's first line is appended. Both change what the
    // route reads.
    const QByteArray added = line.isEmpty() ? before.left(before.indexOf('\n') + 1) : line;
    QVERIFY(f.open(QIODevice::Append));
    f.write(added);
    f.close();
    // The file's earlier contents are restored before any check. A failing QCOMPARE returns at
    // once, and the shared station must stay unchanged for the other tests.
    const HttpAnswer changed = server_.get_with(path, {{"If-None-Match", first.etag}});
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(before);
    f.close();
    QCOMPARE(changed.status, 200);
    QVERIFY(changed.etag != first.etag);
    QVERIFY(changed.body != first.body);
}

// The webhooks' state as the folder's sender wrote it: each address of
// webhooki.ini with its counts, its last error and, set aside, why.
void ServeCommandTest::webhook_states()
{
    const QString dir = station_.data_dir();
    // Two addresses. State is written only for the first, so the second is reported as unknown.
    station_.put("webhooki.ini",
                 "[webhooki]\r\nurl=http://a.example/w\r\nurl2=http://b.example/w\r\n");
    WebhookAddressState a;
    a.url = "http://a.example/w";
    a.waiting = 3;
    a.delivered = 7;
    a.failing_since = QDateTime(QDate(2026, 12, 10), QTime(8, 0), Qt::LocalTime);
    a.stopped_at = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::LocalTime);
    a.stopped_reason = "answered HTTP 404 to every attempt";
    a.last_error = "http://a.example/w: HTTP 404; next attempt in 60 s";
    a.last_error_time = a.stopped_at;
    // The saved state comes with the current time as when it was written.
    QVERIFY(webhook_states_write(dir, {QDateTime::currentDateTime(), {a}}).ok());
    const HttpAnswer answer = server_.get("/api/v1/webhooks");
    // Both files are removed before the checks, so a failing comparison does not leave them for
    // other tests.
    QFile::remove(dir + "/webhooki.ini");
    QFile::remove(webhook_state_path(dir));
    QCOMPARE(answer.status, 200);
    const QJsonArray addresses = answer.json().value("addresses").toArray();
    QCOMPARE(addresses.size(), 2);
    const QJsonObject first = addresses[0].toObject();
    QCOMPARE(first.value("state").toString(), QStringLiteral("set_aside"));
    QCOMPARE(first.value("waiting").toInt(), 3);
    QCOMPARE(first.value("delivered").toInt(), 7);
    QCOMPARE(first.value("set_aside_reason").toString(), a.stopped_reason);
    // The stored local time comes back with the December offset.
    QCOMPARE(first.value("failing_since").toString(), QStringLiteral("2026-12-10T08:00:00+01:00"));
    QCOMPARE(addresses[1].toObject().value("state").toString(), QStringLiteral("unknown"));
}

QTEST_GUILESS_MAIN(ServeCommandTest)
#include "tst_serve_command.moc"
