// Waste cards written by LibreOffice through the office helper into copies
// of our own forms, read back as a spreadsheet program reads them: the
// cells, the vehicle rows copied with their merged cells, the total widened
// over them; and a batch started from the report window.
#include "core/wastecards/card_numbering.h"
#include "core/wastecards/waste_card_batch.h"
#include "gui/reports/ReportWindow.h"

#include "support/core/report_data.h"
#include "support/core/test_files.h"
#include "support/core/workbook_reader.h"
#include "support/gui/master_fixture.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Material name set on every record and expected back on the cards.
const QString kRubble = QString::fromUtf8("Gruz betonowy");
// First line of wlasciciel.txt, expected as the owner on both kinds of card.
const QString kOwner = QString::fromUtf8("Składowisko Sp. z o.o.");

// A finished weighing of rubble with material code 17 01 01, whose client name is "Żwirownia "
// plus the code; the transfer cards are filed in a folder of that name.
w_record waste(const QString &doc, const QString &registry, const QDateTime &time_out,
               double weight_in, double weight_out, const QString &client_code)
{
    w_record r = finished_weighing(doc, registry, time_out, weight_in, weight_out);
    r.client_code = client_code;
    r.client_name = QString::fromUtf8("Żwirownia ") + client_code;
    r.client_shortname = client_code;
    r.material_code = "17 01 01";
    r.material_name = kRubble;
    return r;
}

// A fresh station per test with both form files, the owner file and March's weighings; target is
// where the cards get written.
struct CardsStation : MasterFixture
{
    QTemporaryDir target;

    CardsStation()
    {
        // Expected as the operator on the record card.
        station.operator_name = QStringLiteral("Ola");
        // The forms are copied from the source tree, so WAGA_SOURCE_DIR must be set.
        const QString forms = qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data/dane/";
        for (const char *form :
             {"WZOR_karty_ewidencji_odpadu.xls", "WZOR_karty_przekazania_odpadu.xls"})
            dir.put(form, file_bytes(forms + form));
        // The fifth line, 123456789, reappears on the transfer card.
        dir.put("wlasciciel.txt",
                lines_bytes({kOwner, "ul. Polna 1", "62-800 Kalisz", "Kalisz", "123456789"}));
        // March 2026: client 7 brings rubble in PO 2 twice and in PO 1 once.
        dir.put("202603.txt",
                record_lines(
                    {waste("dw-1", "PO 2", make_datetime(2026, 3, 5, 9), 20000, 8000, "7"),
                     waste("dw-2", "PO 1", make_datetime(2026, 3, 6, 9), 15000, 5000, "7"),
                     waste("dw-3", "PO 2", make_datetime(2026, 3, 20, 9), 12500, 12000, "7")}));
    }
};

// On a read error it warns and returns a default sheet, so the checks that follow fail instead of
// reading a missing sheet.
WorkbookSheet first_sheet(const QString &path)
{
    const Workbook book = read_workbook(path);
    if (!book.ok() || book.sheets.isEmpty()) {
        qWarning("%s: %s", qPrintable(path), qPrintable(book.error));
        return {};
    }
    return book.sheets.first();
}

} // namespace

class PeerWasteCards : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void record_card();
    void transfer_card_with_two_vehicles();
    void batch_from_the_window();
    void cancelled_between_cards();

private:
    // One office suite, started in initTestCase and shared by every test through CardWriter::of.
    std::unique_ptr<OfficeSuite> suite_;
};

void PeerWasteCards::initTestCase()
{
    // The profile of the office tests, kept between runs: a first start of
    // LibreOffice on a new profile is slow.
    const QString build = qEnvironmentVariable("WAGA_BINARY_DIR");
    // Both variables are set before the suite is constructed and started.
    qputenv("WAGA_OFFICE_PROFILE", QFile::encodeName(build + "/office-profile"));
    qputenv("WAGA_OFFICE_HELPER", QFile::encodeName(build + "/src/waga-office"));
    suite_ = std::make_unique<OfficeSuite>();
    const Result started = suite_->start();
    // A failing initTestCase stops the run, so no card test runs without the suite.
    QVERIFY2(started.ok(), qPrintable(started.error.detail));
}

