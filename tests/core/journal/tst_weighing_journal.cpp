/*
 * Tests for the weighing journal. Each data-folder operation appends lines to a per-station,
 * per-month file under dziennik/, giving the operation, a change sign, the record file, the
 * document and the record's hash, each line chained to the one before. check_journal compares
 * these lines with the record files month by month, counting changed, unjournalled and missing
 * records and chain breaks. run_verify_command wraps it as the verify command, with saved heads as
 * outside anchors. The helpers read and rewrite raw CRLF lines to forge files as someone who knows
 * the format would, and the tests then assert what the check reports.
 */
#include "support/core/operation_catalogue.h"

#include "core/bdo/bdo_outbox.h"

#include "core/journal/journal_heads.h"
#include "core/journal/journal_verify.h"
#include "core/journal/verify_cli.h"
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The journal of weighing records and its verification.
class TestWeighingJournal : public QObject
{
    Q_OBJECT
private slots:
    void each_operation_journals_its_records_data();
    void each_operation_journals_its_records();
    void tampering_is_reported_data();
    void tampering_is_reported();
    void journal_not_written_fails_the_store_data();
    void journal_not_written_fails_the_store();
    void racing_writers_keep_their_chains_data();
    void racing_writers_keep_their_chains();
    void command_data();
    void command();
    void tamperings_are_caught_data();
    void tamperings_are_caught();
    void honest_folders_pass_data();
    void honest_folders_pass();
    void card_outcomes_are_notes_in_the_chain_data();
    void card_outcomes_are_notes_in_the_chain();
};

namespace {

// The journal the probe's station writes on the fixture's day.
QString journal_path(const Station &s)
{
    return s.data.dir + "dziennik/" +
           weighing_journal::file_name(s.clock->now(), file_io::host_name());
}

// Lines that do not parse are dropped silently. A missing file gives an empty list, because the
// read's result is ignored.
QList<JournalLine> journal_lines(const QString &path)
{
    QList<QByteArray> raw;
    read_raw_lines(path, &raw);
    QList<JournalLine> out;
    for (const QByteArray &bytes : raw) {
        JournalLine line;
        if (weighing_journal::parse_line(bytes, &line))
            out.append(line);
    }
    return out;
}

// Checks the whole folder, or only the months from..to when given as yyyyMM. A failed read only
// warns, and the returned check is then whatever check_journal left in it.
JournalCheck checked(const QString &data_dir, const QString &from = {}, const QString &to = {})
{
    JournalCheck check;
    if (!check_journal(data_dir, from, to, &check).ok())
        qWarning("journal not read");
    return check;
}

// Rewrites `path` with the lines `keep` keeps, as it may have changed them.
void edit_lines(const QString &path, const std::function<bool(QByteArray &)> &keep)
{
    QList<QByteArray> lines;
    read_raw_lines(path, &lines);
    QByteArray out;
    for (QByteArray &line : lines) {
        // Kept lines are rejoined with CRLF. A callback may append "\r\n" and a second line, which
        // inserts a new line after the current one.
        if (keep(line))
            out += line + "\r\n";
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(out);
}

// Top-level files only, by name with their bytes, used to prove that a failed operation left every
// file as it was.
QMap<QString, QByteArray> folder_bytes(const QString &dir)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(dir).filePath(name));
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    return out;
}

} // namespace

// Each expected line is operation|change|file|document, with + for added, - for removed and = for
// edited. An intermediate weighing adds to plac_p.txt and journals its plac.txt record as a
// removal and an addition. A stock operation writes no line at all.
void TestWeighingJournal::each_operation_journals_its_records_data()
{
    QTest::addColumn<QString>("operation");
    // operation | change | record file | document, one per journal line
    QTest::addColumn<QStringList>("expected");
    const QString first = QString::fromUtf8("ważenie pierwsze");
    const QString final = QString::fromUtf8("ważenie końcowe");
    QTest::newRow("initial") << "initial" << QStringList{first + "|+|plac.txt|dw-5/2026"};
    QTest::newRow("initial on axles")
        << "initial_on_axles" << QStringList{first + "|+|plac.txt|dw-5/2026"};
    QTest::newRow("single") << "single"
                            << QStringList{QString::fromUtf8("ważenie jednorazowe") +
                                           "|+|202612.txt|dw-5/2026"};
    QTest::newRow("intermediate")
        << "intermediate"
        << QStringList{QString::fromUtf8("ważenie pośrednie") + "|+|plac_p.txt|dw-2/2026",
                       QString::fromUtf8("ważenie pośrednie") + "|-|plac.txt|dw-2/2026",
                       QString::fromUtf8("ważenie pośrednie") + "|+|plac.txt|dw-2/2026"};
    QTest::newRow("final") << "final"
                           << QStringList{final + "|-|plac.txt|dw-1/2026",
                                          final + "|+|202612.txt|dw-1/2026"};
    QTest::newRow("final of portions")
        << "final_of_portions"
        << QStringList{final + "|-|plac.txt|dw-2/2026", final + "|+|202612.txt|dw-2/2026",
                       final + "|+|202612_p.txt|dw-2/2026", final + "|+|202612_p.txt|dw-2/2026",
                       final + "|-|plac_p.txt|dw-2/2026"};
    QTest::newRow("final of a table")
        << "final_of_table"
        << QStringList{final + "|-|plac.txt|dw-1/2026", final + "|+|202612.txt|dw-1/2026",
                       final + "|+|202612_p.txt|dw-1/2026", final + "|+|202612_p.txt|dw-1/2026"};
    QTest::newRow("edit open") << "edit_open"
                               << QStringList{QString::fromUtf8("edycja ważenia otwartego") +
                                              "|=|plac.txt|dw-1/2026"};
    QTest::newRow("edit finished") << "edit_finished"
                                   << QStringList{QString::fromUtf8("edycja ważenia zakończonego") +
                                                  "|=|202612.txt|dw-3/2026"};
    QTest::newRow("mass correction")
        << "edit_finished_mass"
        << QStringList{QString::fromUtf8("korekta mas ważenia") + "|=|202612.txt|dw-3/2026"};
    QTest::newRow("remove open") << "remove_open"
                                 << QStringList{QString::fromUtf8("usunięcie ważenia z placu") +
                                                    "|-|plac.txt|dw-2/2026",
                                                QString::fromUtf8("usunięcie ważenia z placu") +
                                                    "|-|plac_p.txt|dw-2/2026"};
    QTest::newRow("delete finished")
        << "delete_finished"
        << QStringList{QString::fromUtf8("usunięcie ważenia zakończonego") +
                       "|-|202612.txt|dw-3/2026"};
    QTest::newRow("stock is no record") << "stock" << QStringList{};
}

