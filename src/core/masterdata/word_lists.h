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
// Field 1 of the first line, or "zw." (exempt) when there is none.
QString vat_default(const QString &path);
// The warning shown when vat.txt is missing as the list is filled.
QString vat_missing_text();
