#pragma once

#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QByteArray>
#include <QString>

// Text reports saved by the operator, by default in the reports folder
// (Station::reports_dir), beside the data folder and never inside it.

// The file the save dialog proposes: `name` ("raport ważeń") and .txt in
// the reports folder, which is created when it is missing.
QString default_report_path(const QString &reports_folder, const QString &name);

// A name chosen without an extension gets ".txt".
QString with_report_extension(const QString &path);

// Failed, with the operator's message, for a file in the data folder: a
// report named like a monthly file would replace a month of weighings.
Result refuse_data_folder_target(const DataFolder &data, const QString &path);

// Writes the file whole through a scratch file renamed over it, so that a
// failure leaves nothing half-written: the old file, or none. A file in the
// data folder is refused: a report named like a monthly file would replace
// a month of weighings. A failure carries the operator's message.
Result save_report_file(const DataFolder &data, const QString &path, const QByteArray &bytes);
