#pragma once

#include "core/store/axle_loads.h"
#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QString>

// The axles of the open weighings' first weighings, which the 33 fields of
// a record have no room for: `plac_osie.txt` beside `plac.txt`, one line per
// open weighing weighed on the axle scale, keyed like its entries:
//   document number TAB registration TAB limit (kg) TAB load 1 ... TAB load n
// with 1 to 8 loads as mass texts. The line is written and removed by the
// operation that writes and removes the open record, so both or neither are
// there.

QString axle_file_path(const DataFolder &data);

// The line of one weighing (no line end).
QString axle_line(const QString &weight_doc, const QString &registry, const AxleLoads &axles,
                  int decimals);

// The axles of the weighing with this key. A missing file or no line of the
// key is Done with no loads. Failed, with the file and the line named, when
// the key's line cannot be read: the caller goes on without the axles.
Result read_open_axles(const QString &path, const QString &weight_doc, const QString &registry,
                       AxleLoads *axles);

// Puts the weighing's line in place of any line of the key, or adds it.
Result write_open_axles(const QString &path, const QString &weight_doc, const QString &registry,
                        const AxleLoads &axles, int decimals);

// Removes every line of the key, readable or not (only the key must be
// there to tell whose line it is). A missing file is Done.
Result remove_open_axles(const QString &path, const QString &weight_doc, const QString &registry);
