/*
 * Builds Platform's callbacks from Qt print support and free_bytes_at, and wraps the printer ones
 * so that each question reaches the system at most once.
 */
#include "gui/app/platform.h"

#include "core/app/startup_checks.h"

#include <QPrinterInfo>

#include <memory>
#include <optional>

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

Platform Platform::asking_printers_once() const
{
    Platform p = *this;
    // Shared, so every copy of the returned Platform uses one cache; std::optional tells "not yet
    // asked" from an empty answer, so a machine without printers is also asked only once.
    auto installed = std::make_shared<std::optional<QStringList>>();
    auto fallback = std::make_shared<std::optional<QString>>();
    p.installed_printers = [ask = installed_printers, installed] {
        if (!*installed)
            *installed = ask();
        return **installed;
    };
    // The free-space callback is not wrapped, so it still asks each time.
    p.default_printer = [ask = default_printer, fallback] {
        if (!*fallback)
            *fallback = ask();
        return **fallback;
    };
    return p;
}
