// Start-up as the X server sees it: starts a program, and times from the exec to the
// MapNotify of its first window that is mapped and to the first drawing in that window
// (a Damage event), both from X events, not by polling. Then, a fixed time after the
// map, the program's own peak and current resident memory, and it is ended.
//   startup_probe SECONDS_AFTER_MAP PROGRAM [ARG...]
// prints "map_ms paint_ms peak_kib resident_kib".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

double NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long StatusKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return -1;
}

[[noreturn]] void Fail(const char* why, pid_t child) {
    std::fprintf(stderr, "startup_probe: %s\n", why);
    if (child > 0) kill(child, SIGKILL);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe SECONDS_AFTER_MAP PROGRAM [ARG...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) Fail("no X display", 0);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) Fail("the X server has no Damage extension", 0);
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // the mask is in place

    const double start = NowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) Fail("no fork", 0);

    // Each new top-level window is watched from its creation, before it can be drawn:
    // its own MapNotify whoever its parent becomes, and every drawing into it.
    std::set<xcb_window_t> watched;
    xcb_window_t shown = XCB_WINDOW_NONE;
    double mapMs = -1, paintMs = -1;
    while (paintMs < 0) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(x), &std::free);
        if (!event) {
            if (xcb_connection_has_error(x)) Fail("the X connection broke", child);
            if (waitpid(child, nullptr, WNOHANG) == child) Fail("the program ended", 0);
            if (NowMs() - start > 20000) Fail("no window drawn within 20 s", child);
            pollfd in = {xcb_get_file_descriptor(x), POLLIN, 0};
            poll(&in, 1, 100);
            continue;
        }
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
            if (created->parent != root || created->override_redirect) continue;
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &mask);
            xcb_damage_create(x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x);
            watched.insert(created->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (shown == XCB_WINDOW_NONE && watched.count(mapped->window)) {
                shown = mapped->window;
                mapMs = NowMs() - start;
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            if (drawn->drawable == shown) paintMs = NowMs() - start;
        }
    }

    const double until = start + mapMs + settle * 1000;
    while (NowMs() < until) usleep(10000);
    const long peak = StatusKiB(child, "VmHWM:");
    const long resident = StatusKiB(child, "VmRSS:");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    std::printf("%.2f %.2f %ld %ld\n", mapMs, paintMs, peak, resident);
    return 0;
}
