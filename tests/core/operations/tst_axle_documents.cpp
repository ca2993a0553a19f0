#include "core/operations/operations.h"
#include "core/operations/store_weighing.h"
#include "core/store/axle_file.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"

#include "support/core/document_sheet.h"
#include "support/core/operation_catalogue.h"
#include "support/core/test_files.h"

#include <QTemporaryDir>
#include <QtTest>

// A vehicle weighed on the axle scale: the first weighing's axles wait
// beside the open record and reach the document of its final weighing with
// the second weighing's.
class TestAxleDocuments : public QObject
{
    Q_OBJECT

private slots:
    void both_weighings_reach_the_document_data();
    void both_weighings_reach_the_document();
    void an_unreadable_axle_line_is_named_and_passed_over();
    void the_axles_follow_the_open_record();
};

namespace {

QStringList lines_of(const QString &path)
{
    QStringList lines;
    read_lines(path, &lines);
    return lines;
}

struct AxleStation
{
    QTemporaryDir dir;
    catalogue::Probe probe{dir.path()};
    Station &station = probe.station;

    AxleStation() { QDir().mkpath(station.data.dir); }

    QString axle_file() const { return axle_file_path(station.data); }

    // The first weighing on the axle scale; returns the stored record.
    w_record initial(const AxleLoads &axles, double mass)
    {
        WeighingForm f = catalogue::new_form(WeighingMode::Initial);
        f.weight_in = mass_text(mass, 0);
        f.request.axles = axles;
        StoreProgress progress;
        const StoreResult r = store_weighing(station, f, StoreHooks{}, progress);
        return r.status == StoreResult::Stored ? r.record : w_record{};
    }

    WeighingForm final_of(const w_record &open, double second, const AxleLoads &axles) const
    {
        WeighingForm f = catalogue::final_form(open.registry, open.weight_doc,
                                               datetime_text(open.time_in), open.weight_in, second);
        // Minutes after the first weighing: a record whose two times are
        // equal would read back as a single weighing.
        f.request.weighing_time = f.time_out = "2026-12-12, 10:05:00";
        f.request.axles = axles;
        return f;
    }
};

// The document's axle table as "number | limit | mass | result" rows.
QStringList axle_rows(const PrintRecord &print)
{
    Sheet sheet;
    sheet.print = print;
    sheet.draw({false, false, true});
    const QList<RecordingPage::Item> texts = sheet.page.of_kind(RecordingPage::Kind::Text);
    QStringList rows;
    for (const RecordingPage::Item &number : texts) {
        if (number.x != 410)
            continue;
        QStringList row{number.text};
        for (const int x : {1010, 1560, 1810}) {
            for (const RecordingPage::Item &it : texts) {
                if (it.x == x && it.y == number.y)
                    row << it.text;
            }
        }
        rows << row.join(" | ");
    }
    return rows;
}

} // namespace

void TestAxleDocuments::both_weighings_reach_the_document_data()
{
    QTest::addColumn<double>("second");
    QTest::addColumn<QStringList>("table");
    // An unloading shows what the vehicle brought in, a loading what it takes away.
    QTest::newRow("unloading: the first weighing's axles")
        << 14000.0
        << QStringList{"1 | 5000 kg | 6000 kg | UWAGA - przeciążenie!",
                       "2 | 5000 kg | 5000 kg | OK", "3 | 5000 kg | 4000 kg | OK"};
    QTest::newRow("loading: the second weighing's axles")
        << 18000.0
        << QStringList{"1 | 6000 kg | 5000 kg | OK",
                       "2 | 6000 kg | 6500 kg | UWAGA - przeciążenie!",
                       "3 | 6000 kg | 6500 kg | UWAGA - przeciążenie!"};
}