void TestWeighingJournal::each_operation_journals_its_records()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    s.operator_name = "Ola";
    catalogue::write_fixture(s.data.dir);
    QVERIFY(catalogue::operations().value(operation)(s));

    QStringList written;
    QList<JournalLine> lines = journal_lines(journal_path(s));
    // The station's first line seals the record files as they stood.
    if (!lines.isEmpty()) {
        QCOMPARE(lines.first().change, QChar('*'));
        QVERIFY(QFile::exists(s.data.dir + "dziennik/" + lines.first().file));
        lines.removeFirst();
    }
    for (const JournalLine &l : lines) {
        written << QStringList{l.operation, l.change, l.file, l.weight_doc}.join('|');
        QCOMPARE(l.station, file_io::host_name());
        QCOMPARE(l.operator_name, QString("Ola"));
        // Removal lines carry no hash; every added or edited line carries the hash of the record
        // as written.
        QCOMPARE(l.hash.isEmpty(), l.change == '-');
    }
    QCOMPARE(written, expected);
    // The fixture's records are older than the journal; what the operation
    // wrote is journalled as stored, so the folder verifies.
    const JournalCheck check = checked(s.data.dir);
    // Without a journal nothing vouches for the fixture's records.
    QCOMPARE(check.no_journal, lines.isEmpty());
    QCOMPARE(check.holds(), !lines.isEmpty());
    int matched = 0;
    for (const MonthCheck &m : check.months)
        matched += m.matched;
    // Every added or edited record the operation wrote must be matched by the check; removals
    // leave nothing to match.
    const int added = int(std::count_if(lines.begin(), lines.end(),
                                        [](const JournalLine &l) { return l.change != '-'; }));
    QCOMPARE(matched, added);
}

namespace {

// Ways tampering_is_reported spoils December's record file or its journal, passed as ints through
// the data table.
enum Tamper
{
    Nothing,
    RecordChanged,
    RecordDeleted,
    RecordAdded,
    JournalLineRemoved,
    JournalLineChanged,
    JournalFileRemoved,
};

} // namespace

// The counts are for December alone: changed, unjournalled and missing records, and chain breaks,
// expected for each tampering.
void TestWeighingJournal::tampering_is_reported_data()
{
    QTest::addColumn<int>("tamper");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("unjournalled");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("breaks");
    QTest::newRow("untouched") << int(Nothing) << 0 << 0 << 0 << 0;
    QTest::newRow("net mass changed in the month file") << int(RecordChanged) << 1 << 0 << 0 << 0;
    QTest::newRow("record deleted from the month file") << int(RecordDeleted) << 0 << 0 << 1 << 0;
    QTest::newRow("record added to the month file") << int(RecordAdded) << 0 << 1 << 0 << 0;
    // The second line of the journal was the single weighing's (the first
    // is the start); the chain of the next one breaks, and its record is no
    // longer journalled.
    QTest::newRow("journal line removed") << int(JournalLineRemoved) << 0 << 1 << 0 << 1;
    // The record agrees with its forged line; the chain does not.
    QTest::newRow("journal hash changed to a forged record")
        << int(JournalLineChanged) << 0 << 0 << 0 << 1;
    // Another station's start sealed the records as they were: the edited
    // weighing no longer is, so it counts as unjournalled with the two new.
    QTest::newRow("journal file removed") << int(JournalFileRemoved) << 0 << 3 << 0 << 0;
}

