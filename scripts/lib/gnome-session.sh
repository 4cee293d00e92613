# A private headless GNOME for the scripts that need one (gnome-portal-check.sh,
# bench-live-portal.sh): PipeWire, WirePlumber and `mutter --headless` in a
# private D-Bus session as an unprivileged user, the portals by D-Bus
# activation (their consent dialog is the caller's to answer, e.g. through
# tests/portal/answer_consent.py). Sourced by the script at its start, from
# scripts/lib at first and from its work folder after:
#   . "${GNOME_PORTAL_WORK:-scripts/lib}/gnome-session.sh"
# gnome_stage is "outer" in the script's first run; there it calls
#   gnome_session_enter FILE...
# which copies FILE..., the script and this file into a work folder of its
# own and runs the script again from there in a private session bus (as uid
# 65534 when root; the variables GNOME_PORTAL_*, KDE_PORTAL_* and LIVE_* go
# with it). Does not return. Inside (gnome_stage "session") the script calls
#   gnome_session_start
# which starts the session: mutter's virtual monitors from
# GNOME_PORTAL_MONITORS (default "1920x1080"), the first scaled by
# GNOME_PORTAL_SCALE in the logical layout mode, mutter on the CPUs of
# GNOME_PORTAL_MUTTER_CPUS where set; it sets mutter_pid and pipewire_pid.
# GNOME_PORTAL_SHELL=1: GNOME Shell in place of bare mutter, with a system
# bus of its own, AT-SPI on and, where a menu entry (*.desktop) is among the
# files, that entry installed for the program in the work folder, so that
# the portal knows its app id.
# Whatever is in `pids` ends at exit, the last first, and the work folder
# goes; `rc` other than 0 shows the logs' tails. Also: waitfor TENTHS
# COMMAND..., ended PID.
gnome_session_packages=(mutter pipewire pipewire-bin wireplumber xdg-desktop-portal
                        xdg-desktop-portal-gnome at-spi2-core python3-gi dbus-user-session
                        systemd)
[ -z "${GNOME_PORTAL_SHELL:-}" ] || gnome_session_packages+=(gnome-shell dbus-daemon)
# GNOME 48's portal binds shortcuts through the Settings' provider.
[ -z "${GNOME_PORTAL_SHORTCUTS:-}" ] || gnome_session_packages+=(gnome-control-center)
gnome_stage=${GNOME_PORTAL_STAGE:-outer}

gnome_session_enter() {
    local work script
    script=$(realpath "$0")
    work=$(mktemp -d /tmp/huetap-gnome-portal.XXXXXX)
    mkdir -p "$work/run" "$work/home"
    chmod 0700 "$work/run"
    chmod 0755 "$work"
    cp "$@" "$work/"
    cp scripts/lib/gnome-session.sh "$work/"
    cp "$script" "$work/check.sh"
    chmod 0755 "$work/check.sh"
    if [ "$(id -u)" = 0 ]; then
        local pass=() v
        for v in $(compgen -e); do
            case $v in GNOME_PORTAL_* | KDE_PORTAL_* | LIVE_* | QT_LOGGING_RULES) pass+=("$v=${!v}") ;; esac
        done
        chown -R 65534:65534 "$work"
        exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin \
            HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 "${pass[@]}" \
            GNOME_PORTAL_STAGE=bus GNOME_PORTAL_WORK="$work" "$work/check.sh"
    fi
    HOME=$work/home XDG_RUNTIME_DIR=$work/run GNOME_PORTAL_STAGE=bus GNOME_PORTAL_WORK=$work \
        exec "$work/check.sh"
}

if [ "$gnome_stage" = bus ]; then
    GNOME_PORTAL_STAGE=session exec dbus-run-session -- "$0"
fi

