#pragma once

#include "core/scale/auto_capture.h"
#include "core/scale/indicator.h"
#include "core/scale/live_scale.h"
#include "core/scale/port_log.h"
#include "core/scale/serial_link.h"
#include "core/scale/weight_file.h"
#include "core/settings/station_file.h"

#include <QObject>
#include <QString>

struct Station;

// One reading of another station's weight file shown on `live` as a station
// without an indicator shows it: a stale file is a lost source (shown once,
// `stale_shown` remembers it), a fresh line a reading of indicator 1.
void show_weight_file_reading(LiveScale &live, const WeightFileReader::Reading &reading,
                              bool *stale_shown);

// Everything between the serial lines and the weight display: the five
// ports of the station, the live weight they feed, the port logs and the
// weight file. Owned by the main window for the whole run; the window's
// timers call tick_com_port() and tick_weight_file().
class Scale : public QObject
{
    Q_OBJECT
public:
    // A remote display slower than its indicator (a lower rate configured)
    // cannot take the whole stream; beyond this many unsent bytes the
    // forwarded bytes are dropped instead of piling up in memory.
    static constexpr qint64 kMaxDisplayBacklog = 4096;

    // `store` writes the automatic captures (see CaptureStore).
    Scale(Station &station, CaptureStore store, QObject *parent = nullptr);

    LiveScale &live() { return live_; }
    AutoCapture &capture() { return capture_; }
    PortLog &port_log() { return port_log_; }
    PortLog &card_reader_log() { return card_reader_log_; }

    SerialLink &indicator_port(Indicator indicator)
    {
        return indicator == Indicator::One ? indicator1_ : indicator2_;
    }
    SerialLink &remote_display_port() { return display_; }
    SerialLink &ticket_printer_port() { return printer_; }
    SerialLink &card_reader_port() { return card_reader_; }

    // Opens every port whose number is not "none", with the numbers and
    // rates of the settings and the devices of the station file; takes the
    // query delay. After konfig.ini has been read, and again after the
    // settings window has been confirmed (close_all_ports() came first).
    void open_ports(const StationFile &station_file);
    // The same with the station file of StationFile::default_path().
    void open_ports();
    void close_all_ports();

    // A captured weighing picked for the next weighing is shown instead of
    // the live weight; unpicking lets the next reading show again.
    void pick_capture(const CapturedRow &row);
    void unpick_capture();

    // The first activation of the main window: shows the formatted zero.
    void activate();

    // TimerComPort, every 9 ms: the query cycle, port retries, the weight file.
    void tick_com_port();
    // Tread_curr_weight_from_file, every 200 ms, only while
    // reads_weight_file(): this station shows indicator 1 of another one.
    void tick_weight_file();
    bool reads_weight_file() const { return reads_weight_file_; }

    // No indicator to read: no port configured for either and no weight
    // file of another station. Only then is the simulation the station's
    // scale and offered to the operator; a station whose indicator is
    // configured but lost shows that, never a weight it could weigh with.
    bool simulates() const;

    // The texts of status panel 1 (indicator 1) and 3 (indicator 2).
    QString indicator_status(Indicator indicator) const;

signals:
    void indicator_status_changed(Indicator indicator, const QString &text);

private:
    void on_received(Indicator indicator, const QByteArray &bytes);
    void on_link_state(Indicator indicator);
    void set_reader_status(const QString &text);

    Station &station_;
    PortLog port_log_;
    PortLog card_reader_log_;
    LiveScale live_;
    AutoCapture capture_;
    SerialLink indicator1_;
    SerialLink indicator2_;
    SerialLink display_;
    SerialLink printer_;
    SerialLink card_reader_;
    WeightFileWriter writer_;
    WeightFileReader reader_;
    bool writes_weight_file_ = false;
    bool reads_weight_file_ = false;
    bool reader_stale_shown_ = false;
    QString reader_status_;
};