void TestWeighingJournal::tampering_is_reported()
{
    QFETCH(int, tamper);
    QFETCH(int, changed);
    QFETCH(int, unjournalled);
    QFETCH(int, missing);
    QFETCH(int, breaks);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    {
        // Another station weighed after the fixture's records were written.
        JournalScope other("st-b", "Ola", QString::fromUtf8("ważenie jednorazowe"),
                           make_datetime(2026, 12, 12, 9, 0, 0));
        DataOperation op(s.data.dir, "zapis");
        w_record r;
        r.registry = "PKG 700";
        r.weight_doc = "dw-8/2026";
        r.time_in = r.time_out = make_datetime(2026, 12, 12, 9, 0, 0);
        // Stored in a journalled operation as station st-b, so the folder holds a second station's
        // journal, whose start line seals the fixture's records.
        QVERIFY(append_record(r, s.data.file("202612.txt"), 0).ok());
        QVERIFY(op.commit().ok());
    }
    // Three records of December journalled: a single weighing (dw-5), a
    // final one (dw-1) and an edit of an older one (dw-3).
    for (const char *op : {"single", "final", "edit_finished"})
        QVERIFY(catalogue::operations().value(op)(s));
    const QString month = s.data.file("202612.txt");
    const QString journal = journal_path(s);
    switch (Tamper(tamper)) {
    case Nothing:
        break;
    case RecordChanged:
        // PKA 100's 15000 field becomes 15900, leaving its journal hash stale, so it is counted as
        // changed.
        edit_lines(month, [](QByteArray &line) {
            if (line.startsWith("PKA 100\t"))
                line.replace("\t15000\t", "\t15900\t");
            return true;
        });
        break;
    case RecordDeleted:
        edit_lines(month, [](const QByteArray &line) { return !line.contains("\tdw-5/2026\t"); });
        break;
    case RecordAdded:
        edit_lines(month, [](QByteArray &line) {
            // A copy of dw-5's line, with dw-9/2026 as its document, is inserted after it: a
            // record that no journal line covers.
            if (line.contains("\tdw-5/2026\t"))
                line += "\r\n" + QByteArray(line).replace("dw-5/2026", "dw-9/2026");
            return true;
        });
        break;
    case JournalLineRemoved: {
        int n = 0;
        // Drops the journal's second line, the single weighing's, since the first is the station's
        // start line.
        edit_lines(journal, [&](const QByteArray &) { return ++n != 2; });
        break;
    }
    case JournalLineChanged: {
        // The record is changed and its journal line made to match it, as
        // one who knows the format would do.
        QByteArray forged;
        // dw-5's 17000 field becomes 17900, and the new line's hash is kept to plant in the
        // journal.
        edit_lines(month, [&](QByteArray &line) {
            if (line.contains("\tdw-5/2026\t")) {
                line.replace("\t17000\t", "\t17900\t");
                forged = weighing_journal::record_hash(line);
            }
            return true;
        });
        edit_lines(journal, [&](QByteArray &line) {
            if (line.contains("\tdw-5/2026\t")) {
                QList<QByteArray> f = line.split('\t');
                // Field 9 of a journal line is the record hash. The chain value at the end is left
                // as it was, which is what breaks the chain.
                f[9] = forged;
                line = f.join('\t');
            }
            return true;
        });
        break;
    }
    case JournalFileRemoved:
        // Only this station's December journal goes; st-b's stays, with its start line sealing the
        // older records.
        QVERIFY(QFile::remove(journal));
        break;
    }
    // Only December is checked, so exactly one month comes back.
    const JournalCheck check = checked(s.data.dir, "202612", "202612");
    QCOMPARE(check.months.size(), 1);
    const MonthCheck &m = check.months[0];
    QCOMPARE(m.month, QString("2026-12"));
    QCOMPARE(m.changed.size(), changed);
    QCOMPARE(m.unjournalled.size(), unjournalled);
    QCOMPARE(m.missing.size(), missing);
    QCOMPARE(m.breaks.size(), breaks);
    QCOMPARE(check.holds(), tamper == Nothing);
    // A record reported names its document.
    for (const QString &item : m.changed + m.unjournalled + m.missing)
        QVERIFY2(item.contains("dw-"), qPrintable(item));
}

// Operations that write records: each must fail when its journal line cannot be appended, leaving
// the data files untouched.
void TestWeighingJournal::journal_not_written_fails_the_store_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("initial") << "initial";
    QTest::newRow("final") << "final";
    QTest::newRow("delete finished") << "delete_finished";
}

