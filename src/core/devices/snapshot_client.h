#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What a network camera answered to a snapshot request.
struct Snapshot
{
    QByteArray body;
    QString error;     // empty when the camera answered
    bool late = false; // no whole answer within the time given
};

// Asks network cameras for their snapshot over HTTP. Implemented by the
// camera module (camera_module()), which alone links the network
// libraries: a station without cameras never loads them.
class SnapshotClient
{
public:
    virtual ~SnapshotClient() = default;

    // Requests `url` once, with the slot's user and password offered once
    // when the camera asks, and calls `done` exactly once on the thread of
    // `context` (not at all once `context` is gone): with the body, an
    // error, or late after `timeout_ms` for the whole answer. What the
    // requests of one `context` share (connections, a password that
    // worked) is kept with it and goes with it.
    virtual void fetch(const QUrl &url, const QString &user, const QString &password,
                       int timeout_ms, QObject *context,
                       std::function<void(const Snapshot &)> done) = 0;
};

#define WAGA_SNAPSHOT_CLIENT_IID "pl.waga.SnapshotClient/1"
Q_DECLARE_INTERFACE(SnapshotClient, WAGA_SNAPSHOT_CLIENT_IID)
