#!/usr/bin/env bash
# Live measurement, run by hand (not by CI): the real program on a private
# 1920x1080 Xvfb with a white root window, first running at a 100 ms interval
# with its colour (black) absent, then with the colour pick-up on. For each,
# over SECONDS (default 60) it prints the program's and the X server's CPU
# (from /proc), the program's RSS and the ticks per second. Ticks are counted
# as screen grabs by a small preload library built here (each tick and each
# pick-up probe grabs the screen once).
#   scripts/bench-live.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh bench >/dev/null
program=$PWD/build-bench/src/huetap
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The grab counter: a word in a shared file, raised on every grab.
cat >"$work/count.c" <<'C'
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
static volatile uint64_t* counter;
static void count(void) {
    if (!counter) {
        int fd = open(getenv("LIVE_COUNTER"), O_RDWR);
        counter = mmap(0, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ++*counter;
}
Bool XShmGetImage(Display* d, Drawable w, XImage* i, int x, int y, unsigned long m) {
    static Bool (*real)(Display*, Drawable, XImage*, int, int, unsigned long);
    if (!real) real = dlsym(RTLD_NEXT, "XShmGetImage");
    count();
    return real(d, w, i, x, y, m);
}
XImage* XGetImage(Display* d, Drawable w, int x, int y, unsigned int wd, unsigned int h,
                  unsigned long m, int f) {
    static XImage* (*real)(Display*, Drawable, int, int, unsigned int, unsigned int,
                           unsigned long, int);
    if (!real) real = dlsym(RTLD_NEXT, "XGetImage");
    count();
    return real(d, w, x, y, wd, h, m, f);
}
C
cc -shared -fPIC -O2 -o "$work/count.so" "$work/count.c" -ldl
head -c 8 /dev/zero >"$work/counter"

fifo=$work/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -noreset -nolisten tcp -wr -screen 0 1920x1080x24 3>"$fifo" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
read -r -t 20 display <"$fifo" || { echo "bench-live: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb LIVE_COUNTER=$work/counter \
    LD_PRELOAD=$work/count.so DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$program" \
    >/dev/null 2>&1 &
app=$!
pids+=("$app")
window=$(xdotool search --sync --name '^Huetap 2\.6\.4$' | head -n 1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y of the window (no frames)

click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.2; }
box() { click "$1" "$2"; xdotool key End BackSpace BackSpace BackSpace BackSpace type "$3"; }
grabs() { od -An -t u8 "$work/counter" | tr -d ' '; }
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; } # clock ticks of user + system time
rss() { awk '/^VmRSS/ {print $2 / 1024}' "/proc/$1/status"; }

measure() {
    local what=$1 g0 a0 x0 g1 a1 x1 hz
    hz=$(getconf CLK_TCK)
    g0=$(grabs) a0=$(cpu "$app") x0=$(cpu "$xvfb")
    sleep "$seconds"
    g1=$(grabs) a1=$(cpu "$app") x1=$(cpu "$xvfb")
    awk -v w="$what" -v s="$seconds" -v hz="$hz" -v g=$((g1 - g0)) -v a=$((a1 - a0)) \
        -v x=$((x1 - x0)) -v r="$(rss "$app")" 'BEGIN {
        printf "%-22s ticks/s %7.1f  program CPU %5.1f %%  X server CPU %5.1f %%  RSS %5.1f MB\n",
            w, g / s, 100 * a / hz / s, 100 * x / hz / s, r }'
}

box 128 346 0 # seconds
box 178 346 1 # tenths: 100 ms
xdotool key ctrl+F2
sleep 2 # the wait phase of one second, then the first ticks
measure "run, colour absent"
xdotool key ctrl+F3
sleep 1
click 58 67 # the colour pick-up
xdotool mousemove 900 500
measure "colour pick-up"
xdotool key a
sleep 0.5
echo "bench-live: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-), $(nproc) CPUs;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
