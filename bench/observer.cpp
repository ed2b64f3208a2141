// numora_observer: watches a program's window from outside, as the X server sees it.
//
// It launches the program itself (fork + exec), takes the MapNotify of its top-level window
// (SubstructureNotify on the root) and that window's first Expose, then polls a rectangle of
// the window with XGetImage about once a millisecond until it is painted. It then reads the
// process's memory, measures CPU time and wake-ups over idle or running windows, and times the
// window's reaction to key presses and clicks sent through XTest (a change of pixels in a
// rectangle). Every figure is printed as one line "name value" on standard output; bench/run.sh
// collects them.
//
// Usage: numora_observer [options] -- PROGRAM [ARGS...]
//   --probe X,Y,W,H    rectangle (window coordinates) that shows the first paint
//   --painted distinct|has:RRGGBB
//                      painted when the probe holds two or more colours (default), or holds
//                      the given colour
//   --poll-us N        polling period (default 1000)
//   --settle MS        wait after the first paint before reading memory (default 500)
//   --idle S           measure S seconds of idle (CPU time, context switches)
//   --start key|space|click  start a drill: Return (or Space) to the focused window, or a
//                      click on Start
//   --run S            with the drill started: measure S seconds of the running clock
//   --keys N           with the drill started: N digit and N Backspace presses, each timed to
//                      the change of the current cell
//   --long N           click "Long", then N clicks on Start, each timed to the repainted sheet
//   --grid, --cell X,Y,W,H   the sheet's and the current cell's rectangles
//   --start-at, --long-at X,Y  where Start and "Long" are clicked
//   --shot FILE        write the window as a binary PPM after the first paint (for checking probes)
//   --timeout MS       longest wait for the window and for each reaction (default 20000)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
};
struct Point {
    int x { 0 }, y { 0 };
};

struct Options {
    Rect probe { 0, 0, 0, 0 }; // 0 x 0: the whole window
    std::string painted { "distinct" };
    long poll_us { 1000 };
    long settle_ms { 500 };
    double idle_s { 0 };
    std::string start;
    double run_s { 0 };
    int keys { 0 };
    int long_n { 0 };
    Rect grid { 104, 24, 374, 297 };
    Rect cell { 138, 52, 31, 25 };
    Point start_at { 16 + 36, 144 + 12 };
    Point long_at { 16 + 12, 88 + 8 };
    std::string shot;
    double timeout_ms { 20000 };
    std::vector<char*> command;
};

double now_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleep_ms(double ms)
{
    if (ms <= 0)
        return;
    timespec ts {};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms - static_cast<double>(ts.tv_sec) * 1000) * 1e6);
    while (nanosleep(&ts, &ts) != 0) { }
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "numora_observer: %s\n", what.c_str());
    std::exit(2);
}

