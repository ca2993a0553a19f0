#pragma once

// The weighing the benchmarks fill their month files with: 500 clients, 40
// materials, 3,000 vehicles, 200 drivers, a fifth with remarks, a third with
// a deduction, prices on all, Polish letters in the long texts.

#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QStringList>

#include <utility>

inline w_record generated_weighing(int i, int year, int month, int number)
{
    w_record r;
    r.registry = QStringLiteral("KR %1").arg(10000 + i % 3000);
    r.weight_doc = QStringLiteral("dw-%1/%2").arg(number).arg(year);
    r.driver = QStringLiteral("Łukasz Żółkiewski %1").arg(i % 200);
    r.info = i % 5 ? QString() : QStringLiteral("towar zważony z plandeką");
    r.material_name = QStringLiteral("Kruszywo łamane 0-31,5 mm nr %1").arg(i % 40);
    r.client_name =
        QStringLiteral("Przedsiębiorstwo Usług Transportowych %1 sp. z o.o.").arg(i % 500);
    r.client_address = QStringLiteral("ul. Źródlana %1, 90-001 Łódź").arg(i % 90);
    r.time_in = make_datetime(year, month, 1 + i % 28, 6 + i % 12, i % 60, (i * 7) % 60);
    r.time_out = r.time_in.addSecs(900 + i % 600);
    r.weight_in = 14000 + i % 9000;
    r.weight_out = 38000 - i % 7000;
    r.weight_net = r.weight_out - r.weight_in;
    r.client_code = QString::number(i % 500);
    r.client_nip = QStringLiteral("7251234567");
    r.operator_name = QStringLiteral("Operator %1").arg(i % 4);
    r.price_net = 35.5;
    r.vat = QStringLiteral("23");
    r.price_gross = 43.67;
    r.total_price_net = r.weight_net / 1000 * r.price_net;
    r.total_vat = r.total_price_net * 0.23;
    r.total_price_gross = r.total_price_net + r.total_vat;
    r.material_code = QString::number(i % 40);
    r.client_shortname = QStringLiteral("PUT %1").arg(i % 500);
    r.client_regon = QStringLiteral("471234567");
    r.city = QStringLiteral("Kraków");
    r.weight_dirty = i % 3 ? w_record::kNone : 20;
    r.registry2 = i % 2 ? QStringLiteral("KR %1X").arg(i % 700) : QString();
    return r;
}

// A year of them in the monthly files of `data`, `per_month` a month, for
// the tests and benchmarks that need a site's year: every other one goes
// the other way (goods received and issued, so totals carry both signs),
// every fiftieth is a single weighing. False when a file cannot be written.
inline bool write_generated_year(const DataFolder &data, int year, int per_month)
{
    for (int month = 1; month <= 12; ++month) {
        QStringList lines;
        lines.reserve(per_month);
        for (int i = 0; i < per_month; ++i) {
            w_record r = generated_weighing(i, year, month, month * per_month + i + 1);
            if (i % 2) {
                std::swap(r.weight_in, r.weight_out);
                r.weight_net = r.weight_in - r.weight_out;
            }
            if (i % 50 == 7)
                r.time_out = r.time_in;
            lines.append(format_record(r, 0));
        }
        const QString path = month_file_path(data, make_datetime(year, month, 1));
        if (!write_lines(path, lines).ok())
            return false;
    }
    return true;
}
