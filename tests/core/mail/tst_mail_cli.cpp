/*
 * Runs the mail command against a scratch station whose outbox init fills before each test with
 * four mails: a sent, b refused, c never marked and so waiting, d with an unknown outcome. status
 * checks one line per mail with its state text; resend checks which states are queued again and
 * that a document never mailed fails; outbox_read_since checks that the outbox is read
 * incrementally by byte offset.
 */
#include "support/core/scratch_station.h"

#include "core/mail/mail_cli.h"
#include "core/mail/mail_outbox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// `waga mail status|resend` on a folder whose outbox holds a mail in each
// state: what it says, what it queues again, and what it refuses.

namespace {

// The last field is a weighing line carrying the document in its second column; the id is the only
// thing that tells two mails of one document apart.
MailItem item(const QString &id, const QString &doc)
{
    return {id,
            false,
            doc,
            doc + QStringLiteral(" 2026-12-12 08:00:00"),
            QStringLiteral("1"),
            {QStringLiteral("biuro@klient.example")},
            QStringLiteral("PKA 100\t") + doc +
                QStringLiteral("\t\t\tPiasek\tKlient\t\t2026-12-12, 08:00:00\t2026-12-12, "
                               "08:30:00\t25000\t10000\t15000")};
}

} // namespace

class TestMailCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void status();
    void resend_data();
    void resend();
    void outbox_read_since();

private:
    int run(const QStringList &arguments, QString *out, QString *err);
    std::unique_ptr<ScratchStation> dir_;
};

// Runs before every test function, so each starts with a new folder holding the same four mails in
// order a to d.
void TestMailCli::init()
{
    dir_ = std::make_unique<ScratchStation>();
    const MailOutbox outbox(dir_->data_dir(), QStringLiteral("waga1"));
    const QDateTime at(QDate(2026, 12, 12), QTime(9, 0));
    QVERIFY(outbox.append(item("a", "dw-1/2026")).ok());
    QVERIFY(outbox.append(item("b", "dw-2/2026")).ok());
    QVERIFY(outbox.append(item("c", "dw-3/2026")).ok());
    QVERIFY(outbox.append(item("d", "dw-4/2026")).ok());
    QVERIFY(outbox.mark("a", MailState::Sent, at, "250 OK").ok());
    QVERIFY(outbox.mark("b", MailState::Refused, at, "550 Brak skrzynki").ok());
    QVERIFY(outbox.mark("d", MailState::Unknown, at, "Timeout").ok());
}

// Captures both output streams as text and returns the command's exit code.
int TestMailCli::run(const QStringList &arguments, QString *out, QString *err)
{
    QBuffer o, e;
    o.open(QIODevice::WriteOnly);
    e.open(QIODevice::WriteOnly);
    const int code =
        run_mail_command(arguments, dir_->working_directory(), QStringLiteral("waga1"), o, e);
    *out = QString::fromUtf8(o.data());
    *err = QString::fromUtf8(e.data());
    return code;
}

void TestMailCli::status()
{
    QString out, err;
    QCOMPARE(run({"status"}, &out, &err), kMailDone);
    QCOMPARE(out.split('\n', Qt::SkipEmptyParts),
             (QStringList{QString::fromUtf8("dw-1/2026\tbiuro@klient.example\twysłany 2026-12-12 "
                                            "09:00:00"),
                          QString::fromUtf8("dw-2/2026\tbiuro@klient.example\todrzucony: 550 "
                                            "Brak skrzynki"),
                          QString::fromUtf8("dw-3/2026\tbiuro@klient.example\tczeka"),
                          QString::fromUtf8("dw-4/2026\tbiuro@klient.example\tnie wiadomo, czy "
                                            "doszedł: Timeout")}));
}

void TestMailCli::resend_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("queued");
    // Only a mail still waiting is not queued again; sent, refused and unknown ones are, and a
    // document with no mail fails with nothing added.
    QTest::newRow("sent: again, on request") << "dw-1/2026" << kMailDone << 1;
    QTest::newRow("refused: again") << "dw-2/2026" << kMailDone << 1;
    QTest::newRow("waiting: not twice") << "dw-3/2026" << kMailDone << 0;
    QTest::newRow("outcome unknown: again") << "dw-4/2026" << kMailDone << 1;
    QTest::newRow("never mailed") << "dw-9/2026" << kMailFailed << 0;
}

void TestMailCli::resend()
{
    QFETCH(QString, document);
    QFETCH(int, code);
    QFETCH(int, queued);
    QString out, err;
    QCOMPARE(run({"resend", document}, &out, &err), code);
    QList<MailItem> items;
    QVERIFY(MailOutbox(dir_->data_dir(), QStringLiteral("waga1")).read(&items).ok());
    // Resending appends a new mail to the outbox; the earlier line stays, so the count grows by
    // one.
    QCOMPARE(items.size(), 4 + queued);
    if (queued) {
        QCOMPARE(items.last().document, document);
        // The digit after "dw-" picks the original: for "dw-2/2026" it gives index 1, id "b", so
        // the new id must start with "b-P".
        QVERIFY(items.last().id.startsWith(items[document.mid(3, 1).toInt() - 1].id + "-P"));
        // The new mail waits for the station's sender.
        QVERIFY(run({"status", document}, &out, &err) == kMailDone);
        QVERIFY2(out.endsWith(QString::fromUtf8("\tczeka\n")), qPrintable(out));
    }
}

QTEST_GUILESS_MAIN(TestMailCli)
#include "tst_mail_cli.moc"

// A sender reads each line of the outbox once: from where it stopped, whole
// lines only (a line a crash cut short is read, as unreadable, once the next
// append ends it).
void TestMailCli::outbox_read_since()
{
    // The offset is the byte position reached; each call replaces items with only the whole lines
    // after it.
    const MailOutbox outbox(dir_->data_dir(), QStringLiteral("waga1"));
    qint64 offset = 0;
    QList<MailItem> items;
    QVERIFY(outbox.read_since(&offset, &items).ok());
    QCOMPARE(items.size(), 4);
    QVERIFY(outbox.read_since(&offset, &items).ok());
    QCOMPARE(items.size(), 0);

    QFile file(outbox.path());
    QVERIFY(file.open(QIODevice::Append));
    // A line with no newline, as a crash could leave it: it is neither returned nor counted
    // unreadable, and the offset stays before it.
    file.write("e\tN\tdw-5/2026\tdw-5");
    file.close();
    int unreadable = 0;
    QVERIFY(outbox.read_since(&offset, &items, &unreadable).ok());
    QCOMPARE(items.size(), 0);
    QCOMPARE(unreadable, 0);

    // The new append ends the broken line, so the next read counts it as one unreadable line,
    // returns only mail f, and moves the offset to the end of the file.
    QVERIFY(outbox.append(item("f", "dw-6/2026")).ok());
    QVERIFY(outbox.read_since(&offset, &items, &unreadable).ok());
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().id, QStringLiteral("f"));
    QCOMPARE(unreadable, 1);
    QCOMPARE(offset, QFileInfo(outbox.path()).size());
}