void TestWeighingJournal::journal_not_written_fails_the_store()
{
    QFETCH(QString, operation);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    // A folder where the journal file should be: no process can append to it.
    QVERIFY(QDir().mkpath(journal_path(s)));
    const QMap<QString, QByteArray> before = folder_bytes(s.data.dir);
    QVERIFY(!catalogue::operations().value(operation)(s));
    QMap<QString, QByteArray> after = folder_bytes(s.data.dir);
    // Only the lock file may be new; every data file is as it was.
    after.remove(DataLock::file_name());
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

// Different station names writing at once must give one journal each. Two processes sharing one
// name must share one file and keep its chain whole.
void TestWeighingJournal::racing_writers_keep_their_chains_data()
{
    QTest::addColumn<QStringList>("stations");
    QTest::newRow("two stations, two chains") << QStringList{"st-a", "st-b"};
    QTest::newRow("two processes of one station, one chain") << QStringList{"st-a", "st-a"};
}

void TestWeighingJournal::racing_writers_keep_their_chains()
{
    QFETCH(QStringList, stations);
    QString program;
    // The writer program is looked for beside this test and in WAGA_BINARY_DIR/tests; when both
    // have it, the later place wins.
    for (const QString &place : {QCoreApplication::applicationDirPath(),
                                 qEnvironmentVariable("WAGA_BINARY_DIR") + "/tests"}) {
        if (QFileInfo(QDir(place).filePath("waga_journal_writer")).isExecutable())
            program = QDir(place).filePath("waga_journal_writer");
    }
    if (program.isEmpty())
        QFAIL("waga_journal_writer not found; build the target waga_journal_writer");
    QTemporaryDir dir;
    const QString data = dir.path() + "/dane";
    QVERIFY(QDir().mkpath(data));
    constexpr int kEach = 60;
    QList<QProcess *> writers;
    for (const QString &station : stations) {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Every writer gets the data folder, a station name and kEach weighings, and all of them
        // run at once.
        p->start(program, {data, station, QString::number(kEach)});
        writers.append(p);
    }
    for (QProcess *p : writers) {
        // Each writer must finish within 60 s with exit code 0. If a check fails first, the
        // remaining processes are freed with this test object, their parent.
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        delete p;
    }
    const QStringList journals = QDir(data + "/dziennik").entryList({"??????_*.txt"}, QDir::Files);
    // One journal file per distinct station name: two for st-a and st-b, one when both writers are
    // st-a.
    QCOMPARE(journals.size(), int(QSet<QString>(stations.begin(), stations.end()).size()));
    const JournalCheck check = checked(data);
    QVERIFY(check.holds());
    // Each station's chain opens with its start line.
    QCOMPARE(check.journal_lines, 2 * kEach + int(journals.size()));
    int records = 0, matched = 0;
    for (const MonthCheck &m : check.months) {
        records += m.records;
        matched += m.matched;
    }
    // All 2 * kEach = 120 records written by both writers are in the month files and are all
    // matched by journal lines.
    QCOMPARE(records, 2 * kEach);
    QCOMPARE(matched, 2 * kEach);
}

// Each row gives the arguments, whether dw-5's record is tampered with, the expected exit code,
// and texts that must appear on stdout in the given order.
void TestWeighingJournal::command_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QStringList>("said"); // on the output, in this order
    QTest::newRow("all holds") << QStringList{} << false << kVerifyHolds
                               << QStringList{QString::fromUtf8(
                                                  "2026-11: niezapisany w dzienniku (rekordów: 1)"),
                                              "2026-12: zgodny",
                                              QString::fromUtf8("plac: niezapisany w dzienniku"),
                                              "Wynik: zgodne."};
    QTest::newRow("a range of the old month")
        << QStringList{"--from", "2026-11", "--to", "2026-11"} << true << kVerifyHolds
        << QStringList{QString::fromUtf8("2026-11: niezapisany w dzienniku"), "Wynik: zgodne."};
    // The --from=2026-12 form limits the check to December; the tampered record is reported with
    // its file, line and document.
    QTest::newRow("tampered") << QStringList{"--from=2026-12"} << true << kVerifyFailed
                              << QStringList{"2026-12: NIEZGODNY",
                                             "rekord zmieniony: 202612.txt wiersz 3: dw-5/2026",
                                             "Wynik: NIEZGODNE."};
    // command() replaces @dw-5 with the first 12 characters of dw-5's record hash, the code
    // printed for it.
    QTest::newRow("printed code of a record as stored")
        << QStringList{"--code", "@dw-5"} << false << kVerifyHolds
        << QStringList{"dw-5/2026, PKE 500", "jest niezmienione"};
    QTest::newRow("printed code of a record changed since")
        << QStringList{"--code", "@dw-5"} << true << kVerifyFailed
        << QStringList{"dw-5/2026, PKE 500", "zostało później zmienione"};
    QTest::newRow("unknown code") << QStringList{"--code", "0123456789ab"} << false << kVerifyFailed
                                  << QStringList{"żadne ważenie nie ma tego kodu"};
    // Month 13 is bad usage: something must go to stderr, and no stdout text is required.
    QTest::newRow("bad month") << QStringList{"--from", "2026-13"} << false << kVerifyBadUsage
                               << QStringList{};
    QTest::newRow("help") << QStringList{"--help"} << false << kVerifyHolds
                          << QStringList{"waga verify", "--code KOD", "Kod wyjścia"};
}

void TestWeighingJournal::command()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, tampered);
    QFETCH(int, exit_code);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    // November was written before the journal.
    QVERIFY(write_lines(s.data.file("202611.txt"),
                        {"PKF 600\tdw-9/2026\t\t\t\t\t\t2026-11-02, 06:00:00\t2026-11-02, "
                         "06:30:00\t14200\t40200\t26000"})
                .ok());
    QVERIFY(catalogue::operations().value("single")(s));
    QByteArray stored;
    QList<QByteArray> lines;
    read_raw_lines(s.data.file("202612.txt"), &lines);
    for (const QByteArray &line : lines) {
        if (line.contains("\tdw-5/2026\t"))
            stored = line;
    }
    QVERIFY(!stored.isEmpty());
    // The code is the first 12 characters of the hash of the stored line, found by its document
    // dw-5/2026.
    const QString code = QString::fromLatin1(weighing_journal::record_hash(stored).left(12));
    for (QString &a : arguments)
        a.replace("@dw-5", code);
    if (tampered) {
        edit_lines(s.data.file("202612.txt"), [](QByteArray &line) {
            // Every tab-delimited 17000 in December becomes 17500, which changes dw-5's record
            // after its code was taken.
            line.replace("\t17000\t", "\t17500\t");
            return true;
        });
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(run_verify_command(arguments, dir.path(), out, err), exit_code);
    const QString text = QString::fromUtf8(out.data());
    qsizetype at = 0;
    // Each expected text must occur after the end of the one before it, so the order of the output
    // is checked too.
    for (const QString &part : said) {
        const qsizetype found = text.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(part + "\n--- in ---\n" + text));
        at = found + part.size();
    }
    // stderr is empty exactly when the usage was good.
    QCOMPARE(err.data().isEmpty(), exit_code != kVerifyBadUsage);
}

namespace {

// A station's record changes, each in its own data-folder operation with
// its journal lines, as the weighing operations store them.
struct Weighbridge
{
    QString data; // ends in '/'
    QString station;