void TestAxleDocuments::both_weighings_reach_the_document()
{
    QFETCH(double, second);
    QFETCH(QStringList, table);
    AxleStation s;
    const w_record open = s.initial({5000, {6000, 5000, 4000}}, 15000);
    QVERIFY(!open.weight_doc.isEmpty());
    QCOMPARE(lines_of(s.axle_file()),
             QStringList{open.weight_doc + "\tPKE 500\t5000\t6000\t5000\t4000"});

    PrintRecord print;
    StoreHooks hooks;
    hooks.print_document = [&](const w_record &record, const QList<w_record> &entries,
                               const AxleData &axles) {
        print.fill(record, entries, axles);
        return true;
    };
    const AxleLoads second_axles =
        second > 15000 ? AxleLoads{6000, {5000, 6500, 6500}} : AxleLoads{6000, {5000, 4500, 4500}};
    StoreProgress progress;
    const StoreResult r =
        store_weighing(s.station, s.final_of(open, second, second_axles), hooks, progress);
    QCOMPARE(r.status, StoreResult::Stored);
    QCOMPARE(r.axles, print.axles);
    QCOMPARE(print.axles.count, 3);
    QCOMPARE(axle_rows(print), table);
    // The axles went with the open record, in the same operation.
    QCOMPARE(lines_of(s.station.data.plac()), QStringList{});
    QCOMPARE(lines_of(s.axle_file()), QStringList{});
}

void TestAxleDocuments::an_unreadable_axle_line_is_named_and_passed_over()
{
    AxleStation s;
    const w_record open = s.initial({5000, {6000, 5000}}, 11000);
    put_bytes(s.axle_file(), lines_bytes({"dw-9/2026\tXX 1\t5000\t1000",
                                          open.weight_doc + "\tPKE 500\t5000\t6000\tsześć"}));
    AxleData printed;
    printed.count = -1;
    StoreHooks hooks;
    hooks.print_document = [&](const w_record &, const QList<w_record> &, const AxleData &axles) {
        printed = axles;
        return true;
    };
    StoreProgress progress;
    const StoreResult r =
        store_weighing(s.station, s.final_of(open, 4000, {5000, {2000, 2000}}), hooks, progress);
    // Stored, without the first weighing's axles, and the operator told where.
    QCOMPARE(r.status, StoreResult::StoredPartly);
    QVERIFY2(store_result_text(s.station.messages, r.error).contains("plac_osie.txt") &&
                 store_result_text(s.station.messages, r.error).contains("wiersz 2"),
             qPrintable(store_result_text(s.station.messages, r.error)));
    QCOMPARE(printed.count, 2);
    QCOMPARE(printed.first, AxleWeighing{});
    QCOMPARE(printed.second.masses[1], 2000.0);
    QList<w_record> month;
    QVERIFY(read_records(month_file_path(s.station.data, r.record.time_out), &month).ok());
    QCOMPARE(month.size(), 1);
    // The unreadable line of this weighing went with it; another's stays.
    QCOMPARE(lines_of(s.axle_file()), QStringList{"dw-9/2026\tXX 1\t5000\t1000"});
    // The next OK has nothing left to do.
    QCOMPARE(store_weighing(s.station, s.final_of(open, 4000, {}), hooks, progress).status,
             StoreResult::Stored);
}

void TestAxleDocuments::the_axles_follow_the_open_record()
{
    AxleStation s;
    const w_record open = s.initial({5000, {6000, 5000}}, 11000);
    const w_record other = [&] {
        WeighingForm f = catalogue::new_form(WeighingMode::Initial);
        f.registry = "PKX 900";
        StoreProgress progress;
        return store_weighing(s.station, f, StoreHooks{}, progress).record;
    }();
    // A weighing not made on the axle scale leaves no line.
    QCOMPARE(lines_of(s.axle_file()).size(), 1);

    // A new registration takes the axles along.
    WeighingForm edit = s.final_of(open, 0, {});
    edit.request.mode = WeighingMode::EditOpen;
    edit.registry = "PKE 501";
    edit.weight_out = edit.weight_net = "-";
    StoreProgress progress;
    QCOMPARE(store_weighing(s.station, edit, StoreHooks{}, progress).status, StoreResult::Stored);
    QCOMPARE(lines_of(s.axle_file()), QStringList{open.weight_doc + "\tPKE 501\t5000\t6000\t5000"});
    AxleLoads read;
    QVERIFY(read_open_axles(s.axle_file(), open.weight_doc, "PKE 501", &read).ok());
    QCOMPARE(read, (AxleLoads{5000, {6000, 5000}}));

    // Removing the open weighing removes its axles.
    QVERIFY(
        remove_open_weighing(s.station, {open.weight_doc, "PKE 501", datetime_text(open.time_in)})
            .ok());
    QCOMPARE(lines_of(s.axle_file()), QStringList{});
    QCOMPARE(lines_of(s.station.data.plac()).size(), 1);
    Q_UNUSED(other);
}

QTEST_GUILESS_MAIN(TestAxleDocuments)
#include "tst_axle_documents.moc"
