/*
 * Reads the mass decimals from konfig.ini on each call and returns the load's result.
 */
#include "core/serve/serve_data.h"

#include "core/settings/config_file.h"

Result mass_decimals(const ServeData &serve, int *decimals)
{
    Settings settings;
    const Result read = config_load(settings, serve.data.konfig(), {});
    *decimals = settings.Ilosc_miejsc_dziesietnych;
    return read;
}
