// `waga serve --remote` against the real MariaDB server of the remote log:
// over the weighing rows of two sites it lists what the two folders'
// reports list, the columns the rows carry included, with the same totals.
#include "core/remotelog/remote_statements.h"

#include "support/core/generated_weighing.h"
#include "support/core/remote_server.h"
#include "support/core/scratch_station.h"
#include "support/core/serve_process.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// The two site names; index s pairs each with folders_[s] and with its own table
// QX_LOG_WEIGHT_<site>, and one_site expects both in the server's site list.
const QStringList kSites = {"SERVE_A", "SERVE_B"};

// A month of a site's weighings, both kinds and singles among them.
QList<w_record> site_month(int site)
{
    // 300 records per site: site 0 passes first arguments 0..299 and last arguments 1..300, site 1
    // passes 1000..1299 and 501..800, so no two rows of the two sites coincide.
    QList<w_record> records;
    for (int i = 0; i < 300; ++i) {
        w_record r = generated_weighing(i + 1000 * site, 2026, 3, 500 * site + i + 1);
        // Every odd row swaps the two masses and recomputes net as weight_in minus weight_out, so
        // net stays consistent with the swapped pair.
        if (i % 2) {
            std::swap(r.weight_in, r.weight_out);
            r.weight_net = r.weight_in - r.weight_out;
        }
        // Rows i = 7, 57, 107, 157, 207 and 257 (six per site) get a second time equal to the
        // first.
        if (i % 50 == 7)
            r.time_out = r.time_in;
        // Derived only after the swap and the time change, so the type reflects both.
        r.weight_type = derived_weight_type(r);
        records << r;
    }
    return records;
}

// RFC 4180 lines as `waga report --format csv` writes them.
QList<QStringList> csv_rows(const QByteArray &bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // True between an opening quote and its closing quote; commas and newlines read in that state
    // stay in the cell.
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted cell yields one quote and skips the second, e.g. "b
            // ""c""" becomes b "c".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << cell;
            cell.clear();
        } else if (c == '\n') {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

// Returns the numbers after the first word "RAZEM:" on the first line that starts with it, e.g.
// "RAZEM:  1200.50   300.00" gives {1200.5, 300.0}; simplified() collapses the column padding so
// the split yields one word per number, a word that is not a number reads as 0, and a report with
// no such line gives an empty list.
QList<double> report_totals(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "RAZEM:") {
            QList<double> numbers;
            for (qsizetype i = 1; i < words.size(); ++i)
                numbers << words[i].toDouble();
            return numbers;
        }
    }
    return {};
}

} // namespace

// initTestCase fills all three fields once; union_of_the_sites and one_site then query the same
// running server.
class ServeRemoteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void union_of_the_sites_data();
    void union_of_the_sites();
    void one_site();

private:
    ScratchStation folders_[2];
    // The serving process's folder, given only konfig.ini and the remote config, with no weighing
    // data file.
    ScratchStation office_;
    ServeProcess server_;
};

void ServeRemoteTest::initTestCase()
{
    // An empty string means the server is up; otherwise it is the reason, shown by the check.
    const QString down = remote_server::ensure_running();
    QVERIFY2(down.isEmpty(), qPrintable(down));
    OdbcConnection admin;
    QString error;
    QVERIFY2(admin.connect(remote_connection_string(remote_server::admin_config()), 10, &error),
             qPrintable(error));
    // The tables are reset before the site tables are recreated.
    QVERIFY2(remote_server::reset_tables(admin, &error), qPrintable(error));
    for (int s = 0; s < 2; ++s) {
        const QString table = "QX_LOG_WEIGHT_" + kSites[s];
        // Dropping first lets a rerun start from an empty site table.
        QVERIFY2(admin.execute({"drop table if exists " + table, {}}, &error), qPrintable(error));
        // Created like QX_LOG_WEIGHT_NORDKLIENT, so the site table has that table's columns.
        QVERIFY2(
            admin.execute({"create table " + table + " like QX_LOG_WEIGHT_NORDKLIENT", {}}, &error),
            qPrintable(error));
        const QList<w_record> records = site_month(s);
        // Two decimals here match format_record(r, 2) below and the office's konfig.ini.
        folders_[s].put("konfig.ini", "Ilosc_miejsc_dziesietnych=2\r\n");
        QStringList lines;
        for (const w_record &r : records)
            lines << format_record(r, 2);
        // The same records go into the folder's month file, so `waga report` on the folder and the
        // server reading the database see the same weighings.
        QVERIFY(write_lines(folders_[s].data_file("202603.txt"), lines).ok());
        // The rows as the stations send them, into the site's own table.
        for (qsizetype i = 0; i < records.size(); i += 100) {
            QList<QStringList> rows;
            for (const w_record &r : records.mid(i, 100))
                rows << weighing_values(r);
            SqlStatement insert;
            // Stripping the prefix hands back the bare site name, kSites[s].
            QVERIFY(weighing_statement(table.mid(QStringLiteral("QX_LOG_WEIGHT_").size()), rows,
                                       &insert));
            QVERIFY2(admin.execute(insert, &error), qPrintable(error));
        }
    }
    office_.put("konfig.ini", "Ilosc_miejsc_dziesietnych=2\r\n");
    QVERIFY(remote_server::write_config(office_.data_file(RemoteConfig::file_name()),
                                        remote_server::station_config(remote_server::port()))
                .ok());
    // If the server fails to start, its output becomes the failure message.
    QVERIFY2(server_.start(office_.working_directory(), {"--remote", "--rate", "10000"}),
             server_.output().constData());
}

