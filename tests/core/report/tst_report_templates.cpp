// szablon.txt: the template list and one template read back, a template
// saved over its old lines or deleted with every other line kept as it was,
// a write that fails leaving the file alone, and a template another station
// stores meanwhile surviving a save.
#include "core/report/report_templates.h"
#include "core/store/file_io.h"

#include "support/core/scratch_station.h"
#include "support/core/test_files.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <thread>

Q_DECLARE_METATYPE(ReportTemplate)
Q_DECLARE_METATYPE(Result::Status)

namespace {

const QByteArray kNoFile("<missing>"); // what file_bytes gives for no file

// Windows-1250, CR LF, as the file holds its lines.
QByteArray file_of(const QStringList &lines)
{
    return lines_bytes(lines);
}

ReportTemplate make(const QString &name, const QStringList &codes, const QStringList &shortnames)
{
    ReportTemplate t;
    t.name = name;
    t.description = QStringLiteral("Opis ") + name;
    t.header1 = QStringLiteral("Nagłówek 1");
    t.header2 = QStringLiteral("Nagłówek 2");
    t.material_codes = codes;
    t.client_shortnames = shortnames;
    return t;
}

// The names beside the codes, as the editor passes them.
QStringList names_of(const QStringList &keys)
{
    QStringList names;
    for (const QString &k : keys)
        names << QStringLiteral("nazwa ") + k;
    return names;
}

Result save(const DataFolder &data, const ReportTemplate &t)
{
    return save_report_template(data, t, names_of(t.material_codes), names_of(t.client_shortnames));
}

// Template B of two materials and one client, as another station stored it.
const QStringList kB = {
    QStringLiteral("@szablon\tB\tOpis B\tB1\tB2"),
    QString::fromUtf8("@materiał\tB\t7\tPiasek\t"),
    QString::fromUtf8("@materiał\tB\t2\tŻwir\t"),
    QStringLiteral("@kontrahent\tB\tBĄK\tBąk i Syn\t"),
};
const QStringList kOldA = {
    QStringLiteral("@szablon\tA\tstary opis\tstary 1\tstary 2"),
    QString::fromUtf8("@materiał\tA\t9\tStary\t"),
    QStringLiteral("@kontrahent\tA\tXY\tXy\t"),
};
// The lines save(make("A", {"M1", "M2"}, {"K1"})) writes.
const QStringList kNewA = {
    QStringLiteral("@szablon\tA\tOpis A\tNagłówek 1\tNagłówek 2"),
    QString::fromUtf8("@materiał\tA\tM1\tnazwa M1\t"),
    QString::fromUtf8("@materiał\tA\tM2\tnazwa M2\t"),
    QStringLiteral("@kontrahent\tA\tK1\tnazwa K1\t"),
};
const QString kNote = QStringLiteral("@uwaga\tC\tlinia innego rodzaju");

} // namespace

class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void list_and_lookup();
    void missing_file_is_told();
    void save_data();
    void save();
    void remove_data();
    void remove();
    void failed_write_leaves_the_file_data();
    void failed_write_leaves_the_file();
    void template_stored_meanwhile_is_kept();

private:
    QString path() const { return data_.szablon(); }
    // Every file of the data folder but the lock's own, scratch files included.
    QMap<QString, QByteArray> folder() const;

    std::unique_ptr<ScratchStation> dir_;
    DataFolder data_;
};

void TestReportTemplates::init()
{
    dir_ = std::make_unique<ScratchStation>();
    data_ = DataFolder::in_working_directory(dir_->working_directory());
}

void TestReportTemplates::cleanup()
{
    file_io::clear_fault_plan();
}

QMap<QString, QByteArray> TestReportTemplates::folder() const
{
    QMap<QString, QByteArray> files;
    const QDir d(data_.dir);
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden)) {
        if (name != QStringLiteral("blokada.lck"))
            files.insert(name, file_bytes(d.filePath(name)));
    }
    return files;
}