work=${GNOME_PORTAL_WORK:-}
pids=()
# Gone, or only a zombie that `wait` takes.
ended() { ! kill -0 "$1" 2>/dev/null || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }
waitfor() { # TENTHS COMMAND...
    local n=$1; shift
    for ((; n > 0; n--)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
gnome_session_cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    # mutter 43 has been seen spinning instead of ending: 5 s each, then KILL.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        waitfor 50 ended "${pids[i]}" || kill -KILL "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    # The document portal, which the portals start, holds a FUSE mount in the
    # runtime folder for as long as it runs.
    local doc
    doc=$(busctl --user status org.freedesktop.portal.Documents 2>/dev/null |
          sed -n 's/^PID=//p' || true)
    if [ -n "$doc" ]; then
        kill "$doc" 2>/dev/null || true
        waitfor 50 ended "$doc" || true
    fi
    # A mount it left (killed hard, say) would keep the folder.
    if findmnt -rn -o TARGET | grep -qxF "$XDG_RUNTIME_DIR/doc"; then
        fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    fi
    [ "${rc:-1}" = 0 ] || tail -n 20 "$work"/*.log
    rm -rf "$work"
}

# GNOME Shell wants a system bus (an empty one of the session's own) and
# exports AT-SPI only when asked before it starts; the program's menu entry,
# by which the portal gives it its app id. Its welcome dialog of a first
# login is modal: not shown.
gnome_shell_prepare() {
    printf "[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n" \
        >>"$HOME/.config/glib-2.0/settings/keyfile"
    printf "[org/gnome/shell]\nwelcome-dialog-last-shown-version='999'\n" \
        >>"$HOME/.config/glib-2.0/settings/keyfile"
    cat >"$work/system-bus.conf" <<EOF
<busconfig><type>system</type><listen>unix:path=$XDG_RUNTIME_DIR/system_bus_socket</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
    dbus-daemon --nofork --config-file="$work/system-bus.conf" >"$work/system-bus.log" 2>&1 &
    pids+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus_socket
    waitfor 50 test -S "$XDG_RUNTIME_DIR/system_bus_socket"
    local entry
    for entry in "$work"/*.desktop; do
        [ -e "$entry" ] || continue
        mkdir -p "$HOME/.local/share/applications"
        sed -e "s|^Exec=.*|Exec=$work/huetap|" -e "s|^TryExec=.*|TryExec=$work/huetap|" \
            "$entry" >"$HOME/.local/share/applications/$(basename "$entry")"
    done
}

gnome_session_start() {
    # The programs choose their Qt platform themselves, as at a user's start.
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
    # mutter's settings from a file of the session's own: scaled monitors in
    # the logical layout mode, as GNOME's fractional scaling has them.
    mkdir -p "$HOME/.config/glib-2.0/settings"
    printf "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n" \
        >"$HOME/.config/glib-2.0/settings/keyfile"
    export GSETTINGS_BACKEND=keyfile
    trap gnome_session_cleanup EXIT
    local compositor=mutter
    if [ -n "${GNOME_PORTAL_SHELL:-}" ]; then
        gnome_shell_prepare
        compositor=gnome-shell
    fi
    # xdg-desktop-portal starts every backend it knows of for some
    # interfaces: KDE's, where installed (for the KDE stage), is left out.
    if [ -e /usr/share/xdg-desktop-portal/portals/kde.portal ]; then
        mkdir -p "$work/portals"
        cp /usr/share/xdg-desktop-portal/portals/*.portal "$work/portals/"
        rm "$work/portals/kde.portal"
        export XDG_DESKTOP_PORTAL_DIR=$work/portals
    fi
    pipewire >"$work/pipewire.log" 2>&1 & pids+=($!)
    pipewire_pid=$!
    waitfor 50 test -S "$XDG_RUNTIME_DIR/pipewire-0"
    wireplumber >"$work/wireplumber.log" 2>&1 & pids+=($!)
    local monitors=() m pin=()
    for m in ${GNOME_PORTAL_MONITORS:-1920x1080}; do monitors+=(--virtual-monitor "$m"); done
    [ -z "${GNOME_PORTAL_MUTTER_CPUS:-}" ] || pin=(taskset -c "$GNOME_PORTAL_MUTTER_CPUS")
    "${pin[@]}" "$compositor" --headless "${monitors[@]}" --wayland --no-x11 \
        >"$work/mutter.log" 2>&1 &
    pids+=($!)
    mutter_pid=$!
    rc=1
    waitfor 200 ls "$XDG_RUNTIME_DIR/wayland-0" || { echo "$compositor did not start"; exit 1; }
    export WAYLAND_DISPLAY=wayland-0
    waitfor 200 busctl --user status org.gnome.Mutter.ScreenCast
    if [ -n "${GNOME_PORTAL_SHELL:-}" ]; then
        # It starts in the overview, as at a login, where keys would go.
        # Left once its start is complete (it says so): left during the
        # start's animation, GNOME Shell 43 kept the pointer and the keys
        # from the windows (seen: about 1 run in 3 where no click reached
        # the client, the top bar shown over its full screen).
        waitfor 200 busctl --user status org.gnome.Shell.Screenshot
        waitfor 200 grep -q "GNOME Shell started" "$work/mutter.log" || true
        busctl --user set-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell \
            OverviewActive b false || true
    fi
    dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR HOME GSETTINGS_BACKEND ${GNOME_PORTAL_SHELL:+DBUS_SYSTEM_BUS_ADDRESS} \
        ${XDG_DESKTOP_PORTAL_DIR:+XDG_DESKTOP_PORTAL_DIR}
    if [ -n "${GNOME_PORTAL_SCALE:-}" ]; then
        /usr/bin/python3 "$work/scale_monitor.py" "$GNOME_PORTAL_SCALE"
    fi
}