    // Every record has the same masses (in 30000, out 14000, net 16000) and type 3, differing only
    // in document, registry and times. A forged net can therefore be made by replacing \t16000\t.
    w_record record(const QString &doc, const QDateTime &in, const QDateTime &out) const
    {
        w_record r;
        r.registry = "PK " + doc;
        r.weight_doc = doc;
        r.time_in = in;
        r.time_out = out;
        r.weight_in = 30000;
        r.weight_out = 14000;
        r.weight_net = 16000;
        r.weight_type = 3;
        return r;
    }
    // `at` is the station's clock: a wall time, or one with its UTC offset.
    bool change(const QDateTime &at, const std::function<bool()> &work) const
    {
        JournalScope scope(station, "Ola", QString::fromUtf8("ważenie"), at);
        DataOperation op(data, "zapis");
        // Each change is one operation. If the folder is not ready, the work fails or the commit
        // fails, the result is false. The scope stamps the lines with the station's name and the
        // given clock time.
        return op.ready() && work() && op.commit().ok();
    }
    // Month file named from the time, e.g. 2026-12-03 gives data + 202612.txt.
    QString month(const QDateTime &t) const { return data + t.toString("yyyyMM") + ".txt"; }
    bool single(const QString &doc, const QDateTime &at) const
    {
        // A single weighing goes straight into its month file, with in and out at the same time.
        return change(at, [&] { return append_record(record(doc, at, at), month(at), 0).ok(); });
    }
    bool open(const QString &doc, const QDateTime &at) const
    {
        // An opened weighing goes to plac.txt with no out time.
        return change(
            at, [&] { return append_record(record(doc, at, {}), data + "plac.txt", 0).ok(); });
    }
    // Finishes a weighing another station may have opened.
    bool finish(const QString &doc, const QDateTime &in, const QDateTime &at) const
    {
        return change(at, [&] {
            // Exactly one plac.txt record must match document and time_in. It is removed, and the
            // finished record is appended to the month of the finish, all in one journalled
            // operation.
            return delete_records(data + "plac.txt", RecordKey::doc_and_time_in(doc, in))
                           .affected == 1 &&
                   append_record(record(doc, in, at), month(at), 0).ok();
        });
    }
};

// One station's journal for a month: dziennik/yyyyMM_station.txt under data.
QString journal_of(const QString &data, const QString &yyyymm, const QString &station)
{
    return data + "dziennik/" + yyyymm + "_" + station + ".txt";
}

// Recomputes the chains of `paths` (one station's files in order) from the
// first line on, as one who knows the format would after a forgery.
void rechain(const QStringList &paths)
{
    QByteArray chain = weighing_journal::chain_start();
    for (const QString &path : paths) {
        edit_lines(path, [&](QByteArray &line) {
            // A line's head is everything up to and including its last tab. The chain value after
            // it is recomputed from the previous line's, carrying on across files.
            const QByteArray head = line.left(line.lastIndexOf('\t') + 1);
            chain = weighing_journal::chain_value(chain, head);
            line = head + chain;
            return true;
        });
    }
}

// Forgeries for tamperings_are_caught. Plain verify catches the first five; only the saved heads
// catch the last three.
enum Forgery
{
    JournalDeletedMassChanged,
    MonthJournalDeletedMassChanged,
    MiddleMonthJournalDeleted,
    RecordDatedBeforeJournal,
    RecordsSwapped,
    NewestRecordDeleted,
    TailCutOff,
    ChangedAndRechained,
};

} // namespace

void TestWeighingJournal::tamperings_are_caught_data()
{
    QTest::addColumn<int>("forgery");
    // What plain `waga verify` says; saved heads catch every one.
    QTest::addColumn<QString>("plain");
    QTest::newRow("dziennik/ deleted, a net mass changed")
        << int(JournalDeletedMassChanged) << "brak dziennika";
    QTest::newRow("a station-month journal deleted, a net mass of it changed")
        << int(MonthJournalDeletedMassChanged) << "brak początku dziennika stacji";
    QTest::newRow("a station's journal of a middle month deleted")
        << int(MiddleMonthJournalDeleted) << "nie wynika z końca dziennik/202611_st-a.txt";
    QTest::newRow("record dated before the journal added")
        << int(RecordDatedBeforeJournal) << "ani w dzienniku, ani w";
    QTest::newRow("two records swapped") << int(RecordsSwapped) << "kolejność rekordów";
    // What the folder alone cannot show: only the anchors outside it do.
    QTest::newRow("newest record deleted with its journal line")
        << int(NewestRecordDeleted) << QString();
    QTest::newRow("journal tail cut off with its records") << int(TailCutOff) << QString();
    QTest::newRow("record changed, its hash and the chain recomputed")
        << int(ChangedAndRechained) << QString();
}

