#pragma once

#include "core/journal/journal_verify.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The file `waga verify --save-heads` writes and `--heads` reads: where each
// journal file's chain ended, one line each (UTF-8, tab-separated: station,
// file, lines, chain value), after a comment line. An auditor keeps it off
// the station; a head that is no longer on its chain shows lines changed,
// removed or cut off since.
QByteArray heads_text(const QList<JournalHead> &heads);
// False, with the line at fault in `error`, when the text is no heads file.
bool parse_heads(const QByteArray &text, QList<JournalHead> *heads, QString *error);
