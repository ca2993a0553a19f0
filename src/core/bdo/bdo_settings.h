#pragma once

#include "core/store/result.h"

#include <QString>
#include <QUrl>

// What a station needs to speak to the national waste database for its site.
//
// The site's ids are shared by every station of the site: `bdo.txt` in the
// data folder (Windows-1250 like the other files, `key=value` lines, "#"
// starts a comment):
//   adres=https://rejestr-bdo.mos.gov.pl/api
//   id_klienta=<the integrating application's id>
//   id_miejsca=<the id of the site's place of business>
// The client secret is per station, in the station file ([bdo]
// klucz_klienta), never in the shared folder.
struct BdoSite
{
    QUrl address; // the interface's root, ".../api"
    QString client_id;
    QString place_id;
    QString client_secret;
    // How long one exchange with the database may take. Not a setting of
    // the file: the tests shorten it to make a late answer in seconds.
    int timeout_ms = 10000;

    // A station whose site has no `bdo.txt` never loads the network module;
    // one whose settings are not whole neither, and says what is missing.
    bool configured() const { return missing().isEmpty(); }
    // What is missing, in the installer's words with the file to mend
    // ("brak id_miejsca w …/bdo.txt; brak klucza klienta ([bdo]
    // klucz_klienta) w …/stanowisko.ini"); empty when nothing is.
    QString missing(const QString &site_file = QStringLiteral("bdo.txt"),
                    const QString &station_file = QStringLiteral("stanowisko.ini")) const;
};

QString bdo_site_path(const QString &data_dir);
// `Missing` without the file; `Failed` for a line that cannot be read, with
// its number in the error.
Result load_bdo_site(const QString &data_dir, const QString &client_secret, BdoSite *site);
