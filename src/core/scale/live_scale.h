#pragma once

#include "core/scale/axle_weighing.h"
#include "core/scale/frame_assembler.h"
#include "core/scale/indicator.h"
#include "core/scale/port_log.h"
#include "core/scale/query_cycle.h"
#include "core/scale/scale_rules.h"
#include "core/scale/weight_text.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

struct Station;

// The live weight of the station: every reading, real or simulated, passes
// through parse_frame and ends as the display text that the rest of the
// program takes as the current weight.
//
// Besides the reading itself it decides when there is none: the display
// falls back to the no-connection text when the selected indicator's port
// fails, or when that port is open but nothing reached the parser for as long
// as a query and its reply time-out take. The next text that reaches the
// parser replaces it.
class LiveScale : public QObject
{
    Q_OBJECT
public:
    // Unused: no port configured (a station that only simulates), so silence
    // means nothing. Down: configured but not open (cannot be opened, or lost).
    enum class SourceState
    {
        Unused,
        Open,
        Down
    };

    LiveScale(Station &station, PortLog &port_log, QObject *parent = nullptr);

    // Bytes just read from an indicator's port.
    void frame_assembler_feed(const char *bytes, qsizetype count, Indicator indicator);
    // Where a reading comes from: an indicator's frame or a line of another
    // station's weight file (Live), or the simulation (Simulated).
    enum class Origin
    {
        Live,
        Simulated
    };
    // One whole frame (or a simulated value, a typed frame, a weight-file line).
    void parse_frame(const QString &text, Indicator indicator, Origin origin = Origin::Live);
    // Drops a half-received frame. Called whenever the source's connection
    // ends or starts again, so a frame is never made of the bytes of two.
    void clear_assembly() { assembler_.clear(); }
    const QByteArray &assembly_buffer() const { return assembler_.pending(); }

    const QString &display_text() const { return display_; }
    CurrentWeight read_current_weight(double *value) const;
    // The shown weight came from the indicator within the time a query and
    // its reply may take (on the monotonic clock): an unattended lane acts
    // on nothing older. The zero shown at start-up is no reading, and a
    // simulated one is fresh only where no indicator is configured (the
    // simulation then is the scale and holds its value until changed).
    bool reading_fresh() const;
    static constexpr qint64 kTickMs = 9; // TimerComPort's interval
    qint64 reading_limit_ms() const { return silence_limit() * kTickMs; }

    // A weighing takes the shown weight only when it is steady: the last
    // `frames` live readings in a row gave the same display text. An
    // indicator's frame has no check value, so one damaged byte shows as
    // another weight for one frame; a run of equal frames does not happen by
    // accident. Simulated readings and a picked captured weighing count as
    // steady. 1 takes every reading (the rule off). While the axle scale is
    // the source, the display is the axle sum: steady once the axle weighing
    // is finished and not yet taken.
    void set_steady_frames(int frames);
    int steady_frames() const { return steady_frames_; }
    bool steady() const;

    // The data plate of an indicator (the station file): with it, steady()
    // also asks that every reading of the stability time stayed within 1 e,
    // a reading beyond capacity shows as kOverloadText, and refusal() names
    // what keeps a weighing from the shown weight.
    void set_scale_data(Indicator indicator, const ScaleData &data);
    const ScaleRules &rules() const { return rules_[selected_ == Indicator::One ? 0 : 1]; }
    // What keeps a weighing from taking `shown_mass` (in the display's unit)
    // now; `next_vehicle` for a weighing that starts another document.
    ScaleRules::Refusal refusal(double shown_mass, bool next_vehicle) const;
    // The position sensors of an unattended lane: the one that says the
    // truck overhangs the platform, or empty. While it is set no weighing of
    // any kind takes the weight. Never set on a station without a lane.
    void set_overhang(const QString &sensor) { overhang_ = sensor; }
    const QString &overhang() const { return overhang_; }
    QString refusal_text(ScaleRules::Refusal refusal) const;
    // A weighing of `shown_mass` was stored with the vehicle on the scale.
    void vehicle_stored(double shown_mass);
    // Which rules held for the shown weight, for the journal; empty while
    // the selected indicator has no data plate.
    QString rules_record() const;
    // See ScaleRules::forget_zero, for both indicators.
    void forget_zero();

