/*
 * Holds a single-instance name by binding an abstract Unix socket. The open descriptor is the
 * hold, and closing it gives the name back.
 */
#include "core/app/instance_marker.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

InstanceMarker::~InstanceMarker()
{
    release();
}

bool InstanceMarker::acquire(const QString &name)
{
    release();
    const QByteArray id = "waga." + name.toUtf8();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the leading NUL plus the name; a longer name cannot be held.
    if (id.size() + 1 > qsizetype(sizeof addr.sun_path))
        return false;
    // A leading NUL puts the name into the abstract namespace: no file on disk.
    std::memcpy(addr.sun_path + 1, id.constData(), size_t(id.size()));
    // The length covers exactly the NUL and the name, with no terminator, because abstract names
    // are compared by this length.
    const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + id.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Binding fails when another process already holds the name.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceMarker::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
