#pragma once

#include "core/devices/picture_taker.h"

#include <QList>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
struct Settings;
struct StationFile;

// The camera strip Pa_left along the main window's left edge: a top bar
// Pa_camera_top with the start button Button3, and three panels
// Pa_camera1..3 stacked below it. A panel shows its camera's live picture,
// or says in words why it shows none.
//
// Panel n shows camera n when Kameran_wlaczona is on: the capture device
// named Kameran_nazwa, or with no name the n-th device of the list (so
// panel 1 shows the first device). A slot that the station file gives a
// snapshot address is a network camera: its pictures are taken at each
// weighing, and its panel says so.
class CameraStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanels = 3;
    static constexpr int kTopBarHeight = 41;

    // The heights of the three panels in a strip this high: the first two
    // get an equal third of the room below the top bar, the third the rest.
    static std::array<int, kPanels> panel_heights(int strip_height);

    static QString no_device_text();
    static QString missing_device_text(const QString &name);
    static QString not_started_text();
    static QString no_module_text(const QString &why);

    // The camera module (camera_backend()) is loaded, and the capture
    // devices of the run asked for, when a local camera is first started.
    explicit CameraStrip(QWidget *parent = nullptr);
    ~CameraStrip() override;

    // Width, which panels show which camera; stops what runs.
    void apply_settings(const Settings &settings, const StationFile &station_file);
    // Whether the main window shows the strip: some camera is in use.
    bool in_use() const { return in_use_; }

    // Button3: starts (or starts again) every panel's camera; the streams
    // running before are released first.
    void start();
    // Releases every device (the main window closes).
    void stop();
    bool running(int panel) const;

    // The panel's words when it shows no picture; empty while it does.
    QString panel_message(int panel) const;

    // The local cameras that can give a picture of a weighing now.
    QList<PictureTaker::LocalCamera> local_cameras() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Panel;
    void lay_out();
    void show_message(Panel &panel, const QString &text);
    void stop_panel(Panel &panel);

    QWidget *top_;
    QPushButton *start_;
    std::array<std::unique_ptr<Panel>, kPanels> panels_;
    bool in_use_ = false;
};