void TestReportTemplates::list_and_lookup()
{
    put_bytes(path(), file_of({
                          QString::fromUtf8("@szablon\tZłom\tSkup złomu\tLinia 1\tLinia 2"),
                          QString::fromUtf8("@materiał\tZłom\t4\tZłom stalowy\t"),
                          QStringLiteral("@kontrahent\tZłom\tZN\tNowicki\t"),
                          kNote,
                          QStringLiteral("@szablon\tbeton\tBeton\t\t"),
                          QString::fromUtf8("@materiał\tbeton\t3\tB\t"),
                          QString::fromUtf8("@materiał\tbeton\t1\tA\t"),
                          QStringLiteral("@kontrahent\tbeton\tK2\tDrugi\t"),
                          QStringLiteral("@kontrahent\tbeton\tK1\tPierwszy\t"),
                      }));

    // By name without regard to case: "beton" before "Złom", which bytes
    // would put first; the line of another tag is no template.
    QList<ReportTemplate> list;
    QVERIFY(read_report_template_list(data_, &list).ok());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].name, "beton");
    QCOMPARE(list[0].description, "Beton");
    QCOMPARE(list[1].name, QString::fromUtf8("Złom"));
    QCOMPARE(list[1].description, QString::fromUtf8("Skup złomu"));

    // Codes and short names in the file's order, not sorted.
    ReportTemplate t;
    QVERIFY(read_report_template(data_, "beton", &t).ok());
    QCOMPARE(t.material_codes, (QStringList{"3", "1"}));
    QCOMPARE(t.client_shortnames, (QStringList{"K2", "K1"}));
    QCOMPARE(t.header1, QString());
    QVERIFY(read_report_template(data_, QString::fromUtf8("Złom"), &t).ok());
    QCOMPARE(t.header1, "Linia 1");
    QCOMPARE(t.header2, "Linia 2");
    QCOMPARE(t.material_codes, QStringList{"4"});
    QCOMPARE(t.client_shortnames, QStringList{"ZN"});

    // Names are compared exactly: another case is another template, which
    // is not there, and its header lines are empty.
    const Result other = read_report_template(data_, QString::fromUtf8("złom"), &t);
    QCOMPARE(other.status, Result::Gone);
    QCOMPARE(t.header1, QString());
    QCOMPARE(t.header2, QString());
    QVERIFY(t.material_codes.isEmpty());
}

void TestReportTemplates::missing_file_is_told()
{
    QList<ReportTemplate> list{make("X", {}, {})};
    QCOMPARE(read_report_template_list(data_, &list).status, Result::Missing);
    QVERIFY(list.isEmpty());
    ReportTemplate t;
    QCOMPARE(read_report_template(data_, "A", &t).status, Result::Missing);
    QCOMPARE(t.header1, QString());
    // Nothing to delete from: the file is not created by a deletion.
    QCOMPARE(delete_report_template(data_, "A").status, Result::Missing);
    QCOMPARE(file_bytes(path()), kNoFile);
}

void TestReportTemplates::save_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<ReportTemplate>("saved");
    QTest::addColumn<QByteArray>("after");

    const ReportTemplate a = make("A", {"M1", "M2"}, {"K1"});
    QTest::newRow("A over an old A before B") << file_of(kOldA + kB + QStringList{kNote}) << a
                                              << file_of(kB + QStringList{kNote} + kNewA);
    QTest::newRow("a new name goes last") << file_of(kB) << a << file_of(kB + kNewA);
    QTest::newRow("a missing file is created") << kNoFile << a << file_of(kNewA);
    // "a" is not "A": the old A stays.
    ReportTemplate lower = a;
    lower.name = "a";
    QTest::newRow("another case is another template")
        << file_of(kOldA) << lower
        << file_of(kOldA + QStringList{
                               QStringLiteral("@szablon\ta\tOpis A\tNagłówek 1\tNagłówek 2"),
                               QString::fromUtf8("@materiał\ta\tM1\tnazwa M1\t"),
                               QString::fromUtf8("@materiał\ta\tM2\tnazwa M2\t"),
                               QStringLiteral("@kontrahent\ta\tK1\tnazwa K1\t"),
                           });
    // A tab pasted into a text would split the record: it becomes a blank,
    // in the name too, and the old lines of that name are replaced.
    ReportTemplate tabbed = make("A\tB", {"1"}, {"K"});
    tabbed.description = "x\ty";
    QTest::newRow("tabs in texts")
        << file_of({QStringLiteral("@szablon\tA B\told\t\t")}) << tabbed
        << file_of({QStringLiteral("@szablon\tA B\tx y\tNagłówek 1\tNagłówek 2"),
                    QString::fromUtf8("@materiał\tA B\t1\tnazwa 1\t"),
                    QStringLiteral("@kontrahent\tA B\tK\tnazwa K\t")});
}

