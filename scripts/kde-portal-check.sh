#!/usr/bin/env bash
# The real program on a headless KDE (KWin 5.27 `--virtual`, with the
# test-only effect of tests/kde/feed that lets it send screen-cast frames):
# PipeWire, WirePlumber and KWin in a private D-Bus session as an
# unprivileged user (scripts/lib/kde-session.sh), the portals by D-Bus
# activation. A test client shows a square at 300,200 of its surface,
# fullscreen on one output; for each output named, one run.
# tests/portal/program_run.py drives the program as a user would (AT-SPI
# for its controls, KWin's fake input for pointer and keys): the desktop
# shares the screen, the colour pick-up on a second square of the colour, a
# run started over D-Bus that must click the first square's first pixel,
# stopped over D-Bus, a script's Run, EXIT.
#   scripts/kde-portal-check.sh       (after scripts/setup.sh test; as root it
#                                      runs the session as uid 65534)
# scripts/test.d/47-kde-portal.sh runs it after the main suite.
# Environment: KDE_PORTAL_OUTPUTS (KWin's outputs, side by side, default 1),
# KDE_PORTAL_SIZE (each output's logical size, default 1920x1080),
# KDE_PORTAL_SCALE (their scale, default 1), KDE_PORTAL_ON (the outputs the
# client is shown on, one run each on the same KWin, default 0),
# KDE_PORTAL_BUFFER_SCALE (the client's, default 1), KDE_PORTAL_AT (the
# square's first pixel in the program's screen coordinates, which on KDE
# 5.27 are the outputs' pixels side by side; default its logical point) and
# KDE_PORTAL_FIRST (where a click on that pixel lands on the client's
# surface as it logs it, whole logical points rounded; default 300 200).
# KDE_PORTAL_KEYS=1: in the first run, Ctrl+F2 and Ctrl+F3 given to the
# program in kglobalaccel as System Settings does, and pressed
# (program_run.py --kde-keys). KDE_PORTAL_CHANGES=1: the first run goes on
# while the client hides and shows its squares after seconds of a still
# screen, and the clicks must follow each change.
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

# Points on the client's surface and on the desktop are logical; the
# client's squares are drawn in its buffer's pixels.
square=(300 200)
size=${KDE_PORTAL_SIZE:-1920x1080}
scale=${KDE_PORTAL_BUFFER_SCALE:-1}
# The second square near the output's bottom-right corner, away from where
# KWin places the program's window (the middle).
pick=($((${size%x*} - 220)) $((${size#*x} - 120)))
first=(${KDE_PORTAL_FIRST:-${square[*]}})
layout="${KDE_PORTAL_OUTPUTS:-1} output(s) of $size at scale ${KDE_PORTAL_SCALE:-1}"
drawn() { echo $(($1 * scale)) $(($2 * scale)) $((40 * scale)) $((30 * scale)); }
rc=0

# The client on OUTPUT, the program started as a user starts it (its own
# choice of backend and Qt platform), driven by program_run.py, ended by
# its EXIT with status 0; the client goes after.
run_on() { # OUTPUT
    local origin=$(($1 * ${size%x*})) client huetap status=0 failed=0
    local at=(${KDE_PORTAL_AT:-$((origin + square[0])) ${square[1]}})
    "$work/wl_test_client" --output "$1" --buffer-scale "$scale" --fill 30C050 \
        --square $(drawn "${square[@]}") B45F2A --square $(drawn "${pick[@]}") B45F2A \
        >"$work/client.log" 2>&1 &
    client=$!
    pids+=($client)
    waitfor 200 grep -q "^ready" "$work/client.log" || { echo "the client did not show"; exit 1; }
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/huetap" >"$work/huetap.log" 2>&1 &
    huetap=$!
    pids+=($huetap)
    /usr/bin/python3 "$work/program_run.py" --desktop kde "$work/client.log" \
        $((origin + 700)) 100 $((origin + pick[0] + 20)) $((pick[1] + 10)) "${first[@]}" \
        --at "${at[@]}" ${KDE_PORTAL_KEYS:+--kde-keys} ${KDE_PORTAL_CHANGES:+--changes $client} \
        >"$work/run.log" 2>&1 || failed=1
    cat "$work/run.log"
    if [ $failed = 0 ]; then
        if waitfor 100 ended $huetap; then
            wait $huetap || status=$?
            [ $status = 0 ] || { echo "FAIL: the program ended with status $status"; failed=1; }
        else
            echo "FAIL: the program did not end after EXIT"; failed=1
        fi
    fi
    grep -q "^huetap: using portal" "$work/huetap.log" ||
        { echo "FAIL: the program did not choose the portal"; failed=1; }
    local also=${KDE_PORTAL_CHANGES:+, following the square hidden and shown after a still screen}
    also+=${KDE_PORTAL_KEYS:+, from Ctrl+F2 to Ctrl+F3 once the keys were given}
    [ $failed = 1 ] || echo "PASS: on KWin, $layout, with the client on output $1, the program" \
        "took the colour, clicked the square's first pixel (${at[*]}, ${first[*]} of the client)" \
        "from Start() to Stop()$also, and a script's Run; EXIT ended it"
    [ $failed = 0 ] || { rc=1; return; }
    kill $client
    wait $client || true
}

for output in ${KDE_PORTAL_ON:-0}; do
    run_on "$output"
    [ $rc = 0 ] || break
done
exit $rc
