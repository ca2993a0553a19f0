#pragma once

#include "core/store/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A Windows INI file read the way the Windows profile functions read one,
// since translators write these files with Windows tools in mind:
// - "[section]" lines open a section, "key=value" lines fill it; a line
//   starting with ";" and any other line are passed over, and so is a key
//   before the first section;
// - section and key names are compared without regard to case, with the
//   blanks around them dropped;
// - blanks around a value are dropped, and a value enclosed in double quotes
//   loses them; a value is read up to kMaxValueLength characters;
// - a key present with an empty value gives an empty text;
// - a section or a key written twice counts where it is first written.
// The files are Windows-1250 with CR LF (a bare LF ends a line too).
class IniFile
{
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    // Missing when the file is not there, Failed when it cannot be read;
    // `ini` is then empty.
    static Result read(const QString &path, IniFile *ini);
    static IniFile parse(const QStringList &lines);

    std::optional<QString> value(const QString &section, const QString &key) const;

private:
    // Section and key names in their folded case.
    QHash<QString, QHash<QString, QString>> sections_;
};
