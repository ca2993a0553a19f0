#pragma once

#include "core/store/result.h"

#include "core/settings/settings.h"

#include <QStringList>

// Reading and writing `konfig.ini`: a flat list of key=value lines in the
// order of the key table, Windows-1250, CR LF.

// Overlays the record with the accepted values of the file. A missing file
// leaves every default; rejected values are skipped in silence. Printer names
// are taken only when they name one of `installed_printers` (compared without
// regard to case). Never fails.
Result config_load(Settings &settings, const QString &path, const QStringList &installed_printers);

// Writes every key in table order, then "log" when the frame log is on. The
// file is replaced atomically. A failure carries the operator's message.
Result config_save(const Settings &settings, const QString &path);

// The lines config_save writes.
QStringList config_lines(const Settings &settings);

// The thirteen serial rates a rate key accepts, ascending.
const QList<int> &serial_rates();
// The font sizes the three list font keys accept, ascending.
const QList<int> &open_list_font_sizes();
const QList<int> &finished_list_font_sizes();
const QList<int> &observed_list_font_sizes();

// The message shown when konfig.ini cannot be written.
QString config_save_error_text(const QString &path);
