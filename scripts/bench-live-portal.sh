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
# longest wall time, the first search (from the grant, with the wait for the
# first pictures), the ticking process' CPU and memory, and mutter's and
# PipeWire's CPU over the same time. Then the real program (its consent
# answered the same way) on the still and the changing 1920x1080 screen: a
# run started over D-Bus (Run, colour absent, 100 ms), its CPU and memory and
# mutter's over SECONDS. The ticking process and the program run on the CPUs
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
    LIVE_CASE="the program, still, 1920x1080" LIVE_PROGRAM=1 bash "$0"
    LIVE_CASE="the program, changing at every frame, 1920x1080" LIVE_PROGRAM=1 LIVE_ANIMATE=1 \
        bash "$0"
    echo "bench-live-portal: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-), $(nproc) CPUs;" \
        "load average $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi
if [ "$gnome_stage" = outer ]; then
    gnome_session_enter "$LIVE_BUILD/bench/portal_tick_live" "$LIVE_BUILD/src/huetap" \
        build/tests/wayland/wl_test_client \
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
percent() { # CLOCK_TICKS FROM TO: the share of a core over the wall time
    awk -v d="$1" -v a="$2" -v b="$3" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.1f %%", 100 * d / hz / (b - a) }'
}

# The tick alone, from the grant on.
ticks() {
    taskset -c "$LIVE_CPUS" "$work/portal_tick_live" "$LIVE_SECONDS" 100 >"$work/tick.log" 2>&1 &
    local tick=$! m0 p0 t0 m1 p1 t1
    pids+=($tick)
    waitfor 600 grep -q "^ticking" "$work/tick.log" || { echo "no grant"; exit 1; }
    m0=$(cpu "$mutter_pid") p0=$(cpu "$pipewire_pid") t0=$(date +%s.%N)
    wait $tick || { echo "the ticks failed"; exit 1; }
    m1=$(cpu "$mutter_pid") p1=$(cpu "$pipewire_pid") t1=$(date +%s.%N)
    echo "$LIVE_CASE: $(tail -n 1 "$work/tick.log")  mutter CPU $(percent $((m1 - m0)) "$t0" "$t1")" \
         " PipeWire CPU $(percent $((p1 - p0)) "$t0" "$t1")"
}

# The program: a run over D-Bus once the screen is shared (FindColor
# answers), measured from two seconds after its start.
program() {
    local remote=(busctl --user call org.example.huetap /org/example/huetap org.example.huetap)
    local absent='$00010203' app a0 m0 t0 a1 m1 t1 rss
    taskset -c "$LIVE_CPUS" "$work/huetap" >"$work/huetap.log" 2>&1 &
    app=$!
    pids+=($app)
    waitfor 600 "${remote[@]}" FindColor 'a{sv}' 1 color s "$absent" || { echo "no grant"; exit 1; }
    "${remote[@]}" Run 'a{sv}' 3 target s color color s "$absent" interval_ms i 100 >/dev/null
    sleep 2
    [ "$(busctl --user get-property "${remote[@]:3}" Running)" = "b true" ] ||
        { echo "the run did not start"; exit 1; }
    a0=$(cpu "$app") m0=$(cpu "$mutter_pid") t0=$(date +%s.%N)
    sleep "$LIVE_SECONDS"
    a1=$(cpu "$app") m1=$(cpu "$mutter_pid") t1=$(date +%s.%N)
    rss=$(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$app/status")
    "${remote[@]}" Stop >/dev/null
    echo "$LIVE_CASE: program CPU $(percent $((a1 - a0)) "$t0" "$t1")  RSS $rss" \
         " mutter CPU $(percent $((m1 - m0)) "$t0" "$t1")"
}

if [ -n "${LIVE_PROGRAM:-}" ]; then program; else ticks; fi
rc=0
