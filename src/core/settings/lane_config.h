#pragma once

#include <QString>

// An unattended lane: the I/O module that drives its lights and barriers and
// reads its position sensors and induction loops, from the station file:
//   [modbus]
//   adres=192.168.1.50        ; host, port 502 unless given as host:port
//   jednostka=1               ; the module's unit identifier
//   ; coils (outputs), numbered as the module numbers them from 0
//   wjazd_czerwone=0
//   wjazd_zielone=1
//   wyjazd_czerwone=2
//   wyjazd_zielone=3
//   szlaban_wjazd=4
//   szlaban_wyjazd=5
//   ; discrete inputs; a position sensor reads 1 while its beam is clear
//   ; (a normally-closed contact: a cut wire reads as a truck overhanging)
//   czujnik_przod=0
//   czujnik_tyl=1
//   petla_wjazd=2
//   petla_wyjazd=3
//   ; below this mass (kg) the platform counts as empty
//   pusty_pomost=100
//   ; a truck must stand steady and wholly on within this time (ms)
//   czas_wazenia=30000
//   ; cameras that read registrations push their events to this port
//   port_tablic=8088
// Any address may be left out: that output or input is not wired.
struct LaneConfig
{
    static constexpr int kNone = -1;
    QString host; // empty: this station has no I/O module
    int port = 502;
    int unit = 1;
    int entry_red = kNone;
    int entry_green = kNone;
    int exit_red = kNone;
    int exit_green = kNone;
    int entry_barrier = kNone;
    int exit_barrier = kNone;
    int sensor_front = kNone;
    int sensor_back = kNone;
    int loop_entry = kNone;
    int loop_exit = kNone;
    double empty_kg = 100;
    int weighing_limit_ms = 30000;
    int plate_port = kNone;
    // How often the inputs are read, and how long an answer may take before
    // the module counts as lost: together well under a second, so a lost
    // module is known (and the operator told) within one.
    int poll_ms = 100;
    int answer_ms = 300;

    // A lane, or at least a camera that reads plates.
    bool configured() const { return !host.isEmpty() || plate_port != kNone; }
    // Takes one key of the [modbus] section; false when it is none of them
    // or its value is not understood.
    bool parse(const QString &key, const QString &value);
};
