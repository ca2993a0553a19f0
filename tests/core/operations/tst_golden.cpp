// Whole outputs compared byte for byte with committed files, so that any
// change of what the program writes shows as a reviewable diff:
//   - the data folder after a scripted day of weighings;
//   - the recording page of a weighing document;
//   - the weighing report saved as a text file.
// After a deliberate change of output, write the files anew with
//   WAGA_UPDATE_GOLDEN=1 ./build/tests/tst_golden
// and review the diff of tests/golden/ before committing it.

#include "support/core/document_sheet.h"
#include "support/core/operation_catalogue.h"
#include "support/core/report_data.h"
#include "support/core/test_files.h"

#include "core/report/report_text.h"

#include "core/store/data_lock.h"
#include "core/store/text_file.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Golden files live under tests/golden/ of the tree named by WAGA_SOURCE_DIR. The trailing slash
// lets callers append a relative name such as day/files.txt directly.
QString golden_dir()
{
    return qEnvironmentVariable("WAGA_SOURCE_DIR") + QStringLiteral("/tests/golden/");
}

bool updating()
{
    // Only the exact value 1 switches to writing. qEnvironmentVariableIntValue gives 0 for an
    // unset or non-numeric variable, so any other setting still compares against the committed
    // files.
    return qEnvironmentVariableIntValue("WAGA_UPDATE_GOLDEN") == 1;
}

// Compares `actual` with the golden file, or writes it when updating.
void compare_golden(const QString &name, const QByteArray &actual)
{
    const QString path = golden_dir() + name;
    if (updating()) {
        // Nested names such as day/material.txt need their subfolder created on the first update.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual);
        // An updating run returns before any comparison, so it passes whatever the output is. Only
        // a failed open is reported.
        return;
    }
    const QByteArray expected = file_bytes(path);
    if (actual != expected) {
        // The first differing line, for the log; the files tell the rest.
        const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
            if (a.value(i) != e.value(i)) {
                // The line number is 1-based, to match what an editor shows for the golden file.
                qWarning("%s, line %lld:\n  now:    %s\n  golden: %s", qPrintable(name),
                         qlonglong(i + 1), a.value(i).constData(), e.value(i).constData());
                break;
            }
        }
    }
    QVERIFY2(actual == expected, qPrintable(name));
}

// Renders one page item as a line: kind, start point, end point, font size with bold and italic
// flags, anchor, text, and a "(less …)" suffix when less_width_of is set. A bold 9 pt left text
// "Masa" at 10,20 to 0,0 gives "text 10,20 0,0 9pt bold left Masa". The two tables are indexed by
// the enum values, so their order must follow the enums.
QString item_line(const RecordingPage::Item &it)
{
    static const char *const kinds[] = {"text", "line", "dotted", "frame", "band", "logo"};
    static const char *const anchors[] = {"left", "right", "centre"};
    return QStringLiteral("%1 %2,%3 %4,%5 %6pt%7%8 %9 %10%11")
        .arg(QString::fromLatin1(kinds[int(it.kind)]))
        .arg(it.x)
        .arg(it.y)
        .arg(it.x2)
        .arg(it.y2)
        .arg(it.font.points)
        .arg(it.font.bold ? QStringLiteral(" bold") : QString())
        .arg(it.font.italic ? QStringLiteral(" italic") : QString())
        .arg(QString::fromLatin1(anchors[int(it.anchor)]))
        .arg(it.text)
        .arg(it.less_width_of.isEmpty() ? QString()
                                        : QStringLiteral(" (less ") + it.less_width_of + ')');
}

} // namespace

class TestGolden : public QObject
{
    Q_OBJECT
private slots:
    void a_day_of_weighings();
    void document_page();
    void text_report();
};

