#include "support/core/operation_catalogue.h"
#include "support/core/smtp_peer.h"
#include "support/gui/pdf_text.h"

#include "core/journal/journal_verify.h"
#include "core/mail/client_mail.h"
#include "core/mail/mail_outbox.h"
#include "core/mail/mail_worker.h"
#include "core/store/weighing_journal.h"
#include "gui/print/document_pdf.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The station's mail worker against a real SMTP server on loopback (Python's
// aiosmtpd, with TLS and a login): what arrives, and that each weighing's
// mail arrives once whatever the server does.

using namespace smtp_peer;

Q_DECLARE_METATYPE(WeighingForm)

namespace {

QByteArray header(const QByteArray &message, const QByteArray &name)
{
    const QRegularExpression re(
        QStringLiteral("^%1: ([^\\r\\n]*(\\r\\n[ \\t][^\\r\\n]*)*)").arg(QString::fromLatin1(name)),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return re.match(QString::fromLatin1(message)).captured(1).toLatin1();
}

// The attachment's bytes and its file name.
QByteArray attachment(const QByteArray &message, QString *name)
{
    const qsizetype at = message.indexOf("Content-Type: application/pdf");
    if (at < 0)
        return {};
    const qsizetype body = message.indexOf("\r\n\r\n", at);
    const QByteArray part_headers = message.mid(at, body - at);
    *name = QRegularExpression(QStringLiteral("filename=\"([^\"]+)\""))
                .match(QString::fromLatin1(part_headers))
                .captured(1);
    const qsizetype end = message.indexOf("\r\n--", body);
    return QByteArray::fromBase64(message.mid(body + 4, end - body - 4));
}

// The text of the attached PDF, written into `dir` to be read; empty for
// an attachment that is no PDF.
QString attachment_text(const QByteArray &message, const QString &dir, QString *name)
{
    const QByteArray pdf = attachment(message, name);
    if (!pdf.startsWith("%PDF"))
        return {};
    const QString path = QDir(dir).filePath(*name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    return pdf_text(path);
}

QSet<QByteArray> message_ids(const QList<QByteArray> &messages)
{
    QSet<QByteArray> ids;
    for (const QByteArray &m : messages)
        ids.insert(header(m, "Message-ID"));
    return ids;
}

} // namespace

class PeerMailSmtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void arrives_whole_data();
    void arrives_whole();
    void portions_arrive_data();
    void portions_arrive();
    void refused_recipient();
    void answer_lost();
    void down_then_back();
    void refused_login_waits();

private:
    MailSetup setup(int port, bool implicit_tls) const;
    QHash<QString, MailOutcome> states() const;
    MailOutcome state_of(const QString &document) const;

    QTemporaryDir keys_;
    QString cert_, key_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<catalogue::Probe> probe_;
};

void PeerMailSmtp::initTestCase()
{
    cert_ = keys_.filePath(QStringLiteral("cert.pem"));
    key_ = keys_.filePath(QStringLiteral("key.pem"));
    QVERIFY(make_certificate(cert_, key_));
}

void PeerMailSmtp::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    catalogue::write_fixture(dir_->filePath(QStringLiteral("dane")));
    probe_ = std::make_unique<catalogue::Probe>(dir_->path());
}

void PeerMailSmtp::cleanup()
{
    probe_.reset();
    dir_.reset();
}

MailSetup PeerMailSmtp::setup(int port, bool implicit_tls) const
{
    MailSetup s;
    s.account.server = QStringLiteral("127.0.0.1");
    s.account.port = port;
    s.account.implicit_tls = implicit_tls;
    s.account.user = kUser;
    s.account.password = kPassword;
    s.account.sender = QStringLiteral("waga@stacja.example");
    s.account.ca_file = cert_;
    s.account.timeout_s = 2;
    s.data_dir = probe_->station.data.dir;
    s.host = catalogue::sent_on_host();
    s.decimals = 0;
    s.unit = QStringLiteral("kg");
    const DocumentPdfSource source =
        mailed_document_source(probe_->station.settings, probe_->station.messages, OwnerData{},
                               QImage(), probe_->station.data, false);
    s.render = mailed_document_renderer(source, &system_clock());
    s.retry_ms = 300;
    s.poll_ms = 1000;
    return s;
}

QHash<QString, MailOutcome> PeerMailSmtp::states() const
{
    QHash<QString, MailOutcome> out;
    MailOutbox(probe_->station.data.dir, catalogue::sent_on_host()).read_states(&out);
    return out;
}

