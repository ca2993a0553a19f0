#pragma once

#include <QString>

// Who sends one destination's lines from one data folder: a POSIX record
// lock (fcntl) on the first byte of `nadawca_<destination>.lck` in the
// folder, held for as long as the process sends. The kernel, or the file
// server, drops it when the holder dies (also by kill -9), so a standby
// takes over without anyone clearing a marker. Stations and `waga serve`
// instances that would send the same destination take it before they send,
// so no two of them read the same outbox and deliver a line twice.
//
// POSIX locks belong to the process and closing any descriptor of the file
// drops them: one process keeps one descriptor per lock file, and a second
// sender of the same destination in the same process is kept out here.
class SenderLock
{
public:
    SenderLock(const QString &data_dir, const QString &destination);
    ~SenderLock();
    SenderLock(const SenderLock &) = delete;
    SenderLock &operator=(const SenderLock &) = delete;

    // Takes the lock when it is free; never waits. True while held.
    bool try_take();
    bool held() const { return fd_ >= 0; }
    // Who holds it, as the holder wrote it (host, process, since when), or
    // the system's words when the lock file cannot be used.
    QString holder() const { return holder_; }
    QString path() const { return path_; }

private:
    QString path_;
    QString what_;
    int fd_ = -1;
    QString holder_;
};