// Each row pairs the API query with the same filter written as `waga report` options, so both
// sides select the same weighings.
void ServeRemoteTest::union_of_the_sites_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QStringList>("options");
    const QStringList month = {"from=2026-03-01", "to=2026-03-31"};
    const QStringList month_options = {"--from", "2026-03-01", "--to", "2026-03-31"};
    QTest::newRow("the month") << month << month_options;
    QTest::newRow("some days") << QStringList{"from=2026-03-05", "to=2026-03-11"}
                               << QStringList{"--from", "2026-03-05", "--to", "2026-03-11"};
    // %20 in the query is the URL form of the space in "transportowych 12".
    QTest::newRow("client, loading")
        << month + QStringList{"client=transportowych%2012", "kind=loading"}
        << month_options + QStringList{"--client", "transportowych 12", "--kind", "loading"};
    QTest::newRow("material, unloading")
        << month + QStringList{"material=nr%207", "kind=unloading"}
        << month_options + QStringList{"--material", "nr 7", "--kind", "unloading"};
}

// The rows of both sites are the folders' report rows, site by site, in
// every column the database keeps; the totals are their sums.
void ServeRemoteTest::union_of_the_sites()
{
    QFETCH(QStringList, query);
    QFETCH(QStringList, options);
    // q begins with '?', so later parameters are appended with '&'.
    const QString q = "?" + query.join('&');
    // Columns the rows do not carry: packaging, price, value, packaging's
    // name, mass correction.
    const QList<int> not_kept = {6, 11, 12, 15, 16};
    // Report rows indexed as in the report CSV; the served rows carry the site in front, so the
    // same column sits one place to the right there.
    QList<QStringList> expected;
    double in = 0, out = 0, net = 0;
    for (int s = 0; s < 2; ++s) {
        int code = -1;
        const QByteArray csv = waga_report(folders_[s].working_directory(),
                                           options + QStringList{"--format", "csv"}, &code);
        QCOMPARE(code, 0);
        const QList<QStringList> rows = csv_rows(csv);
        // Starting at 1 skips the CSV header row.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            QStringList row = rows[i];
            for (int c : not_kept)
                row[c].clear();
            // The site name is prefixed, and site 0's rows come before site 1's.
            expected << QStringList{kSites[s]} + row;
        }
        // Totals come from the plain-text report; only the first, second and fourth numbers are
        // summed.
        const QList<double> totals =
            report_totals(waga_report(folders_[s].working_directory(), options, &code));
        // A site whose report has no totals line adds nothing.
        if (!totals.isEmpty()) {
            in += totals[0];
            out += totals[1];
            net += totals[3];
        }
    }
    // Without any expected row, two empty lists would compare equal and prove nothing.
    QVERIFY(!expected.isEmpty());
    QList<QStringList> served = csv_rows(server_.get("/api/v1/weighings.csv" + q).body);
    QVERIFY(!served.isEmpty());
    // Drops the header of the served CSV.
    served.removeFirst();
    for (QStringList &row : served) {
        for (int c : not_kept)
            row[c + 1].clear();
    }
    // Rows must match in order as well as in content.
    QCOMPARE(served, expected);

    // limit=1000 exceeds the 600 rows of both sites, so one page holds every row.
    const HttpAnswer a = server_.get("/api/v1/weighings" + q + "&limit=1000");
    QCOMPARE(a.status, 200);
    const QJsonObject body = a.json();
    QCOMPARE(body.value("total_count").toInt(), int(expected.size()));
    const QJsonObject totals = body.value("totals").toObject();
    // The served totals must equal the sums of the two folders' reports exactly.
    QCOMPARE(totals.value("first_mass").toDouble(), in);
    QCOMPARE(totals.value("second_mass").toDouble(), out);
    QCOMPARE(totals.value("net_mass").toDouble(), net);
    const QJsonArray rows = body.value("weighings").toArray();
    // The first row belongs to the first site and the last row to the second.
    QCOMPARE(rows.first().toObject().value("site").toString(), kSites[0]);
    QCOMPARE(rows.last().toObject().value("site").toString(), kSites[1]);
    // Rows must not expose an "id" field.
    QVERIFY(!rows.first().toObject().contains("id"));
}

// The site as a filter, and the sites listed.
void ServeRemoteTest::one_site()
{
    // Both sites must appear in the listed sites.
    const QJsonArray sites = server_.get("/api/v1/sites").json().value("sites").toArray();
    QVERIFY(sites.contains(QJsonValue(kSites[0])) && sites.contains(QJsonValue(kSites[1])));
    const QString month = "/api/v1/weighings?from=2026-03-01&to=2026-03-31&limit=1000";
    const QJsonObject b = server_.get(month + "&site=" + kSites[1]).json();
    // 300 is every row of site_month(1), all of them in March.
    QCOMPARE(b.value("total_count").toInt(), 300);
    for (const QJsonValue &row : b.value("weighings").toArray())
        QCOMPARE(row.toObject().value("site").toString(), kSites[1]);
    const HttpAnswer none = server_.get(month + "&site=ELSEWHERE");
    // An unknown site is rejected with status 400 and an error that names the 'site' parameter.
    QCOMPARE(none.status, 400);
    QVERIFY(none.json().value("error").toString().contains("'site'"));
}

QTEST_GUILESS_MAIN(ServeRemoteTest)
#include "peer_serve_remote.moc"
