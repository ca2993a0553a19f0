#include "gui/app/platform.h"

#include "core/app/startup_checks.h"

#include <QPrinterInfo>

Platform Platform::system()
{
    Platform p;
    p.installed_printers = [] { return QPrinterInfo::availablePrinterNames(); };
    p.default_printer = [] {
        const QString name = QPrinterInfo::defaultPrinterName();
        if (!name.isEmpty())
            return name;
        // With no default set, the first installed printer stands in for it.
        const QStringList all = QPrinterInfo::availablePrinterNames();
        return all.isEmpty() ? QString() : all.first();
    };
    p.free_bytes = [](const QString &path) { return free_bytes_at(path); };
    return p;
}
