#include "support/core/operation_catalogue.h"
#include "support/core/serve_process.h"

#include "core/bdo/bdo_outbox.h"
#include "core/mail/mail_outbox.h"
#include "core/operations/queries.h"
#include "core/store/file_io.h"
#include "core/store/visit_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Each kind of weighing that is sent on, killed or failed at each of its file
// calls in turn, read then as the senders read (the station's workers,
// `waga serve`) before any station starts again, then once a station has
// started: no line is seen of a weighing that is not stored, and no stored
// weighing lacks one of its lines.

namespace {

struct Seen
{
    QStringList webhooks;      // ids
    QStringList remote_rows;   // documents
    QStringList confirmations; // documents
    QStringList visits;        // documents
    QStringList mails;         // documents, a correction's after "K "
};

// What the senders find in the folder now.
Seen read_as_senders(const QString &data_dir)
{
    Seen seen;
    for (const QString &path : WebhookOutbox::outboxes_in(data_dir)) {
        QList<WebhookItem> items;
        if (WebhookOutbox::at(path).read(&items).ok())
            for (const WebhookItem &item : std::as_const(items))
                seen.webhooks << item.id;
    }
    QList<OutboxRow> rows;
    if (RemoteOutbox(data_dir, catalogue::sent_on_host()).read(&rows).ok())
        for (const OutboxRow &row : std::as_const(rows))
            seen.remote_rows << row.values.value(0);
    QList<PendingConfirmation> waiting;
    if (BdoOutbox(data_dir, catalogue::sent_on_host()).waiting(&waiting).ok())
        for (const PendingConfirmation &c : std::as_const(waiting))
            seen.confirmations << c.document;
    QList<Visit> visits;
    if (read_visits(data_dir + QStringLiteral("przejazdy.txt"), QDate(2026, 1, 1),
                    QDate(2026, 12, 31), &visits)
            .ok())
        for (const Visit &v : std::as_const(visits))
            if (!v.document.isEmpty())
                seen.visits << v.document;
    for (const QString &path : MailOutbox::outboxes_in(data_dir)) {
        QList<MailItem> items;
        if (MailOutbox::at(path).read(&items).ok())
            for (const MailItem &item : std::as_const(items))
                seen.mails << (item.correction ? QStringLiteral("K ") : QString()) + item.document;
    }
    return seen;
}

// The documents of the weighings stored this month that the fixture did
// not hold; those of clients the fixture mails to in `mailed`. `edited`:
// whether the edit of dw-3/2026 (its first mass) is in the file.
QStringList stored_documents(const QString &working, QStringList *mailed = nullptr,
                             bool *edited = nullptr)
{
    QStringList docs;
    QFile month(working + QStringLiteral("/dane/202612.txt"));
    if (edited)
        *edited = false;
    if (month.open(QIODevice::ReadOnly))
        for (const QByteArray &line : month.readAll().split('\n')) {
            const QStringList f = QString::fromLatin1(line).split(QLatin1Char('\t'));
            const QString doc = f.value(1);
            if (doc == QLatin1String("dw-3/2026") && edited)
                *edited = f.value(9) == QLatin1String("14500");
            if (!doc.isEmpty() && doc != QLatin1String("dw-3/2026") &&
                doc != QLatin1String("dw-4/2026")) {
                docs << doc;
                if (mailed &&
                    (f.value(5) == QLatin1String("Klient") || f.value(5) == QLatin1String("Drugi")))
                    *mailed << doc;
            }
        }
    return docs;
}

// The numbers of the weighings `waga serve` lists for December 2026, asked
// over a socket of this thread's own (the test's main thread is inside the
// storing then); empty on no answer.
QStringList listed_by_serve(int port, const QByteArray &token)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    QByteArray got;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
        const QByteArray request =
            "GET /api/v1/weighings?from=2026-12-01&to=2026-12-31&limit=1000 HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\nAuthorization: Bearer " +
            token + "\r\n\r\n";
        if (::write(fd, request.constData(), size_t(request.size())) == request.size()) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                got.append(buffer, n);
                const qsizetype head_end = got.indexOf("\r\n\r\n");
                if (head_end < 0)
                    continue;
                const QByteArray head = got.left(head_end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0 && got.size() - head_end - 4 >=
                                   head.mid(at + 15, head.indexOf("\r\n", at) - at - 15)
                                       .trimmed()
                                       .toLongLong())
                    break;
            }
        }
    }
    ::close(fd);
    QStringList numbers;
    const qsizetype body = got.indexOf("\r\n\r\n");
    if (body < 0)
        return numbers;
    const QJsonObject answer = QJsonDocument::fromJson(got.mid(body + 4)).object();
    for (const QJsonValue &row : answer.value(QStringLiteral("weighings")).toArray())
        numbers << row.toObject().value(QStringLiteral("number")).toString();
    return numbers;
}

struct Tally
{
    int trials = 0, stored = 0, phantoms = 0, lost = 0;
    int phantom_mails = 0, lost_mails = 0;
};

enum class Fault
{
    Kill,
    Eio,
    Enospc
};

