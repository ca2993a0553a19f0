#pragma once

#include "core/lane/lane_controller.h"
#include "core/lane/lane_link.h"
#include "core/lane/plate_event.h"
#include "core/settings/lane_config.h"

#include "core/store/record.h"
#include "core/store/visit_file.h"

#include <QObject>

#include <functional>

#include <memory>

class LiveScale;
struct Station;

// A station's unattended lane: its I/O module reached through the lane
// module, the cycle, and the position sensors handed to the live scale so
// that every kind of weighing obeys them. The single weighing the lane takes
// is the terminal's (store_card_weighing), with the plate read, if any, as
// the registration.
class LaneStation : public QObject
{
    Q_OBJECT
public:
    LaneStation(Station &station, LiveScale &live, const LaneConfig &config,
                QObject *parent = nullptr);
    ~LaneStation() override;

    // Loads the module and connects; false (and why) when the module is
    // missing: the station then weighs by hand, with the sensors unread
    // holding every weighing until the operator takes over.
    bool start(QString *why = nullptr);
    // Every ~100 ms: the weight's changes and the time limits.
    void tick();
    // The module's inputs, as read.
    void inputs_changed(const QMap<int, bool> &inputs);

    // The platform stands empty this long before a visit is closed: a plate
    // read as the truck approaches, and a truck that reverses and drives on
    // again, stay one visit.
    static constexpr qint64 kVisitGapMs = 5000;
    bool visit_open() const { return visit_open_; }

    LaneController &controller() { return controller_; }
    // The connection as the technical panel shows it.
    const QString &link_text() const { return link_text_; }
    // A card held to the terminal's reader: the waiting truck's identity.
    void take_card(const QString &number);
    // A code typed on the terminal's keys. While a truck waits to be
    // identified it is the driver's PIN. The text for the terminal's bar, or
    // empty when the lane leaves the code to the terminal (taken by hand).
    QString take_code(const QString &code);
    // The operator takes the lane by hand: the sensors no longer hold the
    // buttons (the operator sees the truck), the lights stay red.
    void take_over();
    void release();
    bool manual() const { return controller_.state() == LaneState::Manual; }

    // The site keeps the weighings' pictures (zapisuj_zdjecia): the plate
    // event's picture goes with the lane's weighing.
    void set_store_pictures(bool on) { store_pictures_ = on; }
    // Runs inside the operation that stores the lane's weighing, as
    // StoreHooks::within_store does (the site's webhooks keep it there).
    void set_within_store(std::function<Result(const w_record &)> within_store)
    {
        within_store_ = std::move(within_store);
    }
    // What a camera pushed, as the receiver answers it: a refused event
    // changes nothing.
    PlateAnswer take_plate_event(const QByteArray &content_type, const QByteArray &body);
    // The last registration read (the operator's window offers it).
    const PlateEvent &last_plate() const { return plate_; }
    quint16 plate_port() const { return plates_ ? plates_->port() : 0; }

signals:
    void link_text_changed(const QString &text);
    void fault(const QString &why);
    void state_changed(LaneState state);
    void plate_read(const QString &plate);
    // A weighing the lane took, as stored.
    void weighing_stored(const w_record &record);
    // A visit was closed (and written to przejazdy.txt, or not: `problem`).
    void visit_closed(const Visit &visit, const QString &problem);

private:
    void sensors_to_scale();
    void identify_by_waiting_plate();
    void watch_visit();
    void close_visit();

    Station &station_;
    LiveScale &live_;
    LaneConfig config_;
    LaneController controller_;
    std::unique_ptr<LaneLink> link_;
    std::unique_ptr<PlateReceiver> plates_;
    PlateEvent plate_;
    bool plate_waiting_ = false; // plate_ was read at the open entry, for the next truck
    bool store_pictures_ = false;
    std::function<Result(const w_record &)> within_store_;
    QMap<int, bool> inputs_;
    Visit visit_;
    bool visit_open_ = false;
    QDateTime empty_since_; // invalid: the platform is not empty; the visit's end if it stays so
    qint64 empty_since_ms_ = 0; // the same moment on the monotonic clock, which times the gap
    QString link_text_;
};
