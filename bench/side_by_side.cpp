// Runs two commands as whole processes, alternately, the same number of times
// and the same way, and prints the median wall time and peak memory of each
// and their ratio. Alternating keeps a change of the machine's load from
// falling on one side only.
//
//   waga_side_by_side [--runs N] [--warm-up N] [--until exit|map] [--label TEXT]
//                     -- OURS... --vs-- BASELINE...
//
// --until exit (the default) times a run to the end of the process, which must
// succeed. --until map times it to the moment the X server maps the process's
// first top-level window (on $DISPLAY), and then ends the process.
// The last line printed is "RESULT<TAB>label<TAB>ours ms<TAB>baseline ms<TAB>
// ratio<TAB>ours KiB<TAB>baseline KiB<TAB>ours cpu ms<TAB>baseline cpu ms<TAB>
// cpu ratio", medians all, for scripts.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef WAGA_HAVE_XCB
#include <xcb/xcb.h>
#endif

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run
{
    double ms = 0;
    double cpu_ms = 0; // user and system time: what a busy machine disturbs least
    long max_rss_kib = 0;
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "waga_side_by_side: %s\n", what.c_str());
    std::exit(2);
}

pid_t spawn(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // The commands' output is not part of what is measured, nor of the table.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0)
        fail("cannot start " + command[0] + ": " + std::strerror(e));
    return pid;
}

double cpu_ms(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The child's peak memory in KiB; its processor time goes to `cpu`.
long reap(pid_t pid, bool must_succeed, const std::string &name, double *cpu = nullptr)
{
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail("wait for " + name + ": " + std::strerror(errno));
    }
    if (must_succeed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        fail(name + " did not succeed");
    if (cpu)
        *cpu = cpu_ms(usage);
    return usage.ru_maxrss;
}

Run run_to_exit(const std::vector<std::string> &command)
{
    const auto start = Clock::now();
    const pid_t pid = spawn(command);
    Run r;
    r.max_rss_kib = reap(pid, true, command[0], &r.cpu_ms);
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return r;
}

#ifdef WAGA_HAVE_XCB
class MapWatch
{
public:
    MapWatch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            fail("no X display (set DISPLAY)");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }

    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(connection_))
            std::free(e);
    }

    // Waits for a top-level window to be mapped; false after the timeout or
    // when the process ended first.
    bool wait_for_map(pid_t pid, int timeout_ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        pollfd pfd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(connection_)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(e);
                if (mapped)
                    return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                fail("the program ended before it showed a window");
            poll(&pfd, 1, 5);
        }
        return false;
    }

private:
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
};

Run run_to_map(MapWatch &watch, const std::vector<std::string> &command)
{
    watch.drain();
    const auto start = Clock::now();
    const pid_t pid = spawn(command);
    if (!watch.wait_for_map(pid, 20000)) {
        kill(pid, SIGKILL);
        reap(pid, false, command[0]);
        fail(command[0] + " showed no window in 20 s");
    }
    Run r;
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    r.max_rss_kib = reap(pid, false, command[0], &r.cpu_ms);
    return r;
}
#endif

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 11;
    int warm_up = 2;
    bool until_map = false;
    std::string label = "comparison";
    std::vector<std::string> ours, baseline;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            fail("missing value of " + a);
        if (a == "--runs")
            runs = std::atoi(argv[++i]);
        else if (a == "--warm-up")
            warm_up = std::atoi(argv[++i]);
        else if (a == "--until")
            until_map = std::strcmp(argv[++i], "map") == 0;
        else if (a == "--label")
            label = argv[++i];
        else
            fail("unknown option " + a);
    }
    bool second = false;
    for (++i; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vs--") == 0)
            second = true;
        else
            (second ? baseline : ours).push_back(argv[i]);
    }
    if (ours.empty() || baseline.empty() || runs < 1)
        fail("usage: waga_side_by_side [options] -- OURS... --vs-- BASELINE...");

#ifdef WAGA_HAVE_XCB
    std::optional<MapWatch> watch;
    if (until_map)
        watch.emplace();
    auto run = [&](const std::vector<std::string> &c) {
        return until_map ? run_to_map(*watch, c) : run_to_exit(c);
    };
#else
    if (until_map)
        fail("built without X (xcb): cannot wait for a mapped window");
    auto run = [](const std::vector<std::string> &c) { return run_to_exit(c); };
#endif

    // Page cache, font cache and the dynamic loader warmed for both alike.
    for (int w = 0; w < warm_up; ++w) {
        run(ours);
        run(baseline);
    }
    std::vector<double> ours_ms, base_ms, ours_cpu, base_cpu;
    std::vector<long> ours_kib, base_kib;
    for (int r = 0; r < runs; ++r) {
        // Which side goes first alternates too.
        for (int side = 0; side < 2; ++side) {
            const bool ours_now = (side == 0) == (r % 2 == 0);
            const Run x = run(ours_now ? ours : baseline);
            (ours_now ? ours_ms : base_ms).push_back(x.ms);
            (ours_now ? ours_cpu : base_cpu).push_back(x.cpu_ms);
            (ours_now ? ours_kib : base_kib).push_back(x.max_rss_kib);
        }
    }
    const double om = median(ours_ms), bm = median(base_ms);
    const double oc = median(ours_cpu), bc = median(base_cpu);
    const long ok = median(ours_kib), bk = median(base_kib);
    std::printf("%s: %d runs each, alternating\n", label.c_str(), runs);
    std::printf("  ours     median %8.1f ms  (min %7.1f, max %7.1f)  cpu %7.1f ms  peak %7ld KiB\n",
                om, *std::min_element(ours_ms.begin(), ours_ms.end()),
                *std::max_element(ours_ms.begin(), ours_ms.end()), oc, ok);
    std::printf("  baseline median %8.1f ms  (min %7.1f, max %7.1f)  cpu %7.1f ms  peak %7ld KiB\n",
                bm, *std::min_element(base_ms.begin(), base_ms.end()),
                *std::max_element(base_ms.begin(), base_ms.end()), bc, bk);
    std::printf("  ratio %.2f (wall), %.2f (cpu)\n", om / bm, oc / bc);
    std::printf("RESULT\t%s\t%.1f\t%.1f\t%.2f\t%ld\t%ld\t%.1f\t%.1f\t%.2f\n", label.c_str(), om, bm,
                om / bm, ok, bk, oc, bc, oc / bc);
    return 0;
}
