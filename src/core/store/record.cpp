#include "core/store/record.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

#include <QStringList>
#include <QtAlgorithms>
#include <QtEndian>

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <vector>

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

// The fields of one line, found once. Lines come either as decoded text
// or, from the files, as Windows-1250 bytes: reading the bytes directly
// decodes only the text fields, each straight into its own QString, which
// keeps a 50,000-line monthly file cheap to read.
template <typename Char> struct Line
{
    const Char *data = nullptr;
    qsizetype size = 0;
    // Left uninitialised: the constructor sets every field, and zeroing
    // them first costs a measurable share of a monthly file's read.
    std::array<qsizetype, w_record::kFieldCount> start;
    std::array<qsizetype, w_record::kFieldCount> length;

    // Fields past the end of a short line stay empty; text after the last
    // field is ignored.
    Line(const Char *p, qsizetype n) : data(p), size(n)
    {
        std::array<qsizetype, w_record::kFieldCount - 1> tabs;
        const int count = find_tabs(p, n, &tabs);
        qsizetype from = 0;
        for (int f = 0; f <= count; ++f) {
            const qsizetype end = f < count ? tabs[f] : n;
            start[f] = from;
            length[f] = end - from;
            from = end + 1;
        }
        if (count == int(tabs.size())) // the last field ends at the next tab, if any
            length[count] = next_tab(p, start[count], n) - start[count];
        for (int f = count + 1; f < w_record::kFieldCount; ++f) {
            start[f] = n;
            length[f] = 0;
        }
    }

    // The positions of the first tabs of the line, as many as fit.
    template <size_t N>
    static int find_tabs(const char16_t *p, qsizetype n, std::array<qsizetype, N> *tabs)
    {
        int count = 0;
        for (qsizetype i = 0; i < n && count < int(N); ++i) {
            if (p[i] == u'\t')
                (*tabs)[count++] = i;
        }
        return count;
    }
    // Fields are short (ten bytes on average), so searching for each tab on
    // its own costs more than one pass over the line eight bytes at a time.
    template <size_t N>
    static int find_tabs(const char *p, qsizetype n, std::array<qsizetype, N> *tabs)
    {
        constexpr quint64 kLow7 = 0x7f7f7f7f7f7f7f7fULL;
        constexpr quint64 kTabs = 0x0909090909090909ULL;
        int count = 0;
        qsizetype i = 0;
        for (; i + 8 <= n && count < int(N); i += 8) {
            const quint64 x = qFromLittleEndian<quint64>(p + i) ^ kTabs;
            // Exactly the bytes that were tabs get their high bit set.
            quint64 hits = ~(((x & kLow7) + kLow7) | x | kLow7);
            while (hits && count < int(N)) {
                (*tabs)[count++] = i + qCountTrailingZeroBits(hits) / 8;
                hits &= hits - 1;
            }
        }
        for (; i < n && count < int(N); ++i) {
            if (p[i] == '\t')
                (*tabs)[count++] = i;
        }
        return count;
    }

    static qsizetype next_tab(const char *p, qsizetype from, qsizetype n)
    {
        const void *tab = std::memchr(p + from, '\t', size_t(n - from));
        return tab ? static_cast<const char *>(tab) - p : n;
    }
    static qsizetype next_tab(const char16_t *p, qsizetype from, qsizetype n)
    {
        const qsizetype tab = QStringView(p + from, n - from).indexOf(u'\t');
        return tab < 0 ? n : from + tab;
    }

    const Char *at(int number) const { return data + start[number - 1]; }
    qsizetype len(int number) const { return length[number - 1]; }
    bool empty(int number) const { return length[number - 1] == 0; }
    QString whole(int number) const { return make_text(at(number), len(number)); }

    // A text field cut to its width.
    qsizetype text_len(int number) const
    {
        const int width = kWidths[number];
        const qsizetype n = len(number);
        return width > 0 ? qMin<qsizetype>(n, width) : n;
    }
    QString text(int number) const { return make_text(at(number), text_len(number)); }
    // Sets `out` to the field's text. A pooled text already there (the same
    // client or vehicle as on the line before, when one record is reused for
    // every line) is left alone: each copy of a shared text costs an atomic
    // count up and one down.
    void set_text(int number, RecordTextPool *pool, QString *out) const
    {
        if constexpr (std::is_same_v<Char, char>) {
            if (pool && pooled(number)) {
                const QString &shared = pool->text(QByteArrayView(at(number), text_len(number)));
                if (out->constData() != shared.constData() || out->size() != shared.size())
                    *out = shared;
                return;
            }
            decode_into(at(number), text_len(number), out);
            return;
        }
        *out = text(number);
    }

    // A record read line after line without a pool (a scan that hands each
    // one over and forgets it) takes each text into the buffer the field
    // already holds: no allocation, and none of the atomic counting of a
    // shared copy. A text the reader kept a copy of is shared and detaches
    // here as any QString would.
    static void decode_into(const char *p, qsizetype n, QString *out)
    {
        if (n == 0) {
            if (!out->isNull())
                *out = QString();
            return;
        }
        out->resize(n);
        cp1250_decode_into(p, n, out->data());
    }
    // Document numbers and remarks are mostly unique; pooling them would
    // only fill the pool.
    static bool pooled(int number) { return number != 2 && number != 4 && number != 33; }

    static QString make_text(const char *p, qsizetype n)
    {
        return n > 0 ? cp1250_decode(p, n) : QString();
    }
    static QString make_text(const char16_t *p, qsizetype n)
    {
        return n > 0 ? QString(reinterpret_cast<const QChar *>(p), n) : QString();
    }
};