void TestGolden::a_day_of_weighings()
{
    QTemporaryDir dir;
    // The probe supplies a station in the temporary folder and a clock the test sets, so every
    // time written to the files is reproducible.
    catalogue::Probe probe(dir.path());
    Station &s = probe.station;
    QDir().mkpath(s.data.dir);
    // The material file is seeded with stock before any weighing, so the final weighing of Piasek
    // has a line to book against.
    write_lines(s.data.material(),
                {QString::fromUtf8("Piasek\t0\t100000\tT\t10.00\t23\t12.30\t1\t1"),
                 QString::fromUtf8("Żwir\t0\t5000\tN\t8.00\t23\t9.84\t2\t2")});
    write_lines(s.data.vat(), {"23", "8"});
    // With the counter at 1, the first documents are offered as dw-1/2026, dw-2/2026 and so on.
    // The later steps name dw-2/2026 and dw-3/2026 as the documents these stores got.
    s.document_counter.next = 1;
    auto at = [&](int h, int m) { probe.clock.set(make_datetime(2026, 12, 12, h, m, 0)); };
    auto store = [&](WeighingForm f) {
        // For modes that start a new document, the offered number is taken as the document number,
        // as an operator accepting the offer would. A failed QVERIFY here leaves only the lambda,
        // and the test goes on with the failure recorded.
        if (starts_new_document(f.request.mode))
            f.weight_doc = f.proposed_doc;
        QVERIFY(catalogue::stored(s, f));
    };
    auto open_form = [&](const QString &registry, const char *driver, double mass) {
        // An initial weighing uses the clock's time as both request and entry time, and the mass
        // with no decimals. The offered document comes from the counter as it stands when the form
        // is opened.
        WeighingForm f = catalogue::new_form(WeighingMode::Initial);
        f.request.weighing_time = datetime_text(probe.clock.now());
        f.time_in = f.request.weighing_time;
        f.registry = registry;
        f.registry2.clear();
        f.driver = QString::fromUtf8(driver);
        f.weight_in = mass_text(mass, 0);
        f.proposed_doc = QStringLiteral("dw-%1/2026").arg(s.document_counter.next);
        return f;
    };

    at(7, 0); // a truck comes in loaded, another empty
    store(open_form("WZ 11111", "Jan Nowak", 31250));
    at(7, 20);
    store(open_form("PO 22222", "Łukasz Żak", 12400));
    at(7, 45); // the first leaves empty: 31250 - 12860 of Piasek received
    {
        WeighingForm f =
            catalogue::final_form("WZ 11111", "dw-1/2026", "2026-12-12, 07:00:00", 31250, 12860);
        f.request.weighing_time = f.time_out = datetime_text(probe.clock.now());
        f.driver = QString::fromUtf8("Jan Nowak");
        f.client_name = QString::fromUtf8("Żwirownia Kalisz");
        f.price_net = "40";
        f.vat = "23";
        // The prices follow from the masses: 31250 − 12860 = 18390 kg, 18.39 t × 40 = 735.60 net.
        // 23 % of that is 169.188, written 169.19, and 735.60 + 169.19 = 904.79 gross.
        f.total_price_net = "735.60";
        f.total_vat = "169.19";
        f.total_price_gross = "904.79";
        store(f);
    }
    at(8, 5); // a single weighing against a stored tare
    {
        // No registry is set here, so the PKE 500 that the deletion at 9:00 names comes from the
        // form catalogue::new_form returns.
        WeighingForm f = catalogue::new_form(WeighingMode::Single);
        f.request.weighing_time = f.time_in = datetime_text(probe.clock.now());
        f.proposed_doc = QStringLiteral("dw-%1/2026").arg(s.document_counter.next);
        store(f);
    }
    at(8, 30); // a tare of the second truck, then it leaves without a weighing
    // The stored tare is 12380 for PO 22222. The open weighing dw-2/2026 is then removed by its
    // document, registry and entry time.
    QVERIFY(store_vehicle_tare(s, "PO 22222", "", 12380).ok());
    QVERIFY(remove_open_weighing(s, {"dw-2/2026", "PO 22222", "2026-12-12, 07:20:00"}).ok());
    at(9, 0); // the single weighing was a mistake
    // For a single weighing the entry and exit times are the same, so both are 08:05.
    QVERIFY(delete_finished_weighing(
                s, {"dw-3/2026", "PKE 500", "2026-12-12, 08:05:00", "2026-12-12, 08:05:00"})
                .ok());
    at(9, 10);
    // This weighing stays open at the end of the day, so the golden folder holds an open weighing
    // next to the finished one.
    store(open_form("WZ 33333", "Adam", 15000));

    // Hidden files are included so any scratch file left behind shows up. The lock file is
    // skipped, so its presence does not enter the output.
    QDirIterator it(s.data.dir, QDir::Files | QDir::Hidden);
    QStringList names;
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != DataLock::file_name())
            names << it.fileName();
    }
    // The iterator's order is not defined, so the names are sorted. files.txt then catches a file
    // gained or lost even when every compared file matches.
    names.sort();
    compare_golden(QStringLiteral("day/files.txt"), names.join('\n').toUtf8() + '\n');
    for (const QString &name : names)
        compare_golden(QStringLiteral("day/") + name, file_bytes(s.data.file(name)));
}

