// Master-data and word-list changes while other stations share the folder:
// a record changed elsewhere after it was read is left alone, two stations
// adding at once get codes of their own, and a write that fails leaves every
// file of the folder as it was.
#include "core/operations/operations.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/data_lock.h"
#include "core/store/file_io.h"

#include "support/core/test_files.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

using Step = std::function<Result(const Station &)>;
// Adds a record named `name` with `code`, offered `proposed`; `code` becomes
// the code stored.
using Add = std::function<Result(const Station &, const QString &name, QString *code,
                                 const QString &proposed)>;
using Propose = std::function<QString(const Station &)>;

// Encodes each line in cp1250 and ends every line, the last included, with CRLF.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += cp1250_encode(line) + "\r\n";
    return out;
}

const QByteArray kNoFile("<missing>"); // what file_bytes gives for no file

// In a client line the fifth field is the code (1 for Alfa, 2 for Beta) and the last field is the
// phone.
const QString kAlfa = QStringLiteral("Alfa\tPolna 1\tAL\t111\t1\t222\t62 555");
const QString kBeta = QStringLiteral("Beta\tLeśna 2\tBE\t\t2\t\t");
// In a material line the third field is the stock, the fifth and seventh are the net and gross
// prices, and the eighth is the code (1 for Piasek, 2 for Żwir).
const QString kPiasek = QStringLiteral("Piasek\t10.0\t50.0\tN\t5.00\t23\t6.15\t1\t1");
const QString kZwir = QStringLiteral("Żwir\t0.0\t-3.5\tT\t4.00\tzw.\t4.00\t2\t7");
const QString kCar = QStringLiteral("PZ 1\tAdam\tAlfa\tPolna 1\t1\t111\tAL\t222\t");
const QString kCar2 = QStringLiteral("WE 2\tEwa");

// Vehicle and word operations take the line or word itself, so their rows need no prior read.
Step no_find()
{
    return [](const Station &) { return Result::done(); };
}

} // namespace

// These declarations let QFETCH carry lambdas and statuses through the data tables.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Add)
Q_DECLARE_METATYPE(Propose)
Q_DECLARE_METATYPE(Result::Status)

class TestMasterOperations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changed_elsewhere_data();
    void changed_elsewhere();
    void adds_offered_the_same_code_data();
    void adds_offered_the_same_code();
    void failed_write_changes_nothing_data();
    void failed_write_changes_nothing();

private:
    // Every file of the folder but the lock's own, scratch files included.
    QMap<QString, QByteArray> folder() const;

    std::unique_ptr<QTemporaryDir> dir_;
    Station st_;
};

void TestMasterOperations::init()
{
    // A fresh folder for each test function keeps files from one row out of the next.
    dir_ = std::make_unique<QTemporaryDir>();
    QDir(dir_->path()).mkpath("dane");
    st_ = Station{};
    st_.data = DataFolder::in_working_directory(dir_->path());
    // One decimal place matches the masses in the material lines, such as 10.0 and 50.0, and the
    // 0.0 written for added materials.
    st_.settings.Ilosc_miejsc_dziesietnych = 1;
}

void TestMasterOperations::cleanup()
{
    // The plan is cleared here too, so a row that fails before clearing it cannot leave faults for
    // the next.
    file_io::clear_fault_plan();
}

QMap<QString, QByteArray> TestMasterOperations::folder() const
{
    QMap<QString, QByteArray> files;
    const QDir d(st_.data.dir);
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden)) {
        if (name != DataLock::file_name())
            files.insert(name, file_bytes(d.filePath(name)));
    }
    return files;
}