void TestWeighingJournal::tamperings_are_caught()
{
    QFETCH(int, forgery);
    QFETCH(QString, plain);
    QTemporaryDir dir;
    const QString data = dir.path() + "/dane/";
    QVERIFY(QDir().mkpath(data));
    const Weighbridge a{data, "st-a"}, b{data, "st-b"};
    // Two stations over November and December (and January, to take a
    // month out of the middle): single weighings on both, and a weighing
    // opened on A and finished on B each month.
    const QList<int> months =
        forgery == MiddleMonthJournalDeleted ? QList<int>{11, 12, 13} : QList<int>{11, 12};
    // Day 3 of each month in UTC; month 13 becomes 2027-01-03 through addMonths.
    for (int month : months) {
        const QDate day = QDate(2026, 11, 3).addMonths(month - 11);
        const auto at = [&](int h, int m) { return QDateTime(day, QTime(h, m), Qt::UTC); };
        const QString n = QString::number(month);
        QVERIFY(a.single("a1/" + n, at(8, 0)));
        QVERIFY(b.single("b1/" + n, at(8, 10)));
        QVERIFY(a.open("ab/" + n, at(8, 20)));
        QVERIFY(a.single("a2/" + n, at(8, 30)));
        // B finishes the weighing A opened at 08:20, so its record leaves plac.txt and enters the
        // month file through B's journal.
        QVERIFY(b.finish("ab/" + n, at(8, 20), at(8, 40)));
        QVERIFY(a.single("a3/" + n, at(9, 0)));
        QVERIFY(b.single("b2/" + n, at(9, 10)));
    }
    // The auditor saves the heads of the honest folder, off the station.
    QTemporaryDir auditor;
    const QString heads = auditor.filePath("heads.txt");
    {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        // --save-heads writes one head per station and month: 2 stations × 2 months = 4, or 6 with
        // January.
        QCOMPARE(run_verify_command({"--data", data, "--save-heads", heads}, dir.path(), out, err),
                 kVerifyHolds);
        QByteArray saved;
        QVERIFY(read_file_bytes(heads, &saved).ok());
        QList<JournalHead> parsed;
        QString error;
        QVERIFY2(parse_heads(saved, &parsed, &error), qPrintable(error));
        QCOMPARE(parsed.size(), 2 * int(months.size()));
    }

    const QString november = data + "202611.txt", december = data + "202612.txt";
    // Makes an edit that turns the 16000 of the named document's line into 19000 and keeps every
    // line.
    const auto mass = [](const QByteArray &doc) {
        return [doc](QByteArray &line) {
            if (line.contains("\t" + doc + "\t"))
                line.replace("\t16000\t", "\t19000\t");
            return true;
        };
    };
    switch (Forgery(forgery)) {
    case JournalDeletedMassChanged:
        // The whole journal folder is gone, and December's a2/12 gets a forged net.
        QVERIFY(QDir(data + "dziennik").removeRecursively());
        edit_lines(december, mass("a2/12"));
        break;
    case MonthJournalDeletedMassChanged:
        QVERIFY(QFile::remove(journal_of(data, "202611", "st-a")));
        edit_lines(november, mass("a2/11"));
        break;
    case MiddleMonthJournalDeleted:
        // st-a's December file is removed, so its January chain no longer follows from the end of
        // its November file.
        QVERIFY(QFile::remove(journal_of(data, "202612", "st-a")));
        break;
    case RecordDatedBeforeJournal:
        edit_lines(november, [](QByteArray &line) {
            // A copy of a1/11, renamed x9/10 and dated 2026-10-01 (before any journal), is
            // inserted into the November file.
            if (line.contains("\ta1/11\t"))
                line +=
                    "\r\n" +
                    QByteArray(line).replace("a1/11", "x9/10").replace("2026-11-03", "2026-10-01");
            return true;
        });
        break;
    case RecordsSwapped: {
        QList<QByteArray> lines;
        QVERIFY(read_raw_lines(december, &lines).ok());
        std::swap(lines[0], lines[2]); // a1/12 and a2/12, both A's
        QVERIFY(write_file_bytes(december, lines.join("\r\n") + "\r\n").ok());
        break;
    }
    case NewestRecordDeleted: {
        // b2/12 was the very last change, so dropping it with st-b's last journal line leaves a
        // chain that still holds.
        edit_lines(december, [](const QByteArray &line) { return !line.contains("\tb2/12\t"); });
        QList<QByteArray> lines;
        QVERIFY(read_raw_lines(journal_of(data, "202612", "st-b"), &lines).ok());
        lines.removeLast();
        QVERIFY(
            write_file_bytes(journal_of(data, "202612", "st-b"), lines.join("\r\n") + "\r\n").ok());
        break;
    }
    case TailCutOff: {
        // a3/12 and b2/12 are each station's last December record. With each station's last line
        // cut as well, both chains end early but stay whole.
        edit_lines(december, [](const QByteArray &line) {
            return !line.contains("\ta3/12\t") && !line.contains("\tb2/12\t");
        });
        for (const char *station : {"st-a", "st-b"}) {
            QList<QByteArray> lines;
            QVERIFY(read_raw_lines(journal_of(data, "202612", station), &lines).ok());
            lines.removeLast();
            QVERIFY(
                write_file_bytes(journal_of(data, "202612", station), lines.join("\r\n") + "\r\n")
                    .ok());
        }
        break;
    }
    case ChangedAndRechained: {
        QByteArray forged;
        edit_lines(november, [&](QByteArray &line) {
            // Applies the mass edit, then keeps the hash of the changed a2/11 line to plant in
            // st-a's November journal.
            mass("a2/11")(line);
            if (line.contains("\ta2/11\t"))
                forged = weighing_journal::record_hash(line);
            return true;
        });
        edit_lines(journal_of(data, "202611", "st-a"), [&](QByteArray &line) {
            if (line.contains("\ta2/11\t")) {
                QList<QByteArray> f = line.split('\t');
                f[9] = forged;
                line = f.join('\t');
            }
            return true;
        });
        // Both of st-a's files are rechained in order from chain_start, since December's chain
        // continues November's.
        rechain({journal_of(data, "202611", "st-a"), journal_of(data, "202612", "st-a")});
        break;
    }
    }
    const auto run = [&](const QStringList &arguments, QString *said) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const int code =
            run_verify_command(arguments + QStringList{"--data", data}, dir.path(), out, err);
        *said = QString::fromUtf8(out.data() + err.data());
        return code;
    };
    QString said;
    // Plain verify first: forgeries the folder cannot show must pass, and the rest must fail,
    // saying the row's text.
    const int code = run({}, &said);
    if (plain.isEmpty()) {
        QVERIFY2(code == kVerifyHolds, qPrintable(said));
    } else {
        QVERIFY2(code == kVerifyFailed && said.contains(plain), qPrintable(said));
        // Every failure names its file and line.
        for (const QString &line : said.split('\n')) {
            // Indented lines are failures, and each must name a .txt file, followed where it has
            // one by " wiersz" and a number.
            if (line.startsWith("  "))
                QVERIFY2(line.contains(QRegularExpression("\\.txt( wiersz \\d+)?")),
                         qPrintable(line));
        }
    }
    // Against the saved heads every forgery fails. The output gives either what plain verify said
    // or the end-of-chain text "koniec łańcucha".
    QVERIFY2(run({"--heads", heads}, &said) == kVerifyFailed, qPrintable(said));
    QVERIFY2(plain.isEmpty() || said.contains(plain) || said.contains("koniec łańcucha"),
             qPrintable(said));
}

