/*
 * Reads the site's shared BDO settings from `bdo.txt` and says which settings, including the
 * per-station client secret, are still missing. `load_bdo_site` resets the site, keeps the
 * caller's secret and fills address, client id and place id from `key=value` lines. `missing` then
 * judges whether that result is enough to connect.
 */
#include "core/bdo/bdo_settings.h"

#include "core/store/text_file.h"

#include <QStringList>

QString bdo_site_path(const QString &data_dir)
{
    return data_dir + QStringLiteral("/bdo.txt");
}

Result load_bdo_site(const QString &data_dir, const QString &client_secret, BdoSite *site)
{
    *site = {};
    site->client_secret = client_secret;
    const QString path = bdo_site_path(data_dir);
    QStringList lines;
    // Any failure of `read_lines`, such as the file being absent, is returned as it is, with the
    // site already reset.
    const Result r = read_lines(path, &lines);
    if (!r.ok())
        return r;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // A key counts only before an '=' that follows at least one character. A line with no '='
        // (eq -1) or starting with '=' (eq 0) falls through to the error, as does any unknown key.
        // Keys match regardless of case, so "ADRES = x" sets the address.
        if (eq > 0 && key == QLatin1String("adres"))
            site->address = QUrl(value, QUrl::StrictMode);
        else if (eq > 0 && key == QLatin1String("id_klienta"))
            site->client_id = value;
        else if (eq > 0 && key == QLatin1String("id_miejsca"))
            site->place_id = value;
        else {
            return Result::failed(StoreError::at_line(
                path, i + 1, QStringLiteral("Nieznany wiersz ustawień BDO: %1").arg(line)));
        }
    }
    return Result::done();
}

QString BdoSite::missing(const QString &site_file, const QString &station_file) const
{
    QStringList keys;
    // An address that the strict parse rejected is invalid and reported here, like an empty one.
    if (!address.isValid() || address.isEmpty())
        keys << QStringLiteral("adres");
    if (client_id.isEmpty())
        keys << QStringLiteral("id_klienta");
    if (place_id.isEmpty())
        keys << QStringLiteral("id_miejsca");
    QStringList said;
    if (!keys.isEmpty())
        said << QStringLiteral("brak %1 w %2").arg(keys.join(QStringLiteral(", ")), site_file);
    // Without it no token is given: every card and confirmation would fail.
    if (client_secret.isEmpty())
        said << QStringLiteral("brak klucza klienta ([bdo] klucz_klienta) w %1").arg(station_file);
    return said.join(QStringLiteral("; "));
}
