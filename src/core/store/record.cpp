#include "core/store/record.h"

#include "core/store/fields.h"
#include "core/store/texts.h"

#include <QStringList>

#include <array>
#include <charconv>

namespace {

constexpr std::array<int, w_record::kFieldCount + 1> kWidths = {
    0,                                       // fields count from 1
    11, 15, 40,  60,  255, 255, 255,         // registry .. client_address
    0,  0,  0,   0,   0,                     // times and masses
    15, 13, 40,                              // client_code, client_nip, operator
    0,  0,  0,   0,   0,   0,                // prices, vat, totals
    15, 20, 255, 255, 13,  20,  20,  40, 25, // material_code .. box_name
    0,                                       // weight_dirty
    11, 40,                                  // registry2, update_info
};

using Fields = std::array<QStringView, w_record::kFieldCount>;

// Fields past the end of a short line stay empty; text after the last field
// is ignored.
Fields split_record(QStringView line)
{
    Fields f{};
    qsizetype start = 0;
    for (int n = 0; n < w_record::kFieldCount; ++n) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) {
            f[n] = line.mid(start);
            break;
        }
        f[n] = line.mid(start, tab - start);
        start = tab + 1;
    }
    return f;
}

QString text_of(const Fields &f, int number)
{
    const int width = kWidths[number];
    const QStringView v = f[number - 1];
    return (width > 0 ? v.left(width) : v).toString();
}

// Plain fixed notation is by far the common case in 50,000-line monthly
// files; it is read without allocating. Anything else (blanks, "+", an
// exponent) goes the general way.
bool read_number(QStringView v, double *value)
{
    char buf[48];
    const qsizetype n = v.size();
    if (n > 0 && n < qsizetype(sizeof buf)) {
        bool plain = true;
        bool point = false;
        bool digit = false;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const char16_t c = v[i].unicode();
            if (c >= '0' && c <= '9') {
                digit = true;
                buf[i] = char(c);
            } else if ((c == '.' || c == ',') && !point) {
                point = true;
                buf[i] = '.';
            } else if (c == '-' && i == 0) {
                buf[i] = '-';
            } else {
                plain = false;
            }
        }
        if (plain && digit) {
            const auto [end, ec] = std::from_chars(buf, buf + n, *value);
            if (ec == std::errc() && end == buf + n)
                return true;
        }
    }
    return parse_number(v.toString(), value);
}

const char *field_title(int number)
{
    switch (number) {
    case 8:
        return "czas pierwszego ważenia";
    case 9:
        return "czas drugiego ważenia";
    case 10:
        return "masa pierwszego ważenia";
    case 11:
        return "masa drugiego ważenia";
    case 12:
        return "masa netto";
    case 16:
        return "cena netto";
    case 18:
        return "cena brutto";
    case 19:
        return "wartość netto";
    case 20:
        return "kwota VAT";
    case 21:
        return "wartość brutto";
    case 31:
        return "masa opakowania";
    }
    return "";
}

bool unreadable(const Fields &f, int number, QString *reason)
{
    if (reason) {
        *reason = QStringLiteral("nie można odczytać pola %1 (%2): „%3”")
                      .arg(number)
                      .arg(QString::fromUtf8(field_title(number)))
                      .arg(f[number - 1].toString());
    }
    return false;
}

bool read_time(const Fields &f, int number, bool optional, QDateTime *out, QString *reason)
{
    const QStringView v = f[number - 1];
    if (v.isEmpty() && optional) {
        *out = QDateTime();
        return true;
    }
    return parse_datetime(v.toString(), out) || unreadable(f, number, reason);
}

bool read_mass(const Fields &f, int number, double *out, QString *reason)
{
    return read_number(f[number - 1], out) || unreadable(f, number, reason);
}

bool read_optional(const Fields &f, int number, double *out, QString *reason)
{
    if (f[number - 1].isEmpty()) {
        *out = w_record::kNone;
        return true;
    }
    return read_mass(f, number, out, reason);
}

// Reads the fields a line can be unreadable by, in line order, so the
// reason names the first bad field.
struct Numbers
{
    QDateTime time_in, time_out;
    double weight_in = 0, weight_out = 0, weight_net = 0;
    double price_net = 0, price_gross = 0, total_price_net = 0, total_vat = 0,
           total_price_gross = 0, weight_dirty = 0;
};

bool read_numbers(QStringView line, const Fields &f, Numbers *n, QString *reason)
{
    if (line.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("pusty wiersz");
        return false;
    }
    return read_time(f, 8, false, &n->time_in, reason) &&
           read_time(f, 9, true, &n->time_out, reason) && read_mass(f, 10, &n->weight_in, reason) &&
           read_mass(f, 11, &n->weight_out, reason) && read_mass(f, 12, &n->weight_net, reason) &&
           read_optional(f, 16, &n->price_net, reason) &&
           read_optional(f, 18, &n->price_gross, reason) &&
           read_optional(f, 19, &n->total_price_net, reason) &&
           read_optional(f, 20, &n->total_vat, reason) &&
           read_optional(f, 21, &n->total_price_gross, reason) &&
           read_optional(f, 31, &n->weight_dirty, reason);
}

