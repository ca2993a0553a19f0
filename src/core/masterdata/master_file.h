#pragma once

#include "core/masterdata/client_record.h"
#include "core/masterdata/material_record.h"
#include "core/store/text_file.h"

#include <QString>

// What the master files (clients, materials, vehicles, stored tares) share.
// Lines are found, replaced and deleted with the store layer's replace_lines
// and one of the matches below. Every call reads the file afresh: other
// stations may have changed it since.

// The code proposed for a new record: one more than the greatest code of
// field `number` that is made of digits only and fits a 32-bit integer, at
// least 1. The result is 64-bit so that the greatest such code still gets a
// successor. A file that cannot be read proposes 1 and says why in `read`.
qint64 master_next_code(const QString &path, int number, Result *read = nullptr);

// True when the filter is empty or occurs in the line, regardless of case
// and of diacritics (text_filter_match: "ZWIR" finds "żwir").
bool master_filter_match(const QString &line, const QString &filter);

// Which lines a change takes. Every line that matches is taken, so exact
// duplicates are deleted or replaced together.
LineMatch client_match(const client_record &target);                   // all seven fields equal
LineMatch material_match(const m_record &target);                      // all nine fields equal
LineMatch vehicle_match(const QString &target_line);                   // the whole line equal
LineMatch stock_match(const QString &material_name);                   // field 1
LineMatch tare_match(const QString &registry, const QString &trailer); // fields 1 and 2