// Honestly written folders that must verify: one station's clock behind another's, a clock change,
// a journal in the older format, and an open weighing removed before the next is opened.
void TestWeighingJournal::honest_folders_pass_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("B's clock 10 minutes behind finishes A's weighing") << "slow clock";
    QTest::newRow("opened 02:50 summer time, finished 02:10 winter time") << "clock change";
    QTest::newRow("a journal written before times carried offsets") << "old journal";
    // Its place in the file is not the removed one's: no order is claimed.
    QTest::newRow("an open weighing removed, the next one opened") << "removed and opened";
}

void TestWeighingJournal::honest_folders_pass()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString data = dir.path() + "/dane/";
    QVERIFY(QDir().mkpath(data));
    const Weighbridge a{data, "st-a"}, b{data, "st-b"};
    if (folder == "slow clock") {
        // A opens at 10:00 by its clock; five minutes later B, whose clock
        // is ten minutes behind, finishes it at 09:55 by its own.
        const QDateTime in = make_datetime(2026, 12, 3, 10, 0, 0);
        QVERIFY(a.single("a1", make_datetime(2026, 12, 3, 9, 0, 0)));
        QVERIFY(a.open("ab", in));
        QVERIFY(b.finish("ab", in, make_datetime(2026, 12, 3, 9, 55, 0)));
        QVERIFY(a.single("a2", make_datetime(2026, 12, 3, 10, 30, 0)));
    } else if (folder == "clock change") {
        // The night of 25 October 2026 in Warsaw: 02:00-03:00 comes twice.
        const QDateTime summer(QDate(2026, 10, 25), QTime(2, 50), Qt::OffsetFromUTC, 7200);
        const QDateTime winter(QDate(2026, 10, 25), QTime(2, 10), Qt::OffsetFromUTC, 3600);
        const QDateTime in = make_datetime(2026, 10, 25, 2, 50, 0);
        // The records use make_datetime wall times; only the scope's clock carries the +02:00 and
        // then +01:00 offsets. By wall time the finish, 02:10, is 40 minutes before the opening at
        // 02:50, but in UTC it is 20 minutes after (01:10 against 00:50).
        QVERIFY(a.change(summer, [&] {
            return append_record(a.record("ab", in, {}), data + "plac.txt", 0).ok();
        }));
        QVERIFY(a.change(winter, [&] {
            return delete_records(data + "plac.txt", RecordKey::doc_and_time_in("ab", in))
                           .affected == 1 &&
                   append_record(a.record("ab", in, make_datetime(2026, 10, 25, 2, 10, 0)),
                                 data + "202610.txt", 0)
                       .ok();
        }));
        // The last journal line's time keeps the winter offset it was written with.
        QVERIFY(journal_lines(journal_of(data, "202610", "st-a")).last().time.endsWith("+01:00"));
    } else if (folder == "removed and opened") {
        const QDateTime x1 = make_datetime(2026, 12, 3, 9, 0, 0);
        QVERIFY(a.open("x1", x1));
        QVERIFY(a.open("x2", make_datetime(2026, 12, 3, 9, 10, 0)));
        // x1 is removed from plac.txt in an operation of its own, after x2 was opened and before
        // x3 is.
        QVERIFY(a.change(make_datetime(2026, 12, 3, 9, 20, 0), [&] {
            return delete_records(data + "plac.txt", RecordKey::doc_and_time_in("x1", x1))
                       .affected == 1;
        }));
        QVERIFY(a.open("x3", make_datetime(2026, 12, 3, 9, 30, 0)));
    } else {
        // As the journal was written before: local times, no start line,
        // each month's file from the start value.
        QByteArray records, journal;
        for (int i = 0; i < 3; ++i) {
            const w_record r =
                a.record(QString("s%1").arg(i), make_datetime(2026, 3, 29, 1 + i, 30, 0),
                         make_datetime(2026, 3, 29, 1 + i, 30, 0));
            // Record lines are encoded as CP1250. Each journal line takes the record's key fields
            // and its hash, with a local time carrying no offset.
            const QByteArray line = cp1250_encode(format_record(r, 0));
            records += line + "\r\n";
            JournalLine j;
            j.time = r.time_out.toString("yyyy-MM-dd hh:mm:ss.zzz");
            j.station = "st-a";
            j.change = '+';
            j.file = "202603.txt";
            weighing_journal::record_key(line, &j.weight_doc, &j.registry, &j.time_in);
            j.hash = weighing_journal::record_hash(line);
            // The first line chains from chain_start and each later one from the last tab field of
            // the line before, giving one chain with no start line.
            const QByteArray bytes = cp1250_encode(weighing_journal::format_line(
                j, journal.isEmpty() ? weighing_journal::chain_start()
                                     : journal.trimmed().split('\t').last()));
            journal += bytes + "\r\n";
        }
        QVERIFY(write_file_bytes(data + "202603.txt", records).ok());
        QVERIFY(QDir().mkpath(data + "dziennik"));
        QVERIFY(write_file_bytes(journal_of(data, "202603", "st-a"), journal).ok());
        // The upgraded station goes on in a new month, sealing what it finds.
        QVERIFY(a.single("a1", make_datetime(2026, 4, 2, 9, 0, 0)));
        QCOMPARE(journal_lines(journal_of(data, "202604", "st-a")).first().change, QChar('*'));
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = run_verify_command({"--data", data}, dir.path(), out, err);
    QVERIFY2(code == kVerifyHolds, out.data() + err.data());
}

