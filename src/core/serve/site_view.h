#pragma once

#include "core/serve/live_feed.h"
#include "core/serve/live_weight.h"
#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <memory>

class ApiServer;

// What `waga serve` shows a person rather than a program: the live weight of
// the data folder's weight file over a WebSocket and the manager's page.
class SiteView
{
public:
    // Reads the display settings of the folder's konfig.ini and the station
    // file of this machine (its steadiness rule and data plate; the defaults
    // without one). Failed when either is there but cannot be read.
    static Result create(ApiServer &server, const DataFolder &data,
                         std::unique_ptr<SiteView> *view);

    SiteView(ApiServer &server, const Station &station, const StationFile &station_file);

    LiveWeight &live() { return live_; }

private:
    LiveWeight live_;
    LiveFeed feed_;
};
