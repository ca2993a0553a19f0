/*
 * Relays TCP connections between loopback clients and a server on `target_port`, one thread per
 * connection, optionally slowing each chunk, pausing traffic, or dropping a connection once a
 * client sends a given text. start binds a listener and hands it to an acceptor thread running
 * serve, which spawns relay threads. Both record their sockets in `sockets_` under `mutex_` so
 * stop can shut them down. stop joins the acceptor before swapping out `relays_`, so no thread can
 * be added after the swap and go unjoined.
 */
#include "support/core/delaying_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Loops because send may write only part of the data; MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE.
bool send_all(int fd, const char *data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

DelayingProxy::DelayingProxy(int target_port) : target_port_(target_port) {}

DelayingProxy::~DelayingProxy()
{
    stop();
}

bool DelayingProxy::start()
{
    if (running_)
        return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // `port_` is 0 the first time, so the kernel picks a free port, read back by getsockname. A
    // later start after stop binds that same port again, which SO_REUSEADDR permits while old
    // connections linger.
    sockaddr_in a = loopback(port_);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    listener_ = fd;
    running_ = true;
    acceptor_ = std::thread([this, fd] { serve(fd); });
    return true;
}

void DelayingProxy::stop()
{
    if (!running_)
        return;
    // Shutting the listener down, with the 50 ms poll timeout in serve, lets the acceptor see
    // `running_` false and return.
    running_ = false;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable())
        acceptor_.join();
    ::close(listener_);
    listener_ = -1;
    std::vector<std::thread> relays;
    {
        std::lock_guard lock(mutex_);
        for (int s : sockets_)
            ::shutdown(s, SHUT_RDWR);
        relays.swap(relays_);
    }
    for (auto &t : relays)
        t.join();
    // Sockets are closed only after every relay has joined, so no thread still uses a descriptor
    // the system could hand out again.
    std::lock_guard lock(mutex_);
    for (int s : sockets_)
        ::close(s);
    sockets_.clear();
}

void DelayingProxy::cut_after(const std::string &pattern)
{
    std::lock_guard lock(mutex_);
    cut_pattern_ = pattern;
    cut_done_ = false;
}

void DelayingProxy::serve(int listener)
{
    while (running_) {
        pollfd p = {listener, POLLIN, 0};
        // The timeout makes the loop recheck `running_`; failed accepts are skipped.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        relays_.emplace_back([this, client] { relay(client); });
    }
}

void DelayingProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        std::lock_guard lock(mutex_);
        sockets_.push_back(server);
    }
    sockaddr_in a = loopback(target_port_);
    // The server socket is already in `sockets_`, so stop closes it even on this early return.
    if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    const int one = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    while (running_) {
        // While frozen nothing is read, so data waits in the kernel buffers on both sides.
        if (frozen_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (::poll(fds, 2, 50) <= 0)
            continue;
        // Index 0 carries client to server and 1 server to client; `1 - i` picks the other socket.
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            // End of stream or an error on either side ends both directions.
            if (n <= 0)
                goto done;
            if (const int d = delay_ms_)
                std::this_thread::sleep_for(std::chrono::milliseconds(d));
            bool cut = false;
            // Only client data is matched, and clearing the pattern makes each cut_after cut just
            // one connection.
            if (i == 0) {
                std::lock_guard lock(mutex_);
                if (!cut_pattern_.empty() &&
                    std::string_view(buffer, size_t(n)).find(cut_pattern_) !=
                        std::string_view::npos) {
                    cut_pattern_.clear();
                    cut = true;
                }
            }
            if (!send_all(fds[1 - i].fd, buffer, n))
                goto done;
            if (cut) {
                // The server gets time to do what it was asked; its answer
                // is not read.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                cut_done_ = true;
                goto done;
            }
        }
    }
// Sockets are only shut down here; stop closes them.
done:
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
}