QString fault_name(Fault f)
{
    return f == Fault::Kill  ? QStringLiteral("kill -9")
           : f == Fault::Eio ? QStringLiteral("EIO")
                             : QStringLiteral("ENOSPC");
}

} // namespace

class TestOutletTrials : public QObject
{
    Q_OBJECT
private slots:
    void every_call_data();
    void every_call();
    void capture_weighed_once();
    void serve_answers_only_committed();
    void cleanupTestCase();

private:
    QStringList table_;
};

void TestOutletTrials::every_call_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("visit");
    for (const char *op :
         {"final_sent_on", "single_sent_on", "terminal_sent_on", "lane_sent_on", "edit_sent_on"})
        for (Fault f : {Fault::Kill, Fault::Eio, Fault::Enospc})
            QTest::addRow("%s, %s", op, qPrintable(fault_name(f)))
                << QString::fromLatin1(op) << int(f) << (QByteArray(op) == "final_sent_on")
                << (QByteArray(op) == "lane_sent_on");
}

void TestOutletTrials::every_call()
{
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(bool, card);
    QFETCH(bool, visit);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/waga_op_probe");
    QVERIFY2(QFile::exists(probe), qPrintable(probe));
    Tally t;
    for (int call = 1; call < 400; ++call) {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/dane/");
        catalogue::write_fixture(data);
        bool finished = false;
        if (Fault(fault) == Fault::Kill) {
            QProcess p;
            p.start(probe, {dir.path(), operation, QString::number(call)});
            QVERIFY(p.waitForFinished(30000));
            finished = p.exitStatus() == QProcess::NormalExit;
        } else {
            catalogue::Probe station(dir.path());
            file_io::FaultPlan plan;
            plan.kind = file_io::FaultPlan::Fail;
            plan.at_call = call;
            plan.persistent = true; // the undo of a failed commit fails too
            plan.err = Fault(fault) == Fault::Eio ? EIO : ENOSPC;
            plan.only = Fault(fault) == Fault::Eio ? file_io::FaultPlan::AnyCall
                                                   : file_io::FaultPlan::WriteCall;
            file_io::set_fault_plan(plan);
            const bool done = catalogue::operations().value(operation)(station.station);
            const int calls = file_io::calls_counted();
            file_io::clear_fault_plan();
            finished = done && calls < call;
        }
        if (finished)
            break;
        ++t.trials;
        // A sender reads before any station has started again.
        const Seen early = read_as_senders(data);
        // Then a station starts (what start-up finishes or undoes) and the
        // senders read again.
        {
            catalogue::Probe next(dir.path());
            QVERIFY(tidy_data_folder(next.station).ok());
        }
        QStringList mailed;
        bool edited = false;
        const QStringList stored = stored_documents(dir.path(), &mailed, &edited);
        const Seen late = read_as_senders(data);
        t.stored += int(stored.size()) + (edited ? 1 : 0);
        for (const Seen *seen : {&early, &late}) {
            for (const QString &id : seen->webhooks) {
                // The edit of the fixture's dw-3/2026 goes out as an event of
                // its own, its id the weighing's with the event after it.
                if (id.contains(QLatin1String("dw-3_2026-"))) {
                    t.phantoms += edited ? 0 : 1;
                    continue;
                }
                if (std::none_of(stored.cbegin(), stored.cend(), [&](const QString &doc) {
                        return id.endsWith(
                            QString(doc).replace(QLatin1Char('/'), QLatin1Char('_')));
                    }))
                    ++t.phantoms;
            }
            for (const QStringList *docs :
                 {&seen->remote_rows, &seen->confirmations, &seen->visits})
                for (const QString &doc : *docs)
                    if (!stored.contains(doc))
                        ++t.phantoms;
            for (const QString &mail : seen->mails)
                if (mail == QLatin1String("K dw-3/2026") ? !edited : !mailed.contains(mail))
                    ++t.phantom_mails;
        }
        if (edited && !late.mails.contains(QStringLiteral("K dw-3/2026")))
            ++t.lost_mails;
        if (edited &&
            std::none_of(late.webhooks.cbegin(), late.webhooks.cend(), [](const QString &id) {
                return id.contains(QLatin1String("dw-3_2026-corrected-"));
            }))
            ++t.lost;
        for (const QString &doc : std::as_const(mailed))
            if (!late.mails.contains(doc))
                ++t.lost_mails;
        for (const QString &doc : stored) {
            const QString id_end = QString(doc).replace(QLatin1Char('/'), QLatin1Char('_'));
            const bool webhook =
                std::any_of(late.webhooks.cbegin(), late.webhooks.cend(),
                            [&](const QString &id) { return id.endsWith(id_end); });
            if (!webhook || !late.remote_rows.contains(doc) ||
                (card && !late.confirmations.contains(doc)) ||
                (visit && !late.visits.contains(doc)))
                ++t.lost;
        }
    }
    const QString row = QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8")
                            .arg(operation, -18)
                            .arg(fault_name(Fault(fault)), -7)
                            .arg(t.trials, 6)
                            .arg(t.stored, 6)
                            .arg(t.phantoms, 8)
                            .arg(t.lost, 4)
                            .arg(t.phantom_mails, 14)
                            .arg(t.lost_mails, 10);
    table_ << row;
    qInfo().noquote() << row;
    QVERIFY(t.trials > 3);
    QCOMPARE(t.phantoms, 0);
    QCOMPARE(t.lost, 0);
    QCOMPARE(t.phantom_mails, 0);
    QCOMPARE(t.lost_mails, 0);
}

