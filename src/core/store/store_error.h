#pragma once

#include <QString>
#include <QStringList>

// A problem met while reading or changing a data file, as a value the caller
// shows or logs. `line` points the operator at the place to mend by hand.
struct StoreError
{
    QString file;
    int line = 0;          // from 1; 0 when the problem is not one line's
    QString message;       // the text for the operator, in Polish
    QString detail;        // the system's own words, for the journal; may be empty
    int further_lines = 0; // unreadable lines after `line` that a list passed over too
    // The message's key in the message table, when it has one, and the texts
    // that fill its %1, %2...: a translated table words it in its own language
    // (MessageTable::text(const StoreError &)).
    QString key;
    QStringList args;

    bool ok() const { return message.isEmpty(); }
    // The Polish text with the place it points at.
    QString text() const;
    // The same with the message worded by a message table.
    QString text_with(const QString &worded) const;

    static StoreError at_line(const QString &file, int line, const QString &message);
    static StoreError of_file(const QString &file, const QString &message,
                              const QString &detail = {});
    // A message of the store layer's own table (store_messages.h).
    static StoreError keyed(const char *key, const QStringList &args, const QString &file = {},
                            const QString &detail = {});
};