// What became of a weighing's transfer card stands in the journal as a note
// on the weighing, chained like every line: removed, changed or added by
// hand, it breaks the chain.
enum NoteTamper
{
    NotesKept,
    NoteRemoved,
    NoteOutcomeChanged,
    NoteAdded,
};

void TestWeighingJournal::card_outcomes_are_notes_in_the_chain_data()
{
    QTest::addColumn<int>("tamper");
    QTest::newRow("notes as written") << int(NotesKept);
    QTest::newRow("refusal note removed") << int(NoteRemoved);
    QTest::newRow("refusal turned into a sending") << int(NoteOutcomeChanged);
    QTest::newRow("note of another weighing added") << int(NoteAdded);
}

void TestWeighingJournal::card_outcomes_are_notes_in_the_chain()
{
    QFETCH(int, tamper);
    QTemporaryDir dir;
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    catalogue::write_fixture(s.data.dir);
    QVERIFY(catalogue::operations().value("single")(s));

    // Three transfer cards on three weighings are added to the outbox. One is marked sent, one is
    // set aside with a refusal message containing a tab and CRLF, and the third is marked sent
    // last.
    BdoOutbox outbox(s.data.dir, file_io::host_name());
    PendingConfirmation sent{
        "dw-5/2026 1", "card-1", "KPOK/1/2026", 17000, make_datetime(2026, 12, 12, 10, 0, 0),
        "dw-5/2026"};
    PendingConfirmation refused = sent;
    refused.id = "dw-6/2026 1";
    refused.card_id = "card-2";
    refused.card_number = "KPOK/2/2026";
    refused.document = "dw-6/2026";
    PendingConfirmation later = sent;
    later.id = "dw-7/2026 1";
    later.card_id = "card-3";
    later.document = "dw-7/2026";
    for (const PendingConfirmation &c : {sent, refused, later})
        QVERIFY(outbox.add(c).ok());
    QVERIFY(outbox.mark_sent(sent).ok());
    QVERIFY(outbox.set_aside(refused, "Karta\tw stanie\r\nzatwierdzona").ok());
    // A later line, so that the one removed is not the last.
    QVERIFY(outbox.mark_sent(later).ok());

    // Both outcomes noted on their weighings, the database's words on one line.
    const QString journal =
        s.data.dir + "dziennik/" +
        weighing_journal::file_name(QDateTime::currentDateTime(), file_io::host_name());
    // The journal file is named from the current date and time and this host, not from the
    // station's clock. Only lines with the note sign are kept.
    QList<JournalLine> notes;
    for (const JournalLine &line : journal_lines(journal))
        if (line.change == QChar(weighing_journal::kNote))
            notes.append(line);
    // Three notes: card-1 sent, card-2 refused, card-3 sent. The refusal's tab and its CRLF each
    // come out as one space.
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes[0].file, QString("bdo:card-1"));
    QCOMPARE(notes[0].weight_doc, QString("dw-5/2026"));
    QCOMPARE(notes[0].operation, QString::fromUtf8("Karta BDO KPOK/1/2026: wysłane"));
    QCOMPARE(notes[1].file, QString("bdo:card-2"));
    QCOMPARE(notes[1].weight_doc, QString("dw-6/2026"));
    QCOMPARE(notes[1].operation,
             QString::fromUtf8("Karta BDO KPOK/2/2026: odrzucone - Karta w stanie zatwierdzona"));

    switch (NoteTamper(tamper)) {
    case NotesKept:
        break;
    case NoteRemoved:
        // card-2's note is dropped; it is not the journal's last line, so the chain after it
        // breaks.
        edit_lines(journal, [](const QByteArray &line) { return !line.contains("bdo:card-2"); });
        break;
    case NoteOutcomeChanged:
        edit_lines(journal, [](QByteArray &line) {
            // card-2's refusal text is replaced with other outcome bytes, leaving its chain value
            // stale.
            if (line.contains("bdo:card-2"))
                line.replace(
                    QString::fromUtf8("odrzucone - Karta w stanie zatwierdzona").toLatin1(),
                    QByteArray("wys\xb3"
                               "ane"));
            return true;
        });
        break;
    case NoteAdded:
        edit_lines(journal, [](QByteArray &line) {
            // A copy of card-1's note, with document dw-8/2026, is inserted after it.
            if (line.contains("bdo:card-1"))
                line += "\r\n" + QByteArray(line).replace("dw-5/2026", "dw-8/2026");
            return true;
        });
        break;
    }
    const JournalCheck check = checked(s.data.dir);
    QStringList breaks;
    for (const MonthCheck &m : check.months)
        breaks += m.breaks;
    QCOMPARE(check.holds(), tamper == NotesKept);
    // Each tampering makes exactly one chain break, while the record counts stay clean, since
    // notes are not records.
    QCOMPARE(breaks.size(), tamper == NotesKept ? 0 : 1);
    for (const MonthCheck &m : check.months)
        QVERIFY2(m.changed.isEmpty() && m.unjournalled.isEmpty() && m.missing.isEmpty(),
                 qPrintable(m.month));
}

QTEST_GUILESS_MAIN(TestWeighingJournal)
#include "tst_weighing_journal.moc"
