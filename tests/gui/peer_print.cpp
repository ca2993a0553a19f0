// Print jobs through the CUPS spooler to the cups-pdf queue "PDF" (the
// default destination, set up by scripts/cups.sh): job titles as the spooler
// sees them, and the PDF files the queue writes.
#include "core/app/open_weighings_table.h"
#include "gui/print/LinePrinter.h"
#include "gui/print/PrintPreviewDialog.h"
#include "support/gui/print_fixture.h"
#include "support/gui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Job
{
    int id = 0;
    QString state;
    QString name;
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString ipp_test_file(const char *name, const QByteArray &content)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

// The lines of ipptool's CSV output without its header.
QStringList csv_lines(const QString &csv)
{
    QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    return lines.mid(1);
}

// The title of a job as the spooler keeps it. Asked for one job, since a
// listing leaves out the titles of finished jobs; asked as its owner, since
// the scheduler keeps titles private to their owners.
QString job_title(int id)
{
    const QString test =
        ipp_test_file("job.test", "{ OPERATION Get-Job-Attributes\n"
                                  "  GROUP operation-attributes-tag\n"
                                  "  ATTR charset attributes-charset utf-8\n"
                                  "  ATTR naturalLanguage attributes-natural-language en\n"
                                  "  ATTR uri printer-uri $uri\n"
                                  "  ATTR integer job-id $jobid\n"
                                  "  ATTR name requesting-user-name $user\n"
                                  "  ATTR keyword requested-attributes job-name\n"
                                  "  DISPLAY job-name\n}\n");
    // One value per line; one with blanks comes in quotes.
    QString title = csv_lines(run("ipptool", {"-c", "-d", QStringLiteral("jobid=%1").arg(id),
                                              "ipp://localhost/printers/PDF", test}))
                        .value(0);
    if (title.startsWith('"') && title.endsWith('"'))
        title = title.mid(1, title.size() - 2);
    return title;
}

// Every job of the PDF queue, oldest first.
QList<Job> queue_jobs()
{
    const QString test =
        ipp_test_file("jobs.test", "{ OPERATION Get-Jobs\n"
                                   "  GROUP operation-attributes-tag\n"
                                   "  ATTR charset attributes-charset utf-8\n"
                                   "  ATTR naturalLanguage attributes-natural-language en\n"
                                   "  ATTR uri printer-uri $uri\n"
                                   "  ATTR name requesting-user-name $user\n"
                                   "  ATTR keyword which-jobs all\n"
                                   "  ATTR keyword requested-attributes job-id,job-state\n"
                                   "  DISPLAY job-id\n  DISPLAY job-state\n}\n");
    QList<Job> jobs;
    for (const QString &line :
         csv_lines(run("ipptool", {"-c", "ipp://localhost/printers/PDF", test}))) {
        const QStringList cells = line.split(',');
        if (cells.size() == 2)
            jobs.append({cells[0].toInt(), cells[1], {}});
    }
    return jobs;
}

int last_job_id()
{
    const QList<Job> jobs = queue_jobs();
    return jobs.isEmpty() ? 0 : jobs.last().id;
}

// The jobs after `after`, once `count` of them have finished.
QList<Job> finished_jobs(int after, int count)
{
    QElapsedTimer t;
    t.start();
    QList<Job> done;
    do {
        done.clear();
        for (const Job &j : queue_jobs()) {
            if (j.id > after && (j.state == "completed" || j.state == "aborted"))
                done << j;
        }
        if (done.size() >= count)
            break;
        QTest::qWait(250);
    } while (t.elapsed() < 60000);
    for (Job &j : done)
        j.name = job_title(j.id);
    return done;
}

// Where cups-pdf puts the files of this user's jobs.
QString pdf_folder()
{
    QString out = "${HOME}/PDF";
    QFile conf("/etc/cups/cups-pdf.conf");
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : conf.readAll().split('\n')) {
            if (line.startsWith("Out "))
                out = QString::fromUtf8(line.mid(4).trimmed());
        }
    }
    return out.replace("${HOME}", QDir::homePath());
}

using FileTimes = QMap<QString, QDateTime>;

FileTimes pdf_files()
{
    FileTimes files;
    for (const QFileInfo &f : QDir(pdf_folder()).entryInfoList({"*.pdf"}, QDir::Files))
        files.insert(f.filePath(), f.lastModified());
    return files;
}

