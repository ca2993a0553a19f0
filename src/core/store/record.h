#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>

// The weighing record: one tab-separated line of 33 fields in the open
// weighings file, its entry file and the monthly files. Masses are in the
// unit the display showed when the weighing was taken.
struct w_record
{
    static constexpr int kFieldCount = 33;
    static constexpr double kNone = -1; // an optional number that was not given

    QString registry;                 // 1
    QString weight_doc;               // 2
    QString driver;                   // 3
    QString info;                     // 4
    QString material_name;            // 5
    QString client_name;              // 6
    QString client_address;           // 7
    QDateTime time_in;                // 8
    QDateTime time_out;               // 9, null in an open weighing
    double weight_in = 0;             // 10
    double weight_out = 0;            // 11
    double weight_net = 0;            // 12
    QString client_code;              // 13
    QString client_nip;               // 14
    QString operator_name;            // 15, `operator` in the files' description (a C++ keyword)
    double price_net = kNone;         // 16
    QString vat;                      // 17, no width limit
    double price_gross = kNone;       // 18
    double total_price_net = kNone;   // 19
    double total_vat = kNone;         // 20
    double total_price_gross = kNone; // 21
    QString material_code;            // 22
    QString client_shortname;         // 23
    QString transport_name;           // 24
    QString transport_address;        // 25
    QString transport_nip;            // 26
    QString transport_regon;          // 27
    QString client_regon;             // 28
    QString city;                     // 29
    QString box_name;                 // 30
    double weight_dirty = kNone;      // 31
    QString registry2;                // 32
    QString update_info;              // 33

    // Never written: how the weighing went, read from its masses and times.
    enum WeightType
    {
        Undetermined = 0,
        Loading = 1,   // the second mass is not smaller: goods issued
        Unloading = 2, // the second mass is smaller: goods received
        Single = 3,    // both times equal: one weighing against a known tare
    };
    int weight_type = Undetermined;

    bool operator==(const w_record &) const = default;
};

// Which weighing a list row, a request or a change means: the fields that
// find its record line, as stored (date-times as their texts). A window
// takes them from the row the operator picked, never from the row's
// display texts.
struct OpenWeighingKey
{
    QString weight_doc;
    QString registry;
    QString time_in; // date-time text, as stored
};

// A finished weighing also names its monthly file by its second time.
struct FinishedWeighingKey
{
    QString weight_doc;
    QString registry;
    QString time_in;
    QString time_out; // names the monthly file
};

// The fields of the line by their numbers, for keys and rewrites that name
// a field.
enum class RecordField
{
    Registry = 1,
    WeightDoc = 2,
    Driver = 3,
    Info = 4,
    MaterialName = 5,
    ClientName = 6,
    ClientAddress = 7,
    TimeIn = 8,
    TimeOut = 9,
    WeightIn = 10,
    WeightOut = 11,
    WeightNet = 12,
    ClientCode = 13,
    ClientNip = 14,
    OperatorName = 15,
    PriceNet = 16,
    Vat = 17,
    PriceGross = 18,
    TotalPriceNet = 19,
    TotalVat = 20,
    TotalPriceGross = 21,
    MaterialCode = 22,
    ClientShortname = 23,
    TransportName = 24,
    TransportAddress = 25,
    TransportNip = 26,
    TransportRegon = 27,
    ClientRegon = 28,
    City = 29,
    BoxName = 30,
    WeightDirty = 31,
    Registry2 = 32,
    UpdateInfo = 33,
};

// The most characters a text field holds; 0 for a field without a limit or
// one that is not a text. Fields are numbered from 1 as in the line.
int record_field_width(int field_number);

// Cuts every text to its width, as filling a record from a form must.
void fit_record_texts(w_record *record);

// Loading when the second mass is not smaller, Unloading when it is; Single
// when both times are equal.
int derived_weight_type(const w_record &record);

// The line without its line end. Texts are cut to their widths, masses get
// `decimals` places, money 2, and an optional number of -1 an empty field.
QString format_record(const w_record &record, int decimals);

// Reads a line written by format_record (missing trailing fields are empty,
// "," is accepted as decimal point) and sets weight_type. False for a line
// whose times or masses cannot be read, `reason` then names the field; the
// record is left as far as it could be filled.
bool parse_record(QStringView line, w_record *record, QString *reason = nullptr);
// Texts repeat from line to line of a file (clients, materials, vehicles,
// operators); records read with one pool share a single copy of each, which
// saves most of the memory and time of a 50,000-line monthly file.
class RecordTextPool
{
public:
    RecordTextPool();
    ~RecordTextPool();
    RecordTextPool(const RecordTextPool &) = delete;
    RecordTextPool &operator=(const RecordTextPool &) = delete;

    // The shared copy; the reference holds until the next call.
    const QString &text(QByteArrayView cp1250);

private:
    struct Texts;
    std::unique_ptr<Texts> texts_;
};

// Text fields by their numbers in the line, one bit each.
using RecordFields = quint64;
constexpr RecordFields record_field_bit(int number)
{
    return RecordFields(1) << number;
}
constexpr RecordFields kAllRecordFields = ~RecordFields(0);

// The same for a line as the file holds it, in Windows-1250. Only the text
// fields in `texts` are filled (a reader of a whole year of lines that
// shows a few of them need not decode the rest); the times and numbers are
// always read, so a line is readable or not whatever `texts` says.
bool parse_record_bytes(QByteArrayView line, w_record *record, QString *reason = nullptr,
                        RecordTextPool *pool = nullptr, RecordFields texts = kAllRecordFields);

// Whether a text of the record is held elsewhere too (a reader kept a copy).
bool record_texts_kept(const w_record &record);

// The checks of parse_record without building the record: what a rewrite
// needs to know before it touches a file.
bool record_line_readable(QStringView line, QString *reason = nullptr);
bool record_bytes_readable(QByteArrayView line, QString *reason = nullptr);
