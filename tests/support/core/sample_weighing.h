#pragma once

// The finished weighing that the printing tests, the screenshots and the
// print benchmark draw: a delivery with two registrations, prices and long
// Polish names, so that cuts and wraps show.

#include "core/store/record.h"
#include "core/store/texts.h"

#include <QList>

inline w_record sample_weighing()
{
    w_record r;
    r.weight_doc = "dw-7/2026";
    r.registry = "PO 4321K";
    r.registry2 = "PO 77AX";
    r.driver = "Jan Nowak";
    r.operator_name = "ADMINISTRATOR";
    r.material_name = "Piasek płukany 0-2";
    r.material_code = "7";
    r.client_name = "Przedsiębiorstwo Budowlane Żwirek Sp. z o.o.";
    r.client_code = "12";
    r.client_address = "ul. Kamienna 12, 62-800 Kalisz";
    r.client_nip = "6181234567";
    r.time_in = make_datetime(2026, 12, 12, 8, 12, 44);
    r.time_out = make_datetime(2026, 12, 12, 9, 40, 2);
    r.weight_in = 32460;
    r.weight_out = 14200;
    r.weight_net = 18260;
    r.weight_type = 2;
    r.vat = "23";
    r.price_net = 38;
    r.price_gross = 46.74;
    r.total_price_net = 693.88;
    r.total_vat = 159.59;
    r.total_price_gross = 853.47;
    r.city = "Ostrów Wlkp.";
    r.info = "dostawa na budowę hali";
    return r;
}

// Portions of a weighing of several materials, each a few minutes apart.
inline QList<w_record> sample_entries(int count)
{
    static const char *const names[] = {"Piasek płukany 0-2", "Żwir 2-8", "Kruszywo 8-16",
                                        "Pospółka"};
    QList<w_record> out;
    double mass = 40000;
    for (int i = 0; i < count; ++i) {
        w_record e = sample_weighing();
        e.material_name = QString::fromUtf8(names[i % 4]);
        e.weight_in = mass;
        e.weight_out = mass - 4000 - 500 * (i % 3);
        e.weight_net = e.weight_in - e.weight_out;
        e.weight_type = 2;
        e.time_out = make_datetime(2026, 12, 12, 9, 5 + 3 * i, 0);
        e.price_gross = 40 + i;
        e.total_price_gross = e.weight_net / 1000 * e.price_gross;
        mass = e.weight_out;
        out << e;
    }
    return out;
}
