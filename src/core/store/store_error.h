#pragma once

#include <QString>

// A problem met while reading or changing a data file, as a value the caller
// shows or logs. `line` points the operator at the place to mend by hand.
struct StoreError
{
    QString file;
    int line = 0;          // from 1; 0 when the problem is not one line's
    QString message;       // the text for the operator
    QString detail;        // the system's own words, for the journal; may be empty
    int further_lines = 0; // unreadable lines after `line` that a list passed over too

    bool ok() const { return message.isEmpty(); }
    QString text() const;

    static StoreError at_line(const QString &file, int line, const QString &message);
    static StoreError of_file(const QString &file, const QString &message,
                              const QString &detail = {});
};

inline void set_store_error(StoreError *error, const StoreError &value)
{
    if (error)
        *error = value;
}