QString optional_text(double value, int decimals)
{
    return value == w_record::kNone ? QString() : mass_text(value, decimals);
}

QString cut(const QString &text, int number)
{
    return text.left(kWidths[number]);
}

} // namespace

int record_field_width(int field_number)
{
    if (field_number < 1 || field_number > w_record::kFieldCount)
        return 0;
    return kWidths[field_number];
}

void fit_record_texts(w_record *r)
{
    auto fit = [](QString &s, int number) { s.truncate(kWidths[number]); };
    fit(r->registry, 1);
    fit(r->weight_doc, 2);
    fit(r->driver, 3);
    fit(r->info, 4);
    fit(r->material_name, 5);
    fit(r->client_name, 6);
    fit(r->client_address, 7);
    fit(r->client_code, 13);
    fit(r->client_nip, 14);
    fit(r->operator_name, 15);
    fit(r->material_code, 22);
    fit(r->client_shortname, 23);
    fit(r->transport_name, 24);
    fit(r->transport_address, 25);
    fit(r->transport_nip, 26);
    fit(r->transport_regon, 27);
    fit(r->client_regon, 28);
    fit(r->city, 29);
    fit(r->box_name, 30);
    fit(r->registry2, 32);
    fit(r->update_info, 33);
}

int derived_weight_type(const w_record &r)
{
    if (r.time_in == r.time_out)
        return 3;
    return r.weight_in > r.weight_out ? 2 : 1;
}

QString format_record(const w_record &r, int decimals)
{
    const QStringList fields = {
        cut(r.registry, 1),
        cut(r.weight_doc, 2),
        cut(r.driver, 3),
        cut(r.info, 4),
        cut(r.material_name, 5),
        cut(r.client_name, 6),
        cut(r.client_address, 7),
        datetime_text(r.time_in),
        datetime_text(r.time_out),
        mass_text(r.weight_in, decimals),
        mass_text(r.weight_out, decimals),
        mass_text(r.weight_net, decimals),
        cut(r.client_code, 13),
        cut(r.client_nip, 14),
        cut(r.operator_name, 15),
        optional_text(r.price_net, 2),
        r.vat,
        optional_text(r.price_gross, 2),
        optional_text(r.total_price_net, 2),
        optional_text(r.total_vat, 2),
        optional_text(r.total_price_gross, 2),
        cut(r.material_code, 22),
        cut(r.client_shortname, 23),
        cut(r.transport_name, 24),
        cut(r.transport_address, 25),
        cut(r.transport_nip, 26),
        cut(r.transport_regon, 27),
        cut(r.client_regon, 28),
        cut(r.city, 29),
        cut(r.box_name, 30),
        optional_text(r.weight_dirty, decimals),
        cut(r.registry2, 32),
        cut(r.update_info, 33),
    };
    return join_fields(fields);
}

bool parse_record(QStringView line, w_record *r, QString *reason)
{
    const Fields f = split_record(line);
    *r = w_record();
    r->registry = text_of(f, 1);
    r->weight_doc = text_of(f, 2);
    r->driver = text_of(f, 3);
    r->info = text_of(f, 4);
    r->material_name = text_of(f, 5);
    r->client_name = text_of(f, 6);
    r->client_address = text_of(f, 7);
    r->client_code = text_of(f, 13);
    r->client_nip = text_of(f, 14);
    r->operator_name = text_of(f, 15);
    r->vat = text_of(f, 17);
    r->material_code = text_of(f, 22);
    r->client_shortname = text_of(f, 23);
    r->transport_name = text_of(f, 24);
    r->transport_address = text_of(f, 25);
    r->transport_nip = text_of(f, 26);
    r->transport_regon = text_of(f, 27);
    r->client_regon = text_of(f, 28);
    r->city = text_of(f, 29);
    r->box_name = text_of(f, 30);
    r->registry2 = text_of(f, 32);
    r->update_info = text_of(f, 33);

    Numbers n;
    const bool ok = read_numbers(line, f, &n, reason);
    r->time_in = n.time_in;
    r->time_out = n.time_out;
    r->weight_in = n.weight_in;
    r->weight_out = n.weight_out;
    r->weight_net = n.weight_net;
    if (ok) {
        r->price_net = n.price_net;
        r->price_gross = n.price_gross;
        r->total_price_net = n.total_price_net;
        r->total_vat = n.total_vat;
        r->total_price_gross = n.total_price_gross;
        r->weight_dirty = n.weight_dirty;
        r->weight_type = derived_weight_type(*r);
    }
    return ok;
}

bool record_line_readable(QStringView line, QString *reason)
{
    Numbers n;
    return read_numbers(line, split_record(line), &n, reason);
}