void TestMasterOperations::changed_elsewhere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Step>("find");
    QTest::addColumn<QByteArray>("elsewhere"); // kNoFile: the file was deleted
    QTest::addColumn<Step>("change");
    QTest::addColumn<Result::Status>("status");
    QTest::addColumn<QByteArray>("after"); // the change made to `before`
    QTest::addColumn<int>("affected");

    const QString alfa_600 = QStringLiteral("Alfa\tPolna 1\tAL\t111\t1\t222\t600");
    const QString alfa_moved = QString(kAlfa).replace("62 555", "62 556");
    {
        // A shared record lets the find and change lambdas of a row see the same record, which
        // survives the copies QFETCH makes.
        auto client = std::make_shared<client_record>();
        const Step find = [client](const Station &s) {
            return client_find(s, "1", "Alfa", client.get());
        };
        const Step phone = [client](const Station &s) {
            client_record changed = *client;
            changed.phone = "600";
            return client_change(s, *client, changed);
        };
        const Step remove = [client](const Station &s) { return client_remove(s, *client); };
        // Alfa is on two lines, so the successful change reports 2 affected lines.
        const QByteArray twice = crlf({kAlfa, kBeta, kAlfa});
        QTest::newRow("client edited, then changed")
            << "klient.txt" << twice << find << crlf({alfa_moved, kBeta, alfa_moved}) << phone
            << Result::Gone << crlf({alfa_600, kBeta, alfa_600}) << 2;
        QTest::newRow("client removed, then changed")
            << "klient.txt" << twice << find << crlf({kBeta}) << phone << Result::Gone
            << crlf({alfa_600, kBeta, alfa_600}) << 2;
        QTest::newRow("client edited, then removed")
            << "klient.txt" << twice << find << crlf({alfa_moved, kBeta, alfa_moved}) << remove
            << Result::Gone << crlf({kBeta}) << 2;
        // A deleted file gives Missing, while a changed or removed line gives Gone.
        QTest::newRow("client file deleted, then changed")
            << "klient.txt" << twice << find << kNoFile << phone << Result::Missing
            << crlf({alfa_600, kBeta, alfa_600}) << 2;
    }
    {
        auto material = std::make_shared<m_record>();
        const Step find = [material](const Station &s) {
            return material_find(s, "1", "Piasek", material.get());
        };
        const Step price = [material](const Station &s) {
            m_record changed = *material;
            changed.price_net = 5.5;
            changed.price_gross = 6.77;
            return material_change(s, *material, changed);
        };
        const Step remove = [material](const Station &s) { return material_remove(s, *material); };
        const QByteArray both = crlf({kPiasek, kZwir});
        // A weighing at another station moves the stock.
        const QByteArray weighed = crlf({QString(kPiasek).replace("50.0", "75.5"), kZwir});
        // The stock alone moved, and that is enough for the change to be refused.
        QTest::newRow("material's stock moved, then changed")
            << "material.txt" << both << find << weighed << price << Result::Gone
            << crlf({"Piasek\t10.0\t50.0\tN\t5.50\t23\t6.77\t1\t1", kZwir}) << 1;
        QTest::newRow("material removed, then removed")
            << "material.txt" << both << find << crlf({kZwir}) << remove << Result::Gone
            << crlf({kZwir}) << 1;
    }
    {
        const QString bartek = QString(kCar).replace("Adam", "Bartek");
        const Step change = [bartek](const Station &s) { return vehicle_change(s, kCar, bartek); };
        const Step remove = [](const Station &s) { return vehicle_remove(s, kCar); };
        const QByteArray both = crlf({kCar, kCar2});
        // Appending KARTA changes the vehicle line, so the old line no longer matches.
        QTest::newRow("vehicle edited, then changed")
            << "pojazdy.txt" << both << no_find() << crlf({QString(kCar) + "KARTA", kCar2})
            << change << Result::Gone << crlf({bartek, kCar2}) << 1;
        QTest::newRow("vehicle removed, then removed")
            << "pojazdy.txt" << both << no_find() << crlf({kCar2}) << remove << Result::Gone
            << crlf({kCar2}) << 1;
    }
    const Step unword = [](const Station &s) {
        return word_remove(s, WordList::Packaging, QString::fromUtf8("skrzynia żółta"));
    };
    QTest::newRow("word removed, then removed")
        << "opakowanie.txt" << crlf({"paleta", QString::fromUtf8("skrzynia żółta")}) << no_find()
        << crlf({"paleta"}) << unword << Result::Gone << crlf({"paleta"}) << 1;
    // Unlike the client file, a deleted word list gives Gone, not Missing.
    QTest::newRow("word list deleted, then removed")
        << "opakowanie.txt" << crlf({"paleta", QString::fromUtf8("skrzynia żółta")}) << no_find()
        << kNoFile << unword << Result::Gone << crlf({"paleta"}) << 1;
}

