/*
 * Reads one key of the [modbus] section into LaneConfig; the key is matched without regard to
 * case, the value as written, and the return tells whether it was understood.
 */
#include "core/settings/lane_config.h"

#include <QRegularExpression>

#include <utility>

bool LaneConfig::parse(const QString &key, const QString &value)
{
    const QString k = key.toLower();
    bool ok = false;
    if (k == QLatin1String("adres")) {
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            const int p = value.mid(colon + 1).toInt(&ok);
            if (!ok || p <= 0 || p > 65535)
                return false;
            host = value.left(colon);
            port = p;
            return true;
        }
        // Without a port the default 502 stays; an empty value still clears host and returns
        // false.
        host = value;
        return !value.isEmpty();
    }
    if (k == QLatin1String("pusty_pomost") || k == QLatin1String("ladownosc_max")) {
        // A negative or unparsable mass returns false and leaves the field unchanged.
        const double kg = value.toDouble(&ok);
        if (ok && kg >= 0)
            (k == QLatin1String("pusty_pomost") ? empty_kg : max_load_kg) = kg;
        return ok && kg >= 0;
    }
    if (k == QLatin1String("wazenie")) {
        // Only the exact lower-case words are accepted.
        if (value != QLatin1String("tara") && value != QLatin1String("dwa"))
            return false;
        two_passes = value == QLatin1String("dwa");
        return true;
    }
    if (k == QLatin1String("adres_tablic")) {
        plate_address = value;
        return !value.isEmpty();
    }
    if (k == QLatin1String("kamery_tablic")) {
        // Runs of commas, semicolons or whitespace separate the addresses: "a, b;c" gives three.
        plate_cameras =
            value.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        return !plate_cameras.isEmpty();
    }
    if (k == QLatin1String("token_tablic")) {
        plate_token = value.toUtf8();
        return !value.isEmpty();
    }
    if (k == QLatin1String("praca_bez_zabezpieczen")) {
        if (value != QLatin1String("0") && value != QLatin1String("1"))
            return false;
        unguarded = value == QLatin1String("1");
        return true;
    }
    // The unit id, the coil and input numbers, the weighing time and the plate port share one
    // check; a key left out keeps kNone or its default.
    const std::pair<const char *, int *> numbers[] = {
        {"jednostka", &unit},
        {"wjazd_czerwone", &entry_red},
        {"wjazd_zielone", &entry_green},
        {"wyjazd_czerwone", &exit_red},
        {"wyjazd_zielone", &exit_green},
        {"szlaban_wjazd", &entry_barrier},
        {"szlaban_wyjazd", &exit_barrier},
        {"czujnik_przod", &sensor_front},
        {"czujnik_tyl", &sensor_back},
        {"petla_wjazd", &loop_entry},
        {"petla_wyjazd", &loop_exit},
        {"czas_wazenia", &weighing_limit_ms},
        {"port_tablic", &plate_port},
    };
    for (const auto &[name, target] : numbers) {
        if (k != QLatin1String(name))
            continue;
        const int n = value.toInt(&ok);
        // The range is 0..65535; a rejected number leaves the field unchanged.
        if (!ok || n < 0 || n > 65535)
            return false;
        *target = n;
        return true;
    }
    // Reached only for a key that none of the branches above matched.
    return false;
}
