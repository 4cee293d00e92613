#!/usr/bin/env bash
# Runs a command against a private headless sway, then stops it. sway refuses
# to run as root, so as root it runs as the unprivileged user nobody (no user
# is added to the system); the command itself keeps the caller's user and
# reaches sway by the socket's full path. Never touches the user's own session.
# Starting and stopping takes a tenth of a second, so each test has its own.
#   tests/wayland/with-sway.sh [--second-output] command args...
# The command sees WAYLAND_DISPLAY (a full path), SWAYSOCK and, with
# --second-output, a 640x480 output HEADLESS-2 right of the 1920x1080 one.
# Listing a test program's tests needs no compositor.
set -euo pipefail
second=0
if [ "${1:-}" = "--second-output" ]; then
    second=1
    shift
fi
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
# 77: ctest counts the test as skipped (scripts/setup.sh test installs sway).
command -v sway >/dev/null || { echo "with-sway: sway is not installed" >&2; exit 77; }

user=$(id -un)
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    # setpriv runs sway itself as that user (runuser would stand between,
    # and wait two seconds on a signal before it passes sway a kill).
    run_as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups --)
fi

runtime=$(mktemp -d /tmp/huetap-sway.XXXXXX)
chmod 700 "$runtime"
chown "$user" "$runtime"
cat >"$runtime/config" <<CONFIG
output HEADLESS-1 resolution 1920x1080 position 0 0
default_border none
default_floating_border none
gaps inner 0
focus_follows_mouse no
xwayland disable
CONFIG
chown "$user" "$runtime/config"

"${run_as[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!
cleanup() {
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

socket=
ipc=
for _ in $(seq 1 200); do
    socket=$(find "$runtime" -maxdepth 1 -name 'wayland-[0-9]' -type s | head -n1)
    ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
    echo "with-sway: sway did not start:" >&2
    cat "$runtime/sway.log" >&2
    exit 2
fi
export WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" XDG_RUNTIME_DIR="$runtime"
unset DISPLAY
if [ "$second" = 1 ]; then
    swaymsg -q create_output
    swaymsg -q output HEADLESS-2 resolution 640x480 position 1920 0
fi
"$@"
