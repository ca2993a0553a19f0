// The small command of the whole-process comparisons, and the data they run on.
//
//   waga_bench_tool sum FILE     every record of a monthly file read and checked,
//                                one at a time; prints the count and the sum of
//                                the first and net masses (what the awk
//                                baseline adds up)
//   waga_bench_tool list FILE    the same, with every record kept in memory,
//                                as the lists read them
//   waga_bench_tool need FILE    the KiB the records of `list` hold: each
//                                record's own size, and each text it points
//                                to (UTF-16 and its header) counted once
//                                however many records share it
//   waga_bench_tool month FILE N             a month of N weighings (March 2011)
//   waga_bench_tool folder WORKDIR DEMO MONTHS PER_MONTH CLIENTS
//                                a working directory for the start-up: the
//                                demo data folder DEMO copied to WORKDIR/dane,
//                                MONTHS monthly files of PER_MONTH weighings
//                                back from this month, CLIENTS clients
#include "core/masterdata/client_record.h"
#include "core/store/data_folder.h"
#include "core/store/record_file.h"
#include "core/store/record_scan.h"
#include "core/store/text_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include "support/core/generated_weighing.h"

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: waga_bench_tool sum|list|need FILE | month FILE N | "
               "folder WORKDIR DEMO MONTHS PER_MONTH CLIENTS\n",
               stderr);
    return 2;
}

int report(const Result &read, long count, double sum)
{
    if (!read.ok() || !read.error.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error.text()));
        return 1;
    }
    std::printf("%ld %.0f\n", count, sum);
    return 0;
}

int sum(const QString &path)
{
    long count = 0;
    double total = 0;
    const Result read = scan_records(path, [&](const w_record &r) {
        ++count;
        total += r.weight_in + r.weight_net;
        return true;
    });
    return report(read, count, total);
}

int list(const QString &path)
{
    QList<w_record> records;
    const Result read = read_records(path, &records);
    double total = 0;
    for (const w_record &r : records)
        total += r.weight_in + r.weight_net;
    return report(read, long(records.size()), total);
}

// What the records of a list hold at the least, against which the peak of
// `list` is judged: the records themselves and the texts they refer to.
int need(const QString &path)
{
    QList<w_record> records;
    const Result read = read_records(path, &records);
    if (!read.ok() || !read.error.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error.text()));
        return 1;
    }
    QSet<const void *> texts;
    qint64 bytes = qint64(records.size()) * qint64(sizeof(w_record));
    const auto count = [&](const QString &s) {
        if (!s.isEmpty() && !texts.contains(s.constData())) {
            texts.insert(s.constData());
            bytes += qint64(sizeof(QArrayData)) + (s.size() + 1) * qint64(sizeof(QChar));
        }
    };
    for (const w_record &r : records) {
        for (const QString *s : {&r.registry,
                                 &r.weight_doc,
                                 &r.driver,
                                 &r.info,
                                 &r.material_name,
                                 &r.client_name,
                                 &r.client_address,
                                 &r.client_code,
                                 &r.client_nip,
                                 &r.operator_name,
                                 &r.vat,
                                 &r.material_code,
                                 &r.client_shortname,
                                 &r.transport_name,
                                 &r.transport_address,
                                 &r.transport_nip,
                                 &r.transport_regon,
                                 &r.client_regon,
                                 &r.city,
                                 &r.box_name,
                                 &r.registry2,
                                 &r.update_info})
            count(*s);
    }
    std::printf("%lld\n", (bytes + 1023) / 1024);
    return 0;
}

bool write_month(const QString &path, int count, int year, int month)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(format_record(generated_weighing(i, year, month, i + 1), 0));
    return write_lines(path, lines).ok();
}

int folder(const QString &workdir, const QString &demo, int months, int per_month, int clients)
{
    const DataFolder data = DataFolder::in_working_directory(workdir);
    if (!QDir().mkpath(data.dir))
        return 1;
    for (const QString &name : QDir(demo).entryList(QDir::Files)) {
        QFile::remove(data.file(name));
        if (!QFile::copy(QDir(demo).filePath(name), data.file(name)))
            return 1;
    }
    QDate month = QDate::currentDate();
    month = QDate(month.year(), month.month(), 1);
    for (int m = 0; m < months; ++m, month = month.addMonths(-1)) {
        const QString path = month_file_path(data, QDateTime(month, QTime(), Qt::UTC));
        if (!write_month(path, per_month, month.year(), month.month()))
            return 1;
    }
    QStringList lines;
    for (int i = 0; i < clients; ++i) {
        client_record c;
        c.code = QString::number(i + 1);
        c.name = QStringLiteral("Przedsiębiorstwo Usług Transportowych %1 sp. z o.o.").arg(i);
        c.shortname = QStringLiteral("PUT %1").arg(i);
        c.address = QStringLiteral("ul. Źródlana %1, 90-001 Łódź").arg(i % 90);
        c.nip = QStringLiteral("725%1").arg(1000000 + i);
        c.regon = QStringLiteral("471234567");
        c.phone = QStringLiteral("42 555 %1").arg(i % 10000);
        lines.append(client_line_format(c));
    }
    return write_lines(data.klient(), lines).ok() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const QString path = QFile::decodeName(argv[2]);
    if (std::strcmp(argv[1], "sum") == 0)
        return sum(path);
    if (std::strcmp(argv[1], "list") == 0)
        return list(path);
    if (std::strcmp(argv[1], "need") == 0)
        return need(path);
    if (std::strcmp(argv[1], "month") == 0 && argc == 4)
        return write_month(path, std::atoi(argv[3]), 2011, 3) ? 0 : 1;
    if (std::strcmp(argv[1], "folder") == 0 && argc == 7)
        return folder(path, QFile::decodeName(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                      std::atoi(argv[6]));
    return usage();
}
