# A private headless KDE (KWin 5.27) for scripts/kde-portal-check.sh, on top
# of scripts/lib/gnome-session.sh (its work folder, private session bus,
# unprivileged user, `pids`, cleanup and waitfor): PipeWire, WirePlumber and
# `kwin_wayland --virtual` with the test-only screen-cast feed effect
# (tests/kde/feed, through QT_PLUGIN_PATH: this KWin only), the portals by
# D-Bus activation. Sourced after gnome-session.sh; inside the session the
# script calls
#   kde_session_start
# which starts KWin with KDE_PORTAL_OUTPUTS outputs (default 1) of
# KDE_PORTAL_SIZE logical points (default 1920x1080) at KDE_PORTAL_SCALE
# (default 1), and the menu entry by which KWin lets the checks' own input
# client (kwin_input) use its fake input. Files it expects in the work
# folder: kwin_wayland (a copy of KWin's binary: a plain
# copy lacks its file capability, which a container may refuse), kwin_input
# and the effect, huetap_feed.so.
# qtwayland5: the portal's KDE side is a Qt 5 program on Wayland.
kde_session_packages=(kwin-wayland kwin-dev xdg-desktop-portal xdg-desktop-portal-kde qtwayland5
                      plasma-wayland-protocols pipewire pipewire-bin wireplumber
                      libwayland-dev at-spi2-core python3-gi dbus-user-session systemd)

# The portals, started by D-Bus activation, outlive the bus unless ended:
# every peer of the session bus that is not the bus itself goes with the
# session (ended by its id; busctl's own connection aside).
kde_session_cleanup() {
    local pid bus
    bus=$(busctl --user status org.freedesktop.DBus 2>/dev/null | sed -n 's/^PID=//p' || true)
    for pid in $(busctl --user list --no-legend 2>/dev/null |
                 awk '$1 ~ /^:/ && $3 != "busctl" { print $2 }'); do
        [ "$pid" != "$bus" ] && [ "$pid" != $$ ] || continue
        [[ " ${pids[*]} " == *" $pid "* ]] || pids+=("$pid")
    done
    gnome_session_cleanup
}

kde_session_start() {
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true \
        KDE_SESSION_VERSION=5
    trap kde_session_cleanup EXIT
    # KWin lets a program use its fake input only where a menu entry names
    # both the program and the protocol.
    mkdir -p "$HOME/.local/share/applications"
    cat >"$HOME/.local/share/applications/huetap-test-input.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Huetap test input
Exec=$work/kwin_input
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
EOF
    # xdg-desktop-portal starts every backend it knows of for some
    # interfaces: here it knows of KDE's alone.
    mkdir -p "$work/portals"
    cp /usr/share/xdg-desktop-portal/portals/kde.portal "$work/portals/"
    export XDG_DESKTOP_PORTAL_DIR=$work/portals
    mkdir -p "$work/plugins/kwin/effects/plugins"
    mv "$work/huetap_feed.so" "$work/plugins/kwin/effects/plugins/"
    pipewire >"$work/pipewire.log" 2>&1 & pids+=($!)
    waitfor 50 test -S "$XDG_RUNTIME_DIR/pipewire-0"
    wireplumber >"$work/wireplumber.log" 2>&1 & pids+=($!)
    local size=${KDE_PORTAL_SIZE:-1920x1080}
    QT_PLUGIN_PATH=$work/plugins "$work/kwin_wayland" --virtual --width "${size%x*}" \
        --height "${size#*x}" --output-count "${KDE_PORTAL_OUTPUTS:-1}" \
        --scale "${KDE_PORTAL_SCALE:-1}" --socket wayland-0 --no-lockscreen \
        >"$work/kwin.log" 2>&1 &
    pids+=($!)
    rc=1
    waitfor 200 test -S "$XDG_RUNTIME_DIR/wayland-0" || { echo "KWin did not start"; exit 1; }
    export WAYLAND_DISPLAY=wayland-0
    waitfor 200 busctl --user status org.kde.KWin || { echo "KWin is not on the bus"; exit 1; }
    waitfor 100 grep -q "huetap feed: ready" "$work/kwin.log" ||
        { echo "KWin did not load the screen-cast feed"; exit 1; }
    # The portal's KDE side is a Qt 5 program: Wayland, as in Plasma.
    dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR HOME KDE_FULL_SESSION KDE_SESSION_VERSION XDG_DESKTOP_PORTAL_DIR \
        QT_QPA_PLATFORM=wayland
}
