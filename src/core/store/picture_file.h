#pragma once

#include "core/store/result.h"

#include <QByteArray>
#include <QString>

// A picture beside the weighing records: written whole under a scratch name
// and renamed, so a reader never sees half a picture under its final name
// and nothing is left under the scratch name after a failure. The folder is
// made when it is missing. Each picture has a name of its own, so no lock
// is taken: no other station writes the same file.
Result write_picture(const QString &path, const QByteArray &bytes);