MailOutcome PeerMailSmtp::state_of(const QString &document) const
{
    QHash<QString, MailStatus> status;
    read_mail_status(probe_->station.data.dir, &status);
    for (const MailStatus &s : std::as_const(status))
        if (s.item.document == document)
            return s.outcome;
    return {};
}

void PeerMailSmtp::arrives_whole_data()
{
    QTest::addColumn<bool>("implicit_tls");
    QTest::newRow("STARTTLS") << false;
    QTest::newRow("TLS") << true;
}

// A weighing stored as the window stores it arrives with its document as a
// searchable PDF holding its number, masses and check code, and that code is
// the one `waga verify --code` finds unchanged in the journal.
void PeerMailSmtp::arrives_whole()
{
    QFETCH(bool, implicit_tls);
    SmtpServer server(cert_, key_, free_port());
    QVERIFY(server.start(implicit_tls));
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::waste_final_form(), false));
    MailLink link(setup(server.port(), implicit_tls));
    link.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(state_of(QStringLiteral("dw-1/2026")).state, MailState::Sent, 10000);

    const QByteArray message = server.messages().first();
    QVERIFY2(header(message, "To").contains("<biuro@klient.example>"), message.left(600));
    QVERIFY(header(message, "Subject").startsWith("=?UTF-8?B?"));
    QString name;
    const QString text = attachment_text(message, dir_->path(), &name);
    QCOMPARE(name, QStringLiteral("Dok_wazenia_nr_dw-1_2026.pdf"));
    QVERIFY(!text.isEmpty());

    QList<MailItem> items;
    QVERIFY(MailOutbox(probe_->station.data.dir, catalogue::sent_on_host()).read(&items).ok());
    QCOMPARE(items.size(), 1);
    w_record stored;
    QVERIFY(parse_record(items.first().record, &stored));
    const QString code = weighing_journal::check_code(stored, 0);
    QVERIFY2(text.contains(QStringLiteral("dw-1/2026")), qPrintable(text));
    for (const char *mass : {"25000", "10000", "15000"})
        QVERIFY2(text.contains(QString::fromLatin1(mass)) ||
                     text.contains(QString::fromLatin1(mass).insert(2, QLatin1Char(' '))),
                 qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Kod kontrolny: ") + code), qPrintable(text));
    CodeCheck check;
    QVERIFY(check_code(probe_->station.data.dir, code, &check).ok());
    QCOMPARE(check.outcome, CodeCheck::Unchanged);
}

void PeerMailSmtp::portions_arrive_data()
{
    QTest::addColumn<WeighingForm>("form");
    QTest::addColumn<QString>("row"); // a row of the table of masses
    QTest::newRow("portions") << catalogue::final_form("PKB 200", "dw-2/2026",
                                                       "2026-12-12, 08:20:00", 22000, 15000)
                              << QStringLiteral("08:20 +Piasek +30 ?000 kg +22 ?000 kg +8 ?000");
    QTest::newRow("material table")
        << catalogue::table_final_form() << QStringLiteral("Żwir +[0-9 ]+ kg +[0-9 ]+ kg +6 ?000");
}

// A weighing of several materials arrives with its portions, as its
// reprint shows them: the station's own renderer reads them back.
void PeerMailSmtp::portions_arrive()
{
    QFETCH(WeighingForm, form);
    QFETCH(QString, row);
    SmtpServer server(cert_, key_, free_port());
    QVERIFY(server.start(false));
    QVERIFY(catalogue::sent_on(probe_->station, form, false));
    MailLink link(setup(server.port(), false));
    link.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 30000);
    QString name;
    const QString text = attachment_text(server.messages().first(), dir_->path(), &name);
    // The portion's row of the table of masses, and the table's total.
    QVERIFY2(text.contains(QRegularExpression(row)), qPrintable(text));
    QVERIFY2(text.contains(probe_->station.messages.text("M_FPRINT_TOTAL")), qPrintable(text));
}

