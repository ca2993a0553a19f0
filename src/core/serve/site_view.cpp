/*
 * Builds the live-weight view from the folder's settings and this machine's station file, then
 * serves the page and the feed.
 */
#include "core/serve/site_view.h"

#include "core/serve/api_server.h"
#include "core/serve/web_page.h"
#include "core/settings/config_file.h"

Result SiteView::create(ApiServer &server, const DataFolder &data, std::unique_ptr<SiteView> *view)
{
    Station station;
    station.data = data;
    // A folder without konfig.ini shows the weight with the defaults, as a
    // station would.
    if (const Result config = config_load(station.settings, data.konfig(), {});
        config.status == Result::Failed)
        return config;
    // Unlike konfig.ini, any result of reading the station file other than ok stops creation.
    StationFile station_file;
    if (const Result read = StationFile::read(StationFile::default_path(), &station_file);
        !read.ok())
        return read;
    *view = std::make_unique<SiteView>(server, station, station_file);
    return {};
}

// live_ is declared before feed_, so it is built first and the feed gets a finished LiveWeight.
SiteView::SiteView(ApiServer &server, const Station &station, const StationFile &station_file)
    : live_(station, station_file), feed_(server, live_)
{
    add_web_page_routes(server);
    live_.start();
}