// The PDF files written since `before` was taken (a title printed before is
// written over), once there are `count` of them: cups-pdf may finish a file
// a moment after the spooler calls the job completed.
QStringList new_pdf_files(const FileTimes &before, int count)
{
    QElapsedTimer t;
    t.start();
    QStringList fresh;
    do {
        fresh.clear();
        const FileTimes now = pdf_files();
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (before.value(it.key()) != it.value())
                fresh << it.key();
        }
        if (fresh.size() >= count)
            break;
        QTest::qWait(250);
    } while (t.elapsed() < 30000);
    return fresh;
}

// Pages and whether they lie on their side, from pdfinfo.
struct PdfPages
{
    int count = 0;
    bool landscape = false;
};

PdfPages pdf_pages(const QString &file)
{
    const QString info = run("pdfinfo", {file});
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    return {QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt(),
            size.captured(1).toDouble() > size.captured(2).toDouble()};
}

} // namespace

class PeerPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void copies_reach_the_spooler_data();
    void copies_reach_the_spooler();
    void printer_setup_cancelled();
    void open_weighings_table_printed();
    void no_answer_prints_nothing();
    void weighing_of_several_materials_lists_them();
};

void PeerPrint::initTestCase()
{
    if (!Platform::system().installed_printers().contains("PDF"))
        QSKIP("no CUPS queue PDF: run scripts/cups.sh");
}

void PeerPrint::copies_reach_the_spooler_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("dialog_copies"); // set in the printer button's dialog
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("x1") << "PDF"
                        << "BBprint1" << 0 << QStringList{"Dok_wazenia_nr_dw-7/2026"};
    QTest::newRow("x2") << "PDF"
                        << "BBprint2" << 0
                        << QStringList{"Protokol_wagowy_nr_1z2_dw-7/2026",
                                       "Protokol_wagowy_nr_2z2_dw-7/2026"};
    QTest::newRow("printer not installed: default")
        << "Drukarka_ktorej_nie_ma"
        << "BBprint1" << 0 << QStringList{"Dok_wazenia_nr_dw-7/2026"};
    // The print dialog's "Drukuj" prints as x1 and x2 do.
    QTest::newRow("printer button, one copy")
        << "pdf" // CUPS names ignore case
        << "BBprinter_setup" << 1 << QStringList{"Dok_wazenia_nr_dw-7/2026"};
    QTest::newRow("printer button, two copies")
        << "PDF"
        << "BBprinter_setup" << 2
        << QStringList{"Protokol_wagowy_nr_1z2_dw-7/2026", "Protokol_wagowy_nr_2z2_dw-7/2026"};
}

void PeerPrint::copies_reach_the_spooler()
{
    QFETCH(QString, printer);
    QFETCH(QString, button);
    QFETCH(int, dialog_copies);
    PrintFixture f;
    f.platform = Platform::system();
    f.station.settings.Nazwa_drukarki = printer;
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    QString offered;
    w.set_printer_setup([&](QPrinter &p, QWidget *) {
        offered = p.printerName();
        p.setCopyCount(dialog_copies);
        return true;
    });
    QSignalSpy chosen(&w, &PrintPreviewDialog::printer_chosen);
    const int before = last_job_id();
    const FileTimes files_before = pdf_files();
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.findChild<QAbstractButton *>(button), Qt::LeftButton);
        // The button prints and closes the preview before it returns.
        if (w.isVisible())
            w.reject();
    });
    QVERIFY(w.run(true));
    QCOMPARE(dialogs.errors(), QStringList());
    if (dialog_copies) {
        QCOMPARE(offered, QStringLiteral("PDF"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("PDF"));
    }

    QFETCH(QStringList, titles);
    const QList<Job> jobs = finished_jobs(before, int(titles.size()));
    QStringList names;
    for (const Job &j : jobs) {
        names << j.name;
        QCOMPARE(j.state, QStringLiteral("completed"));
    }
    QCOMPARE(names, titles);
    const QStringList files = new_pdf_files(files_before, int(titles.size()));
    QCOMPARE(files.size(), titles.size());
    // cups-pdf names its files after the job titles ("/" becomes "_").
    for (const QString &file : files) {
        QVERIFY2(QFileInfo(file).fileName().startsWith(titles.first().left(19)), qPrintable(file));
        const PdfPages pages = pdf_pages(file);
        QCOMPARE(pages.count, 1);
        QVERIFY(!pages.landscape);
    }
}

