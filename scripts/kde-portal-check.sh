#!/usr/bin/env bash
# The real program on a headless KDE (KWin 5.27 `--virtual`, with the
# test-only effect of tests/kde/feed that lets it send screen-cast frames):
# PipeWire, WirePlumber and KWin in a private D-Bus session as an
# unprivileged user (scripts/lib/kde-session.sh), the portals by D-Bus
# activation. A test client shows a square at 300,200 of its surface,
# fullscreen on one output. tests/portal/program_run.py drives the program
# as a user would (AT-SPI for its controls, KWin's fake input for pointer and
# keys): the desktop shares the screen, the colour pick-up on a second
# square of the colour, a run started over D-Bus that must click the first
# square's first pixel, stopped over D-Bus, a script's Run, EXIT.
#   scripts/kde-portal-check.sh       (after scripts/setup.sh test; as root it
#                                      runs the session as uid 65534)
# scripts/test.d/47-kde-portal.sh runs it after the main suite.
# Environment: KDE_PORTAL_OUTPUTS (KWin's outputs, side by side, default 1),
# KDE_PORTAL_SIZE (each output's logical size, default 1920x1080),
# KDE_PORTAL_SCALE (their scale, default 1), KDE_PORTAL_OUTPUT (the client's
# output, default 0), KDE_PORTAL_AT (the square's point on the desktop,
# default the square's on its surface).
set -euo pipefail
[ -n "${GNOME_PORTAL_STAGE:-}" ] || cd "$(dirname "$0")/.."
. "${GNOME_PORTAL_WORK:-scripts/lib}/gnome-session.sh"
. "${GNOME_PORTAL_WORK:-scripts/lib}/kde-session.sh"
if [ "$gnome_stage" = outer ]; then
    . scripts/lib/packages.sh
    ensure_packages "${kde_session_packages[@]}"
    cmake --build build --target huetap wl_test_client >/dev/null
    cmake -S tests/kde -B build/kde -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/kde >/dev/null
    gnome_session_enter build/src/huetap build/tests/wayland/wl_test_client \
        build/kde/kwin_input build/kde/plugins/kwin/effects/plugins/huetap_feed.so \
        /usr/bin/kwin_wayland tests/portal/program_run.py tests/portal/atspi.py \
        tests/portal/mutter_input.py tests/kde/kde_input.py scripts/lib/kde-session.sh
fi

# ---- inside the private session
kde_session_start

square=(300 200)
at=(${KDE_PORTAL_AT:-${square[*]}})
# The second square near the output's bottom-right corner, away from where
# KWin places the program's window (the middle).
size=${KDE_PORTAL_SIZE:-1920x1080}
pick=($((${size%x*} - 220)) $((${size#*x} - 120)))
"$work/wl_test_client" --output "${KDE_PORTAL_OUTPUT:-0}" --fill 30C050 \
    --square "${square[@]}" 40 30 B45F2A --square "${pick[@]}" 40 30 B45F2A \
    >"$work/client.log" 2>&1 &
pids+=($!)
waitfor 200 grep -q "^ready" "$work/client.log" || { echo "the client did not show"; exit 1; }

layout="${KDE_PORTAL_OUTPUTS:-1} output(s) of $size at scale ${KDE_PORTAL_SCALE:-1}"
x=$((at[0] - square[0])) y=$((at[1] - square[1]))
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/huetap" >"$work/huetap.log" 2>&1 &
huetap=$!
pids+=($huetap)
rc=0
/usr/bin/python3 "$work/program_run.py" --desktop kde "$work/client.log" $((x + 700)) \
    $((y + 100)) $((x + pick[0] + 20)) $((y + pick[1] + 10)) "${square[@]}" --at "${at[@]}" \
    >"$work/run.log" 2>&1 || rc=1
cat "$work/run.log"
if [ $rc = 0 ]; then
    status=0
    if waitfor 100 ended $huetap; then
        wait $huetap || status=$?
        [ $status = 0 ] || { echo "FAIL: the program ended with status $status"; rc=1; }
    else
        echo "FAIL: the program did not end after EXIT"; rc=1
    fi
fi
grep -q "^huetap: using portal" "$work/huetap.log" ||
    { echo "FAIL: the program did not choose the portal"; rc=1; }
[ $rc != 0 ] || echo "PASS: on KWin, $layout, the program took the colour, clicked the" \
    "square's first pixel at ${at[*]} from Start() to Stop(), and a script's Run; EXIT ended it"
exit $rc