Rect parse_rect(const char* s)
{
    Rect r;
    if (std::sscanf(s, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
        fail(std::string("not X,Y,W,H: ") + s);
    return r;
}

Point parse_point(const char* s)
{
    Point p;
    if (std::sscanf(s, "%d,%d", &p.x, &p.y) != 2)
        fail(std::string("not X,Y: ") + s);
    return p;
}

Options parse(int argc, char** argv)
{
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> char* {
        if (i + 1 >= argc)
            fail(std::string(name) + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            for (int k = i + 1; k < argc; ++k)
                o.command.push_back(argv[k]);
            break;
        } else if (a == "--probe")
            o.probe = parse_rect(value("--probe"));
        else if (a == "--painted")
            o.painted = value("--painted");
        else if (a == "--poll-us")
            o.poll_us = std::atol(value("--poll-us"));
        else if (a == "--settle")
            o.settle_ms = std::atol(value("--settle"));
        else if (a == "--idle")
            o.idle_s = std::atof(value("--idle"));
        else if (a == "--start")
            o.start = value("--start");
        else if (a == "--run")
            o.run_s = std::atof(value("--run"));
        else if (a == "--keys")
            o.keys = std::atoi(value("--keys"));
        else if (a == "--long")
            o.long_n = std::atoi(value("--long"));
        else if (a == "--grid")
            o.grid = parse_rect(value("--grid"));
        else if (a == "--cell")
            o.cell = parse_rect(value("--cell"));
        else if (a == "--start-at")
            o.start_at = parse_point(value("--start-at"));
        else if (a == "--long-at")
            o.long_at = parse_point(value("--long-at"));
        else if (a == "--shot")
            o.shot = value("--shot");
        else if (a == "--timeout")
            o.timeout_ms = std::atof(value("--timeout"));
        else
            fail("unknown option " + a + " (see the comment at the top of bench/observer.cpp)");
    }
    if (o.command.empty())
        fail("no program given after --");
    o.command.push_back(nullptr);
    return o;
}

int x_errors = 0;
int on_x_error(Display*, XErrorEvent*)
{
    ++x_errors;
    return 0;
}

// ---- the process, read from /proc ----

struct ThreadSample {
    std::string comm;
    long vcsw { 0 }, nvcsw { 0 };
    double cpu_ms { 0 }; // schedstat: nanosecond run time
};

struct Sample {
    double at_ms { 0 };
    double ticks_ms { 0 }; // utime + stime of the whole process, in clock ticks
    std::map<int, ThreadSample> threads;
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

long status_field(const std::string& status, const std::string& name)
{
    const auto at = status.find(name + ":");
    if (at == std::string::npos)
        return -1;
    return std::atol(status.c_str() + at + name.size() + 1);
}

Sample sample(pid_t pid)
{
    Sample s;
    s.at_ms = now_ms();
    const std::string base = "/proc/" + std::to_string(pid);
    {
        const std::string stat = read_text(base + "/stat");
        const auto close = stat.rfind(')');
        if (close != std::string::npos) {
            std::istringstream in(stat.substr(close + 2));
            std::string field;
            unsigned long long utime = 0, stime = 0;
            // Fields 3 to 13, then utime (14) and stime (15).
            for (int k = 3; k <= 13; ++k)
                in >> field;
            in >> utime >> stime;
            s.ticks_ms = static_cast<double>(utime + stime) * 1000.0
                / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    DIR* dir = opendir((base + "/task").c_str());
    if (!dir)
        return s;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const int tid = std::atoi(e->d_name);
        const std::string tbase = base + "/task/" + e->d_name;
        ThreadSample t;
        t.comm = read_text(tbase + "/comm");
        while (!t.comm.empty() && (t.comm.back() == '\n' || t.comm.back() == ' '))
            t.comm.pop_back();
        for (char& c : t.comm)
            if (c == ' ')
                c = '_';
        const std::string status = read_text(tbase + "/status");
        t.vcsw = status_field(status, "voluntary_ctxt_switches");
        t.nvcsw = status_field(status, "nonvoluntary_ctxt_switches");
        const std::string sched = read_text(tbase + "/schedstat");
        t.cpu_ms = static_cast<double>(std::atoll(sched.c_str())) / 1e6;
        s.threads[tid] = t;
    }
    closedir(dir);
    return s;
}

// Prints the difference between two samples under the prefix ("idle", "run").
void report_window(pid_t pid, const std::string& prefix, const Sample& a, const Sample& b)
{
    const double seconds = (b.at_ms - a.at_ms) / 1000.0;
    long vcsw = 0, nvcsw = 0, vcsw_main = 0;
    double cpu = 0;
    for (const auto& [tid, tb] : b.threads) {
        const auto it = a.threads.find(tid);
        const ThreadSample ta = it == a.threads.end() ? ThreadSample {} : it->second;
        const long dv = tb.vcsw - ta.vcsw;
        const long dn = tb.nvcsw - ta.nvcsw;
        const double dc = tb.cpu_ms - ta.cpu_ms;
        vcsw += dv;
        nvcsw += dn;
        cpu += dc;
        if (tid == pid)
            vcsw_main = dv;
        std::printf("%s_thread %s:%d vcsw=%ld nvcsw=%ld cpu_ms=%.3f\n", prefix.c_str(),
            tb.comm.c_str(), tid, dv, dn, dc);
    }
    std::printf("%s_s %.3f\n", prefix.c_str(), seconds);
    std::printf("%s_cpu_ms %.3f\n", prefix.c_str(), cpu);
    std::printf("%s_ticks_ms %.1f\n", prefix.c_str(), b.ticks_ms - a.ticks_ms);
    std::printf("%s_vcsw %ld\n", prefix.c_str(), vcsw);
    std::printf("%s_vcsw_main %ld\n", prefix.c_str(), vcsw_main);
    std::printf("%s_nvcsw %ld\n", prefix.c_str(), nvcsw);
    std::printf("%s_wakeups_per_s %.3f\n", prefix.c_str(), static_cast<double>(vcsw) / seconds);
    std::printf("%s_threads %zu\n", prefix.c_str(), b.threads.size());
    std::fflush(stdout);
}

// ---- the window, read from the X server ----

class Watcher {
public:
    Watcher(Display* dpy, const Options& o)
        : m_dpy(dpy)
        , m_o(o)
    {
    }

    Window window { 0 };
    std::set<Window> exposed;

    // Handles the events that are queued, without waiting.
    void drain()
    {
        while (XPending(m_dpy)) {
            XEvent ev;
            XNextEvent(m_dpy, &ev);
            handle(ev);
        }
    }

    // Waits up to `ms` for X events, handling them.
    void wait(double ms)
    {
        const double until = now_ms() + ms;
        for (;;) {
            drain();
            const double left = until - now_ms();
            if (left <= 0)
                return;
            if (left < 1.0) {
                sleep_ms(left);
                continue;
            }
            pollfd p { ConnectionNumber(m_dpy), POLLIN, 0 };
            poll(&p, 1, static_cast<int>(left));
        }
    }

    double map_ms { -1 }, expose_ms { -1 };

    // The raw pixels of a rectangle of the window; empty if it cannot be read.
    std::vector<std::uint32_t> grab(Rect r)
    {
        if (r.w <= 0 || r.h <= 0) {
            XWindowAttributes wa;
            XGetWindowAttributes(m_dpy, window, &wa);
            r = { 0, 0, wa.width, wa.height };
        }
        const int errors = x_errors;
        XImage* img = XGetImage(m_dpy, window, r.x, r.y, static_cast<unsigned>(r.w),
            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> px;
        if (!img || x_errors != errors)
            return px;
        px.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
        for (int y = 0; y < r.h; ++y) {
            if (img->bits_per_pixel == 32) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    img->data + static_cast<std::ptrdiff_t>(y) * img->bytes_per_line);
                for (int x = 0; x < r.w; ++x)
                    px.push_back(row[x] & 0xffffffu);
            } else {
                for (int x = 0; x < r.w; ++x)
                    px.push_back(static_cast<std::uint32_t>(XGetPixel(img, x, y)) & 0xffffffu);
            }
        }
        XDestroyImage(img);
        return px;
    }

    bool painted(const std::vector<std::uint32_t>& px) const
    {
        if (px.empty())
            return false;
        if (m_o.painted.rfind("has:", 0) == 0) {
            const auto want = static_cast<std::uint32_t>(std::strtoul(m_o.painted.c_str() + 4, nullptr, 16));
            for (std::uint32_t p : px)
                if (p == want)
                    return true;
            return false;
        }
        for (std::uint32_t p : px)
            if (p != px.front())
                return true;
        return false;
    }

    // Polls `r` until its pixels differ from `before`; the time of the first difference, or a
    // negative number at the timeout.
    double until_changed(Rect r, const std::vector<std::uint32_t>& before, double since)
    {
        const double limit = since + m_o.timeout_ms;
        for (;;) {
            drain();
            const std::vector<std::uint32_t> px = grab(r);
            const double t = now_ms();
            if (!px.empty() && px != before)
                return t;
            if (t > limit)
                return -1;
            sleep_ms(static_cast<double>(m_o.poll_us) / 1000.0);
        }
    }

    // Polls `r` from `first_change` on until it stays the same for `quiet_ms`; the time of its
    // last change.
    double until_quiet(Rect r, double first_change, double quiet_ms)
    {
        std::vector<std::uint32_t> last = grab(r);
        double last_change = first_change;
        const double limit = first_change + m_o.timeout_ms;
        for (;;) {
            drain();
            std::vector<std::uint32_t> px = grab(r);
            const double t = now_ms();
            if (px != last) {
                last_change = t;
                last = std::move(px);
            }
            if (t - last_change >= quiet_ms || t > limit)
                return last_change;
            sleep_ms(static_cast<double>(m_o.poll_us) / 1000.0);
        }
    }

    Point to_root(Point p)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(m_dpy, window, DefaultRootWindow(m_dpy), p.x, p.y, &rx, &ry, &child);
        return { rx, ry };
    }

    // Sends a click (press and release of button 1) at `p`; returns the time of the release.
    double click(Point p)
    {
        const Point r = to_root(p);
        XTestFakeMotionEvent(m_dpy, DefaultScreen(m_dpy), r.x, r.y, CurrentTime);
        XFlush(m_dpy);
        sleep_ms(20);
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XFlush(m_dpy);
        sleep_ms(20);
        const double t = now_ms();
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
        XFlush(m_dpy);
        return t;
    }

    // Sends a key press and its release at once; returns the time of the press. (A delay on
    // the release would stall this client's own requests, the polling, in the server.)
    double key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, sym);
        const double t = now_ms();
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        XFlush(m_dpy);
        return t;
    }

    void write_shot(const std::string& path)
    {
        XWindowAttributes wa;
        XGetWindowAttributes(m_dpy, window, &wa);
        const std::vector<std::uint32_t> px = grab({ 0, 0, wa.width, wa.height });
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6\n%d %d\n255\n", wa.width, wa.height);
        for (std::uint32_t p : px) {
            const unsigned char rgb[3] = { static_cast<unsigned char>(p >> 16),
                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p) };
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    double t0 { 0 };

private:
    void handle(const XEvent& ev)
    {
        const Window root = DefaultRootWindow(m_dpy);
        switch (ev.type) {
        case CreateNotify:
            if (ev.xcreatewindow.parent == root)
                XSelectInput(m_dpy, ev.xcreatewindow.window, ExposureMask | StructureNotifyMask);
            break;
        case MapNotify:
            if (ev.xmap.event == root && !ev.xmap.override_redirect && window == 0) {
                window = ev.xmap.window;
                map_ms = now_ms() - t0;
                if (exposed.count(window) && expose_ms < 0)
                    expose_ms = map_ms;
            }
            break;
        case Expose:
            if (!exposed.count(ev.xexpose.window)) {
                exposed.insert(ev.xexpose.window);
                if (ev.xexpose.window == window && expose_ms < 0)
                    expose_ms = now_ms() - t0;
            }
            break;
        default:
            break;
        }
    }

    Display* m_dpy;
    const Options& m_o;
};

pid_t child = 0;

void end_child()
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            child = 0;
            return;
        }
        sleep_ms(10);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = 0;
}

