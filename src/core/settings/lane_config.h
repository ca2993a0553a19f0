#pragma once

#include <QString>
#include <QStringList>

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
//   ; how a known vehicle is weighed: against its stored tare (tara), or
//   ; twice, a first weighing on the yard and the final one (dwa)
//   wazenie=tara
//   ; the most a vehicle carries (kg), above its stored tare
//   ladownosc_max=26000
//   ; run automatically without position sensors or a data plate
//   praca_bez_zabezpieczen=1
//   ; cameras that read registrations push their events to this port
//   port_tablic=8088
//   ; on this address of the station (this machine only unless given)
//   adres_tablic=192.168.1.10
//   ; only from these cameras (none: only this machine), with this token
//   kamery_tablic=192.168.1.21 192.168.1.22
//   token_tablic=...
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
    // The most a vehicle of this site carries (kg): a vehicle with a stored
    // tare weighing more than tare + this is refused. 0: Max of the plate.
    double max_load_kg = 0;
    // wazenie=dwa: two passes instead of the stored tare.
    bool two_passes = false;
    // Automatic work without position sensors or a data plate: only where
    // the installer wrote it (the panel then says the lane is unguarded).
    bool unguarded = false;
    int plate_port = kNone;
    QString plate_address;     // empty: loopback
    QStringList plate_cameras; // addresses allowed to post plates
    QByteArray plate_token;    // empty: none asked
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
