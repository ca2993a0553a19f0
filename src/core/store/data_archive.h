#pragma once

#include "core/store/result.h"

#include <QString>

#include <functional>

// Packs the data folder into one zip archive, entries named "dane/<file>"
// with their modification times, as an archive of the folder made from the
// working directory would hold them: every file a restore needs (the text
// files, konfig.ini, the owner's logo, the waste-card forms, the weighing
// journals under dane/dziennik/ and the pictures under dane/zdjecia/), not
// the lock file nor hidden scratch files. Unpacked in a working directory,
// it gives back the folder as it was.
//
// The files are read under the data-folder lock (after an operation another
// station left unfinished has been undone), so the archive shows the folder
// between two changes, never in the middle of one; they are packed after
// the lock is given back. The archive is written under a scratch name in
// the target folder, synced, and renamed to `archive_path` only when
// complete: a full or read-only target leaves nothing under that name.
//
// `progress` is called with 0 to 100 while the files are packed.
// Failed carries the system's or the zip library's words in its detail.
Result archive_data_folder(const QString &data_dir, const QString &archive_path,
                           const std::function<void(int percent)> &progress = {});