[[noreturn]] void fail_with_child(const std::string& what)
{
    end_child();
    fail(what);
}

bool child_alive()
{
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
        child = 0;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        fail("cannot open the display (DISPLAY unset?)");
    XSetErrorHandler(on_x_error);
    int ev_base = 0, err_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &ev_base, &err_base, &major, &minor))
        fail("the X server lacks the XTest extension");
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    Watcher w(dpy, o);

    // 1. Start-up: exec to map, first expose and first paint of the probe.
    w.t0 = now_ms();
    child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        execvp(o.command[0], o.command.data());
        std::perror("exec");
        _exit(127);
    }
    std::printf("pid %d\n", child);
    double paint_ms = -1;
    for (;;) {
        if (w.window == 0) {
            w.wait(5);
        } else {
            w.drain();
            if (w.painted(w.grab(o.probe))) {
                paint_ms = now_ms() - w.t0;
                break;
            }
            sleep_ms(static_cast<double>(o.poll_us) / 1000.0);
        }
        if (!child_alive())
            fail("the program ended before its window was painted");
        if (now_ms() - w.t0 > o.timeout_ms)
            fail_with_child("no painted window within the timeout");
    }
    w.drain();
    std::printf("map_ms %.3f\n", w.map_ms);
    std::printf("expose_ms %.3f\n", w.expose_ms);
    std::printf("paint_ms %.3f\n", paint_ms);
    std::fflush(stdout);

    // 2. Memory once the window is shown.
    w.wait(static_cast<double>(o.settle_ms));
    {
        const std::string status = read_text("/proc/" + std::to_string(child) + "/status");
        std::printf("vmhwm_kb %ld\n", status_field(status, "VmHWM"));
        std::printf("vmrss_kb %ld\n", status_field(status, "VmRSS"));
    }
    if (!o.shot.empty())
        w.write_shot(o.shot);

    // 3. Idle: nothing is sent to the window while it is measured.
    if (o.idle_s > 0) {
        const Sample a = sample(child);
        w.wait(o.idle_s * 1000.0);
        const Sample b = sample(child);
        report_window(child, "idle", a, b);
    }

    // The keyboard focus goes to the window, as a window manager would give it.
    if (!o.start.empty() || o.keys > 0 || o.long_n > 0) {
        XSetInputFocus(dpy, w.window, RevertToPointerRoot, CurrentTime);
        XSync(dpy, False);
        w.wait(300);
    }

    // 4. The drill starts (Return to the focused Start button, or a click on it).
    if (!o.start.empty()) {
        const std::vector<std::uint32_t> before = w.grab(o.grid);
        const double t = o.start == "click" ? w.click(o.start_at)
            : o.start == "space"          ? w.key(XK_space)
                                          : w.key(XK_Return);
        const double changed = w.until_changed(o.grid, before, t);
        if (changed < 0)
            fail_with_child("the sheet did not change after Start");
        const double quiet = w.until_quiet(o.grid, changed, 200);
        std::printf("start_first_ms %.3f\n", changed - t);
        std::printf("start_last_ms %.3f\n", quiet - t);
        std::fflush(stdout);
        w.wait(300);
    }

    // 5. The running clock: nothing else is sent meanwhile.
    if (o.run_s > 0) {
        const Sample a = sample(child);
        w.wait(o.run_s * 1000.0);
        const Sample b = sample(child);
        report_window(child, "run", a, b);
    }

    // 6. Key to cell: a digit, then Backspace, each timed to the change of the current cell.
    for (int i = 0; i < o.keys; ++i) {
        for (KeySym sym : { static_cast<KeySym>(XK_7), static_cast<KeySym>(XK_BackSpace) }) {
            const std::vector<std::uint32_t> before = w.grab(o.cell);
            const double t = w.key(sym);
            const double changed = w.until_changed(o.cell, before, t);
            if (changed < 0)
                std::printf("key_timeout 1\n");
            else
                std::printf("key_ms %.3f\n", changed - t);
            std::fflush(stdout);
            w.wait(40 + (i * 17) % 50); // off any fixed phase
        }
    }

    // 7. "Long", then Start: the sheet wiped, the digits drawn, the headers written.
    if (o.long_n > 0) {
        std::vector<std::uint32_t> before = w.grab(o.grid);
        double t = w.click(o.long_at);
        double changed = w.until_changed(o.grid, before, t);
        if (changed >= 0) {
            const double quiet = w.until_quiet(o.grid, changed, 200);
            std::printf("layout_long_ms %.3f\n", quiet - t);
        }
        w.wait(200);
        for (int i = 0; i < o.long_n; ++i) {
            before = w.grab(o.grid);
            t = w.click(o.start_at);
            changed = w.until_changed(o.grid, before, t);
            if (changed < 0) {
                std::printf("long_timeout 1\n");
                continue;
            }
            const double quiet = w.until_quiet(o.grid, changed, 150);
            std::printf("long_first_ms %.3f\n", changed - t);
            std::printf("long_last_ms %.3f\n", quiet - t);
            std::fflush(stdout);
            w.wait(100 + (i * 23) % 60);
        }
    }

    if (x_errors)
        std::printf("x_errors %d\n", x_errors);
    if (!child_alive())
        std::printf("ended_early 1\n");
    end_child();
    std::fflush(stdout);
    XCloseDisplay(dpy);
    return 0;
}
