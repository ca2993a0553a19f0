#pragma once

#include "core/lane/lane_cycle.h"
#include "core/settings/lane_config.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// How a truck made itself known at the lane.
enum class LaneId
{
    Card,  // held to the terminal's reader
    Pin,   // typed on the terminal's keys
    Plate, // read by a camera
};

// What the site's check says of a card, PIN or plate.
struct LaneIdCheck
{
    QString refused;      // why not, in the operator's words; empty: accepted
    QString registration; // of the vehicle it belongs to, when known
    double tare_kg = 0;   // the vehicle's stored tare; 0: none
};

// The weight as the lane sees it.
struct LaneWeight
{
    bool reading = false; // a number is shown
    double kg = 0;
    bool steady = false;
    bool fresh = false; // it came from the indicator within the frames' time limit
};

// Runs the lane's cycle from what the I/O module reads and the scale shows,
// and says which coils to hold. Knows nothing of the network: the module's
// link feeds inputs_changed(), link_changed() and link_refused() and takes
// coils_changed().
class LaneController : public QObject
{
    Q_OBJECT
public:
    // A position sensor cut this long with nothing on the platform is stuck.
    int stuck_ms = 3000;
    // Within this of zero (kg) the platform is empty; 0: below the config's
    // empty mass. The data plate's zero band where the scale has one.
    double zero_band_kg = 0;
    // The heaviest a weighing may be with no stored tare to go by: the data
    // plate's Max (0: none). With a tare, the tare + the config's max load.
    double capacity_kg = 0;

    LaneController(const LaneConfig &config, QObject *parent = nullptr);

    std::function<LaneWeight()> weight;
    // Whether the card, PIN or plate may use the lane. Unset: all may.
    std::function<LaneIdCheck(LaneId kind, const QString &who)> check_identity;
    // Stores the weighing of `who`; the error in the operator's words, or
    // empty when it was stored.
    std::function<QString(const QString &who, double kg)> take_weighing;
    // Milliseconds of a monotonic clock; tests step it.
    std::function<qint64()> now_ms;

    void inputs_changed(const QMap<int, bool> &inputs);
    // The inputs without acting on them yet (tick() does).
    void set_inputs(const QMap<int, bool> &inputs) { inputs_ = inputs; }
    void link_changed(bool up, const QString &why);
    // The module answered, but not as asked: a fault of the module, like
    // its loss, until an answer is taken again (link_changed).
    void link_refused(const QString &why);
    // A card number, a PIN or a plate: taken while a truck waits for it.
    // The weighing's record carries the registration of the vehicle the
    // check found; without a check, `registration` (the plate read).
    void identify(LaneId kind, const QString &who, const QString &registration = {});
    void take_over();
    void release();
    // By hand only: the operator lets the truck out (exit green, its
    // barrier open) or closes the exit again. False when not by hand.
    bool open_exit(bool open);
    bool exit_open_by_hand() const { return exit_by_hand_; }
    // The lane may not work automatically (why, in the operator's words):
    // it stays at fault, released or not, until this is cleared.
    void refuse_automatic(const QString &why);
    // Every ~100 ms and after every change of the weight.
    void tick();

    LaneState state() const { return state_; }
    // The coils for the state the lane is in, by address.
    QMap<int, bool> coils() const;
    // Which sensor says the truck overhangs (or that they cannot be read);
    // empty while it stands wholly on or when the lane has no sensors.
    QString overhang() const;
    const QString &identity() const { return who_; }
    const QString &registration() const { return registration_; }

signals:
    void state_changed(LaneState state);
    // A fault, in the operator's words; the lights are red by now.
    void fault(const QString &why);
    // Something the operator must see that holds the truck without a fault
    // (a plate nobody knows): the lights stay red; empty when it is over.
    void notice(const QString &what);
    void coils_changed(const QMap<int, bool> &coils);
    void weighing_taken(const QString &who, double kg);

private:
    void apply(LaneEvent event, const QString &why = {});
    bool input(int address) const;
    bool platform_empty(const LaneWeight &w) const;
    bool zero(const LaneWeight &w) const;
    void weigh(const LaneWeight &w);
    qint64 now() const;

    LaneConfig config_;
    LaneState state_ = LaneState::Closed;
    QMap<int, bool> inputs_;
    bool link_up_ = false;
    QString who_;
    QString registration_;
    double tare_kg_ = 0;
    // The truck was seen on the entry loop, and the loop free after it.
    bool exit_by_hand_ = false;
    bool entry_taken_ = false;
    bool entry_cleared_ = false;
    QString refused_; // refuse_automatic()
    qint64 entered_ms_ = 0;
    qint64 cut_empty_since_ = -1; // a sensor cut on an empty platform since
    QElapsedTimer clock_;
};
