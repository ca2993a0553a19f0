/*
 * Maps a stored record line, split by split_fields, onto a WeighingForm: field n of the line
 * always goes to the same member. A line with fewer fields leaves the later members empty, and
 * fields past the 33rd are ignored.
 */
#include "core/weighing/weighing_form.h"

#include "core/store/fields.h"

WeighingForm form_from_stored_line(const QString &line)
{
    const QStringList f = split_fields(line);
    // at(n) counts from 1 and reads f[n-1]; past the end it yields an empty string, so a 31-field
    // line leaves registry2 and update_info empty.
    auto at = [&](int n) { return n <= f.size() ? f[n - 1] : QString(); };
    WeighingForm form;
    form.registry = at(1);
    form.weight_doc = at(2);
    form.driver = at(3);
    form.info = at(4);
    form.material_name = at(5);
    form.client_name = at(6);
    form.client_address = at(7);
    form.time_in = at(8);
    form.time_out = at(9);
    form.weight_in = at(10);
    form.weight_out = at(11);
    form.weight_net = at(12);
    form.client_code = at(13);
    form.client_nip = at(14);
    form.operator_name = at(15);
    form.price_net = at(16);
    form.vat = at(17);
    form.price_gross = at(18);
    form.total_price_net = at(19);
    form.total_vat = at(20);
    form.total_price_gross = at(21);
    form.material_code = at(22);
    form.client_shortname = at(23);
    form.transport_name = at(24);
    form.transport_address = at(25);
    form.transport_nip = at(26);
    form.transport_regon = at(27);
    form.client_regon = at(28);
    form.city = at(29);
    form.box_name = at(30);
    form.weight_dirty = at(31);
    form.registry2 = at(32);
    form.update_info = at(33);
    return form;
}