void TestReportTemplates::save()
{
    QFETCH(QByteArray, before);
    QFETCH(ReportTemplate, saved);
    QFETCH(QByteArray, after);
    if (before != kNoFile)
        put_bytes(path(), before);

    const Result r = ::save(data_, saved);
    QVERIFY2(r.ok(), qPrintable(r.error.text()));
    QCOMPARE(file_bytes(path()), after);
    // No scratch file is left beside it.
    QCOMPARE(folder().keys(), QStringList{"szablon.txt"});
}

void TestReportTemplates::remove_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Result::Status>("status");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("the only template") << file_of(kNewA) << "A" << Result::Done << QByteArray();
    QTest::newRow("one of two") << file_of(kB) + file_of(kNewA) << "B" << Result::Done
                                << file_of(kNewA);
    // Other lines keep their bytes; a bare LF and a last line without its
    // line end come out ended by CR LF.
    QTest::newRow("other lines keep their bytes")
        << QByteArray("@szablon\tA\t\t\t\r\n@uwaga\tC\t\xb9\xe6\n@szablon\tD\td") << "A"
        << Result::Done << QByteArray("@uwaga\tC\t\xb9\xe6\r\n@szablon\tD\td\r\n");
    QTest::newRow("a name not there") << file_of(kB) << "A" << Result::Gone << file_of(kB);
}

void TestReportTemplates::remove()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(Result::Status, status);
    QFETCH(QByteArray, after);
    put_bytes(path(), before);

    const Result r = delete_report_template(data_, name);
    QCOMPARE(r.status, status);
    QCOMPARE(file_bytes(path()), after);
    QList<ReportTemplate> list;
    QVERIFY(read_report_template_list(data_, &list).ok());
    for (const ReportTemplate &t : list)
        QVERIFY(t.name != name);
}

void TestReportTemplates::failed_write_leaves_the_file_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("failing_call");
    QTest::addColumn<QString>("message");

    const QString scratch = QString::fromUtf8(
        "Błąd zapisu do pliku! Dysk zabezpieczony przed zapisem lub brak wolnego miejsca");
    const QString replace = QString::fromUtf8(
        "Błąd zapisu do pliku (3)! Dysk zabezpieczony przed zapisem lub brak wolnego miejsca");
    QTest::newRow("save, disk full") << false << int(file_io::FaultPlan::WriteCall) << scratch;
    QTest::newRow("save, cannot replace")
        << false << int(file_io::FaultPlan::RenameCall) << replace;
    QTest::newRow("delete, disk full") << true << int(file_io::FaultPlan::WriteCall) << scratch;
    QTest::newRow("delete, cannot replace")
        << true << int(file_io::FaultPlan::RenameCall) << replace;
}

void TestReportTemplates::failed_write_leaves_the_file()
{
    QFETCH(bool, deleting);
    QFETCH(int, failing_call);
    QFETCH(QString, message);
    put_bytes(path(), file_of(kOldA + kB));
    const QMap<QString, QByteArray> before = folder();

    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.at_call = 1;
    plan.only = file_io::FaultPlan::Call(failing_call);
    plan.err = ENOSPC;
    plan.persistent = true;
    file_io::set_fault_plan(plan);
    const Result r =
        deleting ? delete_report_template(data_, "A") : ::save(data_, make("A", {"1"}, {"K"}));
    const int calls = file_io::calls_counted();
    file_io::clear_fault_plan();

    QVERIFY(calls > 0);
    QCOMPARE(r.status, Result::Failed);
    QCOMPARE(r.error.text(), message);
    QVERIFY2(r.error.detail.contains(file_io::error_text(ENOSPC)), qPrintable(r.error.detail));
    QCOMPARE(folder(), before);
}

void TestReportTemplates::template_stored_meanwhile_is_kept()
{
    put_bytes(path(), file_of(kOldA));
    // Another station is in the middle of a change: it holds the lock, and
    // stores template B before it lets go.
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/waga_op_probe"),
                 {dir_->working_directory(), "hold", "60000"});
    QVERIFY2(holder.waitForReadyRead(10000), "waga_op_probe did not start");
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    Result saved;
    std::thread saving([&] { saved = ::save(data_, make("A", {"M1", "M2"}, {"K1"})); });
    QTest::qWait(300);
    put_bytes(path(), file_of(kOldA + kB));
    holder.kill();
    holder.waitForFinished();
    saving.join();

    QVERIFY2(saved.ok(), qPrintable(saved.error.text()));
    QCOMPARE(file_bytes(path()), file_of(kB + kNewA));
}

QTEST_GUILESS_MAIN(TestReportTemplates)
#include "tst_report_templates.moc"
