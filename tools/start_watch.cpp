// Times a program's start on the X display: starts the command, then reports after how many
// milliseconds its first window was mapped and after how many that window first showed a
// drawing (pixels that are not all alike). For the measuring scripts; the display should
// show nothing else that maps windows meanwhile.
//
// Usage: start-watch [--timeout SECONDS] COMMAND [ARGUMENTS...]
// Prints "mapped MS first-pixels MS pid PID" and leaves the program running.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    while (mapped && msSince(start) < timeoutS * 1000) {
        if (const std::optional<bool> shows = showsPixels(connection, *mapped); shows && *shows) {
            pixelsMs = msSince(start);
            break;
        }
        // A whole-screen window's picture is megabytes: asked for more often, the X server
        // would be busy sending it rather than serving the program being timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    std::printf("mapped %.0f first-pixels %.0f pid %d\n", mappedMs, pixelsMs, static_cast<int>(child));
    std::fflush(stdout);
    xcb_disconnect(connection);
    return mapped ? 0 : 1;
}