void PeerWasteCards::record_card()
{
    // A record card for 2026 and the single material 17 01 01.
    CardsStation f;
    const CardBatchOutcome outcome =
        write_record_cards(f.station, {2026, {{"17 01 01", kRubble, 0}}, f.target.path()},
                           CardWriter::of(*suite_), {});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    // Named KEO_<year>_<material code>.xls in the target folder.
    const QString path = f.target.path() + "/KEO_2026_17 01 01.xls";
    QCOMPARE(outcome.written, QStringList{path});
    const WorkbookSheet sheet = first_sheet(path);
    QCOMPARE(sheet.at(3, 21), QVariant(2026.0));
    QCOMPARE(sheet.at(3, 16), QVariant("17 01 01/2026"));
    QCOMPARE(sheet.at(6, 9), QVariant("17 01 01"));
    QCOMPARE(sheet.at(7, 9), QVariant(kRubble));
    QCOMPARE(sheet.at(9, 7), QVariant(kOwner));
    // March received 12 + 10 + 0.5 Mg; the year's total follows.
    QCOMPARE(sheet.at(24, 8), QVariant(22.5));
    QCOMPARE(sheet.at(24, 10), QVariant(QString::fromUtf8("wg. załącznika")));
    QCOMPARE(sheet.at(24, 20), QVariant("Ola"));
    QVERIFY(sheet.at(24, 16).isNull());
    QVERIFY(sheet.at(23, 8).isNull());
    QVERIFY(sheet.at(25, 20).isNull());
    // The year's total equals March, the only month with weighings.
    QCOMPARE(sheet.at(34, 8), QVariant(22.5));
    // The amount fills the merged cells of columns 8 to 9 in the copied row.
    QVERIFY(sheet.merged_range(24, 8, 9));
}

void PeerWasteCards::transfer_card_with_two_vehicles()
{
    // A transfer card for March 2026 for the client with code 7.
    CardsStation f;
    const CardBatchOutcome outcome = write_transfer_cards(
        f.station,
        {2026, 3, false, {{"7", "7", QString::fromUtf8("Żwirownia 7")}}, f.target.path()},
        CardWriter::of(*suite_), {});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    // Filed in the client-name folder as KPO_<year>-<month>_<client>_<material>.xls.
    const QString path =
        f.target.path() + QString::fromUtf8("/Żwirownia 7/KPO_2026-3_7_17 01 01.xls");
    QCOMPARE(outcome.written, QStringList{path});
    const WorkbookSheet sheet = first_sheet(path);
    QCOMPARE(sheet.at(3, 16), QVariant(1.0));
    QCOMPARE(sheet.at(3, 21), QVariant(2026.0));
    // Two vehicle rows; dates stay texts, as written, with no apostrophe.
    QCOMPARE(sheet.at(18, 4), QVariant("2026-3"));
    QCOMPARE(sheet.at(18, 12), QVariant(12.5));
    QCOMPARE(sheet.at(18, 17), QVariant("PO 2"));
    QCOMPARE(sheet.at(19, 4), QVariant("2026-03-06"));
    QCOMPARE(sheet.at(19, 12), QVariant(10.0));
    QCOMPARE(sheet.at(19, 17), QVariant("PO 1"));
    // The second vehicle row must carry the same four merged spans as the first; the failure
    // message names the span's first column.
    for (const auto &[first, last] : {std::pair{1, 3}, {4, 11}, {12, 16}, {17, 21}}) {
        QVERIFY(sheet.merged_range(18, first, last));
        QVERIFY2(sheet.merged_range(19, first, last), qPrintable(QString::number(first)));
    }
    QCOMPARE(sheet.at(19, 1), QVariant(2.0)); // the form numbers its rows
    // The total row sits below the added vehicle row and sums both rows, 12.5 + 10.
    QCOMPARE(sheet.at(20, 1), QVariant("Razem:"));
    QCOMPARE(sheet.at(20, 12), QVariant(22.5));
    // Received from the client: the client hands over (left), the owner takes.
    QCOMPARE(sheet.at(7, 1), QVariant(QString::fromUtf8("Żwirownia 7")));
    QCOMPARE(sheet.at(7, 16), QVariant(kOwner));
    QCOMPARE(sheet.at(11, 20), QVariant("123456789"));
    QCOMPARE(sheet.at(16, 4), QVariant("17 01 01"));
    QCOMPARE(sheet.at(16, 12), QVariant(kRubble));
}