// The same captured weighing taken by a station killed at each call and then
// by a second station: it is weighed once, never twice, and never lost with
// the weighing undone.
void TestOutletTrials::capture_weighed_once()
{
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/waga_op_probe");
    const QByteArray capture_time = "2026-12-12, 09:30:00";
    auto weighed = [&](const QString &data) {
        QFile yard(data + QStringLiteral("plac.txt"));
        return yard.open(QIODevice::ReadOnly) ? int(yard.readAll().count(capture_time)) : -1;
    };
    int trials = 0, second_refused = 0;
    for (int call = 1; call < 400; ++call) {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/dane/");
        catalogue::write_fixture(data);
        QProcess p;
        p.start(probe, {dir.path(), QStringLiteral("initial_of_capture"), QString::number(call)});
        QVERIFY(p.waitForFinished(30000));
        const bool killed = p.exitStatus() != QProcess::NormalExit;
        catalogue::Probe second(dir.path());
        // Another vehicle, so only the capture can stand in its way.
        WeighingForm other = catalogue::new_form(WeighingMode::Initial);
        other.registry = other.registry2 = QStringLiteral("PKG 800");
        other.request.weighing_time = other.time_in = QString::fromLatin1(capture_time);
        const bool again =
            catalogue::sent_on(second.station, other, false, QString::fromLatin1(capture_time));
        QCOMPARE(weighed(data), 1);
        QVERIFY2(again == killed || !again, "a finished first weighing left its capture");
        if (!killed)
            break;
        ++trials;
        second_refused += again ? 0 : 1;
    }
    QVERIFY(trials > 3);
    table_ << QStringLiteral("capture (kill -9, then a second station) | %1 trials | taken "
                             "again by the second %2 | weighed twice 0")
                  .arg(trials)
                  .arg(trials - second_refused);
}

// `waga serve` asked for the month's weighings while a final weighing is
// being stored, at each file call of its storing in turn, the storing then
// failing at that call (and undone): the answer never lists it, neither
// half-written nor before its failure takes it back.
void TestOutletTrials::serve_answers_only_committed()
{
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/dane/");
    catalogue::write_fixture(data);
    // The fixture's site has a webhook receiver: the server sends to it.
    QFile secret(dir.filePath(QStringLiteral("webhook.secret")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("a-secret-of-the-test-0123456789\n");
    secret.close();
    QVERIFY(secret.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ServeProcess serve;
    QVERIFY2(serve.start(dir.path(), {QStringLiteral("--webhook-secret"), secret.fileName(),
                                      QStringLiteral("--rate"), QStringLiteral("1000")}),
             serve.output().constData());
    const QStringList before = listed_by_serve(serve.port(), ServeProcess::kToken);
    int trials = 0, asked_within = 0, phantoms = 0;
    for (int call = 1; call < 400; ++call) {
        catalogue::write_fixture(data);
        catalogue::Probe station(dir.path());
        std::future<QStringList> answer;
        int counted = 0;
        file_io::FaultPlan plan;
        plan.kind = file_io::FaultPlan::Fail;
        plan.at_call = call;
        plan.err = EIO;
        plan.before_call = [&](file_io::FaultPlan::Call, const QString &) {
            if (++counted != call)
                return;
            answer = std::async(std::launch::async, listed_by_serve, serve.port(),
                                QByteArray(ServeProcess::kToken));
            // Long enough for an answer that does not wait for the storing.
            if (answer.wait_for(std::chrono::milliseconds(400)) == std::future_status::ready)
                ++asked_within;
        };
        file_io::set_fault_plan(plan);
        const bool done = catalogue::operations().value("final_sent_on")(station.station);
        const int calls = file_io::calls_counted();
        file_io::clear_fault_plan();
        if (done && calls < call)
            break;
        ++trials;
        QVERIFY(answer.valid());
        const QStringList listed = answer.get();
        QVERIFY2(!listed.isEmpty(), "no answer");
        const QStringList stored = stored_documents(dir.path());
        for (const QString &number : listed)
            if (!before.contains(number) && !stored.contains(number))
                ++phantoms;
    }
    table_ << QStringLiteral("waga serve's list while storing (EIO at each call) | %1 trials | "
                             "answered while the storing waited %2 | phantoms %3")
                  .arg(trials)
                  .arg(asked_within)
                  .arg(phantoms);
    QVERIFY(trials > 3);
    QCOMPARE(phantoms, 0);
}

void TestOutletTrials::cleanupTestCase()
{
    qInfo().noquote()
        << "\nweighing           | fault   | trials | stored | phantoms | lost | mails unstored "
           "| mails lost\n" +
               table_.join(QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(TestOutletTrials)
#include "tst_outlet_trials.moc"