void TestMasterOperations::changed_elsewhere()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    QFETCH(Step, find);
    QFETCH(QByteArray, elsewhere);
    QFETCH(Step, change);
    QFETCH(Result::Status, status);
    QFETCH(QByteArray, after);
    QFETCH(int, affected);
    const QString path = st_.data.file(file);

    put_bytes(path, before);
    // The find reads the file before the other station touches it.
    QCOMPARE(find(st_).status, Result::Done);
    if (elsewhere == kNoFile)
        QVERIFY(QFile::remove(path));
    else
        put_bytes(path, elsewhere);
    QCOMPARE(change(st_).status, status);
    // The refused change writes nothing: the file stays as the other station left it, or stays
    // absent.
    QCOMPARE(file_bytes(path), elsewhere);
    // Besides the changed file, nothing is left in the folder, so no scratch file remains after a
    // refusal.
    QCOMPARE(int(folder().size()), elsewhere == kNoFile ? 0 : 1);

    // Left as it was read, the same line is changed: the refusal above was
    // the other station's doing.
    put_bytes(path, before);
    QCOMPARE(find(st_).status, Result::Done);
    const Result done = change(st_);
    QCOMPARE(done.status, Result::Done);
    QCOMPARE(done.affected, affected);
    QCOMPARE(file_bytes(path), after);
}

void TestMasterOperations::adds_offered_the_same_code_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Propose>("propose");
    QTest::addColumn<Add>("add");
    QTest::addColumn<QByteArray>("added");

    const Add add_client = [](const Station &s, const QString &name, QString *code,
                              const QString &proposed) {
        client_record c;
        c.name = name;
        // The code goes in through the pointer and the code actually stored comes back through it.
        c.code = *code;
        const Result r = client_add(s, &c, proposed);
        *code = c.code;
        return r;
    };
    const Add add_material = [](const Station &s, const QString &name, QString *code,
                                const QString &proposed) {
        m_record m;
        m.name = name;
        m.vat = "23";
        m.code = *code;
        m.card_code = 1;
        const Result r = material_add(s, &m, proposed);
        *code = m.code;
        return r;
    };
    // The highest code is not on the last line, and a code that is no
    // number does not count.
    QTest::newRow("clients")
        << "klient.txt"
        << crlf({QString(kBeta).replace("\t2\t", "\t7\t"), kAlfa, "Ce\t\t\t\tX9\t\t"})
        << Propose(client_next_code) << add_client
        << crlf({"Gamma\t\t\t\t8\t\t", "Delta\t\t\t\t9\t\t", "Epsilon\t\t\t\t1\t\t"});
    // Żwir becomes code 7 and Piasek is 1, so 8 is offered. An added material gets zero masses and
    // prices, and its last field is the card code 1 set by add_material.
    QTest::newRow("materials") << "material.txt"
                               << crlf({QString(kZwir).replace("\t2\t", "\t7\t"), kPiasek})
                               << Propose(material_next_code) << add_material
                               << crlf({"Gamma\t0.0\t0.0\tN\t0.00\t23\t0.00\t8\t1",
                                        "Delta\t0.0\t0.0\tN\t0.00\t23\t0.00\t9\t1",
                                        "Epsilon\t0.0\t0.0\tN\t0.00\t23\t0.00\t1\t1"});
}

void TestMasterOperations::adds_offered_the_same_code()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    QFETCH(Propose, propose);
    QFETCH(Add, add);
    QFETCH(QByteArray, added);
    const QString path = st_.data.file(file);
    put_bytes(path, before);

    // Two stations open the editor at once and both are offered 8.
    const QString proposed = propose(st_);
    // Both stations are offered the same number because neither has stored yet.
    QCOMPARE(proposed, QStringLiteral("8"));
    QString first = proposed;
    QString second = proposed;
    QCOMPARE(add(st_, "Gamma", &first, proposed).status, Result::Done);
    // Delta is offered 8 too, but 8 is taken by now, so it is stored with the next free code.
    QCOMPARE(add(st_, "Delta", &second, proposed).status, Result::Done);
    QCOMPARE(first, QStringLiteral("8"));
    QCOMPARE(second, QStringLiteral("9"));

    // A code the operator typed is theirs, even one in use.
    QString typed = QStringLiteral("1");
    QCOMPARE(add(st_, "Epsilon", &typed, proposed).status, Result::Done);
    QCOMPARE(typed, QStringLiteral("1"));
    // New records are appended after the existing lines, which keep their bytes.
    QCOMPARE(file_bytes(path), before + added);
}

