#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// One local camera streaming into its view.
class CameraFeed
{
public:
    // Stops the stream and frees the device, so the next start can have it.
    virtual ~CameraFeed() = default;
    // The live picture; a child of the widget the feed was started in.
    virtual QWidget *view() const = 0;
    virtual bool active() const = 0;
    // The last frame as a JPEG; empty while the camera shows none.
    virtual QByteArray jpeg() const = 0;
};

// The computer's video capture devices, as the camera module (core/devices/
// camera_module.h) offers them to the windows.
class CameraBackend
{
public:
    virtual ~CameraBackend() = default;

    // The devices' names in the order the system lists them, taken once on
    // first use and kept for the run: asking again while a camera streams
    // can stall on some drivers, and the settings window must offer the
    // same names the strip uses.
    virtual QStringList device_names() = 0;
    // The device a stored name means: the one with that description (or
    // id); an empty name means the device at `fallback_index`. -1 when none.
    virtual int device_index(const QString &name, int fallback_index) = 0;
    // Starts device `index` showing in a new view inside `parent`. When the
    // device fails later, `failed` is called with the system's words, from
    // the event loop of `parent` (never from inside the camera), so it may
    // destroy the feed.
    virtual std::unique_ptr<CameraFeed> start(int index, QWidget *parent,
                                              std::function<void(const QString &)> failed) = 0;
};

#define WAGA_CAMERA_BACKEND_IID "pl.waga.CameraBackend/1"
Q_DECLARE_INTERFACE(CameraBackend, WAGA_CAMERA_BACKEND_IID)

// The camera module's devices; null when the module cannot be loaded (`why`
// then says so).
CameraBackend *camera_backend(QString *why = nullptr);

// The names the settings window offers and konfig.ini stores; none without
// the module.
QStringList capture_device_names();
