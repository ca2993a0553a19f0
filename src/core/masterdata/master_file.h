#pragma once

#include "core/masterdata/client_record.h"
#include "core/masterdata/material_record.h"
#include "core/store/store_error.h"
#include "core/store/text_file.h"

#include <QString>

#include <functional>
#include <optional>

// Line operations shared by the master files (clients, materials, vehicles,
// stored tares). Every call reads the file afresh: other stations may have
// changed it since.

// The first line whose two fields equal the two keys exactly; empty when the
// file is missing or no line matches.
QString master_find_line(const QString &path, int field_a, const QString &key_a, int field_b,
                         const QString &key_b, QString *error = nullptr);

// The code proposed for a new record: one more than the greatest code of
// field `number` that is made of digits only and fits a 32-bit integer, at
// least 1. The result is 64-bit so that the greatest such code still gets a
// successor.
qint64 master_next_code(const QString &path, int number, QString *error = nullptr);

// Appends a line, creating the file when it does not exist.
bool master_append_line(const QString &path, const QString &line, QString *error = nullptr);

// True when the filter is empty or occurs in the line turned into capitals.
bool master_filter_match(const QString &line, const QString &filter);

// Which lines a rewrite takes. Every line that passes is affected, so exact
// duplicates are deleted or replaced together.
using MasterLineTest = std::function<bool(const QString &line)>;
MasterLineTest client_test(const client_record &target);                   // all seven fields equal
MasterLineTest material_test(const m_record &target);                      // all nine fields equal
MasterLineTest vehicle_test(const QString &target_line);                   // the whole line equal
MasterLineTest stock_test(const QString &material_name);                   // field 1
MasterLineTest tare_test(const QString &registry, const QString &trailer); // fields 1 and 2

enum class MasterStatus
{
    Ok,
    Missing, // the file does not exist; the caller says so, nothing was written
    Failed,  // `error` tells why; the file holds its old content
};

// The step numbers that the write error texts carry for one kind of rewrite:
// the scratch file cannot be written, or cannot take the file's place.
struct WriteSteps
{
    int scratch = 0;
    int commit = 2;
};

// Deletes every line that passes the test, or puts the replacement in its
// place; all other lines keep their bytes and order.
MasterStatus master_rewrite(const QString &path, const MasterLineTest &test,
                            const std::optional<QString> &replacement, StoreError *error = nullptr,
                            int *affected = nullptr);

// The same with a rule that decides for each line, for rewrites whose new
// line depends on the old one.
MasterStatus master_rewrite_lines(const QString &path, const LineRule &rule, WriteSteps steps,
                                  StoreError *error = nullptr);