void TestMasterOperations::failed_write_changes_nothing_data()
{
    QTest::addColumn<Step>("op");

    const client_record alfa = client_line_parse(kAlfa);
    client_record alfa_600 = alfa;
    alfa_600.phone = "600";
    m_record piasek;
    QVERIFY(material_line_parse(kPiasek, &piasek));
    m_record piasek_cheaper = piasek;
    piasek_cheaper.price_net = 4;

    QTest::newRow("client add") << Step([](const Station &s) {
        client_record c;
        c.name = "Gamma";
        c.code = "3";
        return client_add(s, &c, "3");
    });
    QTest::newRow("client change")
        << Step([=](const Station &s) { return client_change(s, alfa, alfa_600); });
    QTest::newRow("client remove")
        << Step([=](const Station &s) { return client_remove(s, alfa); });
    QTest::newRow("material add") << Step([](const Station &s) {
        m_record m;
        m.name = "Gamma";
        m.code = "1"; // taken: the next free code is looked up first
        return material_add(s, &m, "1");
    });
    QTest::newRow("material change")
        << Step([=](const Station &s) { return material_change(s, piasek, piasek_cheaper); });
    QTest::newRow("material remove")
        << Step([=](const Station &s) { return material_remove(s, piasek); });
    QTest::newRow("vehicle add") << Step(
        [](const Station &s) { return vehicle_add(s, "KR 3\tOla"); });
    QTest::newRow("vehicle change")
        << Step([](const Station &s) { return vehicle_change(s, kCar, "PZ 1\tBartek"); });
    QTest::newRow("vehicle remove")
        << Step([](const Station &s) { return vehicle_remove(s, kCar2); });
    QTest::newRow("word add") << Step(
        [](const Station &s) { return word_add(s, WordList::Packaging, "big bag"); });
    // The Places list is not among the seeded files, so a failed write must not leave a new file
    // behind.
    QTest::newRow("word add to a new list")
        << Step([](const Station &s) { return word_add(s, WordList::Places, "Poznań"); });
    QTest::newRow("word remove") << Step(
        [](const Station &s) { return word_remove(s, WordList::Packaging, "paleta"); });
}

void TestMasterOperations::failed_write_changes_nothing()
{
    QFETCH(Step, op);
    put_bytes(st_.data.klient(), crlf({kAlfa, kBeta}));
    put_bytes(st_.data.material(), crlf({kPiasek, kZwir}));
    put_bytes(st_.data.pojazdy(), crlf({kCar, kCar2}));
    put_bytes(st_.data.opakowanie(), crlf({"paleta"}));
    const QMap<QString, QByteArray> before = folder();

    file_io::FaultPlan full;
    // Every file call from the first on fails with ENOSPC, since the plan is persistent.
    full.kind = file_io::FaultPlan::Fail;
    full.at_call = 1;
    full.err = ENOSPC;
    full.persistent = true;
    file_io::set_fault_plan(full);
    const Result r = op(st_);
    // The count is read before the plan is cleared, and shows the operation reached the file layer
    // at all.
    const int calls = file_io::calls_counted();
    file_io::clear_fault_plan();

    QCOMPARE(r.status, Result::Failed);
    QVERIFY(calls > 0);
    QVERIFY(!r.error.message.isEmpty());
    // The detail carries the system's text for ENOSPC.
    QVERIFY2(r.error.detail.contains(file_io::error_text(ENOSPC)), qPrintable(r.error.detail));
    // The whole folder must match, so neither a changed file nor a leftover scratch file passes.
    QCOMPARE(folder(), before);
}

QTEST_GUILESS_MAIN(TestMasterOperations)
#include "tst_master_operations.moc"
