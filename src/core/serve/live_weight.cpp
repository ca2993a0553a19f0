/*
 * Reads the site's weight file on a timer through a private LiveScale, the path a station without
 * an indicator uses, and turns what that scale shows into a Snapshot. Each tick takes one reading,
 * lets show_weight_file_reading update live_, and emits changed only when the new snapshot differs
 * from current_, so listeners see each distinct state once.
 */
#include "core/serve/live_weight.h"

#include "core/scale/scale.h"
#include "core/scale/weight_text.h"

#include <QJsonValue>

namespace {

Station without_frame_log(Station station)
{
    // Frame logging is switched off on the copy before live_ is built from it, so reading never
    // writes a frame log.
    station.settings.frame_log = false;
    return station;
}

} // namespace

LiveWeight::LiveWeight(const Station &station, const StationFile &station_file, QObject *parent)
    : QObject(parent), station_(without_frame_log(station)), live_(station_, port_log_),
      reader_(station_.data.rs())
{
    // station_ is declared before live_ and reader_, so both are built from the copy with the
    // frame log off.
    live_.set_steady_frames(station_file.steady_frames);
    live_.set_scale_data(Indicator::One, station_file.scale_data[0]);
    // Until the first tick the display shows the no-connection text, and current_ holds it with
    // data false.
    live_.show_no_connection();
    current_ = snapshot_now();
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &LiveWeight::tick);
}

void LiveWeight::start()
{
    timer_.start();
}

void LiveWeight::tick()
{
    const WeightFileReader::Reading reading = reader_.tick();
    show_weight_file_reading(live_, reading, &stale_shown_);
    data_ = !reading.stale;
    const Snapshot now = snapshot_now();
    if (now == current_)
        return;
    current_ = now;
    emit changed(current_);
}

LiveWeight::Snapshot LiveWeight::snapshot_now() const
{
    Snapshot snapshot;
    snapshot.data = data_;
    snapshot.display = live_.display_text();
    // Without data, steady is forced to false, so a stale display is never reported as steady.
    snapshot.steady = data_ && live_.steady();
    snapshot.unit = station_.settings.Masa_w_Mg ? QStringLiteral("Mg") : QStringLiteral("kg");
    return snapshot;
}

QJsonObject LiveWeight::to_json(const Snapshot &snapshot)
{
    double mass = 0;
    // mass is a number only when there is data and the display text reads as a current weight;
    // otherwise it is null.
    const bool number =
        snapshot.data && read_current_weight(snapshot.display, &mass) == CurrentWeight::Ok;
    return QJsonObject{
        {QStringLiteral("data"), snapshot.data},
        {QStringLiteral("display"), snapshot.display},
        {QStringLiteral("mass"), number ? QJsonValue(mass) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("unit"), snapshot.unit},
        {QStringLiteral("steady"), snapshot.steady},
    };
}
