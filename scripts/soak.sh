#!/usr/bin/env bash
# Soak run, by hand: the real program on a private Xvfb with openbox, clicking
# every 100 ms on a square whose colour shows and hides every few seconds.
# Counts clicks received against clicks expected, stray clicks (on the square
# while hidden, beyond the one tick in flight, or anywhere else), samples RSS
# and CPU every 10 s, stops the run with Ctrl+F3 and checks that no click
# follows. Prints one summary line; exits non-zero on a stray click, a missed
# stop or RSS growth above 1 MB after the first minute.
#   scripts/soak.sh [--minutes N | --seconds N] [--keep DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=1800
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "usage: scripts/soak.sh [--minutes N | --seconds N] [--keep DIR]" >&2; exit 2 ;;
    esac
done

if [ -z "${HUETAP_SOAK_ON_XVFB:-}" ]; then
    . scripts/lib/packages.sh
    ensure_packages xvfb openbox xdotool x11-utils
    cmake --preset ci >/dev/null
    cmake --build --preset ci --target huetap soak_target >/dev/null
    export HUETAP_SOAK_ON_XVFB=1
    exec scripts/with-xvfb.sh bash "$0" --seconds "$seconds" ${keep:+--keep "$keep"}
fi

program=build/src/huetap
target_exe=build/tests/soak/soak_target
interval_ms=100
show_ms=3000
hide_ms=2000
grace_ms=300 # one tick in flight: interval plus the time of a search and a click
square=(40 40 100) # x y size
colour=b45f2a

work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$work"/*.log "$keep"/; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "soak: $*" >&2; exit 1; }

# Polls a command for up to $1 tenths of a second.
wait_for() {
    local tries=$1; shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
target_ready() { grep -q '^ready' "$work/target.log"; }
main_window() { xdotool search --name '^Huetap 2\.6\.4' | head -n1; }
visible() { xdotool search --onlyvisible --name '^Huetap 2\.6\.4' | grep -qx "$main"; }
hidden() { ! visible; }
presses() { grep -cE '^(hit|inflight|stray|outside) ' "$work/target.log" || true; }

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for 100 wm_up || fail "openbox did not come up"

"$target_exe" "${square[@]}" "$colour" "$show_ms" "$hide_ms" "$grace_ms" >"$work/target.log" &
target=$!
pids+=("$target")
wait_for 100 target_ready || fail "the target did not come up"

mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/huetap-soak \
    "$program" >"$work/program.log" 2>&1 &
app=$!
pids+=("$app")
wait_for 600 main_window || fail "the main window did not show"
main=$(main_window)
wait_for 100 visible || fail "the main window is not visible"
# Beside the backdrop, so that every click on the backdrop is a stray one.
xdotool windowmove "$main" 450 120
sleep 1

# Places of the controls from the main window's top-left corner, as the
# end-to-end tests use them.
read -r wx wy < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
click_at() { xdotool mousemove $((wx + $1)) $((wy + $2)); sleep 0.3; xdotool click 1; }
set_box() {
    click_at "$1" "$2"
    xdotool key End BackSpace BackSpace BackSpace BackSpace
    xdotool type "$3"
}
set_box 128 346 0 # seconds
set_box 175 346 1 # tenths of a second
click_at 58 67    # colour pick-up, ended by a key over the square
xdotool mousemove $((square[0] + square[2] / 2)) $((square[1] + square[2] / 2))
sleep 1
xdotool key a
xdotool mousemove 600 700

xdotool key ctrl+F2
wait_for 50 hidden || fail "Ctrl+F2 did not start the run"
kill -USR1 "$target"

# RSS (kB) and CPU ticks of the program every 10 s.
ticks_per_s=$(getconf CLK_TCK)
sample() {
    local rss cpu
    rss=$(awk '/^VmRSS:/{print $2}' "/proc/$app/status")
    cpu=$(awk '{print $14 + $15}' "/proc/$app/stat")
    echo "$1 $rss $cpu" >>"$work/samples.log"
}
began=$SECONDS
sample 0
while [ $((SECONDS - began)) -lt "$seconds" ]; do
    sleep 10
    kill -0 "$app" 2>/dev/null || fail "the program ended during the run: $(cat "$work/program.log")"
    sample $((SECONDS - began))
done
load=$(cut -d' ' -f1-3 /proc/loadavg)

# The end: the square shows for good, then Ctrl+F3 must stop the clicks.
kill -USR2 "$target"
sleep 1
xdotool key ctrl+F3
stop=ok
wait_for 50 visible || stop="missed (the window did not come back)"
before=$(presses)
sleep 3
after=$(presses)
[ "$after" -eq "$before" ] || stop="missed ($((after - before)) clicks after the stop)"

summary=$(awk -v interval="$interval_ms" '
    $1 == "start" { start = $2; on = $2 }
    $1 == "shown" && start { on = $2 }
    $1 == "hidden" && start && on { shown += $2 - on; on = 0 }
    $1 == "hold" { if (on) shown += $2 - on; hold = $2; on = 0 }
    $1 == "hit" && start && (!hold || $2 <= hold) { hits++ }
    $1 == "inflight" { inflight++ }
    $1 == "stray" { stray++ }
    $1 == "outside" { outside++ }
    END { printf "%d %d %d %d %d\n", hits, shown / interval, inflight, stray, outside }
' "$work/target.log")
read -r hits expected inflight stray outside <<<"$summary"
read -r rss_start rss_end rss_max cpu_pct < <(awk -v hz="$ticks_per_s" '
    NR == 1 { t0 = $1; c0 = $3 }
    $1 >= 60 && !base { base = $2 }
    { last = $2; if ($1 >= 60 && $2 > max) max = $2; t = $1; c = $3 }
    END { if (!base) { base = last; max = last }
          printf "%d %d %d %.1f\n", base, last, max, (t > t0 ? 100 * (c - c0) / hz / (t - t0) : 0) }
' "$work/samples.log")

verdict=PASS
[ "$stray" -eq 0 ] && [ "$outside" -eq 0 ] || verdict=FAIL
[ "$stop" = ok ] || verdict=FAIL
[ $((rss_end - rss_start)) -le 1024 ] || verdict=FAIL
[ "$hits" -gt 0 ] || verdict=FAIL
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
pct=$(awk -v h="$hits" -v e="$expected" 'BEGIN { printf "%.1f", e ? 100 * h / e : 0 }')
echo "soak: $((seconds / 60)) min $((seconds % 60)) s at ${interval_ms} ms: clicks $hits of $expected expected ($pct%)," \
     "in flight $inflight, stray $stray, outside $outside, stop $stop," \
     "RSS $(mb "$rss_start") -> $(mb "$rss_end") MB after the first minute (max $(mb "$rss_max"))," \
     "CPU $cpu_pct%, load $load: $verdict"
[ "$verdict" = PASS ]