// Plain fixed notation is by far the common case; it is read without
// allocating. Anything else (blanks, "+", an exponent, a letter) goes the
// general way of parse_number. Without `convert` only the form is checked:
// a plain number of fewer than 48 characters always converts.
template <typename Char>
bool read_number(const Line<Char> &line, int number, double *value, bool convert)
{
    const Char *p = line.at(number);
    const qsizetype n = line.len(number);
    char buf[48];
    if (n > 0 && n < qsizetype(sizeof buf)) {
        bool plain = true;
        bool point = false;
        bool digit = false;
        quint64 mantissa = 0;
        int digits = 0;
        int decimals = 0;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const auto c = std::make_unsigned_t<Char>(p[i]);
            if (c >= '0' && c <= '9') {
                digit = true;
                buf[i] = char(c);
                if (mantissa != 0 || c != '0')
                    ++digits;
                mantissa = mantissa * 10 + (c - '0');
                decimals += point;
            } else if ((c == '.' || c == ',') && !point) {
                point = true;
                buf[i] = '.';
            } else if (c == '-' && i == 0) {
                buf[i] = '-';
            } else {
                plain = false;
            }
        }
        if (plain && digit && !convert)
            return true;
        // Masses and money have a few digits: both the digits and the power
        // of ten are exact doubles then, and one division rounds correctly,
        // giving the same value as the general conversion.
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        if (plain && digit && digits <= 15 && decimals < int(std::size(kPowers))) {
            const double v = double(mantissa) / kPowers[decimals];
            *value = buf[0] == '-' ? -v : v;
            return true;
        }
        if (plain && digit) {
            const auto [end, ec] = std::from_chars(buf, buf + n, *value);
            if (ec == std::errc() && end == buf + n)
                return true;
        }
    }
    return parse_number(line.whole(number), value);
}

