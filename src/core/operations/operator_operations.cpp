/*
 * Keeps the operator file: loading it, creating it with the administrator on a first start, and
 * adding, removing or changing the password of an operator. Every change goes through
 * change_operators, which rereads the file under the data folder's lock, lets a lambda work on
 * that fresh list, sorts it and writes it back, so one station's edit does not overwrite
 * another's. Checks that need no file run before the lock. Refusals from the lambda keep their own
 * message keys, while a failed write is reworded as a file error naming the path.
 */
#include "core/operations/operations.h"
#include "core/store/text_file.h"

#include <algorithm>

namespace {

// Two lines joined by a carriage return, for a failed write of the operator file; `step` tags the
// caller, 1 for a change and 10 for the first creation.
QString write_failure_text(int step, const QString &path)
{
    return QStringLiteral("Błąd (%1) przy zapisie do pliku: %2.").arg(step).arg(path) +
           QLatin1Char('\r') +
           QStringLiteral("Brak miejsca na dysku lub dysk zabezpieczony przed zapisem.");
}

// A refusal with no file behind it: the message key together with the text the table holds for it.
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
    // A local copy, so the caller's list changes only once the write has succeeded.
    OperatorList list;
    const Result result = run_data_operation(data.dir, what, DataChange::Whole, [&] {
        // A missing file is reported as missing with its path; any other read failure passes
        // through unchanged.
        if (const Result read = read_operator_file(path, &list); !read.ok())
            return read.status == Result::Missing ? Result::missing(path) : read;
        *operators = list;
        if (Result changed = change(list); !changed.ok())
            return changed;
        // Sorting before the write fixes the file's order whatever order the change appended in.
        sort_operators(&list);
        return write_file_bytes(path, operator_file_bytes(list));
    });
    if (!result.ok()) {
        // Only the two write-failure keys are reworded as a file error; busy, journal and refusal
        // messages are kept.
        StoreError e = result.error;
        // The store's own busy or journal message says more than a bare
        // write error; a refusal of `change` keeps its own message.
        if (e.key == QLatin1String("M_STORE_CHANGE_WRITE_FAILED") ||
            e.key == QLatin1String("M_STORE_WRITE_FAILED"))
            e = StoreError::of_file(path, write_failure_text(1, path), result.error.detail);
        // The status is kept and only the error is replaced.
        Result refused = result;
        refused.error = e;
        return refused;
    }
    *operators = list;
    return Result::done(1);
}

} // namespace

Result operators_load(const DataFolder &data, OperatorList *operators)
{
    operators->clear();
    const QString path = data.operators();
    const Result read = read_operator_file(path, operators);
    // Any result except Missing, read failures included, is returned as it is.
    if (read.status != Result::Missing)
        return read;
    // A first start: the administrator alone. Under the lock, so a station
    // starting at the same moment does not overwrite one just created.
    bool created = false;
    const Result result = run_data_operation(
        data.dir, QStringLiteral("utworzenie pliku operatorów"), DataChange::Whole, [&] {
            // Read again under the lock, because another station may have created the file since
            // the first read.
            if (const Result again = read_operator_file(path, operators);
                again.status != Result::Missing)
                return again;
            created = true;
            const OperatorList first = {
                {kAdministrator, QString::fromLatin1(kDefaultAdministratorPassword)}};
            *operators = first;
            return write_file_bytes(path, operator_file_bytes(first));
        });
    // `created` is set only when the file was still missing under the lock, so an administrator
    // that was never written is not left in the list.
    if (!result.ok() && created) {
        operators->clear();
        return Result::failed(
            StoreError::of_file(path, write_failure_text(10, path), result.error.detail));
    }
    // When another station created the file first, this returns that reread, with `operators`
    // holding its accounts.
    return created && result.ok() ? Result::done(1) : result;
}

Result operator_add(const DataFolder &data, const MessageTable &messages, const QString &name,
                    const QString &password, OperatorList *operators)
{
    // Truncation comes first, so every check and the duplicate test apply to the stored length:
    // two names that differ only past the limit count as one.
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
            // The duplicate test runs on the list reread under the lock, so a name just added on
            // another station is caught.
            if (find_operator(list, new_name) >= 0)
                return Result::failed(keyed(messages, "M_FLOGIN_USER_ALREADY_EXISTS"));
            list.append({new_name, new_password});
            return Result::done();
        });
}

Result operator_remove(const DataFolder &data, const MessageTable &messages, const QString &name,
                       OperatorList *operators)
{
    // Only an exact match of the name protects the administrator.
    if (name == kAdministrator)
        return Result::failed(keyed(messages, "M_FLOGIN_ADMIN_CANT_BE_DELETED"));
    return change_operators(
        data, QStringLiteral("usunięcie operatora"), operators, [&](OperatorList &list) {
            // Every account with this name is removed, not only the first.
            const auto gone = std::remove_if(
                list.begin(), list.end(), [&](const OperatorAccount &o) { return o.name == name; });
            // Gone when nothing matched; change_operators then returns before writing, so the file
            // is left untouched.
            if (gone == list.end())
                return Result::gone();
            list.erase(gone, list.end());
            return Result::done();
        });
}

Result operator_set_password(const DataFolder &data, const MessageTable &messages,
                             const QString &name, const QString &password, OperatorList *operators)
{
    // The blank test sees the whole password, while the storability test and the stored value use
    // the truncated one.
    if (is_blank(password))
        return Result::failed(keyed(messages, "M_FLOGIN_PASSWORD_CANT_BE_EMPTY"));
    if (!storable_in_operator_file(password.left(kOperatorTextLength)))
        return Result::failed(keyed(messages, "M_FLOGIN_CHARACTER_NOT_STORABLE"));
    return change_operators(data, QStringLiteral("zmiana hasła operatora"), operators,
                            [&](OperatorList &list) {
                                bool found = false;
                                // Every account with this name gets the new password.
                                for (OperatorAccount &o : list) {
                                    if (o.name == name) {
                                        o.password = password.left(kOperatorTextLength);
                                        found = true;
                                    }
                                }
                                return found ? Result::done() : Result::gone();
                            });
}
