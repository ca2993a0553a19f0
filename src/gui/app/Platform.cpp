#include "gui/app/Platform.h"

#include "core/app/startup_checks.h"
#include "core/store/lazy_library.h"

#include <cups/cups.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace {

struct Printers
{
    QStringList names;
    QString default_name;
};

// clang-format off
#define WAGA_CUPS_FUNCTIONS(X) \
    X(cupsGetDests) \
    X(cupsGetOption) \
    X(cupsFreeDests)
// clang-format on

struct CupsApi
{
    WAGA_CUPS_FUNCTIONS(WAGA_API_MEMBER)
};

// The CUPS library and the twenty it brings (TLS, Kerberos, DNS-SD) are
// opened by the first question, on the thread that asks it: the start asks
// it beside the making of the application, not before it.
const CupsApi *cups()
{
    static const LoadedApi<CupsApi> loaded =
        load_api<CupsApi>(WAGA_SONAME_CUPS, [](LazyLibrary &library, CupsApi &api) {
            return true WAGA_CUPS_FUNCTIONS(WAGA_API_RESOLVE);
        });
    if (!loaded.api()) {
        static const bool told = [] {
            qWarning().noquote() << "waga:" << loaded.why;
            return true;
        }();
        Q_UNUSED(told);
    }
    return loaded.api();
}

// The spooler's queues and its default from one question to CUPS, as Qt's
// print support gives them: a queue as "name" or an instance of it as
// "name/instance"; a destination the spooler only knows of, without an
// address to print to, is no queue. Asked through Qt, the answer would wait
// for its print-support plugin to load: the costliest step of start-up
// after the windows themselves. Without the library there is no printer.
Printers ask_spooler()
{
    const CupsApi *api = cups();
    if (!api)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = api->cupsGetDests(&dests);
    Printers p;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = dests[i];
        QString name = QString::fromLocal8Bit(d.name);
        if (d.instance)
            name += QLatin1Char('/') + QString::fromLocal8Bit(d.instance);
        if (d.is_default && p.default_name.isEmpty())
            p.default_name = name;
        if (d.instance || api->cupsGetOption("printer-uri-supported", d.num_options, d.options))
            p.names << name;
    }
    api->cupsFreeDests(count, dests);
    return p;
}

QString default_of(const Printers &printers)
{
    // With no default set, the first installed printer stands in for it.
    if (printers.default_name.isEmpty() && !printers.names.isEmpty())
        return printers.names.first();
    return printers.default_name;
}

// The answer asked for ahead, given once to each question: the start asks
// both; later questions (the settings window, printing) ask the spooler
// again, which may have a new queue by then.
struct AskedAhead
{
    std::future<Printers> answer;
    std::mutex lock;
    std::optional<Printers> printers;
    bool installed_given = false;
    bool default_given = false;

    std::optional<Printers> take(bool *given)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (*given)
            return std::nullopt;
        *given = true;
        if (!printers)
            printers = answer.get();
        return printers;
    }
};

} // namespace

Platform Platform::system()
{
    Platform p;
    p.installed_printers = [] { return ask_spooler().names; };
    p.default_printer = [] { return default_of(ask_spooler()); };
    p.free_bytes = [](const QString &path) { return free_bytes_at(path); };
    return p;
}

Platform Platform::system_asking_ahead()
{
    auto ahead = std::make_shared<AskedAhead>();
    ahead->answer = std::async(std::launch::async, ask_spooler);
    Platform p = system();
    p.installed_printers = [ahead] {
        const std::optional<Printers> first = ahead->take(&ahead->installed_given);
        return first ? first->names : ask_spooler().names;
    };
    p.default_printer = [ahead] {
        const std::optional<Printers> first = ahead->take(&ahead->default_given);
        return default_of(first ? *first : ask_spooler());
    };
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