// The print dialog cancelled: nothing printed, the preview stays open.
void PeerPrint::printer_setup_cancelled()
{
    PrintFixture f;
    f.platform = Platform::system();
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    w.set_printer_setup([](QPrinter &, QWidget *) { return false; });
    QSignalSpy chosen(&w, &PrintPreviewDialog::printer_chosen);
    const int before = last_job_id();
    w.show();
    QTest::mouseClick(w.findChild<QAbstractButton *>("BBprinter_setup"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(chosen.size(), 0);
    QTest::qWait(1000);
    QCOMPARE(last_job_id(), before);
    w.reject();
}

void PeerPrint::open_weighings_table_printed()
{
    PrintFixture f;
    f.platform = Platform::system();
    const QString caption = QString::fromUtf8("Lista ważeń początkowych (\"samochody na placu\"):");
    QList<QStringList> rows;
    for (int i = 1; i <= 120; ++i)
        rows << QStringList{QStringLiteral("dw-%1/2026").arg(i),
                            "PO 1234",
                            "2026-12-01, 08:00:00",
                            "32000",
                            "Klient",
                            "Piasek",
                            "40.00",
                            "23",
                            "49.20",
                            "Jan Nowak",
                            ""};
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Yes);
    const int before = last_job_id();
    const FileTimes files_before = pdf_files();
    print_table(f.station, dialogs, f.platform, nullptr,
                open_weighings_table(f.station.messages, caption), rows);
    QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(
                                  "Czy napewno drukować tabelę ważeń początkowych (\"samochody "
                                  "na placu\")?")});

    const QList<Job> jobs = finished_jobs(before, 1);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].name, QString::fromUtf8("Baza ważeń początkowych 2026/12/12, 10:00.05"));
    const QStringList files = new_pdf_files(files_before, 1);
    QCOMPARE(files.size(), 1);
    // The lines and pages themselves are checked on a PDF file of our own
    // (tst_table_print): the queue's PDF keeps no text to read back.
    // The queue turns landscape pages onto its portrait sheet; the 131 lines
    // take three landscape pages (they would take two portrait ones).
    QCOMPARE(pdf_pages(files[0]).count, 3);
}

void PeerPrint::no_answer_prints_nothing()
{
    PrintFixture f;
    f.platform = Platform::system();
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::No);
    const int before = last_job_id();
    print_table(f.station, dialogs, f.platform, nullptr,
                open_weighings_table(f.station.messages, "Lista"), {{"dw-1/2026"}});
    QTest::qWait(1500);
    QCOMPARE(last_job_id(), before);
    QVERIFY(dialogs.all_answers_used());
}

// A weighing of several materials prints with the table of its portions.
void PeerPrint::weighing_of_several_materials_lists_them()
{
    PrintFixture f;
    f.platform = Platform::system();
    f.station.settings.Nazwa_drukarki = "PDF";
    w_record sum = sample_weighing();
    sum.material_name = QString::fromUtf8("<ważenie wielokrotne>");
    w_record first = sample_weighing();
    first.material_name = "Piasek";
    first.weight_out = 22000;
    w_record second = sample_weighing();
    second.material_name = "Glina";
    second.weight_in = 22000;
    f.state.print.fill(sum, {first, second});
    ScriptedDialogs dialogs;
    PrintPreviewDialog w(f.station, dialogs, f.platform, f.state);
    const int before = last_job_id();
    const FileTimes files_before = pdf_files();
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.findChild<QAbstractButton *>("BBprint1"), Qt::LeftButton);
    });
    QVERIFY(w.run(true));
    QCOMPARE(dialogs.errors(), QStringList());
    const QList<Job> jobs = finished_jobs(before, 1);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].state, QStringLiteral("completed"));
    const QStringList files = new_pdf_files(files_before, 1);
    QCOMPARE(files.size(), 1);
    // The queue's PDF keeps no searchable text; the table itself is checked
    // on the recording page by the layout tests.
    QVERIFY2(jobs[0].name.startsWith("Dok_wazenia_nr_"), qPrintable(jobs[0].name));
    QCOMPARE(pdf_pages(files[0]).count, 1);
}

QTEST_MAIN(PeerPrint)
#include "peer_print.moc"
