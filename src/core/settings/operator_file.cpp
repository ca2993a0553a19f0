/*
 * Converts operator names and passwords between OperatorList and the fixed-record file.
 * operator_record encodes a text to Windows-1250, XORs each byte with the repeating key and pads
 * with -1, and decode_record reverses this. parse_operator_file checks the length, decodes name
 * and password pairs and sorts the list, reporting damage as a Failed result that names the file.
 * The lookup helpers compare names without regard to case, matching the sort.
 */
#include "core/settings/operator_file.h"

#include "core/store/codepage.h"
#include "core/store/text_file.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kKeyLength = 13;
static_assert(sizeof(kOperatorFileKey) == kKeyLength + 1);

uchar key_at(int position)
{
    // Positions count from 1: character 1 uses key index 1, character 12 uses index 12, and
    // character 13 wraps to index 0.
    return uchar(kOperatorFileKey[position % kKeyLength]);
}

Result damaged(const QString &path, const QString &why)
{
    return Result::failed(StoreError::of_file(
        path, QStringLiteral("Plik operatorów „%1” jest uszkodzony (%2). Nikt nie może się "
                             "zalogować, a plik nie zostanie zmieniony. Przywróć go z archiwum "
                             "danych albo usuń go: program utworzy wtedy nowy, z samym "
                             "administratorem i hasłem domyślnym.")
                  .arg(path, why)));
}

// The text of one record; false when an entry is not a character code.
bool decode_record(const char *record, QString *text)
{
    int used = 0;
    qint32 entries[kOperatorTextLength];
    for (int i = 0; i < kOperatorTextLength; ++i) {
        entries[i] = qFromLittleEndian<qint32>(record + 4 * i);
        // The text ends at the last entry that is not -1, so the trailing padding is dropped; a -1
        // before that point fails the range check below.
        if (entries[i] != -1)
            used = i + 1;
    }
    QByteArray bytes;
    for (int i = 0; i < used; ++i) {
        if (entries[i] < 0 || entries[i] > 255)
            return false;
        bytes.append(char(uchar(entries[i]) ^ key_at(i + 1)));
    }
    *text = cp1250_decode(bytes);
    return true;
}

} // namespace

QByteArray operator_record(const QString &text)
{
    // Text beyond 32 characters is cut before encoding, so only its first 32 characters are
    // stored.
    const QByteArray bytes = cp1250_encode(text.left(kOperatorTextLength));
    QByteArray record(kOperatorRecordSize, '\0');
    for (int i = 0; i < kOperatorTextLength; ++i) {
        const qint32 entry = i < bytes.size() ? qint32(uchar(bytes[i]) ^ key_at(i + 1)) : -1;
        qToLittleEndian<qint32>(entry, record.data() + 4 * i);
    }
    return record;
}

QByteArray operator_file_bytes(const OperatorList &operators)
{
    QByteArray bytes;
    for (const OperatorAccount &o : operators)
        bytes += operator_record(o.name) + operator_record(o.password);
    return bytes;
}

Result parse_operator_file(const QString &path, const QByteArray &bytes, OperatorList *operators)
{
    // Cleared first so that any failure leaves the caller an empty list; the list is filled only
    // after every pair has decoded.
    operators->clear();
    const int pair = 2 * kOperatorRecordSize;
    if (bytes.isEmpty())
        return damaged(path, QStringLiteral("plik jest pusty"));
    if (bytes.size() % pair != 0)
        return damaged(path, QStringLiteral("długość %1 bajtów nie jest wielokrotnością %2: brak "
                                            "rekordu hasła lub rekord ucięty")
                                 .arg(bytes.size())
                                 .arg(pair));
    OperatorList list;
    for (qsizetype at = 0; at < bytes.size(); at += pair) {
        OperatorAccount o;
        // Records are numbered from 1 one by one: the pair at offset 256 holds record 3 (name) and
        // record 4 (password).
        const int record = int(at / kOperatorRecordSize) + 1;
        if (!decode_record(bytes.constData() + at, &o.name))
            return damaged(
                path, QStringLiteral("rekord %1 zawiera wartość spoza zakresu 0–255").arg(record));
        if (!decode_record(bytes.constData() + at + kOperatorRecordSize, &o.password))
            return damaged(
                path,
                QStringLiteral("rekord %1 zawiera wartość spoza zakresu 0–255").arg(record + 1));
        list.append(o);
    }
    sort_operators(&list);
    *operators = list;
    return Result::done(int(list.size()));
}

Result read_operator_file(const QString &path, OperatorList *operators)
{
    QByteArray bytes;
    const Result read = read_file_bytes(path, &bytes);
    if (!read.ok())
        return read;
    return parse_operator_file(path, bytes, operators);
}

void sort_operators(OperatorList *operators)
{
    std::stable_sort(operators->begin(), operators->end(),
                     [](const OperatorAccount &a, const OperatorAccount &b) {
                         const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                         // Names that are equal without regard to case are ordered by exact
                         // comparison, so "Adam" always comes before "adam".
                         return c != 0 ? c < 0 : a.name < b.name;
                     });
}

int find_operator(const OperatorList &operators, const QString &name)
{
    for (int i = 0; i < operators.size(); ++i) {
        if (operators[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool is_blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool storable_in_operator_file(const QString &text)
{
    // The file holds Windows-1250 codes; anything else would come back as
    // "?", and a password stored so no longer matches what its owner types.
    return cp1250_decode(cp1250_encode(text)) == text;
}
