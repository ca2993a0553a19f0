#include "core/settings/operator_file.h"

#include "core/store/codepage.h"
#include "core/store/data_operation.h"
#include "core/store/text_file.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kKeyLength = 13;
static_assert(sizeof(kOperatorFileKey) == kKeyLength + 1);

uchar key_at(int position)
{
    return uchar(kOperatorFileKey[position % kKeyLength]);
}

QString write_failure_text(int step, const QString &path)
{
    return QStringLiteral("Błąd (%1) przy zapisie do pliku: %2.").arg(step).arg(path) +
           QLatin1Char('\r') +
           QStringLiteral("Brak miejsca na dysku lub dysk zabezpieczony przed zapisem.");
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

void sort_by_name(OperatorList *operators)
{
    std::stable_sort(operators->begin(), operators->end(),
                     [](const OperatorAccount &a, const OperatorAccount &b) {
                         const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                         return c != 0 ? c < 0 : a.name < b.name;
                     });
}

Result read_list(const QString &path, OperatorList *operators)
{
    QByteArray bytes;
    const Result read = read_file_bytes(path, &bytes);
    if (!read.ok())
        return read;
    return parse_operator_file(path, bytes, operators);
}

StoreError keyed(const MessageTable &messages, const char *key)
{
    StoreError e;
    e.key = QString::fromLatin1(key);
    e.message = messages.text(key);
    return e;
}

// One change of the file: read it afresh under the lock, let `change` work
// on the list, write the list back.
template <typename Change>
Result change_operators(const DataFolder &data, const QString &what, OperatorList *operators,
                        Change change)
{
    const QString path = data.operators();
    DataOperation op(data.dir, what);
    if (!op.ready())
        return Result::failed(op.error());
    OperatorList list;
    if (const Result read = read_list(path, &list); !read.ok())
        return read.status == Result::Missing ? Result::missing(path) : read;
    *operators = list;
    if (Result changed = change(list); !changed.ok())
        return changed;
    sort_by_name(&list);
    write_file_bytes(path, operator_file_bytes(list));
    if (const Result committed = op.commit(); !committed.ok()) {
        StoreError e = committed.error;
        // The store's own busy or journal message says more than a bare write error.
        if (e.key == QLatin1String("M_STORE_CHANGE_WRITE_FAILED") ||
            e.key == QLatin1String("M_STORE_WRITE_FAILED") || e.key.isEmpty())
            e = StoreError::of_file(path, write_failure_text(1, path), committed.error.detail);
        return Result::failed(e);
    }
    *operators = list;
    return Result::done(1);
}

} // namespace

QByteArray operator_record(const QString &text)
{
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
    sort_by_name(&list);
    *operators = list;
    return Result::done(int(list.size()));
}

Result operators_load(const DataFolder &data, OperatorList *operators)
{
    operators->clear();
    const QString path = data.operators();
    const Result read = read_list(path, operators);
    if (read.status != Result::Missing)
        return read;
    // A first start: the administrator alone. Under the lock, so a station
    // starting at the same moment does not overwrite one just created.
    DataOperation op(data.dir, QStringLiteral("utworzenie pliku operatorów"));
    if (!op.ready())
        return Result::failed(op.error());
    if (const Result again = read_list(path, operators); again.status != Result::Missing)
        return again;
    const OperatorList first = {
        {kAdministrator, QString::fromLatin1(kDefaultAdministratorPassword)}};
    write_file_bytes(path, operator_file_bytes(first));
    if (const Result committed = op.commit(); !committed.ok())
        return Result::failed(
            StoreError::of_file(path, write_failure_text(10, path), committed.error.detail));
    *operators = first;
    return Result::done(1);
}

Result operator_add(const DataFolder &data, const MessageTable &messages, const QString &name,
                    const QString &password, OperatorList *operators)
{
    const QString new_name = name.left(kOperatorTextLength);
    const QString new_password = password.left(kOperatorTextLength);
    // Refusals that need no file are told before the lock is taken.
    if (is_blank(new_name))
        return Result::failed(keyed(messages, "M_FLOGIN_WRONG_USER_NAME"));
    if (!storable_in_operator_file(new_name))
        return Result::failed(keyed(messages, "M_FLOGIN_CHARACTER_NOT_STORABLE"));
    if (is_blank(new_password))
        return Result::failed(keyed(messages, "M_FLOGIN_PASSWORD_CANT_BE_EMPTY"));
    if (!storable_in_operator_file(new_password))
        return Result::failed(keyed(messages, "M_FLOGIN_CHARACTER_NOT_STORABLE"));
    return change_operators(
        data, QStringLiteral("dodanie operatora"), operators, [&](OperatorList &list) {
            if (find_operator(list, new_name) >= 0)
                return Result::failed(keyed(messages, "M_FLOGIN_USER_ALREADY_EXISTS"));
            list.append({new_name, new_password});
            return Result::done();
        });
}

Result operator_remove(const DataFolder &data, const MessageTable &messages, const QString &name,
                       OperatorList *operators)
{
    if (name == kAdministrator)
        return Result::failed(keyed(messages, "M_FLOGIN_ADMIN_CANT_BE_DELETED"));
    return change_operators(
        data, QStringLiteral("usunięcie operatora"), operators, [&](OperatorList &list) {
            const auto gone = std::remove_if(
                list.begin(), list.end(), [&](const OperatorAccount &o) { return o.name == name; });
            if (gone == list.end())
                return Result::gone();
            list.erase(gone, list.end());
            return Result::done();
        });
}

Result operator_set_password(const DataFolder &data, const MessageTable &messages,
                             const QString &name, const QString &password, OperatorList *operators)
{
    if (is_blank(password))
        return Result::failed(keyed(messages, "M_FLOGIN_PASSWORD_CANT_BE_EMPTY"));
    if (!storable_in_operator_file(password.left(kOperatorTextLength)))
        return Result::failed(keyed(messages, "M_FLOGIN_CHARACTER_NOT_STORABLE"));
    return change_operators(data, QStringLiteral("zmiana hasła operatora"), operators,
                            [&](OperatorList &list) {
                                bool found = false;
                                for (OperatorAccount &o : list) {
                                    if (o.name == name) {
                                        o.password = password.left(kOperatorTextLength);
                                        found = true;
                                    }
                                }
                                return found ? Result::done() : Result::gone();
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
