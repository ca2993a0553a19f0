#pragma once

#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The operators of the station and their passwords, kept in `operator.txt`:
// fixed 128-byte records, a name record and a password record per operator.
// A record holds 32 little-endian signed 32-bit entries: entry p (from 1)
// is the Windows-1250 code of character p XOR character (p mod 13) of
// kOperatorFileKey, and the entries after the text hold -1. The key only
// keeps the names and passwords from being read in a text editor; it is
// not protection against anyone who can read the program.

// The administrator's built-in name, which keeps every right. Compared
// exactly: "administrator" is an ordinary operator.
inline const QString kAdministrator = QStringLiteral("ADMINISTRATOR");

// Fixed for every installation: files written by one station are read by
// all others.
inline constexpr char kOperatorFileKey[] = "wG4%tN8;qR2@j";
// The administrator's password of a new operator file (the manual, for installers).
inline constexpr char kDefaultAdministratorPassword[] = "351";

struct OperatorAccount
{
    QString name;
    QString password;
    bool operator==(const OperatorAccount &) const = default;
};
using OperatorList = QList<OperatorAccount>;

// Names and passwords are cut to this many characters.
constexpr int kOperatorTextLength = 32;
constexpr int kOperatorRecordSize = 4 * kOperatorTextLength;

// The record of one text and the file of a list, in list order.
QByteArray operator_record(const QString &text);
QByteArray operator_file_bytes(const OperatorList &operators);

// Reads the file's content; Failed, naming the file, when it is damaged (a
// length that is not whole record pairs, an entry outside 0 to 255, no
// operator at all), so that a damaged file is never taken for an empty
// list nobody can log in with. The list comes sorted by name.
Result parse_operator_file(const QString &path, const QByteArray &bytes, OperatorList *operators);

// The list as the file holds it now (Missing without the file), sorted by
// name; reading and changing it under the lock is core/operations' work.
Result read_operator_file(const QString &path, OperatorList *operators);
// Sorts by name without regard to case, as the file keeps them.
void sort_operators(OperatorList *operators);

// The operator of this name, compared without regard to case; -1 when none.
int find_operator(const OperatorList &operators, const QString &name);
// Whether a typed name or password is nothing but blanks.
bool is_blank(const QString &text);
// Whether the file can hold a name or password as typed, every character
// of it (refused with M_FLOGIN_CHARACTER_NOT_STORABLE otherwise).
bool storable_in_operator_file(const QString &text);