// parse_datetime wants a QString; a field of the usual 20 characters is
// handed over without a heap copy.
template <typename Char> bool read_datetime(const Line<Char> &line, int number, QDateTime *dt)
{
    const Char *p = line.at(number);
    const qsizetype n = line.len(number);
    char16_t buf[32];
    if (n > qsizetype(std::size(buf)))
        return parse_datetime(line.whole(number), dt);
    for (qsizetype i = 0; i < n; ++i)
        buf[i] = std::make_unsigned_t<Char>(p[i]);
    return parse_datetime(QString::fromRawData(reinterpret_cast<const QChar *>(buf), n), dt);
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

template <typename Char> bool unreadable(const Line<Char> &line, int number, QString *reason)
{
    if (reason) {
        *reason = QStringLiteral("nie można odczytać pola %1 (%2): „%3”")
                      .arg(number)
                      .arg(QString::fromUtf8(field_title(number)))
                      .arg(line.whole(number));
    }
    return false;
}

template <typename Char>
bool read_time(const Line<Char> &line, int number, bool optional, QDateTime *out, QString *reason)
{
    if (optional && line.empty(number)) {
        *out = QDateTime();
        return true;
    }
    return read_datetime(line, number, out) || unreadable(line, number, reason);
}

template <typename Char>
bool read_mass(const Line<Char> &line, int number, double *out, QString *reason,
               bool convert = true)
{
    return read_number(line, number, out, convert) || unreadable(line, number, reason);
}

template <typename Char>
bool read_optional(const Line<Char> &line, int number, double *out, QString *reason, bool convert)
{
    if (line.empty(number)) {
        *out = w_record::kNone;
        return true;
    }
    return read_mass(line, number, out, reason, convert);
}

// The fields a line can be unreadable by, read in line order so that the
// reason names the first bad one.
struct Numbers
{
    bool convert = true; // false: only whether the line can be read
    QDateTime time_in, time_out;
    double weight_in = 0, weight_out = 0, weight_net = 0;
    double price_net = 0, price_gross = 0, total_price_net = 0, total_vat = 0,
           total_price_gross = 0, weight_dirty = 0;
};

template <typename Char> bool read_numbers(const Line<Char> &line, Numbers *n, QString *reason)
{
    if (line.size == 0) {
        if (reason)
            *reason = QStringLiteral("pusty wiersz");
        return false;
    }
    return read_time(line, 8, false, &n->time_in, reason) &&
           read_time(line, 9, true, &n->time_out, reason) &&
           read_mass(line, 10, &n->weight_in, reason, n->convert) &&
           read_mass(line, 11, &n->weight_out, reason, n->convert) &&
           read_mass(line, 12, &n->weight_net, reason, n->convert) &&
           read_optional(line, 16, &n->price_net, reason, n->convert) &&
           read_optional(line, 18, &n->price_gross, reason, n->convert) &&
           read_optional(line, 19, &n->total_price_net, reason, n->convert) &&
           read_optional(line, 20, &n->total_vat, reason, n->convert) &&
           read_optional(line, 21, &n->total_price_gross, reason, n->convert) &&
           read_optional(line, 31, &n->weight_dirty, reason, n->convert);
}

// The text fields and where each goes, in line order.
constexpr std::pair<int, QString w_record::*> kTextFields[] = {
    {1, &w_record::registry},
    {2, &w_record::weight_doc},
    {3, &w_record::driver},
    {4, &w_record::info},
    {5, &w_record::material_name},
    {6, &w_record::client_name},
    {7, &w_record::client_address},
    {13, &w_record::client_code},
    {14, &w_record::client_nip},
    {15, &w_record::operator_name},
    {17, &w_record::vat},
    {22, &w_record::material_code},
    {23, &w_record::client_shortname},
    {24, &w_record::transport_name},
    {25, &w_record::transport_address},
    {26, &w_record::transport_nip},
    {27, &w_record::transport_regon},
    {28, &w_record::client_regon},
    {29, &w_record::city},
    {30, &w_record::box_name},
    {32, &w_record::registry2},
    {33, &w_record::update_info},
};

template <typename Char>
bool parse_line(const Line<Char> &line, w_record *r, QString *reason,
                RecordTextPool *pool = nullptr, RecordFields texts = kAllRecordFields)
{
    // Every member is set below, so a record reused line after line keeps
    // the texts it shares with the line before instead of dropping and
    // taking them again.
    for (const auto &[number, member] : kTextFields) {
        QString &out = r->*member;
        if (texts & record_field_bit(number))
            line.set_text(number, pool, &out);
        else if (!out.isNull())
            out = QString();
    }

    Numbers n;
    const bool ok = read_numbers(line, &n, reason);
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
    } else {
        r->price_net = r->price_gross = r->total_price_net = r->total_vat = r->total_price_gross =
            r->weight_dirty = w_record::kNone;
        r->weight_type = w_record::Undetermined;
    }
    return ok;
}

