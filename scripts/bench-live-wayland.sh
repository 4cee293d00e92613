#!/usr/bin/env bash
# Live measurement on Wayland, run by hand (not by CI): the wlroots desktop's
# colour tick (whole-screen search, colour absent) on a private headless
# sway, 1920x1080 at scale 1 and then at scale 2, at a 100 ms interval for
# SECONDS (default 60) each. Prints the ticks per second, the tick's median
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
tick=$PWD/$build/bench/wayland_tick_live
[ -x "$tick" ] || { echo "bench-live-wayland: $tick is missing" >&2; exit 2; }
export LIVE_SECONDS=$seconds LIVE_TICK=$tick
exec tests/wayland/with-sway.sh bash -c '
    sway_pid=$(basename "$SWAYSOCK" .sock) # sway-ipc.UID.PID
    sway_pid=${sway_pid##*.}
    cpu() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }
    hz=$(getconf CLK_TCK)
    for scale in 1 2; do
        swaymsg -q output HEADLESS-1 scale "$scale"
        sleep 1
        s0=$(cpu "$sway_pid")
        line=$("$LIVE_TICK" "$LIVE_SECONDS" 100)
        s1=$(cpu "$sway_pid")
        echo "scale $scale: $line  sway CPU $(awk -v d=$((s1 - s0)) -v hz="$hz" -v s="$LIVE_SECONDS" \
            "BEGIN { printf \"%.1f %%\", 100 * d / hz / s }")"
    done
'
