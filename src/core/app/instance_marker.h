#pragma once

#include <QString>

// The single-instance marker: a name that one process at a time can hold.
// It is an abstract-namespace local socket, so the kernel drops it when the
// holder dies in any way, kill -9 included; a crash never blocks a start.
class InstanceMarker
{
public:
    InstanceMarker() = default;
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker &) = delete;
    InstanceMarker &operator=(const InstanceMarker &) = delete;

    // False when another process holds the name (or it cannot be taken).
    bool acquire(const QString &name);
    void release();
    bool held() const { return fd_ >= 0; }

    static QString default_name() { return QStringLiteral("ApplicationTestMap"); }

private:
    int fd_ = -1;
};
