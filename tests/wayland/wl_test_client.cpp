// A Wayland window of known pixels for the backend tests: fullscreen on one
// output, filled with one colour and optional squares; it prints "ready W H"
// once its first frame is shown and then logs the pointer events it receives
// ("enter X Y", "motion X Y", "button CODE STATE") on standard output.
//   wl_test_client [--output N | --tiled] [--hide-cursor] [--fill RRGGBB]
//                  [--square X Y W H RRGGBB]... [--animate] [--buffer-scale N]
// --animate: the fill changes at every frame, for as long as the client runs.
// --buffer-scale N: a buffer of N times the window's size (one pixel of it a
// device pixel on a monitor at scale N); the squares are in its pixels.
// SIGUSR1 hides the squares, or shows them again; the client says "hidden" or
// "shown" once that picture is committed.
// --tiled: an ordinary window, which floating windows can cover (a full
// screen one covers them).
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

struct Square {
    int x, y, w, h;
    uint32_t rgb;
};

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    std::vector<wl_output*> outputs;
    std::vector<std::pair<int, int>> modes; // each output's current mode
    wl_surface* surface = nullptr;
    int width = 0, height = 0;
    bool configured = false;
    // A configure was acknowledged: sway shows the window in its new state
    // only after a commit that follows the acknowledgement.
    bool mustCommit = false;
    int repaints = 0;             // commits still to make after the newest one shows
    wl_callback* frame = nullptr; // of the newest commit
    bool shown = false;
    uint32_t fill = 0x000000;
    bool tiled = false;
    bool animate = false;
    int bufferScale = 1;
    bool squaresHidden = false;
    bool sayToggle = false; // at the next commit
    std::vector<Square> squares;
};

int gToggle[2] = {-1, -1}; // a pipe: SIGUSR1's handler writes, the main loop reads

void say(const char* format, double a, double b) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

bool gHideCursor = false;

// --hide-cursor: headless sway draws its cursor into the very frames that
// screencopy hands out, where a pointer left on the known pixels hides them.
void onEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    if (gHideCursor)
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    say("enter %.0f %.0f\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void onLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void onMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    say("motion %.0f %.0f\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void onButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    say("button %.0f %.0f\n", button, state);
}
void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onFrame(void*, wl_pointer*) {}
void onAxisSource(void*, wl_pointer*, uint32_t) {}
void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
// Bound at version 5 at most: the later events never come. Filled by name
// so that the events newer libwaylands add stay null.
wl_pointer_listener pointerListener() {
    wl_pointer_listener l{};
    l.enter = onEnter;
    l.leave = onLeave;
    l.motion = onMotion;
    l.button = onButton;
    l.axis = onAxis;
    l.frame = onFrame;
    l.axis_source = onAxisSource;
    l.axis_stop = onAxisStop;
    l.axis_discrete = onAxisDiscrete;
    return l;
}
const wl_pointer_listener kPointer = pointerListener();

void onCapabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* c = static_cast<Client*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c->pointer) {
        c->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c->pointer, &kPointer, c);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && c->pointer) {
        wl_pointer_release(c->pointer);
        c->pointer = nullptr;
    }
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {onCapabilities, onSeatName};

void onPing(void*, xdg_wm_base* wm, uint32_t serial) {
    xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWm = {onPing};

void onGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t) {}
void onMode(void* data, wl_output* out, uint32_t flags, int32_t w, int32_t h, int32_t) {
    auto* c = static_cast<Client*>(data);
    for (size_t i = 0; i < c->outputs.size(); ++i)
        if (c->outputs[i] == out && (flags & WL_OUTPUT_MODE_CURRENT))
            c->modes[i] = {w, h};
}
const wl_output_listener kOutput = {.geometry = onGeometry,
                                    .mode = onMode,
                                    .done = nullptr,
                                    .scale = nullptr,
                                    .name = nullptr,
                                    .description = nullptr};

void onGlobal(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto* c = static_cast<Client*>(data);
    const std::string what(iface);
    if (what == wl_compositor_interface.name)
        c->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (what == wl_shm_interface.name)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (what == xdg_wm_base_interface.name) {
        c->wm = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wm, &kWm, c);
    } else if (what == wl_seat_interface.name && !c->seat) {
        c->seat = static_cast<wl_seat*>(
            wl_registry_bind(r, name, &wl_seat_interface, version < 5 ? version : 5));
        wl_seat_add_listener(c->seat, &kSeat, c);
    } else if (what == wl_output_interface.name) {
        auto* out = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 1));
        c->outputs.push_back(out);
        c->modes.emplace_back(0, 0);
        wl_output_add_listener(out, &kOutput, c);
    }
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {onGlobal, onGlobalRemove};

void onSurfaceConfigure(void* data, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    auto* c = static_cast<Client*>(data);
    c->configured = true;
    c->mustCommit = true;
    // Headless sway now and then leaves a window just mapped undrawn (its
    // output shows the background) until something damages it again: the
    // picture is committed anew for the next half second of frames.
    c->repaints = 30;
}
const xdg_surface_listener kXdgSurface = {onSurfaceConfigure};

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
    auto* c = static_cast<Client*>(data);
    if (w > 0 && h > 0) {
        c->width = w;
        c->height = h;
    }
}
void onClose(void*, xdg_toplevel*) {
    std::exit(0);
}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener kToplevel = {.configure = onToplevelConfigure,
                                         .close = onClose,
                                         .configure_bounds = nullptr,
                                         .wm_capabilities = nullptr};

