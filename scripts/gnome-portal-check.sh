#!/usr/bin/env bash
# The program, or the portal backend alone, on a headless GNOME (mutter):
# PipeWire, WirePlumber and `mutter --headless` in a private D-Bus session as
# an unprivileged user, the portals by D-Bus activation, the consent dialog
# answered through AT-SPI (tests/portal/answer_consent.py). A test client
# shows a square at 300,200 of its surface.
# GNOME_PORTAL_RUN=program (the default): the real huetap, driven by
# tests/portal/program_run.py: the colour pick-up on a second square of the
# colour (the window may cover the first), a run started over D-Bus that
# must click the first square's first pixel, stopped over D-Bus; with
# GNOME_PORTAL_END=1 a second run that the desktop ends, and a third after
# START asked again; with GNOME_PORTAL_CHANGES=1 the first run goes on while
# the client hides and shows its squares after seconds of a still screen, and
# the clicks must follow each change.
# GNOME_PORTAL_RUN=smoke: portal_smoke (the backend itself) must see the
# colour and click its first pixel; then the portal's GNOME side goes away
# and the backend must stop reading and clicking.
#   scripts/gnome-portal-check.sh        (after scripts/setup.sh test; as root it
#                                         runs the session as uid 65534)
# scripts/test.d/45-gnome-portal.sh runs it after the main suite.
# Environment: GNOME_PORTAL_MONITORS (mutter's virtual monitors, default
# "1920x1080"), GNOME_PORTAL_OUTPUT (the client's output, default 0) and
# GNOME_PORTAL_AT (the square's screen point, default "300 200"),
# GNOME_PORTAL_PICK (the second square's place on the client's output,
# default "900 500"; GNOME 48 centres new windows, so where the program's
# window does not cover it), GNOME_PORTAL_SCALE (the first monitor's scale in
# the logical layout mode). GNOME_PORTAL_SHELL=1: GNOME Shell in place of bare
# mutter (GNOME 48: a system bus of its own, the program's menu entry
# installed so that the portal knows its app id); the program is asked for
# its shortcuts, which program_run.py adds and presses (--shortcuts).
set -euo pipefail
[ -n "${GNOME_PORTAL_STAGE:-}" ] || cd "$(dirname "$0")/.."
stage=${GNOME_PORTAL_STAGE:-outer}
case $stage in
outer)
    . scripts/lib/packages.sh
    ensure_packages mutter pipewire pipewire-bin wireplumber xdg-desktop-portal \
                    xdg-desktop-portal-gnome at-spi2-core python3-gi dbus-user-session \
                    systemd ${GNOME_PORTAL_SHELL:+gnome-shell gnome-control-center dbus-daemon}
    cmake --build build --target huetap portal_smoke wl_test_client >/dev/null
    # Everything the session needs in a folder of its own, which the
    # unprivileged user can reach wherever the sources are; removed at the end.
    work=$(mktemp -d /tmp/huetap-gnome-portal.XXXXXX)
    mkdir -p "$work/run" "$work/home"
    chmod 0700 "$work/run"
    chmod 0755 "$work"
    cp build/src/huetap build/tests/portal/portal_smoke build/tests/wayland/wl_test_client \
       build/desktop/*.desktop tests/portal/*.py "$work/"
    cp "$0" "$work/check.sh"
    chmod 0755 "$work/check.sh"
    if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$work"
        settings=()
        for v in MONITORS OUTPUT AT PICK SCALE RUN END CHANGES SHELL; do
            v=GNOME_PORTAL_$v
            settings+=("$v=${!v:-}")
        done
        exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin \
            HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
            GNOME_PORTAL_STAGE=bus GNOME_PORTAL_WORK="$work" "${settings[@]}" "$work/check.sh"
    fi
    HOME=$work/home XDG_RUNTIME_DIR=$work/run GNOME_PORTAL_STAGE=bus GNOME_PORTAL_WORK=$work \
        exec "$work/check.sh"
    ;;
bus)
    GNOME_PORTAL_STAGE=session exec dbus-run-session -- "$0"
    ;;
esac
work=$GNOME_PORTAL_WORK

# ---- inside the private session
# The program chooses its Qt platform itself, as at a user's start.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
# mutter's settings from a file of the session's own: scaled monitors in the
# logical layout mode, as GNOME's fractional scaling has them.
mkdir -p "$HOME/.config/glib-2.0/settings"
printf "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n" \
    >"$HOME/.config/glib-2.0/settings/keyfile"
# GNOME Shell exports AT-SPI only when asked to before it starts.
[ -z "${GNOME_PORTAL_SHELL:-}" ] ||
    printf "[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n" \
        >>"$HOME/.config/glib-2.0/settings/keyfile"
export GSETTINGS_BACKEND=keyfile
pids=()
# Gone, or only a zombie that `wait` takes.
ended() { ! kill -0 "$1" 2>/dev/null || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    # mutter 43 has been seen spinning instead of ending: 5 s each, then KILL.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        waitfor 50 ended "${pids[i]}" || kill -KILL "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    [ "${rc:-1}" = 0 ] || tail -n 20 "$work"/*.log
    # Where FUSE can be used, the document portal mounts its folder in the
    # runtime folder and keeps it after the session: let go of it first.
    if findmnt -rn -o TARGET | grep -qxF "$XDG_RUNTIME_DIR/doc"; then
        fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || fusermount -u -z "$XDG_RUNTIME_DIR/doc" ||
            true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
waitfor() { # TENTHS COMMAND...
    local n=$1; shift
    for ((; n > 0; n--)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
pipewire >"$work/pipewire.log" 2>&1 & pids+=($!)
waitfor 50 test -S "$XDG_RUNTIME_DIR/pipewire-0"
wireplumber >"$work/wireplumber.log" 2>&1 & pids+=($!)
monitors=()
for m in ${GNOME_PORTAL_MONITORS:-1920x1080}; do monitors+=(--virtual-monitor "$m"); done
compositor=mutter
if [ -n "${GNOME_PORTAL_SHELL:-}" ]; then
    # GNOME Shell wants a system bus: an empty one of the session's own.
    cat >"$work/system-bus.conf" <<EOF
<busconfig><type>system</type><listen>unix:path=$XDG_RUNTIME_DIR/system_bus_socket</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
    dbus-daemon --nofork --config-file="$work/system-bus.conf" >"$work/system-bus.log" 2>&1 &
    pids+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus_socket
    waitfor 50 test -S "$XDG_RUNTIME_DIR/system_bus_socket"
    compositor=gnome-shell
    # The program's menu entry, by which the portal gives it its app id.
    entry=$(basename "$work"/*.desktop)
    mkdir -p "$HOME/.local/share/applications"
    sed -e "s|^Exec=.*|Exec=$work/huetap|" -e "s|^TryExec=.*|TryExec=$work/huetap|" \
        "$work/$entry" >"$HOME/.local/share/applications/$entry"
fi
"$compositor" --headless "${monitors[@]}" --wayland --no-x11 >"$work/mutter.log" 2>&1 &
pids+=($!)
rc=1
waitfor 200 ls "$XDG_RUNTIME_DIR/wayland-0" || { echo "$compositor did not start"; exit 1; }
export WAYLAND_DISPLAY=wayland-0
waitfor 200 busctl --user status org.gnome.Mutter.ScreenCast
if [ -n "${GNOME_PORTAL_SHELL:-}" ]; then
    # It starts in the overview, as at a login, where keys would go.
    waitfor 200 busctl --user status org.gnome.Shell.Screenshot
    busctl --user set-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell OverviewActive \
        b false || true
fi
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR HOME GSETTINGS_BACKEND ${GNOME_PORTAL_SHELL:+DBUS_SYSTEM_BUS_ADDRESS}
if [ -n "${GNOME_PORTAL_SCALE:-}" ]; then
    /usr/bin/python3 "$work/scale_monitor.py" "$GNOME_PORTAL_SCALE"
fi

# The client: one colour, a square of another at 300,200 of its output (its
# first pixel); for the program a second one further on, away from where
# mutter puts the window when it finds no free place (the top-left corner).
at=(${GNOME_PORTAL_AT:-300 200})
pick=(${GNOME_PORTAL_PICK:-900 500})
squares=(--square 300 200 40 30 B45F2A)
[ "${GNOME_PORTAL_RUN:-program}" = smoke ] || squares+=(--square "${pick[@]}" 40 30 B45F2A)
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
    "$work/portal_smoke" "${at[@]}" B45F2A >"$work/smoke.log" 2>&1 &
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
        "the square at ${at[*]}, clicked its first pixel and stopped at the end"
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
    local x=$((at[0] - 300)) y=$((at[1] - 200)) end=() huetap
    [ -z "${GNOME_PORTAL_END:-}" ] || end=(--end-outside)
    [ -z "${GNOME_PORTAL_CHANGES:-}" ] || end+=(--changes "$client")
    [ -z "${GNOME_PORTAL_SHELL:-}" ] || end+=(--shortcuts)
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/huetap" >"$work/huetap.log" 2>&1 &
    huetap=$!
    pids+=($huetap)
    /usr/bin/python3 "$work/program_run.py" "$work/client.log" $((x + 700)) $((y + 100)) \
        $((x + pick[0] + 20)) $((y + pick[1] + 10)) 300 200 --at "${at[@]}" "${end[@]}" >"$work/run.log" 2>&1 ||
        rc=1
    cat "$work/run.log"
    [ $rc != 0 ] || ended_by_exit $huetap || rc=1
    grep -q "^huetap: using portal" "$work/huetap.log" ||
        { echo "FAIL: the program did not choose the portal"; rc=1; }
    [ $rc != 0 ] || echo "PASS: on monitors ${GNOME_PORTAL_MONITORS:-1920x1080}${GNOME_PORTAL_SCALE:+ at scale $GNOME_PORTAL_SCALE}" \
        "the program took the colour${GNOME_PORTAL_SHELL:+ (over D-Bus)}, clicked the square's first pixel at ${at[*]} from Start()" \
        "to Stop()${GNOME_PORTAL_SHELL:+, on GNOME Shell had its shortcuts added: Ctrl+F2 ran, Ctrl+F3 stopped}${GNOME_PORTAL_CHANGES:+, followed the square hidden and shown after a still screen}${GNOME_PORTAL_END:+, stopped when the desktop ended the session and asked again at START};" \
        "EXIT ended it"
}
"${GNOME_PORTAL_RUN:-program}"
exit $rc
