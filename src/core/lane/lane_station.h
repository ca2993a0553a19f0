#pragma once

#include "core/lane/lane_controller.h"
#include "core/lane/lane_link.h"
#include "core/settings/lane_config.h"

#include <QObject>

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

    LaneController &controller() { return controller_; }
    // The connection as the technical panel shows it.
    const QString &link_text() const { return link_text_; }
    // The operator takes the lane by hand: the sensors no longer hold the
    // buttons (the operator sees the truck), the lights stay red.
    void take_over();
    void release();
    bool manual() const { return controller_.state() == LaneState::Manual; }

signals:
    void link_text_changed(const QString &text);
    void fault(const QString &why);
    void state_changed(LaneState state);

private:
    void sensors_to_scale();

    Station &station_;
    LiveScale &live_;
    LaneConfig config_;
    LaneController controller_;
    std::unique_ptr<LaneLink> link_;
    QString link_text_;
};
