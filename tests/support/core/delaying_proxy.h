#pragma once

#include <atomic>
#include <mutex>
#include <string>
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
    // While frozen, connections are accepted and kept open but nothing
    // passes either way: a hung server, or a firewall that dropped the link
    // without a word.
    void set_frozen(bool frozen) { frozen_ = frozen; }
    // Once: the first chunk from a client that holds `pattern` still goes
    // to the server, but its answer never comes back and the connection is
    // cut (a link lost right after a statement reached the server).
    void cut_after(const std::string &pattern);
    // Whether the cut has happened.
    bool cut_done() const { return cut_done_; }

private:
    void serve(int listener);
    void relay(int client);

    int target_port_;
    int port_ = 0;
    std::atomic_int delay_ms_{0};
    std::atomic_bool running_{false};
    std::atomic_bool cut_done_{false};
    std::atomic_bool frozen_{false};
    std::string cut_pattern_;
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> relays_;
};
