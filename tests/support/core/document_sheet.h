#pragma once

// A weighing document drawn on a recording page, for the layout tests and
// the golden page: a received load of Piasek with prices.

#include "core/print/document_layout.h"
#include "core/print/owner_data.h"
#include "core/print/print_record.h"
#include "core/print/recording_page.h"
#include "core/settings/messages.h"
#include "core/settings/settings.h"
#include "core/store/texts.h"

#include <QSize>

// A page drawn from a record with the station's texts; tests change what
// they need before draw().
struct Sheet
{
    Settings settings;
    MessageTable messages;
    OwnerData owner{"Kamieniołom Sp. z o.o.", "ul. Polna 1", "62-800 Kalisz", "Kalisz", "123"};
    PrintRecord print;
    QSize logo{300, 56};
    RecordingPage page;
    DocumentOutcome outcome;

    Sheet()
    {
        settings.Masa_w_Mg = false;
        settings.Ilosc_miejsc_dziesietnych = 0;
        w_record &r = print.record;
        r.weight_doc = "dw-7/2026";
        r.registry = "WZ 12345";
        r.driver = "Jan Nowak";
        r.operator_name = "ADMINISTRATOR";
        r.material_name = "Piasek";
        r.material_code = "7";
        r.client_name = "Żwirownia";
        r.client_code = "12";
        r.client_address = "ul. Kamienna 3";
        r.time_in = make_datetime(2026, 12, 1, 8, 0, 0);
        r.time_out = make_datetime(2026, 12, 1, 8, 35, 0);
        r.weight_in = 30000;
        r.weight_out = 12000;
        r.weight_net = 18000;
        r.weight_type = 2;
        r.vat = "23";
        r.price_net = 40;
        r.price_gross = 49.2;
        r.total_price_net = 720;
        r.total_vat = 165.6;
        r.total_price_gross = 885.6;
    }

    void draw(DocumentOptions options = {})
    {
        page = RecordingPage();
        DocumentContent c;
        c.print = &print;
        c.owner = &owner;
        c.settings = &settings;
        c.messages = &messages;
        c.logo_size = logo;
        c.printed_at = make_datetime(2026, 12, 12, 10, 0, 5);
        outcome = draw_document(page, c, options);
    }
};
