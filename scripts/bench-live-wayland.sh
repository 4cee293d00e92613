#!/usr/bin/env bash
# Live measurement on Wayland, run by hand (not by CI): the wlroots desktop's
# colour tick (whole-screen search, colour absent) on a private headless
# sway, 1920x1080 at scale 1 and then at scale 2 with the screen still, then
# with a window whose every frame differs (tests/wayland's wl_test_client),
# at a 100 ms interval for SECONDS (default 60) each. Prints the ticks per second, the tick's median
# and longest wall time, the first tick, and the CPU of the ticking process
# and of sway.
#   scripts/bench-live-wayland.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-bench}
if [ "$build" = build-bench ]; then
    scripts/setup.sh bench >/dev/null
fi
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
tick=$build/bench/wayland_tick_live
client=$PWD/build/tests/wayland/wl_test_client # scripts/setup.sh test builds it
[ -x "$tick" ] || { echo "bench-live-wayland: $tick is missing" >&2; exit 2; }
export LIVE_SECONDS=$seconds LIVE_TICK=$tick LIVE_CLIENT=$client
exec tests/wayland/with-sway.sh bash -c '
    sway_pid=$(basename "$SWAYSOCK" .sock) # sway-ipc.UID.PID
    sway_pid=${sway_pid##*.}
    cpu() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }
    hz=$(getconf CLK_TCK)
    measure() {
        local s0 s1 line
        s0=$(cpu "$sway_pid")
        line=$("$LIVE_TICK" "$LIVE_SECONDS" 100)
        s1=$(cpu "$sway_pid")
        echo "$1: $line  sway CPU $(awk -v d=$((s1 - s0)) -v hz="$hz" -v s="$LIVE_SECONDS" \
            "BEGIN { printf \"%.1f %%\", 100 * d / hz / s }")"
    }
    for scale in 1 2; do
        swaymsg -q output HEADLESS-1 scale "$scale"
        sleep 1
        measure "still, scale $scale"
    done
    swaymsg -q output HEADLESS-1 scale 1
    "$LIVE_CLIENT" --animate --fill 204060 >/dev/null &
    client_pid=$!
    sleep 2
    measure "changing, scale 1"
    kill "$client_pid"
'
