#pragma once

#include "core/settings/lane_config.h"
#include "core/settings/scale_data.h"
#include "core/store/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

// What belongs to one workstation rather than to the shared data folder or
// the working directory (stations may share both): which device node stands
// for which COM number, and where this station takes its live weight from.
//
// An INI file, UTF-8, comments on lines of their own (";" or "#") or after a
// value, where a ";" or "#" follows a blank:
//   [porty]
//   COM1=/dev/ttyUSB0
//   COM3=/dev/serial/by-id/usb-...-port0
//   COM2=brak        ; nothing on COM2 at this station
//   [waga]
//   ; indicator 1 is read from rs.txt in the data folder
//   odczyt_wagi_z_pliku=1
//   ; do not publish this station's indicator 1 in rs.txt
//   zapis_wagi_do_pliku=0
//   ; a weighing takes the weight once this many frames in a row agree
//   ramki_zgodne=3
//   ; indicator 2 is an axle scale: a truck is weighed axle by axle there
//   waga_osiowa=2
//   ; the data plate of indicator 1, in kilograms: capacity and division
//   Max=60000
//   e=20
//   ; optional: minimum (default 20 e), zero band (default 1 e), the time
//   ; every reading must stay within 1 e (ms), return to zero between vehicles
//   min=400
//   strefa_zera=20
//   czas_stabilnosci=1000
//   powrot_do_zera=1
//   [waga2]
//   ; the same keys for indicator 2
//   Max=30000
//   e=10
//   [kamery]
//   ; store the cameras' pictures of every weighing under dane/zdjecia/
//   ; (off unless set: the preview alone records nothing)
//   zapisuj_zdjecia=1
//   ; camera 2 is a network camera that gives a JPEG at this address
//   kamera2_adres=http://192.168.1.20/snapshot.jpg
//   kamera2_uzytkownik=admin
//   kamera2_haslo=...
//   ; its name in the pictures' file names (default "kamera2")
//   kamera2_nazwa=brama
//   ; the weighing document prints the pictures of the weighing
//   zdjecia_na_dokumencie=1
//   [dane]
//   ; store on a share that does not pass file locks between machines
//   ; (only where this station is the only one on the folder)
//   udzial_bez_blokad=1
//   [modbus]
//   ; an unattended lane's I/O module: see lane_config.h
//   [bdo]
//   ; the client secret of the national waste database's interface for
//   ; this station's site (the site's ids are in dane/bdo.txt): kept here so
//   ; it never lies in clear on a shared data folder
//   klucz_klienta=...
//   [poczta]
//   ; the server the weighing documents are mailed through, and the
//   ; account: here, so the password never lies on a shared data folder
//   serwer=smtp.example.pl
//   port=587
//   ; starttls (the default) or tls (the connection encrypted from the start)
//   zabezpieczenie=starttls
//   konto=waga@example.pl
//   haslo=...
//   nadawca=waga@example.pl
//   ; optional: a certificate file to trust beyond the system's, and the
//   ; seconds one exchange with the server may take (default 30)
//   certyfikat=/etc/waga/poczta.pem
//   czas_oczekiwania=30
struct MailAccount
{
    QString server;
    int port = 0;              // 0: the security's usual port (587, 465)
    bool implicit_tls = false; // false: STARTTLS, which is then required
    QString user;
    QString password;
    QString sender;
    QString ca_file;
    int timeout_s = 30;

    bool configured() const { return !server.isEmpty() && !sender.isEmpty(); }
    int port_or_default() const { return port > 0 ? port : implicit_tls ? 465 : 587; }
};

struct StationFile
{
    static constexpr int kCameraCount = 3;
    struct NetworkCamera
    {
        QString address; // empty: this slot is no network camera here
        QString user;
        QString password;
        QString name;
    };

    QHash<int, QString> devices; // COM number -> device node
    QString bdo_client_secret;
    bool read_weight_from_file = false;
    bool write_weight_file = true;
    // The indicator's frames carry no check value: one damaged byte can turn
    // into another digit. A weighing takes the weight only when this many
    // readings in a row showed the same text; 1 takes any reading.
    static constexpr int kDefaultSteadyFrames = 3;
    static constexpr int kMaxSteadyFrames = 50;
    int steady_frames = kDefaultSteadyFrames;
    // The indicator (1 or 2) that stands under a short axle scale; 0: none.
    int axle_indicator = 0;
    // The data plates of indicator 1 and 2 (index 0 and 1). Unset, they
    // leave the trade rules off.
    std::array<ScaleData, 2> scale_data;
    // Slots 1 to 3 at index 0 to 2. Kept here, not in the shared konfig.ini:
    // each station sees its own cameras, and their passwords stay on it.
    std::array<NetworkCamera, kCameraCount> network_cameras;
    bool store_pictures = false;
    bool pictures_on_document = false;
    // The installer knows the data folder's share keeps file locks on each
    // machine and stores on it all the same (one station only).
    bool share_without_locks = false;
    LaneConfig lane;
    MailAccount mail;
    // The lines read() skipped, as its warnings give them: the lane's panel
    // and the technical panel show them, as the journal does.
    QStringList skipped;

    // $WAGA_STATION_FILE, else $XDG_CONFIG_HOME/waga/stanowisko.ini, else
    // ~/.config/waga/stanowisko.ini.
    static QString default_path();

    // A missing file is no error: every COM number keeps its default device.
    // One that is there but cannot be read is Failed, naming the file and the
    // system's words, and leaves `file` at its defaults: a station must not
    // run then (its ports, data plates, BDO secret and pictures would all
    // silently fall back). Lines that cannot be understood are skipped;
    // `warnings` (when given) receives one text per skipped line, with its
    // line number.
    static Result read(const QString &path, StationFile *file, QStringList *warnings = nullptr);
    // The same for a caller that has nothing to do with a failure: an
    // unreadable file gives the defaults. Only for what runs after start-up
    // has read the file with read().
    static StationFile load(const QString &path, QStringList *warnings = nullptr);

    // The device node of a COM number: the override, else /dev/ttyS<n-1>.
    // Empty for "brak": the station has nothing on that port (an office PC,
    // the demo), which then counts as not used whatever konfig.ini says.
    QString device_for(int com) const;
};