// "ready" once the newest commit is on screen: sway may send a frame done
// for an earlier commit before the window is shown in its configured state.
void onFrameDone(void* data, wl_callback* cb, uint32_t) {
    auto* c = static_cast<Client*>(data);
    wl_callback_destroy(cb);
    if (cb != c->frame)
        return;
    c->frame = nullptr;
    if (c->mustCommit)
        return;
    if (!c->shown) {
        c->shown = true;
        say("ready %.0f %.0f\n", c->width, c->height);
    }
    if (c->repaints > 0 || c->animate) {
        c->repaints = c->repaints > 0 ? c->repaints - 1 : 0;
        c->fill ^= c->animate ? 0x000001u : 0;
        c->mustCommit = true;
    }
}
const wl_callback_listener kFrameDone = {onFrameDone};

wl_buffer* paint(Client& c) {
    const int width = c.width * c.bufferScale, height = c.height * c.bufferScale;
    const int stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * height;
    const int fd = memfd_create("wl_test_client", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* memory = ftruncate(fd, static_cast<off_t>(size)) == 0
                       ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* px = static_cast<uint32_t*>(memory);
    for (int i = 0; i < width * height; ++i)
        px[i] = 0xFF000000u | c.fill;
    for (const Square& s : c.squaresHidden ? std::vector<Square>{} : c.squares)
        for (int y = s.y; y < s.y + s.h && y < height; ++y)
            for (int x = s.x; x < s.x + s.w && x < width; ++x)
                px[y * width + x] = 0xFF000000u | s.rgb;
    munmap(memory, size); // the compositor maps the memory on its own
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void onRelease(void*, wl_buffer* buffer) {
    wl_buffer_destroy(buffer);
}
const wl_buffer_listener kBuffer = {onRelease};

// Paints a fresh buffer at the configured size and commits it with a frame
// callback (a buffer is the compositor's until it releases it); false when no
// buffer could be made.
bool commit(Client& c) {
    c.mustCommit = false;
    wl_buffer* buffer = paint(c);
    if (!buffer)
        return false;
    wl_buffer_add_listener(buffer, &kBuffer, nullptr);
    wl_surface_set_buffer_scale(c.surface, c.bufferScale);
    wl_surface_attach(c.surface, buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, c.width, c.height);
    c.frame = wl_surface_frame(c.surface);
    wl_callback_add_listener(c.frame, &kFrameDone, &c);
    wl_surface_commit(c.surface);
    if (c.sayToggle)
        std::printf("%s\n", c.squaresHidden ? "hidden" : "shown");
    c.sayToggle = false;
    std::fflush(stdout);
    return true;
}

bool parse(Client& c, int argc, char** argv, size_t& outputIndex) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--output" && i + 1 < argc)
            outputIndex = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--tiled")
            c.tiled = true;
        else if (a == "--animate")
            c.animate = true;
        else if (a == "--buffer-scale" && i + 1 < argc)
            c.bufferScale = std::max(1, std::atoi(argv[++i]));
        else if (a == "--hide-cursor")
            gHideCursor = true;
        else if (a == "--fill" && i + 1 < argc)
            c.fill = std::strtoul(argv[++i], nullptr, 16);
        else if (a == "--square" && i + 5 < argc) {
            Square s{};
            s.x = std::atoi(argv[++i]);
            s.y = std::atoi(argv[++i]);
            s.w = std::atoi(argv[++i]);
            s.h = std::atoi(argv[++i]);
            s.rgb = std::strtoul(argv[++i], nullptr, 16);
            c.squares.push_back(s);
        } else
            return false;
    }
    return true;
}

void onToggle(int) {
    const char one = 1;
    (void)!write(gToggle[1], &one, 1);
}

// Toggles asked by SIGUSR1: the next commit has the squares hidden or shown.
void takeToggles(Client& c) {
    char bytes[16];
    const ssize_t n = read(gToggle[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
        c.squaresHidden = !c.squaresHidden;
    if (n > 0) {
        c.mustCommit = true;
        c.sayToggle = true;
    }
}

// Waits for the compositor or a toggle; false when the display went away.
bool dispatch(wl_display* display, Client& c) {
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {gToggle[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
        wl_display_cancel_read(display);
        return errno == EINTR;
    }
    if (fds[0].revents & POLLIN) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else
        wl_display_cancel_read(display);
    if (fds[1].revents & POLLIN)
        takeToggles(c);
    return wl_display_dispatch_pending(display) >= 0;
}

} // namespace

int main(int argc, char** argv) {
    Client c;
    size_t outputIndex = 0;
    if (!parse(c, argc, argv, outputIndex)) {
        std::fprintf(stderr, "usage: wl_test_client [--output N] [--fill RRGGBB] "
                             "[--square X Y W H RRGGBB]... [--tiled] [--hide-cursor]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl_test_client: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &c);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display); // the outputs' modes
    if (!c.compositor || !c.shm || !c.wm || outputIndex >= c.outputs.size()) {
        std::fprintf(stderr, "wl_test_client: missing globals or output\n");
        return 1;
    }
    c.surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* xs = xdg_wm_base_get_xdg_surface(c.wm, c.surface);
    xdg_surface_add_listener(xs, &kXdgSurface, &c);
    xdg_toplevel* top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &kToplevel, &c);
    if (!c.tiled)
        xdg_toplevel_set_fullscreen(top, c.outputs[outputIndex]);
    wl_surface_commit(c.surface);
    while (!c.configured)
        if (wl_display_dispatch(display) < 0)
            return 1;
    if (c.width == 0) { // the compositor leaves the size to us until mapped
        c.width = c.modes[outputIndex].first;
        c.height = c.modes[outputIndex].second;
    }
    if (pipe2(gToggle, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onToggle;
    sigaction(SIGUSR1, &sa, nullptr);
    do {
        if (c.mustCommit && !commit(c))
            return 1;
    } while (dispatch(display, c));
    return 0;
}
