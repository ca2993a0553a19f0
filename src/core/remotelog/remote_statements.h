#pragma once

#include "core/store/record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of the remote log. The SQL text holds only "?" marks; every
// value is bound as a parameter, so no text a driver or an operator typed can
// end a value early or change the statement.

struct SqlValue
{
    enum Kind
    {
        Integer, // bound as a 32-bit integer
        Decimal, // a fixed-point text ("15000.00"), bound as DECIMAL
        Text,    // bound as UTF-8 characters
    };
    Kind kind = Text;
    qint32 integer = 0;
    QString text;

    static SqlValue of_int(qint32 v) { return {Integer, v, {}}; }
    static SqlValue of_decimal(const QString &t) { return {Decimal, 0, t}; }
    static SqlValue of_text(const QString &t) { return {Text, 0, t}; }
    bool operator==(const SqlValue &) const = default;
};

struct SqlStatement
{
    QString sql;
    QList<SqlValue> values;
    bool operator==(const SqlStatement &) const = default;
};

// "2026-12-08, 10.20.05": points between hours, minutes and seconds; empty for
// the zero time.
QString remote_time_text(const QDateTime &t);
// Exactly 2 decimals, "." as point, at most 8 significant digits.
QString remote_mass_text(double value);
// The remote texts never hold a colon: each ":" becomes ".".
QString remote_text(const QString &text);

// `site` is the site's name of zdalny_log.ini (RemoteConfig::site): its
// tables' names end with it and its rows in the shared tables carry it.
SqlStatement config_select_statement(const QString &site);
SqlStatement event_statement(const QString &site, const QDateTime &now, int event_id,
                             const QString &info, double value);
// The 15 values of a weighing row in their text forms, in the order of the
// statement's columns: what the outbox keeps until the server has the row.
QStringList weighing_values(const w_record &record);
// False when `values` are not 15 or the numbers cannot be read back.
bool weighing_statement(const QString &site, const QStringList &values, SqlStatement *statement);
// Several rows in one insert, in their order (a backlog goes out in a few
// exchanges instead of one per row); false as above for any of them.
bool weighing_statement(const QString &site, const QList<QStringList> &rows,
                        SqlStatement *statement);
SqlStatement weighing_statement(const QString &site, const w_record &record);
SqlStatement current_weight_statement(const QString &site, const QString &display_text);

// Our own table of the weighing rows the server holds, one key per row:
// `station` and the row's outbox id. Inserted in the row's transaction, it
// makes a row tried again after a lost answer arrive once (the key is then
// there already, and the server refuses it).
inline QString remote_sent_table()
{
    return QStringLiteral("WAGA_WEIGHT_SENT");
}
SqlStatement sent_key_statement(const QString &site, const QString &station,
                                const QStringList &row_ids);

// The info of events 1 and 2: the operator and the program's version.
QString login_event_info(const QString &operator_name);