void TestGolden::document_page()
{
    // The layout tests' document with a trailer, a deduction and prices.
    Sheet sheet;
    w_record &r = sheet.print.record;
    r.registry2 = "WZ 1234P";
    r.weight_dirty = 100;
    // The net mass already has the 100 kg deduction taken off. The prices agree: 23 % of 716 is
    // 164.68, and 716 + 164.68 = 880.68.
    r.weight_net = 17900;
    r.total_price_net = 716;
    r.total_vat = 164.68;
    r.total_price_gross = 880.68;
    DocumentOptions options;
    options.prices = true;
    sheet.draw(options);
    QByteArray out;
    for (const RecordingPage::Item &it : sheet.page.items())
        out += item_line(it).toUtf8() + '\n';
    compare_golden(QStringLiteral("document_page.txt"), out);
}

void TestGolden::text_report()
{
    // Two months of a range with a filter: cut and pushed cells, a
    // deduction, a single weighing, a correction note, and the totals.
    QTemporaryDir dir;
    const DataFolder data = DataFolder::in_working_directory(dir.path());
    QDir().mkpath(data.dir);
    auto weighing = [](const char *doc, const char *registry, const QDateTime &time_out, double in,
                       double out) {
        w_record r = finished_weighing(QString::fromUtf8(doc), QString::fromUtf8(registry),
                                       time_out, in, out);
        r.client_name = QString::fromUtf8("Przedsiębiorstwo Budowlane Żwirek Sp. z o.o.");
        r.material_code = "PIA-02";
        r.material_name = QString::fromUtf8("Piasek płukany 0-2 mm");
        r.driver = QString::fromUtf8("Łukasz Żółkiewski");
        r.price_gross = 46.74;
        // The net mass in kg is turned into tonnes before the price is applied. For the deduction,
        // 18.14 × 46.74 = 847.8636, which is why 847.86 is set below.
        r.total_price_gross = r.weight_net / 1000 * r.price_gross;
        return r;
    };
    w_record deduction =
        weighing("dw-1/2026", "PO 4321K", make_datetime(2026, 4, 30, 15, 2, 7), 32460, 14200);
    deduction.weight_dirty = 120;
    // 32460 − 14200 = 18260, less the 120 kg deduction, gives 18140.
    deduction.weight_net = 18140;
    deduction.total_price_gross = 847.86;
    deduction.box_name = "paleta";
    deduction.info = QString::fromUtf8("dostawa na budowę hali przy ul. Przemysłowej");
    w_record issued =
        weighing("dw-2/2026", "PO 77AX", make_datetime(2026, 5, 4, 7, 30, 0), 14200, 41990.5);
    issued.update_info = QString::fromUtf8("Masa2 zmieniona 2026-05-04 przez ADMINISTRATOR");
    w_record single =
        single_weighing("dw-3/2026", "PO 1", make_datetime(2026, 5, 4, 8, 0, 0), 31000, 12380);
    single.client_name = QString::fromUtf8("Budimex");
    w_record other =
        weighing("dw-4/2026", "WZ 12345", make_datetime(2026, 5, 4, 9, 0, 0), 25000, 10000);
    other.client_name = QString::fromUtf8("Kamieniołom");
    // The range of 27 April to 4 May spans two month files, so the report must read and join both.
    write_lines(data.file("202604.txt"), {format_record(deduction, 1)});
    write_lines(data.file("202605.txt"),
                {format_record(issued, 1), format_record(single, 1), format_record(other, 1)});

    ReportFilter filter;
    filter.from = QDate(2026, 4, 27);
    filter.to = QDate(2026, 5, 4);
    filter.client = QString::fromUtf8("BUD");
    filter.registration = "PO";
    Report report;
    Result generated;
    QVERIFY2((generated = generate_report(data, filter, 1, &report)).ok(),
             qPrintable(generated.error.text()));
    // Three rows hold only if client matching ignores case: BUD matches Budowlane and Budimex.
    // dw-4/2026 fails on both its client Kamieniołom and its registration WZ 12345.
    QCOMPARE(report.rows.size(), 3);
    const MessageTable messages;
    // A fixed time passed to report_file_bytes keeps the output independent of when the test runs.
    compare_golden(
        QStringLiteral("report.txt"),
        report_file_bytes(report, ReportWords(messages), make_datetime(2026, 5, 5, 6, 30, 12)));
}

QTEST_GUILESS_MAIN(TestGolden)
#include "tst_golden.moc"
