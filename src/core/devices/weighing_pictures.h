#pragma once

#include "core/store/data_folder.h"
#include "core/store/record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Where the pictures of a weighing are kept: beside the data, one folder per
// month, "zdjecia/<yyyymm>/<document>_<first|second>_<camera>.jpg". The
// first weighing's pictures go to the month of its time, the second's to the
// month of the second time, so the month of either time finds them.

enum class PictureStage
{
    First,  // the vehicle came in (initial weighing)
    Second, // it leaves (final, single or intermediate weighing)
};

// The folder of every picture, zdjecia/ of the data folder (no slash at the end).
QString pictures_folder(const DataFolder &data);

// A document number or camera name as it can stand in a file name on every
// system that may share the folder: path separators, characters Windows
// refuses, control characters and a leading dot become "-".
QString picture_name_part(const QString &text);

QString picture_path(const DataFolder &data, const QDateTime &when, const QString &weight_doc,
                     PictureStage stage, const QString &camera);

// The pictures of a stored weighing that exist, first weighing's before the
// second's, each by camera name.
QStringList weighing_picture_files(const DataFolder &data, const w_record &record);