    // The indicator that is an axle scale (the station file names it), or
    // none. While it is the selected source, its readings (and the
    // simulation's) feed the axle weighing and the display shows the axle sum.
    void set_axle_indicator(std::optional<Indicator> indicator);
    std::optional<Indicator> axle_indicator() const { return axle_indicator_; }
    bool axle_mode() const { return axle_indicator_ && *axle_indicator_ == selected_; }
    AxleSession &axles() { return axles_; }
    const AxleSession &axles() const { return axles_; }
    // BBwheels_delete confirmed: the axles go and the display shows no weight.
    void discard_axles();

    // "- - - - -", or the formatted zero when Wyswietl_0_gdy_brak_polaczenia.
    QString no_connection_text() const;
    void show_no_connection();
    // The selected source stopped delivering: show the no-connection text
    // (later, when a picked weighing is shown now) until the next text.
    void source_lost();

    // At the first activation of the main window: the formatted zero, through
    // the parser like every reading; no connection when the selected port is
    // already known to be down.
    void activate();

    Indicator selected() const { return selected_; }
    void select_indicator(Indicator indicator);
    void set_source_state(Indicator indicator, SourceState state);
    SourceState source_state(Indicator indicator) const
    {
        return sources_[indicator == Indicator::One ? 0 : 1];
    }

    // The simulated scale counts in the indicator's unit (kilograms).
    double simulated_weight() const { return simulated_; }
    // The weight shown now is the simulation's.
    bool shows_simulation() const { return shown_simulated_; }
    void simulate_step(double delta);
    void publish_simulated_weight();
    // A typed frame: parsed whole (no STX needed) as a frame of the selected indicator.
    void simulated_frame_input(const QString &text);

    // A weighing picked from the automatically captured list: shown instead of
    // the live weight, which frames do not change while it is picked.
    void pick(const QString &mass_text);
    void unpick();
    bool picked() const { return picked_; }

    void set_query_port(QueryPort *port) { query_port_ = port; }
    // The query delay is taken at start-up and when the settings are confirmed.
    void configure_query(int query_delay) { query_.configure(query_delay); }
    // One tick of TimerComPort.
    void tick();
    const QueryCycle &query_cycle() const { return query_; }

signals:
    // The text of the display, sent for every parsed reading even when it
    // did not change (the display is rewritten for every frame).
    void display_changed(const QString &text);
    // Automatic capture's feed: the display text after each parsed reading.
    // Not sent while a picked weighing is shown, nor for the no-connection
    // text or an empty frame.
    void weight_published(const QString &display_text);
    // The source changed (by the selector, or because indicator 2 lost its port).
    void indicator_selected(Indicator indicator);
    // A frame cut from an indicator's bytes (not a simulated or file text).
    void frame_assembled(const QString &frame, Indicator indicator);
    // steady() changed.
    void steadiness_changed(bool steady);

private:
    void set_display(const QString &text);
    // Counts the reading that is about to be shown towards steady().
    void count_reading(const QString &shown, Origin origin);
    void reset_steadiness();
    bool readings_steady() const;
    void axle_reading(const QString &shown);
    void notify_steadiness(bool before);
    qint64 silence_limit() const;
    ScaleRules &rules() { return rules_[selected_ == Indicator::One ? 0 : 1]; }
    double kilograms(double shown_mass) const;
    void rules_reading(const QString &shown);

    Station &station_;
    PortLog &log_;
    FrameAssembler assembler_;
    QueryCycle query_;
    QueryPort *query_port_ = nullptr;
    QString display_ = QStringLiteral("0");
    Indicator selected_ = Indicator::One;
    SourceState sources_[2] = {SourceState::Unused, SourceState::Unused};
    double simulated_ = 0;
    bool picked_ = false;
    QString overhang_;
    qint64 last_text_ = 0;   // tick of the last text that reached the parser
    qint64 reading_ms_ = -1; // monotonic ms of the last weight parsed; -1: none yet
    bool reading_simulated_ = false;
    bool start_zero_ = false;       // activate()'s zero is being shown: no reading for the rules
    bool silence_reported_ = false; // the present silence was turned into no-connection
    int steady_frames_ = 3;
    int agreeing_ = 0;             // live readings in a row that gave the shown text
    bool shown_simulated_ = false; // the shown text came from the simulation
    QString reading_;              // the last reading counted, which the display need not show
    std::optional<Indicator> axle_indicator_;
    AxleSession axles_;
    std::array<ScaleRules, 2> rules_;
};

// Why no weighing is taken while `sensor` says the truck overhangs.
QString overhang_refusal_text(const QString &sensor);