// A recipient the server refuses: the mail is marked refused with the
// server's words and never tried again; the mails after it still go.
void PeerMailSmtp::refused_recipient()
{
    QVERIFY(save_client_mail(probe_->station.data.dir,
                             {QStringLiteral("1"), {QStringLiteral("odmowa@klient.example")}, true})
                .ok());
    SmtpServer server(cert_, key_, free_port());
    QVERIFY(server.start(false, {QStringLiteral("--refuse"), QStringLiteral("odmowa")}));
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::waste_final_form(), false));
    WeighingForm single = catalogue::new_form(WeighingMode::Single);
    single.client_name = QStringLiteral("Drugi");
    QVERIFY(catalogue::sent_on(probe_->station, single, false));
    MailLink link(setup(server.port(), false));
    link.start();
    QTRY_VERIFY2_WITH_TIMEOUT(state_of(QStringLiteral("dw-1/2026")).state == MailState::Refused,
                              qPrintable(state_of(QStringLiteral("dw-1/2026")).words), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 30000);
    QVERIFY2(state_of(QStringLiteral("dw-1/2026")).words.contains(QStringLiteral("550")),
             qPrintable(state_of(QStringLiteral("dw-1/2026")).words));
    QCOMPARE(state_of(QStringLiteral("dw-5/2026")).state, MailState::Sent);
    link.wake();
    QTest::qWait(1500);
    QCOMPARE(server.messages().size(), 1);
}

// The server keeps the message and its answer never comes in time: the
// outcome is unknown, the mail is not sent again unasked, and it has arrived
// once.
void PeerMailSmtp::answer_lost()
{
    SmtpServer server(cert_, key_, free_port());
    QVERIFY(server.start(false, {QStringLiteral("--slow-data"), QStringLiteral("6")}));
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::waste_final_form(), false));
    MailLink link(setup(server.port(), false));
    link.start();
    QTRY_COMPARE_WITH_TIMEOUT(state_of(QStringLiteral("dw-1/2026")).state, MailState::Unknown,
                              30000);
    link.wake();
    QTest::qWait(3000);
    QCOMPARE(server.messages().size(), 1);
    QCOMPARE(state_of(QStringLiteral("dw-1/2026")).state, MailState::Unknown);
}

// No server for a while, then a server: every weighing's mail (a final, a
// single and a correction) arrives once, also with two senders of the same
// outbox (two programs of the station) running at once.
void PeerMailSmtp::down_then_back()
{
    const int port = free_port();
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::waste_final_form(), false));
    WeighingForm single = catalogue::new_form(WeighingMode::Single);
    single.client_name = QStringLiteral("Drugi");
    QVERIFY(catalogue::sent_on(probe_->station, single, false));
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::finished_mass_edit(), false));
    MailLink first(setup(port, false));
    MailLink second(setup(port, false));
    first.start();
    second.start();
    QTRY_VERIFY_WITH_TIMEOUT(!state_of(QStringLiteral("dw-1/2026")).words.isEmpty(), 10000);
    QCOMPARE(state_of(QStringLiteral("dw-1/2026")).state, MailState::Waiting);
    QTest::qWait(1500); // several rounds against the closed port
    SmtpServer server(cert_, key_, port);
    QVERIFY(server.start(false));
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(state_of(QStringLiteral("dw-3/2026")).state, MailState::Sent, 10000);
    first.wake();
    second.wake();
    QTest::qWait(2000);
    const QList<QByteArray> messages = server.messages();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(message_ids(messages).size(), 3);
    int corrections = 0;
    for (const QByteArray &m : messages)
        corrections +=
            header(m, "Subject")
                    .startsWith(QByteArray("=?UTF-8?B?") + QByteArray("KOREKTA").toBase64().left(8))
                ? 1
                : 0;
    QCOMPARE(corrections, 1);
    for (const MailOutcome &o : states())
        QCOMPARE(o.state, MailState::Sent);
}

// A login the server refuses is the station's matter: the mail waits with
// the server's words, and goes once the account is mended.
void PeerMailSmtp::refused_login_waits()
{
    SmtpServer server(cert_, key_, free_port());
    QVERIFY(server.start(false));
    QVERIFY(catalogue::sent_on(probe_->station, catalogue::waste_final_form(), false));
    MailSetup wrong = setup(server.port(), false);
    wrong.account.password = QStringLiteral("zle");
    {
        MailLink link(wrong);
        link.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state_of(QStringLiteral("dw-1/2026")).words.isEmpty(), 10000);
        QCOMPARE(state_of(QStringLiteral("dw-1/2026")).state, MailState::Waiting);
        QVERIFY2(state_of(QStringLiteral("dw-1/2026")).words.contains(QStringLiteral("535")),
                 qPrintable(state_of(QStringLiteral("dw-1/2026")).words));
    }
    QCOMPARE(server.messages().size(), 0);
    MailLink link(setup(server.port(), false));
    link.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(state_of(QStringLiteral("dw-1/2026")).state, MailState::Sent, 10000);
}

QTEST_MAIN(PeerMailSmtp)
#include "peer_mail_smtp.moc"
