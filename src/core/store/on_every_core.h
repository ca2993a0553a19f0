#pragma once

#include <functional>

// Runs `work(0)` to `work(count - 1)` on up to `max_threads` threads (the
// calling one among them, never more than the machine's cores) and returns
// when all have ended. Each index is taken once, in order; once a `work`
// returns false no further index is started, but every index started is
// finished. The caller keeps each index's result apart and joins them in
// order afterwards, so the outcome does not depend on the threads.
void on_every_core(int count, int max_threads, const std::function<bool(int index)> &work);
