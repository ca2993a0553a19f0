// The check code and QR code of a weighing on its printouts: off by default,
// and when on, what they carry read back from the drawn page.
#include "gui/print/document_print.h"

#include "core/print/qr_code.h"
#include "core/print/recording_page.h"
#include "core/print/ticket.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestRecordProof : public QObject
{
    Q_OBJECT
private slots:
    void printouts_carry_the_code_data();
    void printouts_carry_the_code();
    void qr_code_reads_back();
};

namespace {

w_record weighing()
{
    w_record r;
    r.registry = "PKE 500";
    r.weight_doc = "dw-5/2026";
    r.material_name = QString::fromUtf8("Żwir");
    r.client_name = "Klient";
    r.time_in = make_datetime(2026, 12, 12, 8, 0, 0);
    r.time_out = make_datetime(2026, 12, 12, 10, 0, 0);
    r.weight_in = 31000;
    r.weight_out = 14000;
    r.weight_net = 17000;
    r.weight_type = 2;
    r.operator_name = "Ola";
    return r;
}

struct Page
{
    PrintRecord print;
    OwnerData owner{"Firma", "ul. Polna 1", "00-001 Wieś", "Wieś", ""};
    Settings settings;
    MessageTable messages;

    DocumentContent content() const
    {
        return {&print, &owner, &settings, &messages, {}, make_datetime(2026, 12, 12, 10, 5, 0)};
    }
};

} // namespace

void TestRecordProof::printouts_carry_the_code_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("two_in_one");
    QTest::addColumn<bool>("qr"); // whether the page draws the QR code
    QTest::newRow("off by default") << false << false << false;
    QTest::newRow("on, one copy") << true << false << true;
    // The half page has no room for the QR code; the code line fits.
    QTest::newRow("on, two copies") << true << true << false;
}

void TestRecordProof::printouts_carry_the_code()
{
    QFETCH(bool, on);
    QFETCH(bool, two_in_one);
    QFETCH(bool, qr);
    Page p;
    p.print.fill(weighing());
    QVERIFY(!p.settings.Drukuj_kod_kontrolny);
    p.settings.Drukuj_kod_kontrolny = on;
    const QString code =
        weighing_journal::check_code(p.print.record, p.settings.Ilosc_miejsc_dziesietnych);
    QCOMPARE(code.size(), 16); // 64 bits: a forged record with the same code is out of reach
    // The code is that of the line as the record file stores it.
    QVERIFY(weighing_journal::record_hash(
                cp1250_encode(format_record(p.print.record, p.settings.Ilosc_miejsc_dziesietnych)))
                .toUpper()
                .startsWith(code.toLatin1()));

    RecordingPage page;
    DocumentOptions options;
    options.two_in_one = two_in_one;
    draw_document(page, p.content(), options);
    int code_lines = 0;
    for (const RecordingPage::Item &item : page.of_kind(RecordingPage::Kind::Text))
        code_lines += item.text == "Kod kontrolny: " + code;
    QCOMPARE(code_lines, on ? (two_in_one ? 2 : 1) : 0);
    QCOMPARE(!page.of_kind(RecordingPage::Kind::DarkBox).isEmpty(), qr);

    const QByteArray ticket = ticket_text(p.print.record, p.owner, p.settings);
    QCOMPARE(ticket.contains(("Kod kontrolny: " + code).toLatin1()), on);
}

void TestRecordProof::qr_code_reads_back()
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        QFAIL("zbarimg not found (Debian package zbar-tools, see scripts/install-deps.sh)");
    Page p;
    w_record r = weighing();
    r.registry = QString::fromUtf8("ŁÓDŹ 12");
    p.print.fill(r);
    p.settings.Drukuj_kod_kontrolny = true;
    p.settings.Masa_w_Mg = false;
    // The preview of a 150 dpi page, as a scan of the printout would be.
    const QImage image = render_document_preview(QSize(1240, 1754), p.content(), {}, {});
    QTemporaryDir dir;
    const QString file = dir.filePath("page.png");
    QVERIFY(image.save(file));
    QProcess reader;
    reader.start(zbarimg, {"--quiet", "--raw", "-Sbinary", file});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QByteArray read = reader.readAllStandardOutput();
    if (read.endsWith('\n'))
        read.chop(1);
    const QStringList lines = QString::fromUtf8(read).split('\n');
    const QString hash = QString::fromLatin1(weighing_journal::stored_record_hash(r, 0));
    QCOMPARE(lines,
             (QStringList{"Dokument: dw-5/2026", QString::fromUtf8("Rejestracja: ŁÓDŹ 12"),
                          "Netto: 17000 kg", "Czas: 2026-12-12, 10:00", "SHA-256: " + hash}));
}

QTEST_MAIN(TestRecordProof)
#include "tst_record_proof.moc"
