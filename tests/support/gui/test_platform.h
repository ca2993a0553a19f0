#pragma once

#include "gui/app/Platform.h"

#include <QStringList>

// The machine as a test wants it: these printers (the first is the default)
// and this much free disk space.
inline Platform test_platform(const QStringList &printers = {QStringLiteral("PDF")},
                              qint64 free_bytes = qint64(1) << 40)
{
    Platform p;
    p.installed_printers = [printers] { return printers; };
    p.default_printer = [printers] { return printers.isEmpty() ? QString() : printers.first(); };
    p.free_bytes = [free_bytes](const QString &) { return free_bytes; };
    return p;
}
