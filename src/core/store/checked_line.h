#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of the stations' outboxes and their state files: tab-separated
// fields closed by a check (the first eight hex digits of the SHA-1 of what
// stands before it), so a line cut short by a crash, or changed by hand, is
// known and not acted on. Their fields keep printable ASCII as it is and
// write every other byte, the tab among them, and '%' as %XX.

// `text` with its check appended after a tab.
QString with_line_check(const QString &text);

// The fields before the check of a line whose check holds; false for any
// other line (fields is then left as it was).
bool checked_line_fields(const QString &line, QStringList *fields);

// The bytes as one field of such a line.
QString printable_field(const QByteArray &bytes);

// The bytes of a field written by printable_field; false for a field with
// characters that no such field has.
bool field_bytes(QStringView field, QByteArray *bytes);
