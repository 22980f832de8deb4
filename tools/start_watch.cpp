// Times a program's start on the X display: starts the command, then reports after how many
// milliseconds its first window was mapped and after how many that window first showed a
// drawing (pixels that are not all alike), and how much CPU time (all its threads) and how
// many page faults the program had spent by then: those two do not grow with the machine's
// load, as the times do. For the measuring scripts; the display should show nothing else
// that maps windows meanwhile.
//
// Usage: start-watch [--timeout SECONDS] COMMAND [ARGUMENTS...]
// Prints "mapped MS first-pixels MS pid PID cpu-ms MS faults N" and leaves the program running.

#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often the window's picture is read once it is mapped.
constexpr int pollMs = 10;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template<typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Whether the window's picture shows a drawing: pixels that are not all alike. What a
// window holds before its program first paints it is undefined, and the X server fills it
// evenly (Xvfb with 0x80 in every byte), which is no drawing.
std::optional<bool> showsPixels(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0U),
        nullptr));
    if (!image)
        return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    // Pixels are compared whole: 4 bytes each at the depths a window has here.
    constexpr int pixelBytes = 4;
    for (int i = pixelBytes; i + pixelBytes <= length; i += pixelBytes) {
        if (std::memcmp(data + i, data, pixelBytes) != 0)
            return true;
    }
    return false;
}

// What a process has spent so far: CPU time on all its threads, from the scheduler's own
// count (/proc/PID/task/TID/schedstat, nanoseconds, unlike the 10 ms ticks of
// /proc/PID/stat), and page faults, minor and major (/proc/PID/stat counts its threads').
struct Spent {
    double cpuMs = -1;
    long faults = -1;
};

Spent spentBy(pid_t pid)
{
    Spent spent;
    const std::string folder = "/proc/" + std::to_string(pid);
    if (DIR* tasks = opendir((folder + "/task").c_str())) {
        spent.cpuMs = 0;
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            std::ifstream schedstat(folder + "/task/" + task->d_name + "/schedstat");
            double ns = 0;
            if (schedstat >> ns)
                spent.cpuMs += ns / 1e6;
        }
        closedir(tasks);
    }
    std::ifstream statFile(folder + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces, from the state (field 3) on.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return spent;
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    long minor = -1;
    long major = -1;
    for (int number = 3; number <= 12 && fields >> field; ++number) {
        if (number == 10)
            minor = std::atol(field.c_str());
        else if (number == 12)
            major = std::atol(field.c_str());
    }
    if (minor >= 0 && major >= 0)
        spent.faults = minor + major;
    return spent;
}

}

int main(int argc, char** argv)
{
    double timeoutS = 30;
    int first = 1;
    if (argc > 2 && std::string_view(argv[1]) == "--timeout") {
        timeoutS = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: start-watch [--timeout SECONDS] COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "start-watch: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The program outlives this watch: its output must not hold the reader of our report
        // open until it ends.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[first], argv + first);
        std::perror("start-watch: exec");
        _exit(127);
    }

    std::optional<xcb_window_t> mapped;
    double mappedMs = -1;
    while (!mapped && msSince(start) < timeoutS * 1000) {
        const Reply<xcb_generic_event_t> event(xcb_poll_for_event(connection));
        if (!event) {
            if (xcb_connection_has_error(connection))
                return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            mapped = notify->window;
            mappedMs = msSince(start);
        }
    }
    double pixelsMs = -1;
    Spent spent;
    while (mapped && msSince(start) < timeoutS * 1000) {
        if (const std::optional<bool> shows = showsPixels(connection, *mapped); shows && *shows) {
            pixelsMs = msSince(start);
            spent = spentBy(child);
            break;
        }
        // A whole-screen window's picture is megabytes: asked for more often, the X server
        // would be busy sending it rather than serving the program being timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    std::printf("mapped %.0f first-pixels %.0f pid %d cpu-ms %.1f faults %ld\n", mappedMs, pixelsMs,
        static_cast<int>(child), spent.cpuMs, spent.faults);
    std::fflush(stdout);
    xcb_disconnect(connection);
    return mapped ? 0 : 1;
}
