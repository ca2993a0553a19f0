#include "gui/app/Platform.h"

#include "core/app/startup_checks.h"

#include <cups/cups.h>

#include <memory>
#include <optional>

namespace {

struct Printers
{
    QStringList names;
    QString default_name;
};

// The spooler's queues and its default from one question to CUPS, as Qt's
// print support gives them: a queue as "name" or an instance of it as
// "name/instance"; a destination the spooler only knows of, without an
// address to print to, is no queue. Asked through Qt, the answer would wait
// for its print-support plugin to load: the costliest step of start-up
// after the windows themselves.
Printers ask_spooler()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    Printers p;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = dests[i];
        QString name = QString::fromLocal8Bit(d.name);
        if (d.instance)
            name += QLatin1Char('/') + QString::fromLocal8Bit(d.instance);
        if (d.is_default && p.default_name.isEmpty())
            p.default_name = name;
        if (d.instance || cupsGetOption("printer-uri-supported", d.num_options, d.options))
            p.names << name;
    }
    cupsFreeDests(count, dests);
    return p;
}

} // namespace

Platform Platform::system()
{
    Platform p;
    p.installed_printers = [] { return ask_spooler().names; };
    p.default_printer = [] {
        const Printers printers = ask_spooler();
        // With no default set, the first installed printer stands in for it.
        if (printers.default_name.isEmpty() && !printers.names.isEmpty())
            return printers.names.first();
        return printers.default_name;
    };
    p.free_bytes = [](const QString &path) { return free_bytes_at(path); };
    return p;
}

Platform Platform::asking_printers_once() const
{
    Platform p = *this;
    auto installed = std::make_shared<std::optional<QStringList>>();
    auto fallback = std::make_shared<std::optional<QString>>();
    p.installed_printers = [ask = installed_printers, installed] {
        if (!*installed)
            *installed = ask();
        return **installed;
    };
    p.default_printer = [ask = default_printer, fallback] {
        if (!*fallback)
            *fallback = ask();
        return **fallback;
    };
    return p;
}