Line<char16_t> text_line(QStringView line)
{
    return {line.utf16(), line.size()};
}

Line<char> byte_line(QByteArrayView line)
{
    return {line.data(), line.size()};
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
        return w_record::Single;
    return r.weight_in > r.weight_out ? w_record::Unloading : w_record::Loading;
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

bool parse_record(QStringView line, w_record *record, QString *reason)
{
    return parse_line(text_line(line), record, reason);
}

bool parse_record_bytes(QByteArrayView line, w_record *record, QString *reason,
                        RecordTextPool *pool, RecordFields texts)
{
    return parse_line(byte_line(line), record, reason, pool, texts);
}

// An open-addressing table over one byte arena: a monthly file asks it about
// a million times, and a node-based map spends most of that time on
// allocations and cache misses.
struct RecordTextPool::Texts
{
    struct Slot
    {
        size_t hash = 0;
        qsizetype offset = -1; // into `bytes`; -1 for a free slot
        qsizetype size = 0;
        QString text;
    };
    std::vector<Slot> table = std::vector<Slot>(1024);
    QByteArray bytes;
    qsizetype used = 0;

    void grow()
    {
        std::vector<Slot> old(table.size() * 2);
        old.swap(table);
        const size_t mask = table.size() - 1;
        for (Slot &s : old) {
            if (s.offset < 0)
                continue;
            size_t i = s.hash & mask;
            while (table[i].offset >= 0)
                i = (i + 1) & mask;
            table[i] = std::move(s);
        }
    }
};

RecordTextPool::RecordTextPool() : texts_(std::make_unique<Texts>()) {}
RecordTextPool::~RecordTextPool() = default;

const QString &RecordTextPool::text(QByteArrayView cp1250)
{
    static const QString empty;
    if (cp1250.isEmpty())
        return empty;
    Texts &t = *texts_;
    const size_t hash =
        std::hash<std::string_view>()(std::string_view(cp1250.data(), size_t(cp1250.size())));
    const size_t mask = t.table.size() - 1;
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const Texts::Slot &s = t.table[i];
        if (s.offset < 0)
            break;
        if (s.hash == hash && s.size == cp1250.size() &&
            std::memcmp(t.bytes.constData() + s.offset, cp1250.data(), size_t(s.size)) == 0)
            return s.text;
    }
    if ((t.used + 1) * 2 > qsizetype(t.table.size())) {
        // Grown before the new text goes in, so the reference handed out
        // stays good until the next call.
        t.grow();
        return text(cp1250);
    }
    ++t.used;
    Texts::Slot &s = t.table[i];
    s.hash = hash;
    s.offset = t.bytes.size();
    s.size = cp1250.size();
    s.text = cp1250_decode(cp1250.data(), cp1250.size());
    t.bytes.append(cp1250.data(), cp1250.size());
    return s.text;
}

bool record_texts_kept(const w_record &record)
{
    for (const auto &[number, member] : kTextFields) {
        const QString &text = record.*member;
        if (!text.isEmpty() && !text.isDetached())
            return true;
    }
    return false;
}

bool record_line_readable(QStringView line, QString *reason)
{
    Numbers n;
    n.convert = false;
    return read_numbers(text_line(line), &n, reason);
}

bool record_bytes_readable(QByteArrayView line, QString *reason)
{
    Numbers n;
    n.convert = false;
    return read_numbers(byte_line(line), &n, reason);
}
