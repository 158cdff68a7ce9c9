// How fast the program shows its first window and how much memory it holds,
// beside a bare Qt Widgets window (menu + label) started the same way.
//
//   bench_startup [runs] [--program <path>] [--bare <path>]
//
// Needs an X display (DISPLAY) where nothing else starts windows meanwhile;
// bench/startup/run.sh starts Xvfb with openbox for it. The two programs
// start alternately, `runs` times each (5 unless told). For each start it
// takes the time from exec to the first window mapped on the screen, and the
// resident memory of the whole process tree (the program, its sponsor window
// process and the web engine's processes) 3 s and 20 s after exec: at 3 s
// the sponsor window is open, at 20 s it has closed by itself. The program
// runs with a fresh, empty program folder each time, as on a first start.
// Prints the medians and the ratios program / bare window.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Sample {
    double mapSeconds = -1; ///< exec to the first mapped window; -1: none within 30 s
    double rss3 = 0;        ///< MiB of the process tree 3 s after exec
    int processes3 = 0;
    double rss20 = 0; ///< MiB of the process tree 20 s after exec
    int processes20 = 0;
    double mainRss20 = 0; ///< MiB of the started process alone at 20 s
};

/// Parent and resident KiB of every process.
void readProcesses(std::map<int, int> &parentOf, std::map<int, long> &rssKiB)
{
    DIR *proc = opendir("/proc");
    if (!proc)
        return;
    while (dirent *e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0)
                parentOf[pid] = std::atoi(line.c_str() + 5);
            else if (line.rfind("VmRSS:", 0) == 0)
                rssKiB[pid] = std::atol(line.c_str() + 6);
        }
    }
    closedir(proc);
}

/// `root` and every process below it.
std::vector<int> tree(int root, const std::map<int, int> &parentOf)
{
    std::vector<int> out;
    for (const auto &[pid, parent] : parentOf) {
        for (int p = pid; p > 1;) {
            if (p == root) {
                out.push_back(pid);
                break;
            }
            const auto it = parentOf.find(p);
            p = it == parentOf.end() ? 0 : it->second;
        }
    }
    return out;
}

double treeMiB(int root, int *count, double *rootMiB = nullptr)
{
    std::map<int, int> parentOf;
    std::map<int, long> rss;
    readProcesses(parentOf, rss);
    long total = 0;
    const std::vector<int> pids = tree(root, parentOf);
    for (int pid : pids)
        total += rss[pid];
    if (count)
        *count = int(pids.size());
    if (rootMiB)
        *rootMiB = rss[root] / 1024.0;
    return total / 1024.0;
}

void sleepUntil(Clock::time_point t)
{
    std::this_thread::sleep_until(t);
}

/// Starts `program` in a process group of its own, in a fresh home folder.
int start(const std::string &program, const std::string &home)
{
    const int pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("VANTORO_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        if (chdir(home.c_str()) != 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

/// Ends the started process and everything below it.
void stop(int pid)
{
    std::map<int, int> parentOf;
    std::map<int, long> rss;
    readProcesses(parentOf, rss);
    const std::vector<int> pids = tree(pid, parentOf);
    kill(-pid, SIGTERM);
    for (int p : pids)
        kill(p, SIGTERM);
    for (int i = 0; i < 40 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(-pid, SIGKILL);
    for (int p : pids)
        kill(p, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Sample measure(xcb_connection_t *x, const std::string &program)
{
    char home[] = "/tmp/vantoro-bench-XXXXXX";
    if (!mkdtemp(home))
        std::exit(1);
    // Forget what came before the start.
    while (xcb_generic_event_t *e = xcb_poll_for_event(x))
        std::free(e);

    Sample s;
    const Clock::time_point t0 = Clock::now();
    const int pid = start(program, home);
    if (pid <= 0)
        std::exit(1);
    pollfd pfd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (s.mapSeconds < 0) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        if (elapsed > 30)
            break;
        poll(&pfd, 1, 100);
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && s.mapSeconds < 0)
                s.mapSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
            std::free(e);
        }
        if (xcb_connection_has_error(x))
            std::exit(1);
    }
    sleepUntil(t0 + std::chrono::seconds(3));
    s.rss3 = treeMiB(pid, &s.processes3);
    sleepUntil(t0 + std::chrono::seconds(20));
    s.rss20 = treeMiB(pid, &s.processes20, &s.mainRss20);
    stop(pid);
    const std::string remove = std::string("rm -rf '") + home + "'";
    if (std::system(remove.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", home);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}
} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    std::string program = VANTORO_PROGRAM;
    std::string bare = BARE_WINDOW;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (a == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else
            runs = std::max(1, std::atoi(a.c_str()));
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display (DISPLAY)\n");
        return 1;
    }
    // Every window mapped on the screen: a top-level window, or the frame a
    // window manager puts around one.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<Sample> bareRuns, programRuns;
    for (int run = 1; run <= runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const Sample s = measure(x, which ? program : bare);
            (which ? programRuns : bareRuns).push_back(s);
            std::printf("run %d %-12s first window %.3f s; tree %4.0f MiB (%d processes) at 3 s, "
                        "%4.0f MiB (%d processes; itself %.0f MiB) at 20 s\n",
                        run, which ? "vantoro" : "bare window", s.mapSeconds, s.rss3, s.processes3, s.rss20,
                        s.processes20, s.mainRss20);
            std::fflush(stdout);
        }
    }
    auto column = [](const std::vector<Sample> &v, double Sample::*field) {
        std::vector<double> out;
        for (const Sample &s : v)
            out.push_back(s.*field);
        return median(out);
    };
    struct Row {
        const char *name;
        double Sample::*field;
        const char *unit;
        const char *goal;
    };
    const Row rows[] = {
        {"exec -> first window mapped", &Sample::mapSeconds, "s", "<= 1.5"},
        {"tree RSS at 3 s (sponsor window open)", &Sample::rss3, "MiB", "(reported)"},
        {"tree RSS at 20 s (sponsor window closed)", &Sample::rss20, "MiB", "<= 2"},
    };
    std::printf("\nmedians of %d alternating runs   %12s %12s %7s  goal\n", runs, "bare window", "vantoro",
                "ratio");
    for (const Row &r : rows) {
        const double b = column(bareRuns, r.field);
        const double p = column(programRuns, r.field);
        std::printf("%-41s %8.3f %-3s %8.3f %-3s %6.2fx  %s\n", r.name, b, r.unit, p, r.unit,
                    b > 0 ? p / b : 0.0, r.goal);
    }
    xcb_disconnect(x);
    return 0;
}
