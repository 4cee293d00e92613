#!/usr/bin/env bash
# Live measurement on GNOME, run by hand (not by CI): the portal desktop's
# colour tick (whole-screen search, colour absent) on a private headless
# GNOME (scripts/lib/gnome-session.sh, the consent answered through AT-SPI),
# every 100 ms for SECONDS (default 60) from the grant on, measured by
# bench/PortalTickLive.cpp in its own process: one 1920x1080 monitor with a
# still full-screen window, the same with a window whose every frame differs
# (wl_test_client --animate), and a still 2560x1440 monitor at scale 2
# (1280x720 logical pixels, searched at its device pixels); each in a session
# of its own. Prints for each the ticks per second, the tick's median and
# longest wall time, the first tick (from the grant, with the wait for the
# first pictures), the ticking process' CPU and memory, and mutter's and
# PipeWire's CPU over the same time. The ticking process runs on the CPUs
# LIVE_CPUS (default 10,11), mutter on LIVE_MUTTER_CPUS (default 12,13).
#   scripts/bench-live-portal.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
[ -n "${GNOME_PORTAL_STAGE:-}" ] || cd "$(dirname "$0")/.."
. "${GNOME_PORTAL_WORK:-scripts/lib}/gnome-session.sh"
if [ "$gnome_stage" = outer ] && [ -z "${LIVE_CASE:-}" ]; then
    seconds=${1:-60}
    build=${2:-build-bench}
    . scripts/lib/packages.sh
    ensure_packages "${gnome_session_packages[@]}"
    [ "$build" != build-bench ] || scripts/setup.sh bench >/dev/null
    cmake --build build --target wl_test_client >/dev/null # scripts/setup.sh test made build/
    [ -x "$build/bench/portal_tick_live" ] || { echo "bench-live-portal: no $build/bench/portal_tick_live" >&2; exit 2; }
    export LIVE_SECONDS=$seconds LIVE_BUILD=$build
    export LIVE_CPUS=${LIVE_CPUS:-10,11} GNOME_PORTAL_MUTTER_CPUS=${LIVE_MUTTER_CPUS:-12,13}
    LIVE_CASE="still, 1920x1080" bash "$0"
    LIVE_CASE="changing at every frame, 1920x1080" LIVE_ANIMATE=1 bash "$0"
    LIVE_CASE="still, 2560x1440 at scale 2" GNOME_PORTAL_MONITORS=2560x1440 GNOME_PORTAL_SCALE=2 \
        bash "$0"
    echo "bench-live-portal: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-), $(nproc) CPUs;" \
        "load average $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi
if [ "$gnome_stage" = outer ]; then
    gnome_session_enter "$LIVE_BUILD/bench/portal_tick_live" build/tests/wayland/wl_test_client \
        tests/portal/answer_consent.py tests/portal/atspi.py tests/portal/scale_monitor.py
fi

# ---- inside the private session
gnome_session_start
animate=()
[ -z "${LIVE_ANIMATE:-}" ] || animate=(--animate)
"$work/wl_test_client" --fill 204060 "${animate[@]}" >"$work/client.log" 2>&1 & pids+=($!)
waitfor 200 grep -q "^ready" "$work/client.log" || { echo "the client did not show"; exit 1; }
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; } # clock ticks of user + system time
/usr/bin/python3 "$work/answer_consent.py" 60 >"$work/answer.log" 2>&1 & pids+=($!)
taskset -c "$LIVE_CPUS" "$work/portal_tick_live" "$LIVE_SECONDS" 100 >"$work/tick.log" 2>&1 &
tick=$!
pids+=($tick)
waitfor 600 grep -q "^ticking" "$work/tick.log" || { echo "no grant"; exit 1; }
m0=$(cpu "$mutter_pid") p0=$(cpu "$pipewire_pid") t0=$(date +%s.%N)
wait $tick || { echo "the ticks failed"; exit 1; }
m1=$(cpu "$mutter_pid") p1=$(cpu "$pipewire_pid") t1=$(date +%s.%N)
rc=0
awk -v w="$LIVE_CASE" -v line="$(tail -n 1 "$work/tick.log")" -v hz="$(getconf CLK_TCK)" \
    -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v m=$((m1 - m0)) \
    -v p=$((p1 - p0)) 'BEGIN {
    printf "%s: %s  mutter CPU %.1f %%  PipeWire CPU %.1f %%\n", w, line, 100 * m / hz / s,
        100 * p / hz / s }'
