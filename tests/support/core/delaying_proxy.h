#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 in front of a server: while stopped, its port
// refuses connections (the server is down, as a client sees it); while
// running, it passes bytes both ways, each chunk after `delay_ms` (a slow
// link). The port stays the same across stop and start.
class DelayingProxy
{
public:
    explicit DelayingProxy(int target_port);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy &) = delete;
    DelayingProxy &operator=(const DelayingProxy &) = delete;

    bool start();
    // Closes the port and every relayed connection.
    void stop();
    int port() const { return port_; }
    void set_delay_ms(int ms) { delay_ms_ = ms; }

private:
    void serve(int listener);
    void relay(int client);

    int target_port_;
    int port_ = 0;
    std::atomic_int delay_ms_{0};
    std::atomic_bool running_{false};
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> relays_;
};
