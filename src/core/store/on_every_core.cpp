/*
 * Spreads indexes over threads that each take the next index from a shared atomic counter. The
 * caller's thread runs the same loop as the helpers.
 */
#include "core/store/on_every_core.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void on_every_core(int count, int max_threads, const std::function<bool(int index)> &work)
{
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    auto run = [&] {
        for (int i; !stopped && (i = next++) < count;) {
            if (!work(i))
                stopped = true;
        }
    };
    // With 8 cores, max_threads 4 and count 2, the limit is 2, so one helper starts. A core count
    // reported as 0 still gives one thread.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1,
                                   std::max(1, std::min(max_threads, count)));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread &t : helpers)
        t.join();
}