void PeerWasteCards::batch_from_the_window()
{
    CardsStation f;
    f.clock.set(make_datetime(2026, 3, 31, 12));
    // Two tab-separated materials; Piasek's code P/1 has a slash, which the file name turns into @
    // while the card number keeps it.
    f.dir.put("material.txt",
              crlf({QString::fromUtf8("Gruz betonowy\t0\t0\tN\t1.00\t23\t1.23\t17 01 01\t0"),
                    QString::fromUtf8("Piasek\t0\t0\tN\t1.00\t23\t1.23\tP/1\t0")}));
    ReportWindow w(f.station, f.dialogs, f.platform);
    QVERIFY(show_active(&w));

    // The month's data holds only client 7.
    auto *clients = child<QTreeWidget>(&w, "LVreport4_client");
    QCOMPARE(clients->topLevelItemCount(), 1);
    clients->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Queues the target folder as the answer to the folder dialog the button opens.
    f.dialogs.answer_file(f.target.path());
    child<QPushButton>(&w, "BBreport4_generate")->click();
    QCOMPARE(f.dialogs.texts().last(),
             QString::fromUtf8("Karty przekazania odpadu zostały zapisane."));
    QVERIFY(QFile::exists(f.target.path() +
                          QString::fromUtf8("/Żwirownia 7/KPO_2026-3_7_17 01 01.xls")));
    // The numbering file records month 3, client 7, material 17 01 01 and card number 1.
    QCOMPARE(f.dir.get("2026_kpo_num.txt"), lines_bytes({"3\t7\t17 01 01\t1"}));

    auto *materials = child<QTreeWidget>(&w, "LVreport3_material");
    // Both materials are checked; Piasek has no weighings and still gets a card.
    for (int i = 0; i < materials->topLevelItemCount(); ++i)
        materials->topLevelItem(i)->setCheckState(0, Qt::Checked);
    f.dialogs.answer_file(f.target.path());
    child<QPushButton>(&w, "BBreport3_generate")->click();
    QCOMPARE(f.dialogs.texts().last(),
             QString::fromUtf8("Karty ewidencji odpadu zostały zapisane."));
    QVERIFY(f.dialogs.errors().isEmpty());
    // Only plain files are listed, so the transfer card in its client subfolder is left out; names
    // come sorted.
    QStringList written = QDir(f.target.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, (QStringList{"KEO_2026_17 01 01.xls", "KEO_2026_P@1.xls"}));
    QCOMPARE(first_sheet(f.target.path() + "/KEO_2026_P@1.xls").at(3, 16), QVariant("P/1/2026"));
}

void PeerWasteCards::cancelled_between_cards()
{
    CardsStation f;
    f.clock.set(make_datetime(2026, 3, 31, 12));
    // Three clients, one weighing each of 8 Mg in PO 1.
    QList<w_record> march;
    for (const char *code : {"1", "2", "3"})
        march << waste(QStringLiteral("dw-%1").arg(code), "PO 1", make_datetime(2026, 3, 5, 9),
                       9000, 1000, code);
    // Replaces the fixture's month file with these three weighings.
    f.dir.put("202603.txt", record_lines(march));
    ReportWindow w(f.station, f.dialogs, f.platform);
    QVERIFY(show_active(&w));
    // This station lacks two files the window looks for on opening, so it shows these two
    // messages, cleared before the batch.
    QCOMPARE(f.dialogs.texts(),
             (QStringList{QString::fromUtf8("Nie znaleziono pliku z szablonami!"),
                          QString::fromUtf8("Nie znaleziono pliku z materiałami!")}));
    f.dialogs.clear();
    auto *clients = child<QTreeWidget>(&w, "LVreport4_client");
    child<QToolButton>(&w, "SBreport4_check_all_client")->click();
    QCOMPARE(clients->topLevelItemCount(), 3);
    // The operator stops the batch while its first card is being written.
    auto *cancel = child<QPushButton>(&w, "BBreport4_cancel");
    auto *progress = child<QProgressBar>(&w, "PBreport4");
    QVERIFY(cancel->isHidden());
    // The first progress value above zero, while cancel is enabled, clicks cancel during the first
    // card.
    connect(progress, &QProgressBar::valueChanged, cancel, [cancel](int value) {
        if (value > 0 && cancel->isEnabled())
            cancel->click();
    });
    f.dialogs.answer_file(f.target.path());
    child<QPushButton>(&w, "BBreport4_generate")->click();
    // Only the folder prompt appears, with no message that the cards were saved.
    QCOMPARE(f.dialogs.texts(), QStringList{QString::fromUtf8("Wskaż katalog docelowy:")});
    QVERIFY(cancel->isHidden());
    QVERIFY(progress->isHidden());
    // Only client 1's folder exists: the card in progress finished and the other two were never
    // started.
    QCOMPARE(QDir(f.target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QString::fromUtf8("Żwirownia 1")});
    // The numbering file holds only the one card that was written.
    QCOMPARE(f.dir.get("2026_kpo_num.txt"), lines_bytes({"3\t1\t17 01 01\t1"}));
}

QTEST_MAIN(PeerWasteCards)
#include "peer_waste_cards.moc"
