/* The KDE checks' own pointer and keyboard: KWin's fake input (the protocol
 * KWin gives only to a program whose menu entry names it in
 * X-KDE-Wayland-Interfaces). Reads one command a line on standard input and
 * answers "ok" once KWin has handled it (a round trip), or "error ...":
 *   move X Y          the pointer to X,Y of the desktop (logical points)
 *   key CODE 1|0      an evdev key code pressed or let go
 *   button CODE 1|0   an evdev button code pressed or let go
 * Exits at the end of its input, or with status 1 when KWin does not offer
 * the protocol. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static int carryOut(const char* line) {
    double x, y;
    unsigned code, state;
    if (sscanf(line, "move %lf %lf", &x, &y) == 2)
        org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x),
                                                        wl_fixed_from_double(y));
    else if (sscanf(line, "key %u %u", &code, &state) == 2)
        org_kde_kwin_fake_input_keyboard_key(input, code, state);
    else if (sscanf(line, "button %u %u", &code, &state) == 2)
        org_kde_kwin_fake_input_button(input, code, state);
    else
        return 0;
    return 1;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!input) {
        fprintf(stderr, "kwin_input: KWin offers no fake input to this program\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "Huetap tests", "the checks' pointer and keys");
    char line[256];
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        if (!carryOut(line)) {
            printf("error: not a command: %s", line);
            continue;
        }
        puts(wl_display_roundtrip(display) < 0 ? "error: KWin went away" : "ok");
    }
    wl_display_disconnect(display);
    return 0;
}
