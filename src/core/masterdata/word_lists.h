#pragma once

#include "core/store/text_file.h"

#include <QString>
#include <QStringList>

// The word lists (packaging, places, remarks) and the VAT rates: one entry
// per line, empty lines skipped.

Result dictionary_load(const QString &path, QStringList *entries);
// Ignores an empty entry and one already present; creates a missing file.
Result dictionary_add(const QString &path, const QString &entry);
// Drops every line whose field 1 is the entry; a missing file is no error.
Result dictionary_remove(const QString &path, const QString &entry);

// Field 1 of each line of vat.txt.
Result vat_rates(const QString &path, QStringList *rates);
// Field 1 of the first line, or "zw." (exempt) when the file is missing or
// its first line has none. A file that is there but cannot be read fails:
// a weighing must not turn exempt because a share did not answer.
Result vat_default(const QString &path, QString *rate);
// The warning shown when vat.txt is missing as the list is filled.
QString vat_missing_text();
