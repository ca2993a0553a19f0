/*
 * Start-up steps that need no window: a free-space probe, the fixed start-up texts, reading the
 * station's settings and station file, the data-folder share check and a status-bar width formula.
 * load_station resets the station before it reads anything and stops at the first file that fails.
 */
#include "core/app/startup_checks.h"

#include "core/settings/config_file.h"
#include "core/store/share_check.h"
#include "core/weighing/doc_counter.h"

#include <QDebug>
#include <QStorageInfo>

qint64 free_bytes_at(const QString &path)
{
    QStorageInfo info(path);
    // An invalid storage (a path that cannot be found) gives -1, which enough_free_space rejects.
    if (!info.isValid())
        return -1;
    return info.bytesAvailable();
}

QString already_running_text()
{
    return QStringLiteral("Program jest już w uruchomiony!");
}

QString data_folder_missing_text()
{
    return QStringLiteral("Folder [dane\\] is missing. Please extract folder [dane\\] from the "
                          "original ZIP file.");
}

Result load_station(Station &station, const QString &default_printer,
                    const QStringList &installed_printers)
{
    station.settings = Settings{};
    station.settings.Nazwa_drukarki = default_printer;
    station.settings.Nazwa_drukarki_term = default_printer;
    station.operator_name.clear();
    Result net;
    station.net = net_settings_load(station.data.konfig_net(), &net);
    if (!net.ok())
        return net;
    // konfig.ini is read after the network settings and before the document counter, because the
    // counter takes its numbering option from the settings loaded here.
    if (const Result config =
            config_load(station.settings, station.data.konfig(), installed_printers);
        !config.ok())
        return config;
    station.document_counter = DocCounter{};
    return doc_counter_load(&station.document_counter, station.data.nast_dok(),
                            station.settings.Nowa_numeracja_dokumentu_wagowego,
                            station.clock->now());
}

Result load_station_file(Station &station, const QString &path)
{
    QStringList skipped;
    const Result read = StationFile::read(path, &station.station_file, &skipped);
    // Whoever set up the station reads these in the journal.
    for (const QString &line : std::as_const(skipped))
        qWarning().noquote() << "waga: wiersz pominięty w pliku stanowiska:" << line;
    return read;
}

Result check_data_folder_share(const Station &station)
{
    const Result share =
        check_data_share(station.data.dir, station.station_file.share_without_locks);
    // Passing with an error set means the share lacks locks but the station file allows it, so the
    // run goes on and the words go only to the journal.
    if (share.ok() && !share.error.ok())
        qWarning("waga: %s (dozwolone w pliku stanowiska: udzial_bez_blokad=1)",
                 qPrintable(share.error.message));
    return share;
}

int status_value_panel_width(int window_width)
{
    // Widths up to 1004 give 130, and each further 5 pixels add one. For example, 1280 gives 276 /
    // 5 + 130 = 55 + 130 = 185.
    return (qMax(window_width, 1004) - 1004) / 5 + 130;
}
