#!/usr/bin/env bash
# The program, or the portal backend alone, on a headless GNOME (mutter):
# PipeWire, WirePlumber and `mutter --headless` in a private D-Bus session as
# an unprivileged user (scripts/lib/gnome-session.sh), the portals by D-Bus
# activation, the consent dialog answered through AT-SPI
# (tests/portal/answer_consent.py). A test client
# shows a square at 300,200 of its surface.
# GNOME_PORTAL_RUN=program (the default): the real huetap, driven by
# tests/portal/program_run.py: the colour pick-up on a second square of the
# colour (the window may cover the first), a run started over D-Bus that
# must click the first square's first pixel, stopped over D-Bus; with
# GNOME_PORTAL_END=1 a second run that the desktop ends, and a third after
# START asked again (on GNOME Shell, with GNOME_PORTAL_CHANGES too, the
# Shell's own "Stop Screen Sharing" ends it); with GNOME_PORTAL_CHANGES=1 the
# first run goes on while the client hides and shows its squares after
# seconds of a still screen, and the clicks must follow each change.
# GNOME_PORTAL_RUN=smoke: portal_smoke (the backend itself) must see the
# colour and click its first pixel; then the portal's GNOME side goes away
# and the backend must stop reading and clicking. With
# GNOME_PORTAL_DEVICE_PIXEL=1 (on a monitor at scale 2) the client draws at
# buffer scale 2 and the colour is one device pixel, the top-left one of the
# point, which its centre does not show: the backend's whole-screen search
# must find it at the point and click there.
#   scripts/gnome-portal-check.sh        (after scripts/setup.sh test; as root it
#                                         runs the session as uid 65534)
# scripts/test.d/45-gnome-portal.sh runs it after the main suite.
# Environment: GNOME_PORTAL_MONITORS (mutter's virtual monitors, default
# "1920x1080"), GNOME_PORTAL_OUTPUT (the client's output, default 0) and
# GNOME_PORTAL_AT (the square's screen point, default SQUARE),
# GNOME_PORTAL_SCALE (the first monitor's scale in the logical layout mode),
# GNOME_PORTAL_SQUARE (the first square's point on the client's surface,
# default "300 200"; GNOME_PORTAL_AT moves with it), GNOME_PORTAL_PICK (the
# second square's place on the client's output, default "900 500"; GNOME 48
# centres new windows, so where the program's window does not cover it).
# GNOME_PORTAL_EXAMPLES=1: after the script's Run the scripting examples
# (examples/) run against the program: a preset saved and put back, an image
# found and clicked, a run to its limit.
# GNOME_PORTAL_SHELL=1: GNOME Shell in place of bare mutter (see
# scripts/lib/gnome-session.sh); with GNOME_PORTAL_SHORTCUTS=1 too (GNOME 48:
# the desktop's shortcuts) the program is asked for its shortcuts, which
# program_run.py adds and presses (--shortcuts).
set -euo pipefail
[ -n "${GNOME_PORTAL_STAGE:-}" ] || cd "$(dirname "$0")/.."
. "${GNOME_PORTAL_WORK:-scripts/lib}/gnome-session.sh"
if [ "$gnome_stage" = outer ]; then
    . scripts/lib/packages.sh
    # The scripting examples' tools (GNOME_PORTAL_EXAMPLES) besides the session's.
    ensure_packages "${gnome_session_packages[@]}" python3-dbus libglib2.0-bin
    cmake --build build --target huetap portal_smoke wl_test_client >/dev/null
    entries=()
    [ -z "${GNOME_PORTAL_SHELL:-}" ] || entries=(build/desktop/*.desktop)
    gnome_session_enter build/src/huetap build/tests/portal/portal_smoke \
        build/tests/wayland/wl_test_client tests/portal/*.py examples/* "${entries[@]}"
fi

# ---- inside the private session
gnome_session_start

# The client: one colour, a square of another at SQUARE of its output (its
# first pixel); for the program a second one further on, away from where
# mutter puts the window when it finds no free place (the top-left corner).
square=(${GNOME_PORTAL_SQUARE:-300 200})
at=(${GNOME_PORTAL_AT:-${square[*]}})
pick=(${GNOME_PORTAL_PICK:-900 500})
squares=(--square "${square[@]}" 40 30 B45F2A)
[ "${GNOME_PORTAL_RUN:-program}" = smoke ] || squares+=(--square "${pick[@]}" 40 30 B45F2A)
[ -z "${GNOME_PORTAL_DEVICE_PIXEL:-}" ] || squares=(--buffer-scale 2 --square 600 400 1 1 B45F2A)
"$work/wl_test_client" --output "${GNOME_PORTAL_OUTPUT:-0}" --fill 30C050 "${squares[@]}" \
    >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
waitfor 200 grep -q "^ready" "$work/client.log" || { echo "the client did not show"; exit 1; }
rc=0

# The backend alone; then the session ends from outside: the GNOME side of
# the portal goes away (found by its bus name, ended by its id), mutter ends
# its sessions and the portal closes ours.
smoke() {
    /usr/bin/python3 "$work/answer_consent.py" 60 >"$work/answer.log" 2>&1 & pids+=($!)
    "$work/portal_smoke" ${GNOME_PORTAL_DEVICE_PIXEL:+--device-pixel} "${at[@]}" B45F2A \
        >"$work/smoke.log" 2>&1 &
    local smoke=$! impl
    if waitfor 600 grep -q "waiting for the end" "$work/smoke.log"; then
        impl=$(busctl --user status org.freedesktop.impl.portal.desktop.gnome 2>/dev/null |
               sed -n 's/^PID=//p')
        echo "ending the portal's GNOME side (pid ${impl:-none})"
        [ -z "$impl" ] || kill "$impl" || true
    fi
    wait $smoke || rc=$?
    cat "$work/smoke.log"
    waitfor 30 grep -q "button 272 0" "$work/client.log" || true
    grep -E "^(enter|button)" "$work/client.log" | tail -4
    grep -q "^enter 300" "$work/client.log" || { echo "FAIL: the click did not land at 300,200"; rc=1; }
    grep -q "button 272 1" "$work/client.log" || { echo "FAIL: no left press reached the client"; rc=1; }
    [ $rc = 0 ] && echo "PASS: on monitors ${GNOME_PORTAL_MONITORS:-1920x1080}${GNOME_PORTAL_SCALE:+ at scale $GNOME_PORTAL_SCALE} the portal backend saw" \
        "the ${GNOME_PORTAL_DEVICE_PIXEL:+one device pixel of the }square at ${at[*]}, clicked its first pixel and stopped at the end"
}

# The program ended by EXIT (pressed by program_run.py), with status 0.
ended_by_exit() { # PID
    local status=0
    waitfor 100 ended "$1" || { echo "FAIL: the program did not end after EXIT"; return 1; }
    wait "$1" || status=$?
    [ $status = 0 ] || { echo "FAIL: the program ended with status $status"; return 1; }
}

# The program as the user starts it (its own choice of backend and Qt
# platform), its controls reachable through AT-SPI. Screen points from the
# client's output's place: the fill, and inside the second square.
program() {
    local x=$((at[0] - square[0])) y=$((at[1] - square[1])) end=() huetap
    [ -z "${GNOME_PORTAL_END:-}" ] || end=(--end-outside ${GNOME_PORTAL_SHELL:+${GNOME_PORTAL_CHANGES:+--shell-stops}})
    [ -z "${GNOME_PORTAL_CHANGES:-}" ] || end+=(--changes "$client")
    [ -z "${GNOME_PORTAL_SHORTCUTS:-}" ] || end+=(--shortcuts)
    [ -z "${GNOME_PORTAL_EXAMPLES:-}" ] || end+=(--examples "$work")
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/huetap" >"$work/huetap.log" 2>&1 &
    huetap=$!
    pids+=($huetap)
    /usr/bin/python3 "$work/program_run.py" "$work/client.log" $((x + 700)) $((y + 100)) \
        $((x + pick[0] + 20)) $((y + pick[1] + 10)) "${square[@]}" --at "${at[@]}" "${end[@]}" \
        >"$work/run.log" 2>&1 ||
        rc=1
    cat "$work/run.log"
    [ $rc != 0 ] || ended_by_exit $huetap || rc=1
    grep -q "^huetap: using portal" "$work/huetap.log" ||
        { echo "FAIL: the program did not choose the portal"; rc=1; }
    [ $rc != 0 ] || echo "PASS: on monitors ${GNOME_PORTAL_MONITORS:-1920x1080}${GNOME_PORTAL_SCALE:+ at scale $GNOME_PORTAL_SCALE}" \
        "the program took the colour${GNOME_PORTAL_SHORTCUTS:+ (over D-Bus)}, clicked the square's first pixel at ${at[*]} from Start()" \
        "to Stop()${GNOME_PORTAL_EXAMPLES:+, ran the scripting examples}${GNOME_PORTAL_SHELL:+, on GNOME Shell}${GNOME_PORTAL_SHORTCUTS:+ had its shortcuts added: Ctrl+F2 ran, Ctrl+F3 stopped}${GNOME_PORTAL_CHANGES:+, followed the square hidden and shown after a still screen}${GNOME_PORTAL_END:+, stopped when the desktop ended the session${GNOME_PORTAL_SHELL:+${GNOME_PORTAL_CHANGES:+ (its Stop Screen Sharing)}} and asked again at START};" \
        "EXIT ended it"
}
"${GNOME_PORTAL_RUN:-program}"
exit $rc
